// The profiler's run dialog over the local portal and a configuration of
// the test's own: its sections, the settings it reads from and writes to
// the profiler settings, the perf metrics summary, the Torsamp check run by
// a stand-in for the far side's "libexec/check-torsamp" in an installation
// whose path needs quoting, and the profiler's checks of the program.
//
// With ORQ_RUN_DIALOG_SHOT set to a file name, the first test also saves a
// picture of the dialog there.

#include "app/services.h"
#include "common/productpaths.h"
#include "common/tasks/gui/backgroundtaskmanager.h"
#include "config/kyrconfig.h"
#include "config/orqconfig.h"
#include "libs/util-gui/detailswidget.h"
#include "portal/applicationproperties.h"
#include "portal/applicationpropertiesprobe.h"
#include "portal/portal.h"
#include "profiler/gui/orqrundialog.h"
#include "profiler/gui/profilertool.h"
#include "profiler/gui/widgets/durationconfigurationwidget.h"
#include "profiler/gui/widgets/metricsenabler.h"
#include "remote/frontendlocalportal.h"
#include "testmain.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace TestSupport;

namespace {

// Drives the run dialog without a user: settings go in through the configuration, readConfig()
// brings them to the widgets, updateConfig() writes them back, and checkApplication() or a click
// on Run decides whether a launch goes on. The installation directory is a temporary one holding a
// small metrics file and, where a test writes it, a shell script as the Torsamp check program.
// Each test gets a fresh configuration from init() and makes its dialogs through makeDialog(),
// which collects messages in m_shown. Showing the dialog can start background tasks, so tests and
// cleanup() wait with tasksIdle() before they read results or drop the configuration.
QByteArray metric(const char *id, const char *name, const char *enabled)
{
    return QByteArray("<metric id=\"") + id + "\"><display><displayName>" + name + "</displayName><description>About "
        + name + "</description></display><enabled>" + enabled + "</enabled></metric>\n";
}

// One metric for each of three enabled values, so that the tests can move rss and gpu_busy away
// from their defaults and recognise the change. The group refers to the ids defined above it;
// metric() inserts its arguments as they are, so they must already be valid XML.
const QByteArray InstalledMetrics = "<?xml version=\"1.0\"?>\n<metricdefinitions version=\"1.1\">\n"
    + metric("cpu_time", "CPU time", "always") + metric("rss", "RSS", "default_yes")
    + metric("gpu_busy", "GPU busy", "default_no")
    + "<metricGroup id=\"core\"><displayName>Core</displayName><description>Core metrics</description>"
      "<metric ref=\"rss\"/><metric ref=\"cpu_time\"/><metric ref=\"gpu_busy\"/></metricGroup>\n"
      "</metricdefinitions>\n";

// Expected both when the check has failed and when no check has run yet.
const QString unavailableSummary = QStringLiteral("<b>Torsamp sampling unit</b>: Unavailable");

// Both counts are needed: a task still waiting in the queue is not running, and would otherwise
// pass for finished work.
bool tasksIdle()
{
    BackgroundTaskManager *manager = BackgroundTaskManager::instance();
    return manager->runningCount() == 0 && manager->queuedCount() == 0;
}

// The summary check box of a section (its icon shows the Torsamp warning).
QCheckBox *summaryCheckBox(DetailsWidget *section)
{
    // The section's body can hold check boxes of its own, so the ones below widget() are passed
    // over. A section without a body has nothing to exclude, and its first check box is taken.
    for (QCheckBox *box : section->findChildren<QCheckBox *>())
        if (!section->widget() || !section->widget()->isAncestorOf(box))
            return box;
    return nullptr;
}

} // namespace

class TestOrqRunDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void sectionsFollowTheApplication();
    void settingsRoundTrip_data();
    void settingsRoundTrip();
    void metricListsAndPerfMetricsSummary();
    void torsampCheck_data();
    void torsampCheck();
    void noTorsampCheckWhereTorsampCannotBe();
    void theInstallationsCheckProgramSaysWhy();
    void torsampCheckCommandIsOneWord_data();
    void torsampCheckCommandIsOneWord();
    void programChecks_data();
    void programChecks();
    void anExpressLaunchLeavesTheGpuAnalysisToTheUser();
    void runStopsForAStaticProgramWithoutTheSampler();

private:
    std::unique_ptr<OrqRunDialog> makeDialog();
    bool writeCheckProgram(const QByteArray &body);
    QList<QRadioButton *> filterButtons(OrqRunDialog *dialog) const;

    std::unique_ptr<TemporaryHome> m_home;
    QString m_install;
    std::unique_ptr<KyrConfig> m_config;
    // Obtained from m_config and not owned here. It is valid only between init() and cleanup(),
    // because the configuration is replaced for each test.
    OrqConfig *m_orq = nullptr;
    // The messages the dialogs asked to show since init(), in order. An empty list means that
    // nobody was warned.
    QList<KyrRun::MessageRequest> m_shown;
};

void TestOrqRunDialog::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    // A blank, a double quote and a dollar sign: the check program's
    // command line must keep the path one word.
    m_install = m_home->path() + QStringLiteral("/my \"tools\" $HOME");
    // The metrics definitions are in place before the installation directory is announced, so no
    // dialog can be made while they are absent.
    QVERIFY(writeFile(m_install + QStringLiteral("/orq/metrics/base.xml"), InstalledMetrics));
    ProductPaths::instance()->setInstallationDirectory(m_install);
    ProductPaths::instance()->setUserConfigDirectory(m_home->path() + QStringLiteral("/.morvane"));
    QVERIFY(QDir().mkpath(m_home->path() + QStringLiteral("/.morvane/orq/metrics")));
    // The profiler is made the current tool before the first dialog exists; cleanupTestCase()
    // takes it back once the last one is gone.
    MorvaneTool::setCurrent(ProfilerTool::instance());
    // The program's own local portal, which makes the far objects.
    QVERIFY(FrontendLocalPortal::install());
    QVERIFY(Portal::instance());
}

void TestOrqRunDialog::cleanupTestCase()
{
    MorvaneTool::setCurrent(nullptr);
}

// Qt Test runs this before each test function and before each row of a data-driven one, so rows
// cannot pass settings on to each other.
void TestOrqRunDialog::init()
{
    m_config = std::make_unique<KyrConfig>(m_home->path() + QStringLiteral("/system.conf"),
                                           m_home->path() + QStringLiteral("/user.conf"));
    // programChecks() switches MPI on for some of its rows; the others count on finding it off.
    m_config->setMPIEnabled(false);
    m_orq = m_config->orqConfig();
    m_shown.clear();
    // Rows without a script need the program to be absent. On the first run there is nothing to
    // remove, and the result is ignored for that reason.
    QFile::remove(m_install + QStringLiteral("/libexec/check-torsamp"));
}

void TestOrqRunDialog::cleanup()
{
    // A check started by a test's dialog must have ended before its configuration goes. A leftover
    // task would also upset the next test, since torsampCheck() expects an idle manager before it
    // shows its dialog.
    QVERIFY(waitUntil(tasksIdle));
    m_config.reset();
}

std::unique_ptr<OrqRunDialog> TestOrqRunDialog::makeDialog()
{
    // Messages are recorded and answered with Ok at once, so no box waits for a click that never
    // comes. The callback holds this test object, which outlives the dialogs because each is local
    // to a test function.
    auto dialog = std::make_unique<OrqRunDialog>(nullptr, nullptr);
    dialog->setMessageFunction([this](const KyrRun::MessageRequest &request) {
        m_shown << request;
        return int(QMessageBox::Ok);
    });
    return dialog;
}

bool TestOrqRunDialog::writeCheckProgram(const QByteArray &body)
{
    // The shell line is put in front of the body, so "exit 3\n" becomes a two-line script. The
    // permissions are set only if the write succeeded, and the result is true only if both steps
    // did.
    const QString path = m_install + QStringLiteral("/libexec/check-torsamp");
    return writeFile(path, "#!/bin/sh\n" + body)
        && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QList<QRadioButton *> TestOrqRunDialog::filterButtons(OrqRunDialog *dialog) const
{
    // The order is a contract with settingsRoundTrip_data(), whose enum counts cache, tlb,
    // mispredict and torvec from 0 and whose rows use those numbers as positions in this list.
    return {dialog->cacheEventsButton(), dialog->tlbWalksButton(), dialog->branchMispredictsButton(),
            dialog->torvecPredicatesButton()};
}

void TestOrqRunDialog::sectionsFollowTheApplication()
{
    auto dialog = makeDialog();
    dialog->readConfig();
    // The dialog has not been shown here, so isVisible() would be false for every child.
    // isHidden() tells which sections were really hidden.
    for (const char *name : {"cudaDetailsWidget", "rocmDetailsWidget", "memoryDebuggingDetailsWidget",
                             "pluginsDetailsWidget"})
        QVERIFY2(namedChild<QWidget>(dialog.get(), name)->isHidden(), name);

    // Right after the application section, in this order.
    auto *column = namedChild<QVBoxLayout>(dialog.get(), "verticalLayout");
    auto *application = namedChild<DetailsWidget>(dialog.get(), "applicationDetailsWidget");
    const int at = column->indexOf(application);
    // indexOf() gives -1 for a widget that is not in the layout, and the positions computed from
    // it below would then be meaningless.
    QVERIFY(at >= 0);
    const QList<QWidget *> added{dialog->durationSection(), dialog->metricsSection(), dialog->perfMetricsSection(),
                                 dialog->torsampSection(), dialog->gpuSection()};
    // With the application section at position n, the duration section must be at n + 1 and the
    // GPU section at n + 5, with nothing in between.
    for (int i = 0; i < added.size(); ++i)
        QCOMPARE(column->itemAt(at + 1 + i)->widget(), added.at(i));

    QCOMPARE(dialog->torsampSection()->objectName(), QStringLiteral("Torsamp Run Details"));
    QCOMPARE(dialog->gpuSection()->objectName(), QStringLiteral("GPU Run Details"));
    QCOMPARE(dialog->kernelAnalysisBox()->objectName(), QStringLiteral("GPU Kernel Analysis"));
    QCOMPARE(dialog->memoryTransfersBox()->objectName(), QStringLiteral("GPU Transfer Analysis"));
    QCOMPARE(dialog->kernelAnalysisBox()->text(), QStringLiteral("Kernel analysis (CUDA only)"));
    QCOMPARE(dialog->cacheEventsButton()->text(), QStringLiteral("Cache events (L1D refills and LLC misses)"));
    QVERIFY(dialog->cacheEventsButton()->isChecked());
    QCOMPARE(dialog->metricsSection()->summaryText(), QStringLiteral("<b>Metrics</b>"));
    QCOMPARE(dialog->gpuSection()->summaryText(), QStringLiteral("<b>GPU</b>"));
    QCOMPARE(dialog->durationSection()->summaryText(), QStringLiteral("<b>Duration:</b> Sampling entire program"));
    // The summary follows the widget directly: no readConfig() or updateConfig() comes between the
    // change and the text. Only the start is set, so the text names no end.
    dialog->durationWidget()->setStartChecked(true);
    dialog->durationWidget()->setStartSeconds(12);
    QCOMPARE(dialog->durationSection()->summaryText(), QStringLiteral("<b>Duration:</b> Sampling from 12s"));

    // Tab leaves the application section's last control for the sampling
    // window's first.
    QWidget *appBody = application->widget();
    // The focus chain is a ring, so the walk ends at the latest when it is back at the application
    // section's body. It passes over widgets inside that body and those that take no focus, are
    // disabled or are hidden. Coming back to the start means that no candidate was found, and the
    // check below then fails with that widget's name.
    QWidget *next = appBody;
    do
        next = next->nextInFocusChain();
    while (next != appBody && (appBody->isAncestorOf(next) || next->focusPolicy() == Qt::NoFocus
                               || !next->isEnabled() || next->isHidden()));
    QVERIFY2(dialog->durationSection()->isAncestorOf(next), qPrintable(next->objectName()));

    // Run, memory debugging and the other debugging requests stay off.
    QVERIFY(!dialog->isCudaRequested());
    QVERIFY(!dialog->isRocmRequested());

    const QString shot = qEnvironmentVariable("ORQ_RUN_DIALOG_SHOT");
    if (!shot.isEmpty()) {
        // The Torsamp section stays hidden on this host while the setting is off, so it is
        // switched on and read again to get into the picture.
        m_orq->setTorsampEnabled(true);
        dialog->readConfig();
        for (DetailsWidget *section : {dialog->metricsSection(), dialog->torsampSection(), dialog->gpuSection()})
            section->setState(DetailsWidget::Expanded);
        dialog->resize(760, 1100);
        dialog->show();
        auto *tree = dialog->metricsSection()->findChild<QTreeWidget *>();
        // Two things arrive after the dialog is shown: the end of the background tasks and the
        // entries of the metrics tree. Grabbing earlier could catch an empty list or an unfinished
        // check.
        QVERIFY(waitUntil([tree] { return tasksIdle() && tree->topLevelItemCount() > 0; }));
        QCoreApplication::processEvents();
        QVERIFY(dialog->grab().save(shot));
    }
}

// Each row: the stored settings, a filter button chosen before reading
// (-1 none), the button expected after reading and the filter written back.
void TestOrqRunDialog::settingsRoundTrip_data()
{
    QTest::addColumn<uint>("delay");
    QTest::addColumn<uint>("stop");
    QTest::addColumn<bool>("torsamp");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("kernels");
    QTest::addColumn<bool>("transfers");

    // Positions in the list filterButtons() returns, so the order here must match the order there.
    enum { cache, tlb, mispredict, torvec };
    QTest::newRow("nothing set") << 0u << 0u << false << QString() << -1 << int(cache) << "l1d-refill" << false
                                 << false;
    // Stored "mispredict" selects button 2 on reading, and button 2 writes "mispredict" again; of
    // the two GPU boxes only the kernel one is set.
    QTest::newRow("window, Torsamp on mispredicts, kernels")
        << 5u << 20u << true << "mispredict" << -1 << int(mispredict) << "mispredict" << true << false;
    QTest::newRow("stop only, TLB walks, transfers")
        << 0u << 30u << true << "tlb-walk" << int(cache) << int(tlb) << "tlb-walk" << false << true;
    QTest::newRow("start only, Torvec") << 7u << 0u << false << "torvec-partial" << -1 << int(torvec)
                                        << "torvec-partial" << true << true;
    // The Torvec button is chosen beforehand, so the row shows that an empty filter moves the
    // choice to cache events and does not leave it alone.
    QTest::newRow("an empty filter is cache events")
        << 0u << 0u << true << QString() << int(torvec) << int(cache) << "l1d-refill" << false << false;
    // Here the TLB button is chosen first and "nonsense" matches no button, so the choice stays
    // and "tlb-walk" is written in place of the unknown word.
    QTest::newRow("an unknown filter keeps the choice")
        << 0u << 0u << true << "nonsense" << int(tlb) << int(tlb) << "tlb-walk" << false << false;
}

void TestOrqRunDialog::settingsRoundTrip()
{
    QFETCH(uint, delay);
    QFETCH(uint, stop);
    QFETCH(bool, torsamp);
    QFETCH(QString, filter);
    QFETCH(int, before);
    QFETCH(int, button);
    QFETCH(QString, written);
    QFETCH(bool, kernels);
    QFETCH(bool, transfers);

    // Everything is stored before the dialog reads it; the values checked after readConfig() are
    // these.
    m_orq->setDelayStartSamplingSeconds(delay);
    m_orq->setStopSamplingSeconds(stop);
    m_orq->setTorsampEnabled(torsamp);
    m_orq->setTorsampFilter(filter);
    m_orq->setCudaPcSamplingEnabled(kernels);
    m_orq->setCudaMemcpyAnalysisEnabled(transfers);

    auto dialog = makeDialog();
    // Chosen before readConfig(), so that reading has an earlier choice to replace or keep.
    if (before >= 0)
        filterButtons(dialog.get()).at(before)->setChecked(true);
    dialog->readConfig();
    QCOMPARE(dialog->durationWidget()->startSeconds(), int(delay));
    QCOMPARE(dialog->durationWidget()->stopSeconds(), int(stop));
    // Either limit is enough to open the section: 0 and 30 expand it, 0 and 0 leave it collapsed.
    QCOMPARE(dialog->durationSection()->state(),
             delay || stop ? DetailsWidget::Expanded : DetailsWidget::Collapsed);
    // The local host is no Tavik64 system: the section is there only when
    // Torsamp is switched on.
    QCOMPARE(dialog->torsampSection()->isHidden(), !torsamp);
    QCOMPARE(dialog->torsampSection()->isChecked(), torsamp);
    // The dialog is never shown in this test, and no check result is waited for, so the unit still
    // counts as unavailable.
    if (torsamp)
        QCOMPARE(dialog->torsampSection()->summaryText(), unavailableSummary);
    QVERIFY(filterButtons(dialog.get()).at(button)->isChecked());
    QCOMPARE(dialog->kernelAnalysisBox()->isChecked(), kernels);
    QCOMPARE(dialog->memoryTransfersBox()->isChecked(), transfers);

    // Settings changed elsewhere meanwhile are overwritten by the dialog's.
    m_orq->setDelayStartSamplingSeconds(99);
    // The 99s and the negated flags differ from the values in every row. Finding the row's values
    // again after updateConfig() therefore proves that they were written, not merely left in
    // place.
    m_orq->setStopSamplingSeconds(99);
    m_orq->setTorsampEnabled(!torsamp);
    m_orq->setTorsampFilter(QStringLiteral("other"));
    m_orq->setCudaPcSamplingEnabled(!kernels);
    m_orq->setCudaMemcpyAnalysisEnabled(!transfers);
    dialog->updateConfig();
    QCOMPARE(m_orq->delayStartSamplingSeconds(), delay);
    QCOMPARE(m_orq->stopSamplingSeconds(), stop);
    QCOMPARE(m_orq->isTorsampEnabled(), torsamp);
    // Compared with the expected written word, not with the stored one: an empty filter comes back
    // as "l1d-refill".
    QCOMPARE(m_orq->torsampFilter(), written);
    QCOMPARE(m_orq->isCudaPcSamplingEnabled(), kernels);
    QCOMPARE(m_orq->isCudaMemcpyAnalysisEnabled(), transfers);
    // The profiler debugs nothing.
    QVERIFY(!m_config->isCudaActive());
}

void TestOrqRunDialog::metricListsAndPerfMetricsSummary()
{
    auto dialog = makeDialog();
    auto *tree = dialog->metricsSection()->findChild<QTreeWidget *>();
    QVERIFY(tree);
    // The tree is still filling when the dialog has been made. The stored choices are applied only
    // once there are items to carry them.
    QVERIFY(waitUntil([tree] { return tree->topLevelItemCount() > 0; }));

    // The stored choices reach the tree, and the tree's state goes back.
    m_orq->setEnabledMetrics({QStringLiteral("gpu_busy")});
    m_orq->setDisabledMetrics({QStringLiteral("rss")});
    dialog->readConfig();
    QVERIFY(dialog->metricsEnabler()->enabledMetrics().contains(QStringLiteral("gpu_busy")));
    QVERIFY(dialog->metricsEnabler()->disabledMetrics().contains(QStringLiteral("rss")));
    // Emptied so that whatever the settings hold after updateConfig() came from the tree. No
    // events are processed in between, because a change in the settings is itself expected to
    // reach the tree, as the part below shows.
    m_orq->setEnabledMetrics({});
    m_orq->setDisabledMetrics({});
    dialog->updateConfig();
    QCOMPARE(m_orq->enabledMetrics(), dialog->metricsEnabler()->enabledMetrics());
    QCOMPARE(m_orq->disabledMetrics(), dialog->metricsEnabler()->disabledMetrics());
    QVERIFY(m_orq->enabledMetrics().contains(QStringLiteral("gpu_busy")));

    // A change made elsewhere (the command line, the perf metrics chooser)
    // shows without reading again; reading twice registers no second
    // listener.
    dialog->readConfig();
    // Makes sure that the wait below sees a change and not a state that was there all along.
    QVERIFY(!dialog->metricsEnabler()->enabledMetrics().contains(QStringLiteral("rss")));
    // The disabled list is cleared first, so that rss is at no moment in both lists.
    m_orq->setDisabledMetrics({});
    m_orq->setEnabledMetrics({QStringLiteral("rss")});
    QVERIFY(waitUntil([&] { return dialog->metricsEnabler()->enabledMetrics().contains(QStringLiteral("rss")); }));

    QCOMPARE(dialog->perfMetricsSection()->summaryText(),
             QStringLiteral("<b>Perf Metrics</b>: None selected, click <i>Details...</i> to configure."));
    // The summary is rich text, so the characters special to markup must arrive escaped: "<" as
    // "&lt;" and "&" as "&amp;", with the semicolon between the two metrics left alone.
    m_orq->setPerfMetricsString(QStringLiteral("cycles<3;a&b"));
    QVERIFY(waitUntil([&] {
        return dialog->perfMetricsSection()->summaryText()
            == QLatin1String("<b>Perf Metrics</b>: cycles&lt;3;a&amp;b");
    }));

    QSignalSpy details(dialog.get(), &OrqRunDialog::cpuMetricDetailsClicked);
    // Emitting the section's signal stands in for a click. The dialog must pass it on exactly
    // once, although readConfig() has run twice by now; a second connection would make the count
    // 2.
    emit dialog->perfMetricsSection()->detailsClicked();
    QCOMPARE(details.count(), 1);
}

// Each row: the stand-in's script (none: the program is missing), whether
// the unit counts as available and the message shown (null: hidden).
void TestOrqRunDialog::torsampCheck_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("available");
    QTest::addColumn<QString>("message");

    // A null message means that the label must stay hidden. The rows below also use it for
    // failures that leave nothing to tell.
    QTest::newRow("works") << QByteArray("exit 0\n") << true << QString();
    // The far program's words are text: markup in them is shown as typed.
    QTest::newRow("fails and says why")
        << QByteArray("echo 'No <b>Torsamp</b> unit & no driver'\necho 'Kernel too old'\nexit 1\n") << false
        << QStringLiteral("No <b>Torsamp</b> unit & no driver\nKernel too old");
    QTest::newRow("fails silently") << QByteArray("exit 3\n") << false << QString();
    // An empty script is never written, and init() has removed any earlier one, so the program
    // does not exist at all.
    QTest::newRow("missing") << QByteArray() << false << QString();
}

void TestOrqRunDialog::torsampCheck()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, available);
    QFETCH(QString, message);

    if (!script.isEmpty())
        QVERIFY(writeCheckProgram(script));
    // Needed for a check to happen: with the setting off this host hides the section and starts
    // nothing, which noTorsampCheckWhereTorsampCannotBe() covers.
    m_orq->setTorsampEnabled(true);
    auto dialog = makeDialog();
    // Making the dialog must not start the check; showing it must. The manager is therefore looked
    // at on both sides of setVisible().
    QVERIFY(tasksIdle());
    dialog->setVisible(true);
    QVERIFY(dialog->isVisible());
    QVERIFY(!tasksIdle());
    // Until the answer is in, the unit counts as unavailable, even in the row where the check will
    // succeed.
    QVERIFY(!dialog->isTorsampAvailable());
    QVERIFY(waitUntil(tasksIdle));

    QCOMPARE(dialog->isTorsampAvailable(), available);
    QCOMPARE(dialog->torsampSection()->summaryText(),
             available ? QStringLiteral("<b>Torsamp sampling unit</b>") : unavailableSummary);
    // Asks whether the label would show within the dialog, which does not depend on the state of
    // the window itself.
    QCOMPARE(dialog->torsampMessage()->isVisibleTo(dialog.get()), !message.isNull());
    QCOMPARE(dialog->torsampMessage()->textFormat(), Qt::PlainText);
    if (!message.isNull())
        QCOMPARE(dialog->torsampMessage()->text(), message);
    // The section is checked: the warning icon shows while the unit is not
    // known to work.
    QVERIFY(dialog->torsampSection()->isChecked());
    // The icon sits on the check box in the section's summary line, not on one in its body, hence
    // the search through summaryCheckBox().
    QCheckBox *box = summaryCheckBox(dialog->torsampSection());
    QVERIFY(box);
    QCOMPARE(box->icon().isNull(), available);
    // Switching the section off removes the warning whatever the check said. Switching it on again
    // must bring the warning back at once from the known result, as nothing is waited for here.
    dialog->torsampSection()->setChecked(false);
    QVERIFY(box->icon().isNull());
    dialog->torsampSection()->setChecked(true);
    QCOMPARE(box->icon().isNull(), available);
    dialog->hide();
}

void TestOrqRunDialog::noTorsampCheckWhereTorsampCannotBe()
{
    // A check that would succeed is available, so only the switched-off setting can be what keeps
    // it from running.
    QVERIFY(writeCheckProgram("exit 0\n"));
    m_orq->setTorsampEnabled(false);
    auto dialog = makeDialog();
    dialog->setVisible(true);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->torsampSection()->isHidden());
    // torsampCheck() finds the manager busy right after showing. Idle at the same point here means
    // that no check was started.
    QVERIFY(tasksIdle());
    dialog->hide();
}

// The staged installation's own program: no host here has the unit.
void TestOrqRunDialog::theInstallationsCheckProgramSaysWhy()
{
    // Unlike the other checks, this one runs a real program, found through the CORVETH_STAGE_DIR
    // variable of the environment. Both output channels are merged, so the exact text is checked
    // whichever of them it is written to.
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(qEnvironmentVariable("CORVETH_STAGE_DIR") + QStringLiteral("/libexec/check-torsamp"), QStringList());
    // Also false when the program could not be started, so a missing file fails here and not at
    // the exit code.
    QVERIFY(check.waitForFinished(60000));
    QCOMPARE(check.exitStatus(), QProcess::NormalExit);
    QCOMPARE(check.exitCode(), 1);
    QCOMPARE(check.readAll(), QByteArray("The Torsamp sampling unit was not found on this host.\n"));
}

void TestOrqRunDialog::torsampCheckCommandIsOneWord_data()
{
    QTest::addColumn<QString>("installation");
    QTest::addColumn<QString>("command");

    // Without anything special the path stays as it is. With a blank, the quotes go round the
    // whole command, including the appended "/libexec/check-torsamp", and not round the directory
    // alone.
    QTest::newRow("plain") << "/opt/corveth" << "/opt/corveth/libexec/check-torsamp";
    QTest::newRow("blank") << "/opt/my tools" << "\"/opt/my tools/libexec/check-torsamp\"";
    // Split without a shell: a double quote inside is written as three,
    // and nothing else is special.
    QTest::newRow("quote and shell characters")
        << "/o\"p$t`x\\y" << "\"/o\"\"\"p$t`x\\y/libexec/check-torsamp\"";
}

void TestOrqRunDialog::torsampCheckCommandIsOneWord()
{
    QFETCH(QString, installation);
    QFETCH(QString, command);
    // A static function of the installation path alone, so no dialog, portal or configuration is
    // involved.
    QCOMPARE(OrqRunDialog::torsampCheckCommand(installation), command);
}

// Each row: the probe's answers (the keys set), MPI in use, a GPU box
// checked, the program text and the start of the warning (empty: the run
// goes on).
void TestOrqRunDialog::programChecks_data()
{
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<bool>("mpi");
    QTest::addColumn<bool>("gpu");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("warning");

    const QString guide = QStringLiteral("\n\nSee the Tavik Corveth User Guide for details.");
    // Answers come in pairs: the key ending in "is valid" says that the question was answered, the
    // other one carries the answer. With the first alone the section is known to be missing and a
    // warning follows; with neither, nothing is known and the run goes on.
    const QStringList unwind{"has .eh_frame_hdr section is valid", "has .eh_frame_hdr section"};
    // Builds on the unwind answers, so that the check for the missing section cannot warn first in
    // the rows about static linking.
    const QStringList staticProgram = unwind + QStringList{"is static linked", "is static linked is valid"};
    const QString samplerOnly =
        QStringLiteral("Statically linked programs must be explicitly linked with the Morvane sampler library.") + guide;
    const QString samplerAndWrapper = QStringLiteral("Statically linked programs must be explicitly linked with the "
                                                     "Morvane sampler and MPI wrapper libraries.")
        + guide;
    const QString shmem = QStringLiteral("Statically linked programs must be explicitly linked with the Morvane sampler "
                                         "and MPI wrapper libraries.\nSince your program appears to be using SHMEM, "
                                         "ensure the wrapper is complied with SHMEM support.")
        + guide;

    QTest::newRow("dynamic program") << unwind << false << false << "prog" << QString();
    // The program name contains "<" and "&" on purpose: this warning is rich text, and the name
    // must appear in it as typed.
    QTest::newRow("missing unwind section")
        << QStringList{"has .eh_frame_hdr section is valid"} << false << false << "a<b&c"
        << "<tt>a&lt;b&amp;c</tt> is missing the <tt>.eh_frame_hdr</tt> section which is required to get correct "
           "stack traces.<p>Use the <b><tt>--eh-frame-hdr</tt></b> linker option to force the <tt>.eh_frame_hdr</tt> "
           "section to be added at link time.";
    QTest::newRow("unwind section not known") << QStringList() << false << false << "prog" << QString();
    QTest::newRow("static without the sampler") << staticProgram << false << false << "prog" << samplerOnly;
    QTest::newRow("static with the sampler") << staticProgram + QStringList{"is static orq sampler"} << false << false
                                             << "prog" << QString();
    // The sampler is linked in and only the wrapper is lacking, yet the expected text is the one
    // that names both libraries.
    QTest::newRow("static MPI without the wrapper")
        << staticProgram + QStringList{"is static orq sampler"} << true << false << "prog" << samplerAndWrapper;
    QTest::newRow("static MPI with both") << staticProgram + QStringList{"is static orq sampler", "is static orq wrapper"}
                                          << true << false << "prog" << QString();
    // SHMEM alone is enough to ask for the wrapper: the text is the same with MPI off here and on
    // in the next row.
    QTest::newRow("static SHMEM") << staticProgram + QStringList{"is shmem"} << false << false << "prog" << shmem;
    QTest::newRow("static SHMEM with MPI") << staticProgram + QStringList{"is shmem"} << true << false << "prog"
                                           << shmem;
    // The program is not static as a whole; only its MPI library is. The sampler being dynamic
    // does not spare it the warning about the wrapper.
    QTest::newRow("MPI linked in statically")
        << unwind + QStringList{"is static mpi", "is dynamic orq sampler"} << true << false << "prog"
        << QStringLiteral("Your program is statically linked with the MPI implementation libraries.\n\nTo profile "
                          "your program with Orq it must also be explicitly statically linked with the Morvane MPI "
                          "wrapper library.")
            + guide;
    // Everything else about this program is in order, so the GPU setting alone stops the run. The
    // next row adds "is cuda" and goes through.
    QTest::newRow("GPU analysis of a program without CUDA")
        << unwind << false << true << "prog"
        << QStringLiteral("GPU kernel and transfer analysis can only be performed on CUDA programs.") + guide;
    QTest::newRow("GPU analysis of a CUDA program")
        << unwind + QStringList{"is cuda"} << false << true << "prog" << QString();
}

void TestOrqRunDialog::programChecks()
{
    QFETCH(QStringList, flags);
    QFETCH(bool, mpi);
    QFETCH(bool, gpu);
    QFETCH(QString, program);
    QFETCH(QString, warning);

    if (mpi) {
        m_config->setMPIName(QStringLiteral("openmpi"));
        m_config->setMPIEnabled(true);
    }
    // Of the two GPU boxes only kernel analysis is set here;
    // anExpressLaunchLeavesTheGpuAnalysisToTheUser() uses the transfer box for the same warning.
    m_orq->setCudaPcSamplingEnabled(gpu);
    auto dialog = makeDialog();
    dialog->readConfig();
    auto *mpiSection = namedChild<DetailsWidget>(dialog.get(), "mpiDetailsWidget");
    // The check box may be absent, so it is tested first; a section without one counts as MPI not
    // in use.
    QCOMPARE(mpiSection->useCheckBox() && mpiSection->isChecked(), mpi);
    // Typed into the box as a user would, and passed to checkApplication() as well, so both places
    // hold the same text.
    namedChild<QComboBox>(dialog.get(), "appName")->setEditText(program);

    QVariantMap map;
    // Only keys the row names get into the map. The rest are absent, which is how a row leaves a
    // question unanswered.
    for (const QString &flag : flags)
        map.insert(flag, true);
    // The result and the message must agree: true with nothing shown, or false with exactly one
    // message.
    const bool goesOn = dialog->checkApplication(ApplicationProperties(map), program);
    QCOMPARE(goesOn, warning.isEmpty());
    QCOMPARE(m_shown.size(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty()) {
        QCOMPARE(m_shown.first().text, warning);
        QCOMPARE(m_shown.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(m_shown.first().title, QStringLiteral("Tavik Orq"));
        // Texts written with line breaks keep them.
        QCOMPARE(m_shown.first().format, warning.contains(QLatin1Char('\n')) ? Qt::PlainText : Qt::RichText);
    }
}

void TestOrqRunDialog::anExpressLaunchLeavesTheGpuAnalysisToTheUser()
{
    // Set before the dialog is made, because the position of the sampling window checked below
    // depends on the mode.
    m_config->setExpressLaunchMode(true);
    m_orq->setCudaMemcpyAnalysisEnabled(true);
    auto dialog = makeDialog();
    dialog->readConfig();
    // The sampling window follows the launcher's section there.
    auto *column = namedChild<QVBoxLayout>(dialog.get(), "verticalLayout");
    QCOMPARE(column->indexOf(dialog->durationSection()),
             column->indexOf(namedChild<QWidget>(dialog.get(), "mpiDetailsWidget")) + 1);
    // The unwind section is reported as present and "is cuda" is not set, so the GPU analysis is
    // the only thing left to object to.
    QVariantMap unwind{{QStringLiteral("has .eh_frame_hdr section is valid"), true},
                       {QStringLiteral("has .eh_frame_hdr section"), true}};
    QVERIFY(dialog->checkApplication(ApplicationProperties(unwind), QStringLiteral("prog")));
    QVERIFY(m_shown.isEmpty());
    // The same dialog and the same answers, with only the mode changed: the check looks at the
    // mode on each call, and now it warns and refuses.
    m_config->setExpressLaunchMode(false);
    QVERIFY(!dialog->checkApplication(ApplicationProperties(unwind), QStringLiteral("prog")));
    QCOMPARE(m_shown.size(), 1);
}

// The check runs on Run over the real probe of a program the test links
// statically with the system compiler.
void TestOrqRunDialog::runStopsForAStaticProgramWithoutTheSampler()
{
    // Both programs are looked up first, since gcc builds the program and nm is needed to probe
    // it. Without either the test is skipped, not failed.
    const QString compiler = findProgram(QStringLiteral("gcc"));
    if (compiler.isEmpty() || findProgram(QStringLiteral("nm")).isEmpty())
        SKIP_FOR_MISSING_PROGRAM("gcc and nm (gcc, binutils) are needed to build and probe the program");
    // A safety net for a loaded machine, not a budget.
    ApplicationPropertiesProbe::setReadBudget(120000);
    const QString source = m_home->path() + QStringLiteral("/static.c");
    const QString program = m_home->path() + QStringLiteral("/static-prog");
    QVERIFY(writeFile(source, "int main(void) { return 0; }\n"));
    QProcess build;
    // Compiler messages go to the error channel; merging it lets the check below print them when
    // the build fails.
    build.setProcessChannelMode(QProcess::MergedChannels);
    build.start(compiler, {QStringLiteral("-static"), QStringLiteral("-o"), program, source});
    QVERIFY(build.waitForFinished(120000));
    QVERIFY2(build.exitCode() == 0, build.readAll().constData());

    // The path goes in through the settings, and readConfig() carries it into the dialog just as
    // for a user's stored program.
    m_config->setApplicationPath(program);
    auto dialog = makeDialog();
    dialog->readConfig();
    QSignalSpy runs(dialog.get(), &KyrRun::run);
    dialog->runClicked0();
    // The click returns before the outcome is known, because the program is probed first. Waiting
    // for either a message or a run ends the wait soon even when the wrong one happens, and the
    // counts below tell which it was.
    QVERIFY(waitUntil([&] { return !m_shown.isEmpty() || runs.count() > 0; }));
    QCOMPARE(runs.count(), 0);
    QCOMPARE(m_shown.size(), 1);
    QVERIFY2(m_shown.first().text.startsWith(QLatin1String("Statically linked programs must be explicitly linked "
                                                           "with the Morvane sampler library.")),
             qPrintable(m_shown.first().text));
    // After the refusal the dialog must have left its busy state, so that the user can correct the
    // program and try again.
    QVERIFY(!dialog->isBusy());
}

CORVETH_TEST_SERVICES(TestOrqRunDialog, registerProgramServices();)
CORVETH_TEST_MAIN(TestOrqRunDialog)
#include "tst_orqrundialog.moc"
