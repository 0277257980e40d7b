// What the profiler's window makes of the shared shell's parts: its start
// page, options dialog, run dialog and program probe, the command line
// applied to the profiler settings as one table, and the way back to the
// start page from an explored profile.

#include "orqguitesting.h"
#include "testprofiles.h"

#include "app/debuggertool.h"
#include "app/services.h"
#include "common/productpaths.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "config/orqconfig.h"
#include "debugger/gui/shellservices.h"
#include "gui/frontendapplicationproperties.h"
#include "gui/mainwindow.h"
#include "gui/morvanetoolwithlogic.h"
#include "gui/welcomepage.h"
#include "libs/util-gui/flatbutton.h"
#include "portal/portal.h"
#include "profiler/gui/orqargumentapplier.h"
#include "profiler/gui/orqmaingui.h"
#include "profiler/gui/orqoptionsdialog.h"
#include "profiler/gui/orqrundialog.h"
#include "profiler/gui/orqwelcomepage.h"
#include "profiler/gui/profilertool.h"
#include "profiler/workflow/orqworkflow.h"
#include "remote/frontendlocalportal.h"
#include "testmain.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace TestSupport;

namespace {

// The profiler settings that the command line writes, as one line.
QString settings(const OrqConfig &c)
{
    // Each arg() fills the lowest-numbered marker left, so the order of the calls has to follow %1
    // to %13. The six strings of the ranks line go in through one call, which fills %6 to %11
    // together, so a marker inside one of those strings is not taken for another's place. Booleans
    // print as 1 or 0, and the metric lists are joined with "|", which keeps them apart from the
    // commas inside a rank list.
    return QStringLiteral("output=%1 window=%2-%3 kernels=%4 transfers=%5 ranks=%6 enabled=%7 disabled=%8 "
                          "host=%9 probe=%10 perf=%11 torsamp=%12:%13")
        .arg(c.outputFile())
        .arg(c.delayStartSamplingSeconds())
        .arg(c.stopSamplingSeconds())
        .arg(c.isCudaPcSamplingEnabled())
        .arg(c.isCudaMemcpyAnalysisEnabled())
        .arg(c.selectedRanks(), c.enabledMetrics().join(QLatin1Char('|')), c.disabledMetrics().join(QLatin1Char('|')),
             c.targetHostCpuId(), c.targetHostProbeFile(), c.perfMetricsString())
        .arg(c.isTorsampEnabled())
        .arg(c.torsampFilter());
}

} // namespace

// QtTest runs the private slots in the order declared, between one initTestCase() and a cleanup()
// after each. The configuration is shared by the whole run, so a test that depends on a setting
// writes it first. Q_OBJECT in a source file needs the .moc include at the end, or the class does
// not link.
class TestOrqStartPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void theWindowsPartsAreTheProfilers();
    void profileOpensTheRunDialog();
    void optionsDialogHidesTheDebuggersSettings();
    // QtTest pairs this with the test of the same name by the "_data" suffix and runs that test
    // once per row.
    void commandLineReachesTheProfilerSettings_data();
    void commandLineReachesTheProfilerSettings();
    void commandLineMetricsMoveBetweenTheLists();
    void leavingAnExploredProfileShowsTheStartPageOnce();
    void leavingARunLeavesAFreshWorkflow();

private:
    OrqMainGUI *start(const QStringList &arguments);

    // Members are destroyed in reverse order, so the configuration goes before the temporary home
    // whose path it was made from.
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    QTemporaryDir m_dir;
};

// Runs once. A failed check here keeps QtTest from running the test functions at all.
void TestOrqStartPage::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    QVERIFY(m_dir.isValid());
    // Both directories are placed under the temporary home before the configuration is created
    // from that same home.
    ProductPaths::instance()->setInstallationDirectory(m_home->path() + QStringLiteral("/install"));
    ProductPaths::instance()->setUserConfigDirectory(m_home->path() + QStringLiteral("/.morvane"));
    m_config = OrqGuiTesting::homeConfig(m_home->path());
    OrqGuiTesting::installTools();
    QVERIFY(FrontendLocalPortal::install());
}

// Also runs after a failed test and after each data row. The command line rows start no window, so
// stop() is called then with nothing started by the test.
void TestOrqStartPage::cleanup()
{
    OrqGuiTesting::stop();
}

// The arguments include the program name as their first entry. Callers check the result for null
// before using it.
OrqMainGUI *TestOrqStartPage::start(const QStringList &arguments)
{
    return OrqGuiTesting::startWithWelcomePage(arguments);
}

void TestOrqStartPage::theWindowsPartsAreTheProfilers()
{
    // Switched on beforehand so that the later check proves something: the mode has to be turned
    // off between here and there.
    m_config->setManualLaunchModeEnabled(true);
    OrqMainGUI *gui = start({QStringLiteral("corveth"), QStringLiteral("--tool=orq")});
    QVERIFY(gui);
    // The page has been shown.
    QCoreApplication::processEvents();
    QVERIFY(gui->isWelcomePageShowing());

    // The start page offers only the profiler's ways to begin.
    auto *page = qobject_cast<OrqWelcomePage *>(gui->welcomePage());
    QVERIFY(page);
    const WelcomePageForm &form = page->form();
    // The casts give the differing button classes one pointer type, which the braced list needs.
    // isHidden() tells whether the button itself was hidden, whatever the visibility of the
    // widgets around it.
    for (QWidget *hidden : {(QWidget *)form.runButton, (QWidget *)form.attachButton, (QWidget *)form.coreButton,
                            (QWidget *)form.manualLaunchButton})
        QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));
    for (QWidget *shown : {(QWidget *)form.profileButton, (QWidget *)form.loadProfileFileButton,
                           (QWidget *)form.optionsButton, (QWidget *)form.quitButton})
        QVERIFY2(!shown->isHidden(), qPrintable(shown->objectName()));

    // The run dialog is the profiler's, and the profiler launches its
    // programs itself.
    QVERIFY(qobject_cast<OrqRunDialog *>(gui->runDialog()));
    QVERIFY(!m_config->manualLaunchModeEnabled());

    QVERIFY(qobject_cast<OrqOptionsDialog *>(gui->optionsDialog()));
    // The caller owns the probe, hence the unique_ptr. Comparing it with a default-constructed one
    // shows that the window supplies its own set of types and not the shared default.
    const std::unique_ptr<FrontendApplicationProperties> probe(gui->createApplicationProperties());
    QCOMPARE(probe->probeTypes(), ApplicationProperties::Types(51));
    QCOMPARE(FrontendApplicationProperties().probeTypes(), ApplicationProperties::Types(97));
}

// PROFILE on the start page is the way to the run dialog.
void TestOrqStartPage::profileOpensTheRunDialog()
{
    OrqMainGUI *gui = start({QStringLiteral("corveth"), QStringLiteral("--tool=orq")});
    QVERIFY(gui);
    QCoreApplication::processEvents();
    QVERIFY(gui->isWelcomePageShowing());
    auto *page = qobject_cast<OrqWelcomePage *>(gui->welcomePage());
    QVERIFY(page);
    // A QPointer turns null if the dialog is deleted, and the wait below tests for that before
    // asking whether it is visible.
    QPointer<QWidget> dialog = gui->runDialog();
    QVERIFY(dialog);
    // Without this check, a dialog that was already open would satisfy the wait after the click.
    QVERIFY(!dialog->isVisible());
    page->form().profileButton->click();
    QVERIFY(waitUntil([dialog] { return dialog && dialog->isVisible(); }));
    QVERIFY(qobject_cast<OrqRunDialog *>(dialog.data()));
    QVERIFY(gui->isProfilingStartedHere());
    dialog->hide();
}

void TestOrqStartPage::optionsDialogHidesTheDebuggersSettings()
{
    // The shared dialog's pages come with the options subsystem: a page of
    // the debugger's settings stands in for them.
    QWidget page;
    QList<QWidget *> hidden;
    // Names ending in "Lbl" become labels and the others line edits, all children of the page,
    // which deletes them. The static casts give both branches of the conditional the same type.
    for (const QString &name : OrqOptionsDialog::debuggerOnlyWidgetNames()) {
        QWidget *widget = name.endsWith(QLatin1String("Lbl")) ? static_cast<QWidget *>(new QLabel(&page))
                                                               : static_cast<QWidget *>(new QLineEdit(&page));
        widget->setObjectName(name);
        hidden << widget;
    }
    // Pins the length of the list: an empty one would let the loop below pass without checking
    // anything. Adding or removing a name means changing this number.
    QCOMPARE(hidden.size(), 7);
    // A widget whose name is not in the list has to stay. The page is never shown, so isVisible()
    // would be false for this one too; only isHidden() tells them apart.
    auto *kept = new QCheckBox(&page);
    kept->setObjectName(QStringLiteral("mpirun"));
    OrqOptionsDialog::hideDebuggerOnlyWidgets(&page);
    for (QWidget *widget : qAsConst(hidden))
        QVERIFY2(widget->isHidden(), qPrintable(widget->objectName()));
    QVERIFY(!kept->isHidden());
}

// Each row: the arguments after the program name and the settings after
// applying them to settings that held other values.
void TestOrqStartPage::commandLineReachesTheProfilerSettings_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<QString>("expected");

    // Absent options write their defaults, except the target host and perf
    // metrics, which keep what was configured, and the GPU analyses and
    // Torsamp, the user's kept choices, unless the run starts from the
    // defaults.
    QTest::newRow("nothing given") << QStringList() << false
                                   << "output= window=0-0 kernels=1 transfers=0 ranks= enabled=old disabled=gone "
                                      "host=cpu-1 probe=cpu-1.probe perf=cycles torsamp=1:mispredict";
    // Against the row above, only kernels (1 to 0) and Torsamp (1:mispredict to 0 with an empty
    // filter) differ. The target host, perf metrics and metric lists survive even this.
    QTest::newRow("nothing given, from the defaults")
        << QStringList() << true
        << "output= window=0-0 kernels=0 transfers=0 ranks= enabled=old disabled=gone "
           "host=cpu-1 probe=cpu-1.probe perf=cycles torsamp=0:";
    // Covers both spellings of a value: joined with "=" and as the next argument.
    QTest::newRow("output and sampling window")
        << QStringList{"--output=run.orq", "--start-after", "5", "--stop-after", "20"} << false
        << "output=run.orq window=5-20 kernels=1 transfers=0 ranks= enabled=old disabled=gone host=cpu-1 "
           "probe=cpu-1.probe perf=cycles torsamp=1:mispredict";
    // Kernel analysis was already on, so transfers going from 0 to 1 is the difference from the
    // first row.
    QTest::newRow("CUDA analyses") << QStringList{"--cuda-kernel-analysis", "--cuda-transfer-analysis"} << false
                                   << "output= window=0-0 kernels=1 transfers=1 ranks= enabled=old disabled=gone "
                                      "host=cpu-1 probe=cpu-1.probe perf=cycles torsamp=1:mispredict";
    // With "-n 8" the ranks run from 0 to 7, so 5-9 is cut to 5-7, and the result is put in
    // ascending order: "5-9,2" becomes "2,5-7".
    QTest::newRow("selected ranks") << QStringList{"--select-ranks", "5-9,2", "-n", "8", "a.out"} << false
                                    << "output= window=0-0 kernels=1 transfers=0 ranks=2,5-7 enabled=old "
                                       "disabled=gone host=cpu-1 probe=cpu-1.probe perf=cycles torsamp=1:mispredict";
    // The short name "tlb" is stored as "tlb-walk" and replaces the configured "mispredict".
    QTest::newRow("Torsamp TLB walks") << QStringList{"--torsamp", "tlb"} << false
                                       << "output= window=0-0 kernels=1 transfers=0 ranks= enabled=old disabled=gone "
                                          "host=cpu-1 probe=cpu-1.probe perf=cycles torsamp=1:tlb-walk";
}

void TestOrqStartPage::commandLineReachesTheProfilerSettings()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, reset);
    QFETCH(QString, expected);

    OrqConfig *orq = m_config->orqConfig();
    // The rows share one configuration, so each starts from the defaults and then sets
    // recognisable values. A setting the applier failed to write would show up in the result, as
    // output=before.orq for instance.
    orq->setDefaults();
    orq->setOutputFile(QStringLiteral("before.orq"));
    orq->setDelayStartSamplingSeconds(3);
    orq->setStopSamplingSeconds(4);
    orq->setCudaPcSamplingEnabled(true);
    orq->setSelectedRanks(QStringLiteral("1"));
    orq->setEnabledMetrics({QStringLiteral("old")});
    orq->setDisabledMetrics({QStringLiteral("gone")});
    orq->setTargetHostCpuId(QStringLiteral("cpu-1"));
    orq->setTargetHostProbeFile(QStringLiteral("cpu-1.probe"));
    orq->setPerfMetricsString(QStringLiteral("cycles"));
    orq->setTorsampEnabled(true);
    orq->setTorsampFilter(QStringLiteral("mispredict"));

    // No window is started here, so the current tool is chosen by hand before the parser is made.
    MorvaneTool::setCurrent(ProfilerTool::instance());
    // The rows leave out the program name, so it is put in front. The applier gets only a raw
    // pointer to the parser; being declared later, it is destroyed first.
    std::unique_ptr<ArgParser> parser(
        ProfilerTool::instance()->createArgParser(QStringList{QStringLiteral("corveth")} + arguments, 0));
    QVERIFY2(!parser->hasError(), qPrintable(parser->errorText()));
    FrontendApplicationProperties probe;
    OrqArgumentApplier applier(parser.get(), m_config.get(), reset, reset, &probe);
    applier.apply();
    QCOMPARE(settings(*orq), expected);
}

void TestOrqStartPage::commandLineMetricsMoveBetweenTheLists()
{
    OrqConfig *orq = m_config->orqConfig();
    orq->setEnabledMetrics({QStringLiteral("b"), QStringLiteral("c")});
    orq->setDisabledMetrics({QStringLiteral("a"), QStringLiteral("d")});
    // Created after the lists are filled, so that it counts only the notices of the two apply
    // calls.
    QSignalSpy notices(orq, &OrqConfig::orqConfigChanged);
    // "b" is already enabled and keeps its place, "a" is added at the end once although given
    // twice, and it leaves the disabled list: b,c,a and d.
    orq->applyCommandLineEnabledMetrics({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")});
    QCOMPARE(orq->enabledMetrics(), (QStringList{"b", "c", "a"}));
    QCOMPARE(orq->disabledMetrics(), QStringList{"d"});
    orq->applyCommandLineDisabledMetrics({QStringLiteral("c")});
    // The list names are removed from is rebuilt in no particular order.
    QStringList enabled = orq->enabledMetrics();
    enabled.sort();
    QCOMPARE(enabled, (QStringList{"a", "b"}));
    QCOMPARE(orq->disabledMetrics().size(), 2);
    QVERIFY(orq->disabledMetrics().contains(QStringLiteral("c")));
    // Each apply call gives two notices, the enabled list first and then the disabled one, even
    // when metrics are being disabled. Even positions are therefore "enabled metrics" and odd ones
    // "disabled metrics".
    QCOMPARE(notices.size(), 4);
    for (int i = 0; i < notices.size(); ++i)
        QCOMPARE(notices.at(i).at(0).toString(), i % 2 ? QStringLiteral("disabled metrics")
                                                         : QStringLiteral("enabled metrics"));

    // Kept in "orq metrics" as the names joined with ",".
    OrqConfig::BlockTable table;
    orq->writeSamplingSettings(table);
    QCOMPARE(table.value(QStringLiteral("orq metrics")).value(QStringLiteral("enabled metrics")),
             orq->enabledMetrics().join(QLatin1Char(',')));
    // The order of "c" and "d" is not fixed, so only the length is checked: two letters and one
    // comma make 3.
    QCOMPARE(table.value(QStringLiteral("orq metrics")).value(QStringLiteral("disabled metrics")).size(), 3);
    // A separate object, so nothing from the lists above can mix in. The empty name between two
    // commas is kept as an entry, not dropped.
    OrqConfig read;
    QVERIFY(read.readConfigValue(QStringLiteral("orq metrics"), QStringLiteral("enabled metrics"),
                                 QStringLiteral("x,,y")));
    QCOMPARE(read.enabledMetrics(), (QStringList{"x", "", "y"}));
}

void TestOrqStartPage::leavingAnExploredProfileShowsTheStartPageOnce()
{
    QString error;
    const QString file = TestProfiles::write(TestProfiles::CpuOnly, m_dir.path(), &error);
    QVERIFY2(!file.isEmpty(), qPrintable(error));
    OrqMainGUI *gui = start({QStringLiteral("corveth"), QStringLiteral("--tool=orq"), file});
    QVERIFY(gui);
    // The spy is attached after start() returns, so the signal has to come later, from the event
    // loop. Processing events before this line could let it pass unseen and the wait would fail.
    QSignalSpy exploring(gui, &OrqMainGUI::explorePhaseStarted);
    QVERIFY(waitForSignals(exploring));
    QVERIFY(gui->isExploring());

    QSignalSpy finished(gui, &OrqMainGUI::explorePhaseFinished);
    // The checks follow with no event processing in between, so the phase has to end within this
    // call, and its signal has to come exactly once.
    gui->showWelcomePage();
    QVERIFY(!gui->isExploring());
    QCOMPARE(finished.count(), 1);
    QVERIFY(gui->isWelcomePageShowing());
    QCOMPARE(gui->welcomeStack()->currentIndex(), 0);
}

void TestOrqStartPage::leavingARunLeavesAFreshWorkflow()
{
    OrqMainGUI *gui = start({QStringLiteral("corveth"), QStringLiteral("--tool=orq")});
    QVERIFY(gui);
    QCoreApplication::processEvents();
    OrqWorkflow *running = gui->workflow();
    QVERIFY(running);
    // Watches for the deletion of the workflow, which the raw pointer cannot show.
    QPointer<OrqWorkflow> old(running);
    // The machine's moves run through the event loop.
    for (const char *step : {"runAndProfile", "readyToRun"}) {
        // The step is called by name, and the result is false if the workflow has no such
        // invokable method.
        QVERIFY2(QMetaObject::invokeMethod(running, step), step);
        // qstrcmp() gives 0 for equal strings, so "readyToRun" waits for state 2 and
        // "runAndProfile" for state 1. The wait also keeps the second step from being sent before
        // the first has taken effect.
        QVERIFY(waitUntil([&] { return running->currentStateId() >= (qstrcmp(step, "readyToRun") ? 1 : 2); }));
    }
    QCOMPARE(running->currentStateId(), 2);

    gui->showWelcomePage();
    // Checked without returning to the event loop, so the old workflow has to be gone when the
    // call returns. From here on "running" dangles, and the new workflow is fetched from the
    // window.
    QVERIFY(old.isNull());
    QVERIFY(gui->workflow());
    // The new machine may need the event loop to enter its first state, so state 0 is waited for.
    QVERIFY(waitUntil([gui] { return gui->workflow()->currentStateId() == 0; }));
    QVERIFY(gui->isWelcomePageShowing());
}

CORVETH_TEST_SERVICES(TestOrqStartPage, registerProgramServices();)
CORVETH_TEST_MAIN(TestOrqStartPage)
#include "tst_orqstartpage.moc"
