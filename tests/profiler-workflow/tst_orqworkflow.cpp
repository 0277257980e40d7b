// The profiler workflow: its state machine as a table of signal sequences,
// a session that ends while the job runs or its samples are gathered,
// loading profile files (good, truncated, not gzip, missing) through to
// exploring, default profile names (also when the far side's working
// directory holds the older profile of the same minute), saving the
// gathered profile through the portal, and the exit codes of unattended
// runs.

#include "common/productversion.h"
#include "common/tasks/progressobject.h"
#include "config/kyrconfig.h"
#include "config/orqconfig.h"
#include "portal/messagepipe.h" // before the connector, which uses it
#include "daemonpeerconnector.h"
#include "gui/offlinesupport.h"
#include "libs/util/kyrgzip.h"
#include "libs/util/qshutdown.h"
#include "modalanswers.h"
#include "offlinetesting.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "profiler/data/metric.h"
#include "profiler/data/profile/profilefilewriter.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/orqargparser.h"
#include "profiler/replies/orqresponsefactoryplugin.h"
#include "protocol/replies/responsefactory.h"
#include "scriptedprofilerrun.h"
#include "profiler/workflow/orqworkflow.h"
#include "profiler/workflow/profilersystem.h"
#include "protocol/commands/command.h"
#include "debugger/model/vsystem2.h"
#include "remote/remoteportal.h"
#include "sampletool.h"
#include "testmain.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QState>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(ProfilerData *)
Q_DECLARE_METATYPE(ProfilerSystem *)

namespace {

// The ids of the states a workflow enters, in order.
class StatePath
{
public:
    // Connects to the states that exist now and asks the workflow for its id whenever one is
    // entered. The recorder has to be made before events are first processed: the machine enters
    // its initial state from the event loop, and the expected paths begin with that state.
    explicit StatePath(OrqWorkflow &workflow)
    {
        for (QState *state : workflow.findChildren<QState *>())
            QObject::connect(state, &QState::entered, [this, &workflow] { m_ids << workflow.currentStateId(); });
    }
    QString text() const
    {
        QStringList ids;
        for (int id : m_ids)
            ids << QString::number(id);
        return ids.join(QLatin1Char(','));
    }
    // Lets the machine take the transitions already signalled. The machine
    // posts them to itself; no timer is involved.
    static void settle()
    {
        // One pass may not be enough, since entering a state can itself signal the next
        // transition; "6,0" for an explore state without a profile is such a chain. Extra passes
        // with nothing posted do no harm.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

private:
    QList<int> m_ids;
};

// The figures of a made-up run. With the defaults, its default profile name is
// wave_c_4p_1n_2021-03-09_14-05.orq: the last part of the target, 4 processes, 1 node and the
// start to the minute, the 30 seconds left out. The tests that save a profile rely on that name.
struct RunShape
{
    QString target = QStringLiteral("/work/wave_c");
    int processes = 4;
    int nodes = 1;
    QSet<QString> ompThreads;
    QString pythonScript;
    bool pcSampling = false;
    QDateTime start = QDateTime(QDate(2021, 3, 9), QTime(14, 5, 30));
    QList<int> samplesPerRank;
};

// A gathered profile of that shape, with "num_samples" over the ranks.
std::unique_ptr<ProfilerData> makeProfile(const RunShape &shape)
{
    ProfilerData::GatheredRun run;
    run.target = shape.target;
    run.targetProcs = shape.processes;
    run.nodes = shape.nodes;
    run.timestamp = shape.start;
    run.finishedTimestamp = shape.start.addSecs(60);
    run.ompNumThreadsValues = shape.ompThreads;
    run.pythonRootScriptName = shape.pythonScript;
    run.gpuProfilingEnabled = shape.pcSampling;
    run.pcSampling = shape.pcSampling;
    auto profile = std::make_unique<ProfilerData>(run);
    // Each rank's count is merged into one metric for the whole run, with the list index as the
    // rank. With an empty list the profile gets no "num_samples" at all, which is the default
    // shape.
    if (!shape.samplesPerRank.isEmpty()) {
        ScalarMetric samples(0, QStringLiteral("num_samples"), MetricValue(shape.samplesPerRank.first()));
        for (int rank = 1; rank < shape.samplesPerRank.size(); ++rank)
            samples.merge(ScalarMetric(rank, QStringLiteral("num_samples"), MetricValue(shape.samplesPerRank.at(rank))));
        profile->addWholeRunMetric(samples);
    }
    return profile;
}

// Finds the sample count warning by its object name among the visible windows, as the box does not
// block and nobody hands out a pointer to it. Null means that none is shown.
QMessageBox *samplesBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("OrqWorkflow:SamplesMsgBox") && widget->isVisible())
            return qobject_cast<QMessageBox *>(widget);
    }
    return nullptr;
}

// A remote portal with no far side: every call goes unanswered.
class UnconnectedPortal : public RemotePortal
{
public:
    UnconnectedPortal() = default;
};

// A session of a job of four processes on one node, sampling from `startOffset`.
ProfilerSystem *makeSession(int startOffset = 0)
{
    return new ProfilerSystem(QStringLiteral("/work/wave_c"), 4, 1, 0, 0, 0, MetricDefinitions(), startOffset, 0, false,
                              false, false, QString(), ProcessSet(), QStringLiteral("node1"));
}

// The exit code is kept for the whole program, not for one workflow, so init() sets it back to 0
// before each test.
int exitCode()
{
    return QShutdownGroup::globalInstance()->exitCode();
}

} // namespace

// The tests share global state: the current tool, the configuration, the portal in use, the
// argument parser, the working directory and the exit code. init() resets what a test reads as its
// result, and cleanup() takes back what a test may have switched. A new test that changes another
// global or a setting of m_config has to restore it itself.
class TestOrqWorkflow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void transitions_data();
    void transitions();
    void sessionEndedMidRunGoesOnToExplore_data();
    void sessionEndedMidRunGoesOnToExplore();
    void startupConfiguresCpuMetrics_data();
    void startupConfiguresCpuMetrics();
    void runReachesExploreWithItsSavedProfile_data();
    void runReachesExploreWithItsSavedProfile();
    void finishEndsInShutdown_data();
    void finishEndsInShutdown();
    void scriptedRunToExplore_data();
    void scriptedRunToExplore();
    void stopIsSentOncePerRun();
    void runWithoutSamplesIsAborted_data();
    void runWithoutSamplesIsAborted();
    void loadsProfileFiles_data();
    void loadsProfileFiles();
    void cancelledLoadLeavesNoProfile();
    void unattendedExploreRunsTheExport_data();
    void unattendedExploreRunsTheExport();
    void sampleCountWarning_data();
    void sampleCountWarning();
    void defaultFileNames_data();
    void defaultFileNames();
    void freeNameIsLookedForWhereTheFileIsWritten();
    void savesGatheredProfiles_data();
    void savesGatheredProfiles();
    void configuredNameServesTheFirstRunOnly();
    void failedExportFailsAnUnattendedRun_data();
    void failedExportFailsAnUnattendedRun();

private:
    void setUnattended(bool unattended);
    QString write(const QString &name, const QByteArray &bytes);
    // Hands the profile to the workflow as the session's dataReady does.
    static void deliverGathered(OrqWorkflow &workflow, std::unique_ptr<ProfilerData> profile);

    TestSupport::TemporaryHome m_home;
    QTemporaryDir m_dir;
    QString m_oldCurrent;
    // The tool is made current by address in initTestCase and therefore has to live as long as the
    // test object.
    SampleTool m_tool = SampleTool(QStringLiteral("orq")).withProduct(QStringLiteral("Tavik Orq"), QStringLiteral("Orq"));
    KyrConfig *m_config = nullptr;
    // Filled by the presenter set in initTestCase in place of a message box; a test reads it to
    // learn whether a write failed.
    QStringList m_writeWarnings;
    // Counts the calls of the quit function. An unattended run must ask to quit exactly once and
    // an interactive one not at all.
    int m_quits = 0;
};

void TestOrqWorkflow::initTestCase()
{
    // The pointer types travel as arguments of signals and of methods called by name, which needs
    // them known to the meta-object system at run time.
    qRegisterMetaType<ProfilerData *>();
    qRegisterMetaType<ProfilerSystem *>();
    registerResponseFactoryPlugin(responseFactoryPlugins(), new OrqResponseFactoryPlugin);
    QVERIFY(m_home.isValid());
    QVERIFY(m_dir.isValid());
    MorvaneTool::setCurrent(&m_tool);
    // The local portal, with the scripted launch side of the system models.
    installScriptedLaunchSide();
    // Both configuration files lie in the test's own directory, so the settings of the user who
    // runs the tests are neither read nor changed.
    m_config = new KyrConfig(m_dir.filePath(QStringLiteral("system.config")), m_dir.filePath(QStringLiteral("user.config")));
    QVERIFY(m_config->orqConfig());
    m_oldCurrent = QDir::currentPath();
    ProfileFileWriter::setWarningPresenter([this](const QString &text) { m_writeWarnings << text; });
    // A real quit would end every modal loop of the tests that follow.
    OrqWorkflow::setQuitFunction([this] { ++m_quits; });
}

void TestOrqWorkflow::init()
{
    // Interactive is the starting point; a test that needs an unattended run says so itself after
    // this.
    setUnattended(false);
    QShutdownGroup::globalInstance()->setExitCode(0);
    m_config->setIsSilent(false);
    m_writeWarnings.clear();
    m_quits = 0;
}

void TestOrqWorkflow::cleanup()
{
    // QTest calls cleanup() after a failed check too. A test that returned early in its own
    // directory, or with another portal in force, thus does not pass that on to the next one.
    QDir::setCurrent(m_oldCurrent);
    Portal::setRemotePortal(nullptr, false);
    Portal::setUseLocalPortal(true);
    if (QMessageBox *box = samplesBox())
        box->close();
    StatePath::settle();
}

void TestOrqWorkflow::setUnattended(bool unattended)
{
    // The parser takes whether the run is interactive, hence the negation. The workflow decides by
    // the current parser whether it opens boxes or writes to the console and quits.
    ArgParser::setInstance(new TestSupport::RunModeParser(!unattended));
}

QString TestOrqWorkflow::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    // QVERIFY contains a plain return and cannot stand in a function that returns a value, so a
    // failed write ends the program here.
    if (!TestSupport::writeFile(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestOrqWorkflow::deliverGathered(OrqWorkflow &workflow, std::unique_ptr<ProfilerData> profile)
{
    // release() gives the profile up: from here on it is the workflow's, and the caller reaches it
    // through workflow.profilerData(). invokeMethod returns false if there is no such method, so a
    // renamed slot fails the test at this line.
    QVERIFY(QMetaObject::invokeMethod(&workflow, "saveGatheredData", Q_ARG(ProfilerData *, profile.release())));
}

// ---- The state machine

void TestOrqWorkflow::transitions_data()
{
    // The paths are written in state ids: 0 is config, 1 start-up, 2 run, 3 gathering, 4 finish, 5
    // shutdown and 6 explore. `steps` are methods of the workflow called by name, and `kills` is
    // how often it must ask for the session to be killed.
    QTest::addColumn<int>("initial");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("kills");

    // Explore needs a profile to show; without one it is entered and left again at once. For that
    // reason the paths in this table that reach 6 all end in 0.
    QTest::newRow("explore without a profile settles in config") << 6 << QStringList() << "6,0" << 0;
    QTest::newRow("a profile loaded elsewhere") << 0 << QStringList{"profileLoaded"} << "0,6,0" << 0;
    QTest::newRow("start-up aborted") << 0 << QStringList{"runAndProfile", "startupAborted"} << "0,1,0" << 0;
    QTest::newRow("session ends in start-up")
        << 0 << QStringList{"runAndProfile", "sessionTerminated"} << "0,1,0" << 0;
    // allProcessesFinished and gatherComplete mean something in later states only, so the path
    // stops at 2.
    QTest::newRow("processes finishing while running change nothing")
        << 0 << QStringList{"runAndProfile", "readyToRun", "allProcessesFinished", "gatherComplete"} << "0,1,2" << 0;
    // An aborted run skips gathering and finish and goes through shutdown. No session was
    // announced here, so shutdown has nothing to wait for and explore follows by itself.
    QTest::newRow("a run without samples")
        << 0 << QStringList{"runAndProfile", "readyToRun", "profilingAborted"} << "0,1,2,5,6,0" << 0;
    // sessionInitiated is missing from the steps. With no session to end, finish leads to explore
    // without passing shutdown.
    QTest::newRow("finish without a session goes straight to explore")
        << 0 << QStringList{"runAndProfile", "readyToRun", "profilingFinished", "gatherComplete"}
        << "0,1,2,3,4,6,0" << 0;
    // Here the session was announced, so shutdown asks for it to be killed and then waits: the
    // path ends in 5 until the next row's sessionTerminated takes it on to 6.
    QTest::newRow("a stopped run is shut down, not finished; no profile shows the welcome page")
        << 0
        << QStringList{"sessionInitiated", "runAndProfile", "readyToRun", "stop", "profilingFinished",
                       "gatherComplete"}
        << "0,1,2,3,4,5" << 1;
    QTest::newRow("the killed session's end leads to explore")
        << 0
        << QStringList{"sessionInitiated", "runAndProfile", "readyToRun", "stop", "profilingFinished",
                       "gatherComplete", "sessionTerminating", "sessionTerminated"}
        << "0,1,2,3,4,5,6,0" << 1;
}

void TestOrqWorkflow::transitions()
{
    QFETCH(int, initial);
    QFETCH(QStringList, steps);
    QFETCH(QString, path);
    QFETCH(int, kills);

    OrqWorkflow workflow(nullptr, initial);
    StatePath states(workflow);
    QSignalSpy killed(&workflow, &OrqWorkflow::killSession);
    StatePath::settle();
    // The machine is given time after each step. Steps called back to back would reach it while it
    // is still in an earlier state, where they may have no effect.
    for (const QString &step : steps) {
        QVERIFY2(QMetaObject::invokeMethod(&workflow, step.toLatin1().constData()), qPrintable(step));
        StatePath::settle();
    }
    QCOMPARE(states.text(), path);
    QCOMPARE(killed.count(), kills);
    // The argument of the kill is true for a run the user stopped. scriptedRunToExplore expects
    // false for a job that came to its own end.
    if (kills > 0)
        QCOMPARE(killed.first().first().toBool(), true);
}

void TestOrqWorkflow::sessionEndedMidRunGoesOnToExplore_data()
{
    QTest::addColumn<bool>("unattended");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("path");

    // The first row loses the session in the run state, the second one step later while gathering.
    // Both must go on through shutdown to explore and, having no profile, back to config.
    const QStringList running{"sessionInitiated", "runAndProfile", "readyToRun"};
    QTest::newRow("running") << false << running << "0,1,2,5,6,0";
    QTest::newRow("gathering") << false << running + QStringList{"profilingFinished"} << "0,1,2,3,5,6,0";
    QTest::newRow("running, unattended") << true << running << "0,1,2,5,6,0";
    QTest::newRow("gathering, unattended") << true << running + QStringList{"profilingFinished"} << "0,1,2,3,5,6,0";
}

void TestOrqWorkflow::sessionEndedMidRunGoesOnToExplore()
{
    QFETCH(bool, unattended);
    QFETCH(QStringList, steps);
    QFETCH(QString, path);
    setUnattended(unattended);

    OrqWorkflow workflow(nullptr, OrqWorkflow::ConfigState);
    StatePath states(workflow);
    QSignalSpy killed(&workflow, &OrqWorkflow::killSession);
    StatePath::settle();
    for (const QString &step : steps) {
        QVERIFY(QMetaObject::invokeMethod(&workflow, step.toLatin1().constData()));
        StatePath::settle();
    }

    TestSupport::RecordingLog *log = new TestSupport::RecordingLog;
    OfflineSupport::instance()->addLog(log);
    // The two calls come in the order in which a session ends. The console is recorded around the
    // second one, where the loss is reported.
    workflow.sessionTerminating();
    const QByteArray console = TestSupport::captureStderr([&workflow] { workflow.sessionTerminated(); });
    StatePath::settle();

    // The user is told, in a box that does not wait for an answer; an
    // unattended run has its offline logs told instead.
    QString told;
    // The box does not block, so it can be looked for after the call has returned. It is closed
    // here, as cleanup() closes the sample count box and no other.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible() && box->icon() == QMessageBox::Critical) {
            told = box->text();
            box->close();
        }
    }
    // Box text and log messages are gathered into one string, so a single check serves both kinds
    // of run, whichever way the user was told.
    for (const LogMessage &message : log->messages)
        told += message.text();
    // The log is taken off the list before it is deleted; otherwise a message of a later test
    // would be sent to freed memory.
    OfflineSupport::instance()->removeLog(log);
    delete log;
    QVERIFY2(told.startsWith(QLatin1String("The session ended before Orq could gather")), qPrintable(told));

    QCOMPARE(states.text(), path);
    QCOMPARE(workflow.currentStateId(), int(OrqWorkflow::ConfigState));
    // A session that has ended by itself must not be killed as well, although the path leads
    // through shutdown.
    QCOMPARE(killed.count(), 0);
    // An unattended run ends instead of waiting for a session that is gone.
    QCOMPARE(m_quits, unattended ? 1 : 0);
    if (unattended) {
        QCOMPARE(exitCode(), 1);
        QVERIFY2(console.contains("Orq lost the profiling session before the profile was gathered"), console);
    } else {
        QCOMPARE(exitCode(), 0);
    }
}

// ---- Start-up

void TestOrqWorkflow::startupConfiguresCpuMetrics_data()
{
    // `metrics` are the ids defined beforehand and `perfMetrics` the configured selection. The
    // rest is expected: the ids still enabled, joined by blanks in sorted order, the text of the
    // error box and the events named in the summary.
    QTest::addColumn<QStringList>("metrics");
    QTest::addColumn<QString>("perfMetrics");
    QTest::addColumn<QString>("enabledAfter");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QString>("events");

    const QString legacyPerf = QStringLiteral("com.morvane.metrics.perf.cycles");
    const QString papi = QStringLiteral("com.morvane.metrics.papi.flops");
    const QString perfEvent = QStringLiteral("com.tavik.corveth.metrics.perf_event.misses");
    const QString cpuTime = QStringLiteral("com.morvane.metrics.cpu_time");
    QTest::newRow("nothing configured") << QStringList{legacyPerf, cpuTime} << QString()
                                        << QStringList{cpuTime, legacyPerf}.join(' ') << QString() << QString();
    // The PAPI metric takes precedence: the perf_event metric is switched off in spite of the
    // configured selection, and the summary names no events.
    QTest::newRow("legacy PAPI keeps the perf_event metrics out")
        << QStringList{papi, perfEvent, cpuTime} << "default" << QStringList{cpuTime, papi}.join(' ') << QString()
        << QString();
    // The selection switches off the metrics of the older perf kind and leaves the CPU time metric
    // alone; the summary then repeats the selection.
    QTest::newRow("a selection replaces the legacy perf metrics")
        << QStringList{legacyPerf, cpuTime} << "default" << cpuTime << QString() << "default";
    // A selection that cannot be read aborts the start-up with a box, and the metrics stay enabled
    // as they were.
    QTest::newRow("a selection that does not read")
        << QStringList{legacyPerf} << "cycles,,[[" << legacyPerf
        << "Error in CPU metrics specification string (target cpuid = ): cycles,,[[" << QString();
}

void TestOrqWorkflow::startupConfiguresCpuMetrics()
{
    QFETCH(QStringList, metrics);
    QFETCH(QString, perfMetrics);
    QFETCH(QString, enabledAfter);
    QFETCH(QString, told);
    QFETCH(QString, events);

    MetricDefinitions definitions;
    for (int i = 0; i < metrics.size(); ++i)
        definitions.addMetric(Metric(metrics.at(i), i));
    m_config->orqConfig()->setPerfMetricsString(perfMetrics);

    OrqWorkflow workflow(nullptr, OrqWorkflow::ConfigState);
    StatePath::settle();
    QSignalSpy started(&workflow, &OrqWorkflow::enteredStartupPhase);
    QSignalSpy aborted(&workflow, &OrqWorkflow::startupAborted);
    QStringList boxes;
    // The answer has to be arranged before continueStartup(), because the box is modal and that
    // call does not return until someone presses OK.
    if (!told.isEmpty())
        TestSupport::whenModal<QMessageBox>([&boxes](QMessageBox *box) {
            boxes << box->text();
            TestSupport::pressButton(box, QMessageBox::Ok);
        });
    workflow.runAndProfile();
    workflow.continueStartup(definitions);
    // The configuration is shared by all tests, so the selection is cleared before the first check
    // can leave the method.
    m_config->orqConfig()->setPerfMetricsString(QString());

    QStringList enabled;
    const QMap<QString, Metric> after = workflow.metricDefinitions().metricIds();
    // Metrics that the row did not define itself are left out, so the result does not depend on
    // what a selection adds. The map is sorted by id, which puts cpu_time before papi and perf.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (it->enabledValue() && metrics.contains(it.key()))
            enabled << it.key();
    }
    QCOMPARE(enabled.join(' '), enabledAfter);
    QCOMPARE(boxes, told.isEmpty() ? QStringList() : QStringList{told});
    // Start-up either goes on or is aborted: one of the two signals comes once and the other not
    // at all.
    QCOMPARE(started.count(), told.isEmpty() ? 1 : 0);
    QCOMPARE(aborted.count(), told.isEmpty() ? 0 : 1);
    QCOMPARE(workflow.cpuMetricsSummary().events, events);
}

// ---- The run

void TestOrqWorkflow::runReachesExploreWithItsSavedProfile_data()
{
    QTest::addColumn<bool>("unattended");
    QTest::newRow("interactive") << false;
    QTest::newRow("unattended") << true;
}

// From the run to exploring: the session's progress and its profile, as
// the session delivers them, with the console lines of an unattended run.
void TestOrqWorkflow::runReachesExploreWithItsSavedProfile()
{
    QFETCH(bool, unattended);
    setUnattended(unattended);
    // The profile is saved under a relative name, so the working directory decides where it lands.
    // Each row gets an empty one, where the default name is free and needs no number.
    QTemporaryDir cwd;
    QVERIFY(QDir::setCurrent(cwd.path()));

    OrqWorkflow workflow(nullptr, OrqWorkflow::ConfigState);
    StatePath states(workflow);
    QSignalSpy runDisplay(&workflow, &OrqWorkflow::requestRunDisplay);
    QSignalSpy explored(&workflow, &OrqWorkflow::requestExplorationGUI);
    StatePath::settle();
    // The files of an earlier run go when a new one starts.
    workflow.setSourceFiles({QStringLiteral("/work/old.c")});
    workflow.runAndProfile();
    StatePath::settle();
    // The workflow takes the session over and lets go of it once the profile is there, so the test
    // holds it through a QPointer and not as its owner.
    QPointer<ProfilerSystem> session = makeSession();
    workflow.setProfilerSystem(session);
    QVERIFY(QMetaObject::invokeMethod(&workflow, "readyToRun"));
    StatePath::settle();
    QCOMPARE(runDisplay.count(), 1);
    QCOMPARE(runDisplay.first().first().value<ProfilerSystem *>(), session.data());
    workflow.setSourceFiles({QStringLiteral("/work/wave.c")});

    // The bare pointer is kept to show that the same object is saved, held by the workflow and
    // sent to the exploring window. Its ownership passes on with dataReady.
    ProfilerData *gathered = makeProfile(RunShape()).release();
    const QByteArray console = TestSupport::captureStderr([&] {
        emit session->analysisProgressChanged(4, 0);
        emit session->analysisProgressChanged(0, 50);
        QVERIFY(QMetaObject::invokeMethod(&workflow, "profilingFinished"));
        StatePath::settle();
        emit session->dataReady(gathered);
        StatePath::settle();
    });

    const QString name = QStringLiteral("wave_c_4p_1n_2021-03-09_14-05.orq");
    QCOMPARE(workflow.currentFile(), name);
    QVERIFY(QFileInfo(cwd.filePath(name)).isFile());
    QCOMPARE(workflow.profilerData(), gathered);
    // The profile carries the files set after the run had begun; /work/old.c, set before it, is
    // gone.
    QCOMPARE(gathered->sourceFiles(), QSet<QString>{QStringLiteral("/work/wave.c")});
    QVERIFY(!workflow.profilerSystem());
    if (unattended) {
        // No session was announced with sessionInitiated, so finish (4) goes to explore (6)
        // without shutdown. Unattended, explore leads straight back to config, and the window is
        // never asked for.
        QCOMPARE(states.text(), QStringLiteral("0,1,2,3,4,6,0"));
        QCOMPARE(explored.count(), 0);
        QCOMPARE(m_quits, 1);
        // currentFile() is the relative name, but the console line names the file with its
        // directory. The whole output is compared, so an additional line would fail the test as
        // well.
        const QByteArray expected = "\nOrq analysing program...\nOrq gathering samples...\nOrq generated "
                                    + QDir(cwd.path()).filePath(name).toUtf8() + "\n";
        QCOMPARE(console, expected);
    } else {
        QCOMPARE(states.text(), QStringLiteral("0,1,2,3,4,6"));
        QCOMPARE(explored.count(), 1);
        QCOMPARE(explored.first().first().value<ProfilerData *>(), gathered);
        QCOMPARE(console, QByteArray());
        // An interactive run stays in explore until it is ended. Ending it drops the profile,
        // after which `gathered` no longer points to anything that may be used.
        workflow.endExplorePhase();
        StatePath::settle();
        QVERIFY(!workflow.profilerData());
        QCOMPARE(workflow.currentStateId(), int(OrqWorkflow::ConfigState));
    }
    QCOMPARE(exitCode(), 0);
}

void TestOrqWorkflow::finishEndsInShutdown_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the job's processes end") << "allProcessesFinished";
    QTest::newRow("the MPI_Finalize time-out") << "timeout";
    QTest::newRow("the job is not to be finished") << "DONT_FINISH_JOB";
}

// With a session, finish plays the job to its end (or not at all) and is
// left for shutdown, which has the session killed.
void TestOrqWorkflow::finishEndsInShutdown()
{
    QFETCH(QString, how);
    // The short time-out of 20 ms is set for its own row alone; in the others the wait must not be
    // over by the time the state is checked below.
    TestSupport::ScopedEnv timeout("ORQ_MPI_FINALIZE_TIMEOUT_MS", how == QLatin1String("timeout") ? "20" : nullptr);
    TestSupport::ScopedEnv dontFinish("ORQ_DONT_FINISH_JOB", how == QLatin1String("DONT_FINISH_JOB") ? "1" : nullptr);
    TestSupport::WarningRecorder warnings;

    OrqWorkflow workflow(nullptr, OrqWorkflow::ConfigState);
    StatePath states(workflow);
    QSignalSpy killed(&workflow, &OrqWorkflow::killSession);
    StatePath::settle();
    workflow.sessionInitiated();
    workflow.runAndProfile();
    StatePath::settle();
    workflow.setProfilerSystem(makeSession());
    for (const char *step : {"readyToRun", "profilingFinished", "gatherComplete"}) {
        QVERIFY(QMetaObject::invokeMethod(&workflow, step));
        StatePath::settle();
    }
    // If the job is not to be finished, finish is passed through within the settling and shutdown
    // is already reached. In the other two rows the workflow has to be found waiting in finish.
    QCOMPARE(workflow.currentStateId(), how == QLatin1String("DONT_FINISH_JOB") ? int(OrqWorkflow::ShutdownState)
                                                                                 : int(OrqWorkflow::FinishState));
    if (how == QLatin1String("allProcessesFinished"))
        emit workflow.allProcessesFinished();
    // In the time-out row nothing is signalled: the timer alone must move the workflow on. In the
    // row without finishing the condition holds at once.
    QVERIFY(TestSupport::waitUntil([&] { return workflow.currentStateId() == OrqWorkflow::ShutdownState; }));
    StatePath::settle();
    QCOMPARE(states.text(), QStringLiteral("0,1,2,3,4,5"));
    QCOMPARE(killed.count(), 1);
    // The warning belongs to the time-out and must be absent from the other two rows, where the
    // wait ended as planned or never began.
    QCOMPARE(warnings.messages().join('\n').contains(QLatin1String("waiting for MPI_Finalize")),
             how == QLatin1String("timeout"));

    // Shutdown has asked for the session's end, and these calls stand for the main window
    // reporting it. Only then does the path go on to explore and config.
    workflow.sessionTerminating();
    workflow.sessionTerminated();
    StatePath::settle();
    QCOMPARE(states.text(), QStringLiteral("0,1,2,3,4,5,6,0"));
}

void TestOrqWorkflow::scriptedRunToExplore_data()
{
    QTest::addColumn<bool>("unattended");
    QTest::newRow("interactive") << false;
    QTest::newRow("unattended") << true;
}

// A whole run over the scripted launch side: the workflow makes the
// session from the system model and the profiler settings, the backend
// answers, the profile is gathered and saved, the job finished and the
// session ended, and the profile explored.
void TestOrqWorkflow::scriptedRunToExplore()
{
    QFETCH(bool, unattended);
    setUnattended(unattended);
    QTemporaryDir cwd;
    QVERIFY(QDir::setCurrent(cwd.path()));
    ScriptedRunOptions options;
    options.processes = 4;
    ScriptedProfilerRun run(options);
    VSystem2 *model = run.session.system.get();
    model->setProgramName(QStringLiteral("/work/solver"));
    // The two times come back in the orq_play command below as startOffset=2 and stopOffset=30.
    // Both are set to 0 after the run, because the configuration is shared.
    m_config->orqConfig()->setDelayStartSamplingSeconds(2);
    m_config->orqConfig()->setStopSamplingSeconds(30);

    OrqWorkflow workflow(nullptr, OrqWorkflow::ConfigState);
    StatePath states(workflow);
    QSignalSpy killed(&workflow, &OrqWorkflow::killSession);
    QSignalSpy explored(&workflow, &OrqWorkflow::requestExplorationGUI);
    StatePath::settle();
    workflow.sessionInitiated();
    workflow.runAndProfile();
    workflow.continueStartup(MetricDefinitions());
    QByteArray console = TestSupport::captureStderr([&] {
        workflow.startProfilingSession(model, ProfilerSystem::StaticSampler, ProfilerSystem::StaticWrapper, true);
        // The workflow's session answers the backend from here on.
        run.system.reset();
        QVERIFY(workflow.profilerSystem());
        // Reaching finish means that the backend's answers were taken in, the samples gathered and
        // the profile saved. If that does not happen within 20 seconds, the message shows the
        // states passed and the commands sent, which tells where the exchange stopped.
        QVERIFY2(TestSupport::waitUntil([&] { return workflow.currentStateId() == OrqWorkflow::FinishState; }, 20000),
                 qPrintable(states.text() + QLatin1Char(' ') + run.sentNames().join(QLatin1Char(','))));
    });
    m_config->orqConfig()->setDelayStartSamplingSeconds(0);
    m_config->orqConfig()->setStopSamplingSeconds(0);

    const QString play = run.describeSent(QStringLiteral("orq_play"));
    for (const char *parameter : {"samplerType=StaticSampler", "wrapperType=StaticWrapper", "staticLinked=yes",
                                  "startOffset=2", "stopOffset=30", "cudaEnabled=yes", "rocmEnabled=yes"})
        QVERIFY2(play.contains(QLatin1String(parameter)), qPrintable(play));
    ProfilerData *profile = workflow.profilerData();
    QVERIFY(profile);
    QCOMPARE(profile->numSampleWindows(), 1000);
    QVERIFY(QFileInfo(cwd.filePath(workflow.currentFile())).isFile());
    // The start of the name is checked and no more, as the rest holds the time of this run:
    // "solver" comes from the program name and "4p" from the four processes.
    QVERIFY2(workflow.currentFile().startsWith(QLatin1String("solver_4p_")), qPrintable(workflow.currentFile()));

    // The job's processes end, the main GUI kills the session and reports
    // its end.
    console += TestSupport::captureStderr([&] {
        emit workflow.allProcessesFinished();
        StatePath::settle();
        QCOMPARE(killed.count(), 1);
        // The job ended by itself, so the kill carries false, in contrast to the stopped run in
        // transitions().
        QCOMPARE(killed.first().first().toBool(), false);
        workflow.sessionTerminating();
        workflow.sessionTerminated();
        StatePath::settle();
    });

    QCOMPARE(states.text(), unattended ? QStringLiteral("0,1,2,3,4,5,6,0") : QStringLiteral("0,1,2,3,4,5,6"));
    QCOMPARE(explored.count(), unattended ? 0 : 1);
    // The session is gone and the system model no longer knows it: a late
    // reply of its namespace is dropped.
    QVERIFY(!workflow.profilerSystem());
    // The reply would be an ordinary progress report if a session were there to take it. It must
    // change neither the number of quits nor the exit code nor the console text checked
    // afterwards.
    run.session.far->playText(ScriptedProfilerRun::reply(
        QStringLiteral("progress.xml"), {{QStringLiteral("nodes"), QStringLiteral("0-3")},
                                         {QStringLiteral("stopped"), QStringLiteral("4")},
                                         {QStringLiteral("analysing"), QStringLiteral("4")},
                                         {QStringLiteral("progress"), QStringLiteral("100")}}));
    ModelSession::settle();
    QCOMPARE(m_quits, unattended ? 1 : 0);
    QCOMPARE(exitCode(), 0);
    if (unattended) {
        const QString shown = QDir(cwd.path()).filePath(workflow.currentFile());
        // The text joins the output of both recorded stretches, so the end of the session must not
        // have written anything after the line about the file.
        QCOMPARE(QString::fromUtf8(console), QStringLiteral("\nOrq analysing program...\nOrq gathering samples...\n"
                                                            "Orq generated %1\n")
                                                 .arg(shown));
    }
}

// The runtime controls ask again at every tick once a timed stop expired;
// the program is told to stop once per run.
void TestOrqWorkflow::stopIsSentOncePerRun()
{
    OrqWorkflow workflow(nullptr, OrqWorkflow::ConfigState);
    QStringList sent;
    // Notes the name of each command the session sends. The connection is made before the workflow
    // gets the session, so nothing sent from then on is missed.
    const auto follow = [&sent](ProfilerSystem *session) {
        QObject::connect(session, &ProfilerSystem::sendCommand, [&sent](Command &command) { sent << command.name(); });
        return session;
    };
    workflow.setProfilerSystem(follow(makeSession()));
    // Five requests, as from five ticks, must give one orq_stop.
    for (int tick = 0; tick < 5; ++tick)
        workflow.stop();
    QCOMPARE(sent, QStringList{QStringLiteral("orq_stop")});

    // The next run's session is stopped once again.
    workflow.setProfilerSystem(follow(makeSession()));
    // Whether a stop was sent is remembered for the run and not for the workflow's whole life: the
    // new session makes the next stop() send again, and the one after it is dropped. The list
    // therefore ends with two commands.
    workflow.stop();
    workflow.stop();
    QCOMPARE(sent, (QStringList{QStringLiteral("orq_stop"), QStringLiteral("orq_stop")}));
}

void TestOrqWorkflow::runWithoutSamplesIsAborted_data()
{
    QTest::addColumn<bool>("unattended");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<int>("startOffset");
    QTest::addColumn<QString>("text");

    // The text depends on how the run ended: stopped by the user, ended without a start delay, or
    // ended with one. In the last case the delay is named, so the offset 30 appears as "30s".
    QTest::newRow("stopped by the user") << false << true << 0
                                         << "You stopped your program before any samples were taken.";
    QTest::newRow("ended at once, unattended")
        << true << false << 0
        << "Your program terminated before any samples were taken. Your program may be returning too quickly to be "
           "sampled, it may have crashed, the Morvane sampler may have failed to load or Orq may have been "
           "prevented from reading the sampler's output.";
    QTest::newRow("ended within the start delay")
        << false << false << 30
        << "Your program terminated before any samples were taken. You may need to reduce the sampler start delay "
           "down from 30s. \n\nIt is also possible that your program may have crashed, the Morvane sampler may "
           "have failed to load, or Orq may have been prevented from reading the sampler's output.";
}

void TestOrqWorkflow::runWithoutSamplesIsAborted()
{
    QFETCH(bool, unattended);
    QFETCH(bool, stopped);
    QFETCH(int, startOffset);
    QFETCH(QString, text);
    setUnattended(unattended);

    OrqWorkflow workflow(nullptr, OrqWorkflow::ConfigState);
    StatePath states(workflow);
    StatePath::settle();
    workflow.runAndProfile();
    StatePath::settle();
    QPointer<ProfilerSystem> session = makeSession(startOffset);
    workflow.setProfilerSystem(session);
    // The stop comes before the run state is reached. It must be remembered for the text of the
    // box, but it does not change the path.
    if (stopped)
        workflow.stop();

    QStringList told;
    // Only an interactive run opens a box, and it has to be answered or the test would hang in it.
    // Unattended, no answer is arranged, so the run has to get through without one.
    if (!unattended)
        TestSupport::whenModal<QMessageBox>([&told](QMessageBox *box) {
            told << box->text();
            TestSupport::pressButton(box, QMessageBox::Ok);
        });
    QVERIFY(QMetaObject::invokeMethod(&workflow, "readyToRun"));
    StatePath::settle();
    QCOMPARE(workflow.currentStateId(), int(OrqWorkflow::RunState));
    // The session reports its end without having seen a sample. The workflow has to turn this into
    // an aborted run by itself; the test never calls profilingAborted.
    emit session->profilingComplete();
    QVERIFY(TestSupport::waitUntil([&] { return workflow.currentStateId() == OrqWorkflow::ConfigState; }));
    StatePath::settle();

    QCOMPARE(states.text(), QStringLiteral("0,1,2,5,6,0"));
    if (!unattended)
        QCOMPARE(told, QStringList{text});
    QVERIFY(!workflow.profilerSystem());
    // The session is deleted later and not at once, and processEvents() does not carry out such a
    // deletion when it was asked for at the same event loop level. The events are therefore sent
    // explicitly until the QPointer turns null.
    QVERIFY(TestSupport::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return session.isNull();
    }));
    // A run without samples is a failure for a script that started it, while the interactive user
    // has been told in the box.
    QCOMPARE(exitCode(), unattended ? 1 : 0);
}

// ---- Loading profile files

void TestOrqWorkflow::loadsProfileFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("unattended");
    QTest::addColumn<QString>("reason");

    // The %1 stands for the path, which is filled in by the test since it lies in a temporary
    // directory.
    const QString cutShort = QStringLiteral("File is cut short: %1");
    QTest::newRow("good") << "good" << false << QString();
    QTest::newRow("truncated") << "truncated" << false << cutShort;
    QTest::newRow("not a profile") << "text" << false << QStringLiteral("File is not a profile: %1");
    QTest::newRow("missing") << "missing" << false
                             << QStringLiteral("File does not exist: %1.");
    QTest::newRow("good, unattended") << "good" << true << QString();
    QTest::newRow("truncated, unattended") << "truncated" << true << cutShort;
}

void TestOrqWorkflow::loadsProfileFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, unattended);
    QFETCH(QString, reason);
    setUnattended(unattended);

    const QString fixture = TestSupport::fixturePath(QStringLiteral("profiles/example.orq"));
    const QByteArray packed = TestSupport::fileContentsOf(fixture);
    // An empty fixture would make the truncated file empty too, which is another case than a gzip
    // stream that stops halfway.
    QVERIFY(!packed.isEmpty());
    QString path;
    if (kind == QLatin1String("good"))
        path = fixture;
    else if (kind == QLatin1String("truncated"))
        path = write(QStringLiteral("truncated.orq"), packed.left(packed.size() / 2));
    else if (kind == QLatin1String("text"))
        path = write(QStringLiteral("text.orq"), "this is no profile\n");
    else
        path = m_dir.filePath(QStringLiteral("missing.orq"));

    OrqWorkflow workflow(nullptr, OrqWorkflow::ConfigState);
    StatePath states(workflow);
    StatePath::settle();
    QString aborted;
    QStringList progressNames;
    // The progress object belongs to the load, so its name is copied at the start and the reason
    // at the moment of the abort; neither is read from it after the load has returned.
    connect(&workflow, &OrqWorkflow::loadingFile, this, [&](ProgressObject *progress) {
        progressNames << progress->name;
        connect(progress, &ProgressObject::aborted, this, [&aborted, progress] { aborted = progress->abortReason; });
    });
    QSignalSpy failed(&workflow, &OrqWorkflow::loadFileFailed);
    QSignalSpy explored(&workflow, &OrqWorkflow::requestExplorationGUI);
    QSignalSpy unattendedExplore(&workflow, &OrqWorkflow::enteredExplorePhase);

    // The file is read within the call, and its result is known on return. The state changes wait
    // for the event loop, hence the settling before the path is compared.
    const bool ok = workflow.loadProfileFile(path);
    StatePath::settle();

    QCOMPARE(progressNames, QStringList{QStringLiteral("Loading Orq file %1").arg(path)});
    QCOMPARE(ok, reason.isEmpty());
    if (ok) {
        QVERIFY2(aborted.isEmpty(), qPrintable(aborted));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(workflow.currentFile(), path);
        if (unattended) {
            // Exploring an unattended run ends it: no window, back to config.
            QCOMPARE(states.text(), QStringLiteral("0,6,0"));
            QCOMPARE(unattendedExplore.count(), 1);
            QCOMPARE(explored.count(), 0);
            QCOMPARE(m_quits, 1);
            QCOMPARE(exitCode(), 0);
        } else {
            QCOMPARE(states.text(), QStringLiteral("0,6"));
            QCOMPARE(explored.count(), 1);
            QCOMPARE(explored.first().first().value<ProfilerData *>(), workflow.profilerData());
            QCOMPARE(workflow.profilerData()->numSampleWindows(), 3);
        }
    } else {
        QCOMPARE(aborted, reason.arg(path));
        QCOMPARE(failed.count(), 1);
        // A failed load never leaves config and leaves neither a profile nor a current file
        // behind, so the workflow stands as it did before the attempt.
        QCOMPARE(states.text(), QStringLiteral("0"));
        QVERIFY(!workflow.profilerData());
        QVERIFY(workflow.currentFile().isEmpty());
        QCOMPARE(exitCode(), unattended ? 1 : 0);
    }
}

// The loading page's Cancel arrives while the file is read.
void TestOrqWorkflow::cancelledLoadLeavesNoProfile()
{
    OrqWorkflow workflow(nullptr, OrqWorkflow::ConfigState);
    StatePath states(workflow);
    StatePath::settle();
    // The same file is first loaded without a cancel. That proves it to be readable, so the later
    // failure can only come from the cancel, and it shows that a workflow can load again after
    // exploring.
    QVERIFY(workflow.loadProfileFile(TestSupport::fixturePath(QStringLiteral("profiles/example.orq"))));
    StatePath::settle();
    QVERIFY(workflow.profilerData());
    workflow.endExplorePhase();
    StatePath::settle();

    bool cancelled = false;
    connect(&workflow, &OrqWorkflow::loadingFile, this, [&](ProgressObject *progress) {
        // The cancel is tied to the progress report, so it arrives in the middle of reading, from
        // inside loadProfileFile() itself.
        connect(progress, &ProgressObject::progressChanged, &workflow, &OrqWorkflow::cancelLoadingProfileFile);
        connect(progress, &ProgressObject::cancelled, this, [&cancelled] { cancelled = true; });
    });
    QSignalSpy failed(&workflow, &OrqWorkflow::loadFileFailed);
    QVERIFY(!workflow.loadProfileFile(TestSupport::fixturePath(QStringLiteral("profiles/example.orq"))));
    StatePath::settle();
    QVERIFY(cancelled);
    // To the rest of the program a cancelled load looks like a failed one: the call returns false
    // and loadFileFailed is emitted once.
    QCOMPARE(failed.count(), 1);
    QVERIFY(!workflow.profilerData());
    // The 6 and the last 0 come from the first load and its end; the cancelled one adds no state.
    QCOMPARE(states.text(), QStringLiteral("0,6,0"));
    if (QMessageBox *box = samplesBox())
        box->close();
}

void TestOrqWorkflow::unattendedExploreRunsTheExport_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("requests");

    // When both exports are asked for, the functions export is done and the JSON one is not
    // requested. The number at the end is the export format as an integer: 1 for the .xml name and
    // 0 for the .csv name.
    QTest::newRow("functions and JSON: only the functions")
        << QStringList{"--profile", "--export-functions", "f.xml", "--export", "p.json", "a.out"} << "functions f.xml 1";
    QTest::newRow("functions as CSV") << QStringList{"--profile", "--export-functions", "f.csv", "a.out"}
                                      << "functions f.csv 0";
    QTest::newRow("JSON") << QStringList{"--export", "p.json", "run.orq"} << "json p.json";
    QTest::newRow("no export") << QStringList{"--profile", "a.out"} << "";
}

void TestOrqWorkflow::unattendedExploreRunsTheExport()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, requests);
    auto *parser = new OrqArgParser(QStringList{QStringLiteral("corveth")} + arguments, 0);
    ArgParser::setInstance(parser);
    parser->postProcess();
    QVERIFY(!parser->isInteractive());

    OrqWorkflow workflow(nullptr, OrqWorkflow::ConfigState);
    // Nothing is to be written here; the profile is handed over only so that explore has one.
    workflow.setSaveGatheredData(false);
    StatePath states(workflow);
    StatePath::settle();
    QStringList asked;
    connect(&workflow, &OrqWorkflow::requestFunctionsExport, this,
            [&asked](ProfilerData *data, const QString &file, ParallelStackView::ExportFormat format) {
                asked << QStringLiteral("functions %1 %2").arg(file).arg(int(format));
                QVERIFY(data);
            });
    connect(&workflow, &OrqWorkflow::requestJsonExport, this, [&asked](ProfilerData *data, const QString &file) {
        asked << QStringLiteral("json ") + file;
        QVERIFY(data);
    });
    RunShape shape;
    // 1000 samples for each rank are well above the mean of 100 at which sampleCountWarning() sees
    // no warning.
    shape.samplesPerRank = {1000, 1000, 1000, 1000};
    deliverGathered(workflow, makeProfile(shape));
    QVERIFY(QMetaObject::invokeMethod(&workflow, "profileLoaded"));
    StatePath::settle();

    QCOMPARE(asked.join(QLatin1Char('|')), requests);
    QCOMPARE(states.text(), QStringLiteral("0,6,0"));
    QCOMPARE(m_quits, 1);
}

void TestOrqWorkflow::sampleCountWarning_data()
{
    QTest::addColumn<QList<int>>("samples");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("detailsStart");

    QTest::newRow("a mean of 100 is enough") << QList<int>{100, 100} << QString() << QString();
    // The mean decides, not the smallest count: (99 + 100) / 2 is 99.5 and lies below 100. The
    // short text rounds it to "~100", while the details give 99.5 and the range.
    QTest::newRow("a mean of 99.5 is not")
        << QList<int>{99, 100} << "Only ~100 samples per process have been taken for this program run."
        << "Across 2 processes, each process gathered between 99 and 100 samples; on average 99.5 samples per "
           "process with a mean sampling interval of 0 ms.";
    // With one process the count is exact, so the text has neither the "~" nor the words about
    // processes.
    QTest::newRow("one process")
        << QList<int>{42} << "Only 42 samples have been taken for this program run."
        << "42 samples were gathered with a mean sampling interval of 0 ms.\n\nTavik recommends";
}

void TestOrqWorkflow::sampleCountWarning()
{
    QFETCH(QList<int>, samples);
    QFETCH(QString, text);
    QFETCH(QString, detailsStart);

    OrqWorkflow workflow(nullptr, OrqWorkflow::ConfigState);
    workflow.setSaveGatheredData(false);
    StatePath::settle();
    RunShape shape;
    // The number of processes follows the list, so that the text sees as many processes as there
    // are counts.
    shape.processes = samples.size();
    shape.samplesPerRank = samples;
    deliverGathered(workflow, makeProfile(shape));
    QVERIFY(QMetaObject::invokeMethod(&workflow, "profileLoaded"));
    StatePath::settle();
    QCOMPARE(workflow.currentStateId(), int(OrqWorkflow::ExploreState));

    QMessageBox *box = samplesBox();
    // For a sufficient mean the absence of the box is the whole result; the checks below need one.
    if (text.isEmpty()) {
        QVERIFY(!box);
        return;
    }
    QVERIFY(box);
    QCOMPARE(box->text(), text);
    QVERIFY2(box->detailedText().startsWith(detailsStart), qPrintable(box->detailedText()));
    QCOMPARE(box->windowTitle(), QStringLiteral("Tavik Orq"));
    // The box deletes itself when closed, so cleanup() has to close it and nothing more.
    QVERIFY(box->testAttribute(Qt::WA_DeleteOnClose));
}

// ---- Default names and saving

void TestOrqWorkflow::defaultFileNames_data()
{
    // The name is built from the prefix, the script if there is one, the processes and nodes, then
    // the threads or the CUDA mark, and the start to the minute. `existing` lists files put into
    // the directory beforehand.
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("processes");
    QTest::addColumn<QStringList>("threads");
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("cuda");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("name");

    QTest::newRow("OpenMP threads") << "wave_c" << 4 << QStringList{"8"} << QString() << false << QStringList()
                                    << "wave_c_4p_1n_8t_2021-03-09_14-05.orq";
    // Each character of "../../" becomes an underscore, six in all, after the one that separates
    // the parts; the value cannot lead out of the directory.
    QTest::newRow("an OpenMP thread value that is a path")
        << "wave_c" << 4 << QStringList{"../../x"} << QString() << false << QStringList()
        << "wave_c_4p_1n_______xt_2021-03-09_14-05.orq";
    QTest::newRow("taken once") << "wave_c" << 4 << QStringList{"8"} << QString() << false
                                << QStringList{"wave_c_4p_1n_8t_2021-03-09_14-05.orq"}
                                << "wave_c_4p_1n_8t_2021-03-09_14-05_1.orq";
    // The number counts up until a name is free: the plain name and _1 are taken, so _2 is chosen.
    QTest::newRow("taken twice") << "wave_c" << 4 << QStringList() << QString() << false
                                 << QStringList{"wave_c_4p_1n_2021-03-09_14-05.orq", "wave_c_4p_1n_2021-03-09_14-05_1.orq"}
                                 << "wave_c_4p_1n_2021-03-09_14-05_2.orq";
    QTest::newRow("no OpenMP threads, CUDA analysis") << "mm" << 2 << QStringList() << QString() << true
                                                      << QStringList() << "mm_2p_1n_cuda_2021-03-09_14-05.orq";
    QTest::newRow("a Python script") << "python3" << 1 << QStringList() << "app.py" << false << QStringList()
                                     << "python3_app_py_1p_1n_2021-03-09_14-05.orq";
    // The separators, dots and the blank of the script's path turn into underscores one by one, so
    // "my app.py" becomes "my_app_py".
    QTest::newRow("a script name with separators and blanks")
        << "python3" << 1 << QStringList() << "../../etc/my app.py" << false << QStringList()
        << "python3_______etc_my_app_py_1p_1n_2021-03-09_14-05.orq";
}

void TestOrqWorkflow::defaultFileNames()
{
    QFETCH(QString, prefix);
    QFETCH(int, processes);
    QFETCH(QStringList, threads);
    QFETCH(QString, script);
    QFETCH(bool, cuda);
    QFETCH(QStringList, existing);
    QFETCH(QString, name);

    QTemporaryDir cwd;
    QVERIFY(QDir::setCurrent(cwd.path()));
    for (const QString &file : existing)
        QVERIFY(TestSupport::writeFile(cwd.filePath(file), "older profile"));
    RunShape shape;
    shape.processes = processes;
    shape.ompThreads = QSet<QString>(threads.begin(), threads.end());
    shape.pythonScript = script;
    shape.pcSampling = cuda;
    const auto profile = makeProfile(shape);

    OrqWorkflow workflow(nullptr, OrqWorkflow::ConfigState);
    // The name is only worked out here, nothing is saved. The call looks into the working
    // directory, which is why the older files had to be there first.
    QCOMPARE(workflow.defaultOutputFileName(prefix, profile.get(), QStringLiteral("orq")), name);
}

// The front end and the far side stand in different directories: the free
// name is the one free where the far side writes the relative name.
void TestOrqWorkflow::freeNameIsLookedForWhereTheFileIsWritten()
{
    QTemporaryDir far;
    QTemporaryDir front;
    const QString older = QStringLiteral("wave_c_4p_1n_2021-03-09_14-05.orq");
    QVERIFY(TestSupport::writeFile(far.filePath(older), "the far side's older profile"));

    // The peer greets with a version that carries this program's own protocol number. Its install
    // path and full version are made up.
    const QString hello = QStringLiteral("hello \"kyr-remoted version=%1\" \"kyr-remoted full version=9.9.9-far\" "
                                         "\"kyr path=/far/inst\"")
                              .arg(versionWithProtocol(RemoteDaemonProtocol));
    // The directory has to be changed before the peer is started, since a child process takes over
    // the directory its parent is in at that moment.
    QVERIFY(QDir::setCurrent(far.path()));
    auto *connector = new DaemonPeerConnector({hello, QStringLiteral("serve")});
    auto *portal = new RemotePortal(connector);
    QSignalSpy succeeded(portal, &RemotePortal::connectionSucceeded);
    QSignalSpy failed(portal, &RemotePortal::connectionFailed);
    portal->startConnection();
    // Waiting for either signal lets a refused connection fail right away at the next line instead
    // of running into the time limit.
    QVERIFY(TestSupport::waitUntil([&] { return succeeded.count() + failed.count() > 0; }));
    QCOMPARE(succeeded.count(), 1);
    // The peer keeps the directory it started in.
    QVERIFY(QDir::setCurrent(front.path()));
    Portal::setRemotePortal(portal, true);
    Portal::setUseLocalPortal(false);
    // The portal is dropped on every way out of the test, also when a check fails; cleanup() then
    // turns the local portal on again.
    const auto dropPortal = qScopeGuard([] { Portal::setRemotePortal(nullptr, true); });

    setUnattended(true);
    OrqWorkflow workflow(nullptr, OrqWorkflow::ConfigState);
    StatePath::settle();
    const QByteArray console = TestSupport::captureStderr([&] { deliverGathered(workflow, makeProfile(RunShape())); });

    // The plain name is taken in the far directory and free in the front one. A search in the
    // wrong place would choose the plain name and write over the older profile, so the _1 and the
    // unchanged contents below belong together.
    const QString written = QStringLiteral("wave_c_4p_1n_2021-03-09_14-05_1.orq");
    QCOMPARE(workflow.currentFile(), written);
    QVERIFY2(m_writeWarnings.isEmpty(), qPrintable(m_writeWarnings.join('\n')));
    QCOMPARE(TestSupport::fileContentsOf(far.filePath(older)), QByteArray("the far side's older profile"));
    QVERIFY(QFileInfo::exists(far.filePath(written)));
    QVERIFY(!QFileInfo::exists(front.filePath(written)));
    QVERIFY2(console.contains("Orq generated " + QDir(far.path()).filePath(written).toUtf8()), console);
    QCOMPARE(exitCode(), 0);
}

void TestOrqWorkflow::savesGatheredProfiles_data()
{
    QTest::addColumn<bool>("unattended");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("code");

    // The exit code follows from the outcome and from whether the run is unattended. Silence takes
    // away the line but not the code 1 of a failed write.
    QTest::newRow("unattended, written") << true << false << true << "Orq generated %1\n" << 0;
    QTest::newRow("unattended, failed") << true << false << false << "Orq failed to write to %1\n" << 1;
    QTest::newRow("unattended and silent, failed") << true << true << false << QString() << 1;
    QTest::newRow("interactive, failed") << false << false << false << QString() << 0;
}

void TestOrqWorkflow::savesGatheredProfiles()
{
    QFETCH(bool, unattended);
    QFETCH(bool, silent);
    QFETCH(bool, writable);
    QFETCH(QString, line);
    QFETCH(int, code);
    setUnattended(unattended);
    m_config->setIsSilent(silent);

    QTemporaryDir cwd;
    QVERIFY(QDir::setCurrent(cwd.path()));
    const QString name = QStringLiteral("wave_c_4p_1n_2021-03-09_14-05.orq");
    // A far side that answers nothing: the write fails, and the far working
    // directory is not known.
    UnconnectedPortal unconnected;
    if (!writable) {
        Portal::setRemotePortal(&unconnected, false);
        Portal::setUseLocalPortal(false);
    }

    OrqWorkflow workflow(nullptr, OrqWorkflow::ConfigState);
    StatePath::settle();
    QStringList saving;
    // The first line of each console text of the saving is kept, as the texts may go on with more
    // lines than the one compared below.
    connect(&workflow, &OrqWorkflow::savingFile, this, [&saving](ProgressObject *progress) {
        connect(progress, &ProgressObject::newConsoleText, [&saving](const QString &text) {
            saving << text.section(QLatin1Char('\n'), 0, 0);
        });
    });
    int summaries = 0;
    connect(&workflow, &OrqWorkflow::requestConfigSummaryBeAddedTo, this, [&summaries] { ++summaries; });
    QSignalSpy gathered(&workflow, &OrqWorkflow::gatherComplete);
    const QByteArray console = TestSupport::captureStderr([&] { deliverGathered(workflow, makeProfile(RunShape())); });

    // The unconnected portal is a local variable, so the global pointer to it is withdrawn before
    // a check can end the method and destroy it.
    Portal::setRemotePortal(nullptr, false);
    Portal::setUseLocalPortal(true);
    QCOMPARE(summaries, 1);
    // Gathering counts as complete even if the write failed, and the profile stays with the
    // workflow, so the results can still be explored.
    QCOMPARE(gathered.count(), 1);
    QVERIFY(workflow.profilerData());
    // With the local portal the directory is known and the file is shown with its full path. The
    // portal that answers nothing leaves the bare name.
    const QString shown = writable ? QDir(QDir::currentPath()).filePath(name) : name;
    QVERIFY(!saving.isEmpty());
    QCOMPARE(saving.first(), QStringLiteral("Saving file %1").arg(shown));
    QCOMPARE(QFileInfo(cwd.filePath(name)).isFile(), writable);
    QCOMPARE(m_writeWarnings.isEmpty(), writable);
    if (line.isEmpty())
        QVERIFY2(!console.contains("Orq "), console);
    else
        QVERIFY2(console.contains(line.arg(shown).toUtf8()), console);
    QCOMPARE(exitCode(), code);
}

// Only the first profile of the program goes to the configured name.
void TestOrqWorkflow::configuredNameServesTheFirstRunOnly()
{
    QTemporaryDir cwd;
    QVERIFY(QDir::setCurrent(cwd.path()));
    m_config->orqConfig()->setOutputFile(QStringLiteral("run1.ORQ"));
    OrqWorkflow first(nullptr, OrqWorkflow::ConfigState);
    deliverGathered(first, makeProfile(RunShape()));
    // The ending is compared with regard to case: "run1.ORQ" does not count as having the .orq
    // ending and gets it added.
    QCOMPARE(first.currentFile(), QStringLiteral("run1.ORQ.orq"));
    QVERIFY(QFileInfo(cwd.filePath(QStringLiteral("run1.ORQ.orq"))).isFile());

    // The second workflow is a new object, and yet the configured name is used up: this is
    // remembered for the program and not in the workflow. Profiles saved by the earlier tests,
    // with no name configured, did not use it up.
    OrqWorkflow second(nullptr, OrqWorkflow::ConfigState);
    deliverGathered(second, makeProfile(RunShape()));
    QCOMPARE(second.currentFile(), QStringLiteral("wave_c_4p_1n_2021-03-09_14-05.orq"));
    // An empty name brings the default names back for the tests that follow.
    m_config->orqConfig()->setOutputFile(QString());
}

// The export of an unattended run reports through the same result line.
void TestOrqWorkflow::failedExportFailsAnUnattendedRun_data()
{
    QTest::addColumn<bool>("unattended");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("written");
    QTest::addColumn<int>("code");

    // The code depends on the outcome and on the run being unattended. Silence changes the console
    // and not the code, and an interactive run keeps 0 even after a failure.
    QTest::newRow("failed") << true << false << false << 1;
    QTest::newRow("failed, silent") << true << true << false << 1;
    QTest::newRow("written, silent") << true << true << true << 0;
    QTest::newRow("interactive, failed") << false << false << false << 0;
}

void TestOrqWorkflow::failedExportFailsAnUnattendedRun()
{
    QFETCH(bool, unattended);
    QFETCH(bool, silent);
    QFETCH(bool, written);
    QFETCH(int, code);
    setUnattended(unattended);
    m_config->setIsSilent(silent);

    OrqWorkflow workflow(nullptr, OrqWorkflow::ConfigState);
    // printSaveResult() is given the outcome and the name and does not write the file itself, so
    // the path serves as text only.
    const QByteArray console =
        TestSupport::captureStderr([&] { workflow.printSaveResult(written, QStringLiteral("/dev/full")); });
    QCOMPARE(exitCode(), code);
    // Nothing may be printed if the program is silent or the run is interactive; in the remaining
    // row, unattended and not silent, a line has to appear.
    QCOMPARE(console.isEmpty(), silent || !unattended);
}

CORVETH_TEST_SERVICES(TestOrqWorkflow, registerPortalServices();)
CORVETH_TEST_MAIN(TestOrqWorkflow)
#include "tst_orqworkflow.moc"
