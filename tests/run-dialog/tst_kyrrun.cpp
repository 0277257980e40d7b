// The run dialog over a configuration of the test's own: what it reads and
// how each section summarises it, how the launch modes reshape it, what it
// writes back, the standard-input rule, run settings, and that texts shown
// as rich text appear exactly as typed.
//
// With RUN_DIALOG_SHOT_DIR set, the first test also saves a picture of the
// dialog with every section open into that folder.

#include "app/debuggertool.h"
#include "app/services.h"
#include "common/productpaths.h"
#include "config/kyrconfig.h"
#include "debugger/gui/kyrrun.h"
#include "libs/util-gui/detailswidget.h"
#include "modalanswers.h"
#include "portal/portal.h"
#include "testmain.h"
#include "testsupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTextDocument>
#include <QTextEdit>

#include <memory>

using namespace TestSupport;

namespace {

// Builds a KyrRun dialog over a KyrConfig kept in a temporary home and checks its widgets, its
// signals and what it writes back. A test puts its settings into the configuration first and then
// calls makeDialog(), which creates the dialog and has it read them. The helper functions find
// widgets by object name, so a name changed in the dialog shows up when the test runs, not when it
// is compiled. The home directory lasts for the whole run while init() makes a new configuration
// for a test, and environment switches that tests set have to be cleared in between because the
// process keeps them.
DetailsWidget *section(KyrRun *run, const char *name)
{
    return namedChild<DetailsWidget>(run, name);
}

// Returns the rich text source, tags included, which is why the expected strings hold bold tags.
// Use shownSummary() to compare what a user reads.
QString summaryOf(KyrRun *run, const char *name)
{
    return section(run, name)->summaryText();
}

// What the summary label shows.
QString shownSummary(KyrRun *run, const char *name)
{
    // Rendering the text undoes the escaping: an escaped tag comes out as typed, while an
    // unescaped one is taken as formatting and vanishes from the plain text.
    QTextDocument document;
    document.setHtml(summaryOf(run, name));
    return document.toPlainText();
}

QString toolTipOf(KyrRun *run, const char *name)
{
    // A section holds other labels too, so the cast picks out the one that shows the summary. With
    // none found the result is an empty string, the same as for a label without a tool tip.
    for (QLabel *label : section(run, name)->findChildren<QLabel *>())
        if (qobject_cast<DetailsWidgetLabel *>(label))
            return label->toolTip();
    return QString();
}

QComboBox *box(KyrRun *run, const char *name)
{
    return namedChild<QComboBox>(run, name);
}

} // namespace

class TestKyrRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void readsTheConfigurationAndSummarisesEverySection();
    void queueSummaryNamesEveryParameter_data();
    void queueSummaryNamesEveryParameter();
    void launchModes_data();
    void launchModes();
    void userTextsAreShownAsTyped();
    void standardInputFollowsLauncherArguments_data();
    void standardInputFollowsLauncherArguments();
    void runSettings();
    void sectionsThatMoveTogether();

private:
    std::unique_ptr<KyrRun> makeDialog();
    void writeTemplate(const QByteArray &text);

    // Created once in initTestCase(). The configuration files, the plugin folder and the queue
    // template lie below it, so files written by one test are still there for the next unless
    // something removes them.
    std::unique_ptr<TemporaryHome> m_home;
    // Replaced by init() and destroyed by cleanup(). Dialogs are local to the test functions, so
    // they are gone before the configuration they were filled from.
    std::unique_ptr<KyrConfig> m_config;
    // One path serves every template: writeTemplate() overwrites the file, and the missing-file
    // case depends on deleting it first.
    QString m_templatePath;
};

void TestKyrRun::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    // Both directories are redirected before any dialog exists, so that plugins come from the
    // temporary home and not from the account of whoever runs the tests.
    ProductPaths::instance()->setInstallationDirectory(m_home->path() + QStringLiteral("/install"));
    ProductPaths::instance()->setUserConfigDirectory(m_home->path() + QStringLiteral("/user-config"));
    m_templatePath = m_home->path() + QStringLiteral("/queue.qtf");
    // The dialog needs a current tool; launchModes() later expects the help page of this one.
    MorvaneTool::setCurrent(DebuggerTool::instance());
    QVERIFY(Portal::instance());
}

void TestKyrRun::cleanupTestCase()
{
    MorvaneTool::setCurrent(nullptr);
}

void TestKyrRun::init()
{
    // Tests set these as environment variables with KYR_ in front and do not unset them. A
    // KYR_FORCE_MPI left at "on" by runSettings() would otherwise decide the MPI section in the
    // tests that follow.
    for (const char *suffix : {"FORCE_MPI", "ALWAYS_USE_OWN_STDIN", "NEVER_USE_OWN_STDIN"})
        unsetSwitch(suffix);
    m_config = std::make_unique<KyrConfig>(m_home->path() + QStringLiteral("/system.conf"),
                                           m_home->path() + QStringLiteral("/user.conf"));
    // An implementation the launch side knows, so that the MPI section
    // offers its check box.
    m_config->setMPIName(QStringLiteral("openmpi"));
    m_config->setInputFileEnabled(true);
}

void TestKyrRun::cleanup()
{
    m_config.reset();
    // Removes the plugin files a test wrote, such as trace.xml, so that the next test does not
    // find them.
    QDir(m_home->path() + QStringLiteral("/user-config")).removeRecursively();
}

std::unique_ptr<KyrRun> TestKyrRun::makeDialog()
{
    // The dialog is read but not shown. Tests that need it on screen make it visible themselves.
    auto run = std::make_unique<KyrRun>(nullptr, nullptr);
    run->readConfig();
    return run;
}

void TestKyrRun::writeTemplate(const QByteArray &text)
{
    // On a failed write QVERIFY returns from this helper alone: the test is marked as failed, but
    // its caller carries on without the template path having been set.
    QVERIFY(writeFile(m_templatePath, text));
    m_config->setQueueTemplateFile(m_templatePath);
}

void TestKyrRun::readsTheConfigurationAndSummarisesEverySection()
{
    // The plugin file has to exist before the dialog is made. The configuration holds just the
    // name trace, and the library name expected from pluginPreloadLibraries() comes from this XML.
    QVERIFY(writeFile(m_home->path() + QStringLiteral("/user-config/plugins/trace.xml"),
                      "<plugin name=\"trace\" description=\"call tracing\"><preload name=\"libtr.so\"/></plugin>"));
    m_config->setApplicationPath(QStringLiteral("/opt/app/solver"));
    m_config->setArguments(QStringLiteral("--size 3 input.dat"));
    m_config->setNumProcesses(16);
    m_config->setMPIEnabled(true);
    // Variables are stored one to a line; the summary below joins them with commas.
    m_config->setMPIEnvironmentVariables(QStringLiteral("OMP_PROC_BIND=true\nSOLVER_LOG=2\nTMPDIR=/scratch"));
    m_config->setOpenMPEnabled(true);
    m_config->setNumOpenMPThreads(4);
    m_config->setCudaEnabled(true);
    m_config->setCudaMemcheck(true);
    // With memory debugging off, the CUDA summary reports allocation tracking as disabled, while
    // the separate memcheck setting still shows as enabled.
    m_config->setMemoryDebuggingEnabled(false);
    m_config->setWorkingDirectory(QStringLiteral("/opt/app"));
    m_config->setPlugins({"trace"});
    m_config->setQueueUsed(true);
    m_config->setQueueSubmitCommand(QStringLiteral("qsub"));
    // WALL_TAG has a label and a default in its comment line, which gives "Wall clock=00:30" in
    // the summary. NUM_PROCS_TAG is a built-in tag and is left out of it.
    writeTemplate("# WALL_TAG: {label=Wall clock, default=00:30}\n#PBS -l walltime=WALL_TAG\nrun NUM_PROCS_TAG\n");

    std::unique_ptr<KyrRun> run = makeDialog();
    QCOMPARE(run->numProcesses(), 16);
    QCOMPARE(run->application(), QStringLiteral("/opt/app/solver"));
    QCOMPARE(run->workingDirectory(), QStringLiteral("/opt/app"));
    QCOMPARE(run->openMPThreadCount(), 4);
    QCOMPARE(run->pluginPreloadLibraries(), QStringLiteral("libtr.so"));
    QVERIFY(run->isMpiChecked());
    QVERIFY(run->isCudaRequested());

    QCOMPARE(summaryOf(run.get(), "applicationDetailsWidget"),
             QStringLiteral("<b>Application:</b> /opt/app/solver --size 3 input.dat"));
    // Only the start of the MPI text is fixed here, so the check prints the actual summary when it
    // fails.
    QVERIFY2(summaryOf(run.get(), "mpiDetailsWidget").startsWith(QStringLiteral("<b>MPI</b>: 16 processes")),
             qPrintable(summaryOf(run.get(), "mpiDetailsWidget")));
    QCOMPARE(summaryOf(run.get(), "openmpDetailsWidget"), QStringLiteral("<b>OpenMP:</b> 4 threads"));
    QCOMPARE(summaryOf(run.get(), "cudaDetailsWidget"),
             QStringLiteral("<b>CUDA:</b> Track allocations: disabled, Detect invalid accesses: enabled"));
    QCOMPARE(summaryOf(run.get(), "environmentDetailsWidget"),
             QStringLiteral("<b>Environment Variables:</b> OMP_PROC_BIND=true, SOLVER_LOG=2, TMPDIR=/scratch"));
    QCOMPARE(summaryOf(run.get(), "pluginsDetailsWidget"), QStringLiteral("<b>Plugins:</b> trace"));
    QCOMPARE(summaryOf(run.get(), "queueSubmissionDetailsWidget"),
             QStringLiteral("<b>Submit to Queue:</b> Wall clock=00:30"));

    // One thread is one, and switching the section off leaves the label.
    namedChild<QSpinBox>(run.get(), "numOpenMPThreads")->setValue(1);
    QCOMPARE(summaryOf(run.get(), "openmpDetailsWidget"), QStringLiteral("<b>OpenMP:</b> 1 thread"));
    section(run.get(), "openmpDetailsWidget")->setChecked(false);
    QCOMPARE(summaryOf(run.get(), "openmpDetailsWidget"), QStringLiteral("<b>OpenMP</b>"));
    // Program and arguments are joined with a space even when there are no arguments, so the
    // expected text ends in one.
    box(run.get(), "arguments")->setEditText(QString());
    QCOMPARE(summaryOf(run.get(), "applicationDetailsWidget"), QStringLiteral("<b>Application:</b> /opt/app/solver "));

    const QString shots = qEnvironmentVariable("RUN_DIALOG_SHOT_DIR");
    if (!shots.isEmpty()) {
        // The section was switched off just above and is switched on again so that the picture
        // shows it in use.
        section(run.get(), "openmpDetailsWidget")->setChecked(true);
        for (DetailsWidget *panel : run->findChildren<DetailsWidget *>())
            panel->setState(DetailsWidget::Expanded);
        // Naming the base class calls QDialog's own version and goes past any override in KyrRun.
        run->QDialog::setVisible(true);
        QVERIFY(QTest::qWaitForWindowExposed(run.get()));
        run->resize(run->sizeHint().width() + 40, 1150);
        // Lets the resize and the layout take effect before the picture is taken.
        QCoreApplication::processEvents();
        QVERIFY(run->grab().save(shots + QStringLiteral("/run-dialog-sections-open.png")));
        for (DetailsWidget *panel : run->findChildren<DetailsWidget *>())
            panel->setState(DetailsWidget::Collapsed);
        run->adjustSize();
        QVERIFY(run->grab().save(shots + QStringLiteral("/run-dialog-summaries.png")));
    }
}

void TestKyrRun::queueSummaryNamesEveryParameter_data()
{
    QTest::addColumn<QByteArray>("templateText");
    QTest::addColumn<bool>("writeIt");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("toolTip");

    // The test function sets QUEUE_TAG to "long", which wins over the default "short". WALL_TAG
    // has no label and appears under its own name, NOTE_TAG has neither default nor value, and
    // ACCOUNT_TAG and RUN_DIALOG_TEST_VALUE_TAG are found in the body, the latter taking its value
    // from the environment. Declared tags come first, then those from the body, and the built-in
    // ones are left out. The tool tip lists the same pairs one to a line.
    QTest::newRow("labels, defaults, chosen values and body tags")
        << QByteArray("# QUEUE_TAG: {label=Queue, default=short}\n# WALL_TAG: {default=1:00}\n# NOTE_TAG: {}\n"
                      "#PBS -q QUEUE_TAG -l WALL_TAG\n# ACCOUNT_TAG and RUN_DIALOG_TEST_VALUE_TAG come from the body\n"
                      "run ACCOUNT_TAG RUN_DIALOG_TEST_VALUE_TAG NUM_PROCS_TAG PROGRAM_TAG\n")
        << true
        << QStringLiteral("<b>Submit to Queue:</b> Queue=long, WALL_TAG=1:00, NOTE_TAG=(undefined), "
                          "ACCOUNT_TAG=(undefined), RUN_DIALOG_TEST_VALUE_TAG=from environment")
        << QStringLiteral("Queue: long\nWALL_TAG: 1:00\nNOTE_TAG: (undefined)\nACCOUNT_TAG: (undefined)\n"
                          "RUN_DIALOG_TEST_VALUE_TAG: from environment");
    QTest::newRow("built-in tags only")
        << QByteArray("mpirun -np NUM_PROCS_TAG PROGRAM_TAG PROGRAM_ARGUMENTS_TAG\n") << true
        << QStringLiteral("<b>Submit to Queue:</b> (none)") << QString();
    QTest::newRow("missing file") << QByteArray() << false
                                  << QStringLiteral("<b>Submit to Queue:</b> Template file not found") << QString();
}

void TestKyrRun::queueSummaryNamesEveryParameter()
{
    QFETCH(QByteArray, templateText);
    QFETCH(bool, writeIt);
    QFETCH(QString, summary);
    QFETCH(QString, toolTip);

    // The variable carries the tag's own name and must be set before the dialog is made. It is
    // removed again further down so that other tests do not see it.
    qputenv("RUN_DIALOG_TEST_VALUE_TAG", "from environment");
    // An earlier row or test leaves its template at this path, and the missing-file row would then
    // find it.
    QFile::remove(m_templatePath);
    // Both branches put the same path into the configuration; they differ only in whether a file
    // is there.
    if (writeIt)
        writeTemplate(templateText);
    else
        m_config->setQueueTemplateFile(m_templatePath);
    m_config->setQueueUsed(true);
    m_config->setQueueTemplateVariables({{QStringLiteral("QUEUE_TAG"), QStringLiteral("long")}});

    std::unique_ptr<KyrRun> run = makeDialog();
    QCOMPARE(summaryOf(run.get(), "queueSubmissionDetailsWidget"), summary);
    QCOMPARE(toolTipOf(run.get(), "queueSubmissionDetailsWidget"), toolTip);
    qunsetenv("RUN_DIALOG_TEST_VALUE_TAG");

    // An unticked section shows the plain label.
    section(run.get(), "queueSubmissionDetailsWidget")->setChecked(false);
    QCOMPARE(summaryOf(run.get(), "queueSubmissionDetailsWidget"), QStringLiteral("<b>Submit to Queue</b>"));
}

void TestKyrRun::launchModes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("runText");
    // Stands for the application, environment and queue sections together. OpenMP has its own
    // column because an express launch hides those three but keeps OpenMP.
    QTest::addColumn<bool>("applicationShown");
    QTest::addColumn<bool>("openmpShown");
    QTest::addColumn<bool>("runEnabled");
    QTest::addColumn<QString>("queueNote");

    QTest::newRow("run") << "run" << "Run" << "&Run" << true << true << true << QString();
    QTest::newRow("queue submission") << "queue" << "Run (queue submission mode)" << "&Submit" << true << true
                                      << true << QString();
    // Without a submit command nothing can be submitted, so the button is disabled and the queue
    // section gives the reason.
    QTest::newRow("queue without submit command")
        << "unconfigured queue" << "Run (queue submission mode)" << "&Submit" << true << true << false
        << "You must configure your queue before submitting a job.";
    // "use queue" stays in the configuration, but a no-run launch is not
    // submitted.
    QTest::newRow("no run with a queue") << "norun" << "Run" << "&Run" << true << true << true << QString();
    QTest::newRow("manual launch") << "manual" << "Manual Launch" << "&Listen" << false << false << true << QString();
    QTest::newRow("express launch") << "express" << "Run" << "&Run" << false << true << true << QString();
}

void TestKyrRun::launchModes()
{
    QFETCH(QString, mode);
    QFETCH(QString, title);
    QFETCH(QString, runText);
    QFETCH(bool, applicationShown);
    QFETCH(bool, openmpShown);
    QFETCH(bool, runEnabled);
    QFETCH(QString, queueNote);

    m_config->setApplicationPath(QStringLiteral("/opt/app/solver"));
    m_config->setArguments(QStringLiteral("-v"));
    // Matches both "queue" and "unconfigured queue"; only the exact name gets a submit command.
    // "norun" does not contain the word and sets up its queue below.
    if (mode.contains(QLatin1String("queue"))) {
        m_config->setQueueUsed(true);
        if (mode == QLatin1String("queue"))
            m_config->setQueueSubmitCommand(QStringLiteral("qsub"));
    }
    if (mode == QLatin1String("norun")) {
        m_config->setQueueUsed(true);
        m_config->setQueueSubmitCommand(QStringLiteral("qsub"));
        m_config->setNoRunModeEnabled(true);
    }
    if (mode == QLatin1String("manual")) {
        // Manual Launch has no program of its own. Its row still expects an enabled button,
        // whereas in a plain run an empty program disables it, as sectionsThatMoveTogether()
        // shows.
        m_config->setApplicationPath(QString());
        m_config->setManualLaunchModeEnabled(true);
    }
    if (mode == QLatin1String("express")) {
        m_config->setExpressLaunchMode(true);
        m_config->setMpiRun(QStringLiteral("mpirun -np 16 ./solver"), KyrConfig::ExpressRunMode);
    }

    std::unique_ptr<KyrRun> run = makeDialog();
    run->configChanged();
    QCOMPARE(run->windowTitle(), title);
    auto *runButton = namedChild<QPushButton>(run.get(), "runButton");
    QCOMPARE(runButton->text(), runText);
    QCOMPARE(runButton->isEnabled(), runEnabled);
    // The dialog has not been shown, so isVisible() would be false for every section. isHidden()
    // reports whether the section itself was hidden.
    QCOMPARE(!section(run.get(), "applicationDetailsWidget")->isHidden(), applicationShown);
    QCOMPARE(!section(run.get(), "environmentDetailsWidget")->isHidden(), applicationShown);
    QCOMPARE(!section(run.get(), "queueSubmissionDetailsWidget")->isHidden(), applicationShown);
    QCOMPARE(!section(run.get(), "openmpDetailsWidget")->isHidden(), openmpShown);
    QCOMPARE(section(run.get(), "queueSubmissionDetailsWidget")->additionalSummaryText(), queueNote);
    QCOMPARE(runButton->whatsThis(), mode == QLatin1String("manual")
                                         ? QStringLiteral("Start listening for connections from corveth-client.")
                                         : QStringLiteral("Run and start debugging the program."));

    // Help opens the mode's page of the guide; Manual Launch's shows the
    // command line to start the programs with instead.
    {
        const bool manual = mode == QLatin1String("manual");
        QStringList boxes;
        // Has to be in place before the click, because a modal box would keep click() from
        // returning until it is answered.
        whenChildShown<QMessageBox>(run.get(), [&](QMessageBox *shown) { boxes << shown->windowTitle(); });
        QSignalSpy help(run.get(), &KyrRun::launchAssistant);
        namedChild<QPushButton>(run.get(), "helpPushButton")->click();
        QCOMPARE(boxes, manual ? QStringList{QStringLiteral("Manual Launch Help")} : QStringList());
        QCOMPARE(help.count(), manual ? 0 : 1);
        if (!manual)
            QCOMPARE(help.at(0).at(0).toString(), DebuggerTool::instance()->startPageHelpPage());
    }

    // The program's own settings are written back except in an express
    // launch, which takes them from its command line, and in Manual Launch,
    // which hides them and keeps them for the next Run.
    const QString before = m_config->applicationPath();
    box(run.get(), "appName")->setEditText(QStringLiteral("/opt/other"));
    box(run.get(), "arguments")->setEditText(QStringLiteral("-q"));
    run->updateConfig();
    // For these two modes updateConfig() must leave "-v" alone although the box now says "-q". The
    // other modes, "norun" included, store the edited texts.
    const bool kept = mode == QLatin1String("express") || mode == QLatin1String("manual");
    QCOMPARE(m_config->applicationPath(), kept ? before : QStringLiteral("/opt/other"));
    QCOMPARE(m_config->arguments(), kept ? QStringLiteral("-v") : QStringLiteral("-q"));
    // For "norun" this expects false although setQueueUsed(true) was called above, because such a
    // launch is not submitted.
    QCOMPARE(m_config->queueUsed(), mode.contains(QLatin1String("queue")));

    // Run disables itself at once and emits run() from the event loop.
    if (runEnabled) {
        QSignalSpy started(run.get(), &KyrRun::run);
        // The program does not exist here: the run checks' question is
        // answered Yes.
        run->setMessageFunction([](const KyrRun::MessageRequest &) { return int(QMessageBox::Yes); });
        runButton->click();
        QVERIFY(!runButton->isEnabled());
        // Nothing has run the event loop since the click, so the signal is still pending.
        // waitForSignals() then lets it arrive.
        QCOMPARE(started.count(), 0);
        QVERIFY(waitForSignals(started));
    }
}

void TestKyrRun::userTextsAreShownAsTyped()
{
    const QString program = QStringLiteral("/tmp/a&b/<i>prog</i>");
    // The last word is a typed entity. It must appear as those five characters and not as a single
    // ampersand, so the ampersand itself has to be escaped.
    const QString arguments = QStringLiteral("\"x<y\" 'z>w' &amp;");
    const QString environment = QStringLiteral("MARK=<b>bold</b>\nAND=a&b");
    m_config->setApplicationPath(program);
    m_config->setArguments(arguments);
    m_config->setMPIEnvironmentVariables(environment);
    // The name is escaped only because it stands in an XML attribute. Once read it is the same
    // text that is passed to setPlugins() next.
    QVERIFY(writeFile(m_home->path() + QStringLiteral("/user-config/plugins/odd.xml"),
                      "<plugin name=\"&lt;odd&gt; &amp; co\"/>"));
    m_config->setPlugins({"<odd> & co"});
    m_config->setQueueUsed(true);
    // Markup is placed in the label here and in the value below, since both end up in the summary.
    writeTemplate("# NAME_TAG: {label=<u>Name</u>}\nrun NAME_TAG\n");
    m_config->setQueueTemplateVariables({{QStringLiteral("NAME_TAG"), QStringLiteral("<s>job</s> & more")}});

    std::unique_ptr<KyrRun> run = makeDialog();
    // The plain text is compared with what was typed. Without escaping the italic tags would be
    // missing, and with escaping done twice the entities themselves would show.
    QCOMPARE(shownSummary(run.get(), "applicationDetailsWidget"),
             QStringLiteral("Application: ") + program + QLatin1Char(' ') + arguments);
    QCOMPARE(shownSummary(run.get(), "environmentDetailsWidget"),
             QStringLiteral("Environment Variables: MARK=<b>bold</b>, AND=a&b"));
    QCOMPARE(shownSummary(run.get(), "pluginsDetailsWidget"), QStringLiteral("Plugins: <odd> & co"));
    QCOMPARE(shownSummary(run.get(), "queueSubmissionDetailsWidget"),
             QStringLiteral("Submit to Queue: <u>Name</u>=<s>job</s> & more"));
}

void TestKyrRun::standardInputFollowsLauncherArguments_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QByteArray>("always");
    QTest::addColumn<QByteArray>("never");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("no arguments") << "" << QByteArray() << QByteArray() << true;
    // The option takes standard input away only in lower case and with something in front of it.
    // The next two rows, with the option first and in capitals, leave it allowed.
    QTest::newRow("-stdin after a count") << "-np 4 -stdin in.txt" << QByteArray() << QByteArray() << false;
    QTest::newRow("-stdin first") << "-stdin in.txt" << QByteArray() << QByteArray() << true;
    QTest::newRow("capitals") << "-np 4 -STDIN in.txt" << QByteArray() << QByteArray() << true;
    // The always switch overrules the option in the arguments. In the next row both switches are
    // set and never prevails, even with no arguments at all.
    QTest::newRow("always") << "-np 4 -stdin in.txt" << QByteArray("1") << QByteArray() << true;
    QTest::newRow("never wins") << "" << QByteArray("1") << QByteArray("1") << false;
    QTest::newRow("never off") << "-np 4 -stdin x" << QByteArray() << QByteArray("0") << false;
}

void TestKyrRun::standardInputFollowsLauncherArguments()
{
    QFETCH(QString, arguments);
    QFETCH(QByteArray, always);
    QFETCH(QByteArray, never);
    QFETCH(bool, allowed);

    std::unique_ptr<KyrRun> run = makeDialog();
    // An empty value leaves the switch unset. The switches are set after the dialog was built, so
    // scanMPIArguments() has to work with their present state.
    if (!always.isEmpty())
        qputenv("KYR_ALWAYS_USE_OWN_STDIN", always);
    if (!never.isEmpty())
        qputenv("KYR_NEVER_USE_OWN_STDIN", never);
    run->scanMPIArguments(arguments);
    QCOMPARE(run->isInputAllowed(), allowed);
    auto *check = namedChild<QWidget>(run.get(), "inputFileCheckBox");
    QCOMPARE(check->isEnabled(), allowed);
    QCOMPARE(box(run.get(), "inputFile")->isEnabled(), allowed);

    // While running, nothing of standard input can be edited.
    run->setRunning(true);
    QVERIFY(!check->isEnabled());
    QVERIFY(!box(run.get(), "inputFile")->isEnabled());
    // Ending the run must bring back the earlier state and not simply enable the widgets: where
    // the arguments ruled standard input out, it has to stay disabled.
    run->setRunning(false);
    QCOMPARE(check->isEnabled(), allowed);
}

void TestKyrRun::runSettings()
{
    std::unique_ptr<KyrRun> run = makeDialog();
    // MPI and, below, OpenMP are switched off first, so that a ticked section afterwards can only
    // come from applyRunSettings().
    run->setMpiChecked(false);
    auto *threads = namedChild<QSpinBox>(run.get(), "numOpenMPThreads");
    DetailsWidget *openmp = section(run.get(), "openmpDetailsWidget");
    openmp->setChecked(false);

    // The map decides the MPI section while the switch is unset...
    run->applyRunSettings({{"mpi", true}, {"applicationName", "/opt/x"}, {"cwd", "/work"}, {"openmp", -1}});
    QVERIFY(run->isMpiChecked());
    QCOMPARE(run->application(), QStringLiteral("/opt/x"));
    QCOMPARE(run->workingDirectory(), QStringLiteral("/work"));
    QVERIFY(!openmp->isChecked());
    // ...and the switch wins when set.
    qputenv("KYR_FORCE_MPI", "no");
    // The map asks for MPI and the switch says "no", so the section ends up unticked. The last
    // case is the reverse, with "on" against false.
    run->applyRunSettings({{"mpi", true}, {"openmp", 0}});
    QVERIFY(!run->isMpiChecked());
    QVERIFY(openmp->isChecked());
    QCOMPARE(threads->value(), 1);
    qputenv("KYR_FORCE_MPI", "on");
    run->applyRunSettings({{"mpi", false}});
    QVERIFY(run->isMpiChecked());
}

void TestKyrRun::sectionsThatMoveTogether()
{
    std::unique_ptr<KyrRun> run = makeDialog();
    DetailsWidget *memory = section(run.get(), "memoryDebuggingDetailsWidget");
    auto *track = namedChild<QAbstractButton>(run.get(), "cudaTrackAllocsCheckBox");
    // Starts from a known state: with memory debugging off, allocation tracking must be off too.
    // Ticking the tracking box then turns memory debugging on, and switching memory debugging off
    // clears the box again.
    memory->setChecked(false);
    QVERIFY(!track->isChecked());
    track->click();
    QVERIFY(memory->isChecked());
    memory->setChecked(false);
    QVERIFY(!track->isChecked());

    // An empty program keeps Run disabled until one character is typed.
    box(run.get(), "appName")->setEditText(QString());
    auto *runButton = namedChild<QPushButton>(run.get(), "runButton");
    QVERIFY(!runButton->isEnabled());
    box(run.get(), "appName")->setEditText(QStringLiteral("a"));
    QVERIFY(runButton->isEnabled());

    // With automatic restart the session's end runs again once, without
    // hiding the dialog.
    run->QDialog::setVisible(true);
    run->setAutoRestart(true);
    QSignalSpy started(run.get(), &KyrRun::run);
    // The restart flag is used up by this call: it reads false right afterwards, the dialog stays
    // open, and run() arrives through the event loop.
    run->setRunningFalse();
    QVERIFY(!run->autoRestart());
    QVERIFY(run->isVisible());
    QVERIFY(waitForSignals(started));
    QCOMPARE(started.count(), 1);
    // With the flag gone, the same call now ends the session in the ordinary way and hides the
    // dialog.
    run->setRunningFalse();
    QVERIFY(!run->isVisible());
}

CORVETH_TEST_SERVICES(TestKyrRun, registerProgramServices();)
CORVETH_TEST_MAIN(TestKyrRun)
#include "tst_kyrrun.moc"
