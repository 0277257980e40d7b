// A session's life in the debugger window: the current-line marks from
// the merged stack tree and from a process, the leak report of unattended
// runs, the sampler's start commands and the sample count, the snapshot
// timers, the session's set-up (default groups) and clean-up, kill and
// restart, and relabelling ranks.

#include "sessiontesting.h"
#include "testmain.h"

#include "debugger/gui/control/relabelranksdialog.h"
#include "common/productpaths.h"
#include "profiler/data/portal/defaultmetricdefinitionsreader.h"
#include "profiler/data/metricdefinitions.h"
#include "gui/morphable.h"
#include "gui/sourceviews/linebuffer.h"
#include "portal/portalservices.h"
#include "protocol/replies/kyrpsvmodelitem.h"
#include "protocol/replies/memoryusageresponse.h"
#include "protocol/replies/threadsresponse.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace SessionTesting;

namespace {

// A merged tree of one frame, /src/m.c line 3, where process 1 stands.
std::unique_ptr<KyrPSVModelItem> oneFrameTree()
{
    auto root = std::make_unique<KyrPSVModelItem>();
    auto frame = std::make_unique<KyrPSVModelItem>(Position(QStringLiteral("main"), QStringLiteral("/src/m.c"), 3, -1, 0));
    frame->addSingleProcess(1, true, false);
    // The root takes over the frame, so the caller owns the whole tree through one pointer. The
    // views get a bare pointer to it, so the tree has to outlive every rebuild that reads it.
    root->appendChild(std::move(frame));
    return root;
}

// Builds the reply from a fixture whose placeholders are filled in: the uid is fixed at 1 and the
// rank is the caller's. The static cast relies on the fixture being a threads reply. A test that
// passes twoThreads(0).data() holds the reply only until the end of that statement.
QExplicitlySharedDataPointer<ThreadsResponse> twoThreads(int rank)
{
    QString text = ScriptedLSystem2Impl::fixtureText(QStringLiteral("threads-two.xml"));
    text.replace(QLatin1String("{uid}"), QLatin1String("1")).replace(QLatin1String("{nodes}"), QString::number(rank));
    return QExplicitlySharedDataPointer<ThreadsResponse>(
        static_cast<ThreadsResponse *>(ResponseFactory::createResponse(text)));
}

// The reply of three ranks with their total sizes.
std::unique_ptr<MemoryUsageResponse> usage(const QList<QPair<int, int>> &rankSizes)
{
    // Each pair is a rank and its total size; the count is fixed at 1 and the "other" sizes at 0.
    // An empty list gives a well-formed reply without any rows, which the empty-reply test needs.
    QString rows;
    for (const auto &row : rankSizes)
        rows += QStringLiteral("<memoryusage rank=\"%1\"><total><size>%2</size><count>1</count></total>"
                               "<other><size>0</size><count>0</count></other></memoryusage>")
                    .arg(row.first)
                    .arg(row.second);
    // The node range is "0-2" whatever rows are given, which matches the three processes that
    // start() makes by default.
    Response *response =
        ResponseFactory::createResponse(QStringLiteral("<response name=\"memory usage\" nodes=\"0-2\">%1</response>").arg(rows));
    // The dynamic cast gives null if the text was read as another kind of response, so callers
    // check the pointer before using it.
    return std::unique_ptr<MemoryUsageResponse>(dynamic_cast<MemoryUsageResponse *>(response));
}

// The smallest session text that is not empty. The tests only look at whether the window still
// holds it as pending or has used it up.
const QString sessionText = QStringLiteral("<?xml version=\"1.0\"?><session/>");

} // namespace

// Each test calls start() with the world it needs, drives the window directly, often by setting
// its members instead of running a real launch, and then checks the window, the scripted far side,
// the views or the log. cleanup() takes it all down again.
class TestKyrSessionLife : public QObject
{
    Q_OBJECT

private:
    // The order matters: the window is built with the world's parser, then gets bare pointers to
    // the views and to the breakpoint model. All of these have to stay alive as long as the window
    // does.
    void start(bool interactive, int processes = 3)
    {
        m_world = std::make_unique<KyrTestWorld>(interactive);
        // With 0 processes m_session stays null, so a test that starts this way must not use it.
        if (processes > 0)
            m_session = std::make_unique<ModelSession>(processes, true);
        m_gui = std::make_unique<SessionGUI>(m_world->parser);
        m_views = std::make_unique<SessionViews>();
        m_gui->setSessionViews(m_views.get());
        // The model belongs to the test object and is not made anew here, so breakpoints would
        // carry over into the next test if cleanup() did not remove them.
        m_gui->mBreakpointModel = &m_breakpoints;
        m_log = std::make_unique<EventLog>();
    }

private slots:
    // Qt Test calls this after every test function and every data row, also when a check has
    // failed, so it must cope with a test that stopped halfway. Resetting a null pointer does
    // nothing.
    void cleanup()
    {
        closeTopLevels();
        m_log.reset();
        // The window goes before the views, the session and the world, because it holds a pointer
        // to the views and was built with the world's parser.
        m_gui.reset();
        m_views.reset();
        m_session.reset();
        m_world.reset();
        for (Breakpoint *breakpoint : m_breakpoints.breakpoints())
            m_breakpoints.removeBreakpoint(breakpoint, false, true);
        // The automatic play flag, the snapshot timer and the focus mode live outside the objects
        // reset above, so they are put back by hand. Otherwise a test that switched automatic play
        // off would change the tests after it.
        OfflineSupport::instance()->setAutoPlay(true);
        OfflineSupport::instance()->snapshotTimer()->stop();
        Morphable::setFocusMode(0);
    }

    // --- Current-line marks ---

    void groupMarksFollowTheTree()
    {
        start(true);
        auto tree = oneFrameTree();
        m_views->root = tree.get();
        m_gui->addPsvLineBuffers(tree.get());
        LineBuffer *buffer = m_gui->lineBufferFor(QStringLiteral("/src/m.c"));
        QVERIFY(buffer);

        m_gui->rebuildProcessGroupLineBuffers(); // no session: untouched
        QCOMPARE(buffer->processesAtLine(3, true), ProcessSet());

        // The flag is set by hand in place of a launch. It is what lets the rebuild touch the
        // buffers; the tree is the same as before.
        m_gui->mSessionStarted = true;
        m_gui->rebuildProcessGroupLineBuffers();
        // ProcessSet(1) is the set holding rank 1, not a set of one process starting at 0.
        QCOMPARE(buffer->processesAtLine(3, true), ProcessSet(1));

        m_views->root = nullptr; // the view has no tree any more
        m_gui->rebuildProcessGroupLineBuffers();
        QCOMPARE(buffer->processesAtLine(3, true), ProcessSet());
    }

    // Each row: the focus mode, and whether the group rebuild and the
    // current process's rebuild ask the documents to refresh.
    void refreshesByFocus_data()
    {
        QTest::addColumn<int>("focus");
        QTest::addColumn<int>("groupRefreshes");
        QTest::addColumn<int>("processRefreshes");
        // Mode 0 refreshes for the group only, mode 1 for both rebuilds, and mode 2 for the
        // process only.
        QTest::newRow("group focus") << 0 << 1 << 0;
        QTest::newRow("process focus") << 1 << 1 << 1;
        QTest::newRow("thread focus") << 2 << 0 << 1;
    }
    void refreshesByFocus()
    {
        QFETCH(int, focus);
        QFETCH(int, groupRefreshes);
        QFETCH(int, processRefreshes);
        start(true);
        m_gui->mSessionStarted = true;
        Morphable::setFocusMode(focus);
        QSignalSpy refreshes(m_gui.get(), &MainGUI::refreshDocs);
        m_gui->rebuildProcessGroupLineBuffers();
        QCOMPARE(refreshes.count(), groupRefreshes);
        // Clearing the spy makes each count stand for a single rebuild instead of a running total.
        refreshes.clear();
        m_gui->rebuildProcessLineBuffers(VProcess::current());
        QCOMPARE(refreshes.count(), processRefreshes);
        refreshes.clear();
        // Rank 2 exists because start() makes three processes by default. A rebuild for a process
        // that is not the current one asks for no refresh in any of the three modes.
        VProcess *other = VProcess::fromRank(2);
        QVERIFY(other != VProcess::current());
        m_gui->rebuildProcessLineBuffers(other);
        QCOMPARE(refreshes.count(), 0);

        // Once the session flag is off, neither rebuild asks for a refresh, whichever focus the
        // row has set.
        m_gui->mSessionStarted = false;
        m_gui->rebuildProcessGroupLineBuffers();
        m_gui->rebuildProcessLineBuffers(VProcess::current());
        QCOMPARE(refreshes.count(), 0);
    }

    // Rekeying drops all buffers and makes them again from what the window can reach at that
    // moment: the views' tree and the current process's threads. A file known only from an earlier
    // reply, here /src/a.c, does not come back.
    void rekeyingRemakesEveryBuffer()
    {
        start(true);
        m_gui->mSessionStarted = true;
        auto tree = oneFrameTree();
        // The reply is handed straight to the window and not stored in the process, so rekeying
        // has no threads from which to make /src/a.c again.
        m_gui->addStackLineBuffers(twoThreads(0).data());
        QVERIFY(m_gui->mLineBuffers.contains(QStringLiteral("/src/a.c")));
        m_views->root = tree.get();
        m_gui->rekeyLineBuffers();
        // The current process has no valid threads yet: only the tree's file.
        QCOMPARE(m_gui->mLineBuffers.keys(), QStringList{"/src/m.c"});
        // The new buffer already carries its mark, although the test never calls the group rebuild
        // itself.
        QCOMPARE(m_gui->lineBufferFor(QStringLiteral("/src/m.c"))->processesAtLine(3, true), ProcessSet(1));
    }

    // --- Leak reports ---

    void leakRequestCarriesTheLimits()
    {
        // The two settings go to different fields: 3 top ranks become limit=3 and 5 top call paths
        // become traceLimit=5. The test does not set locationLimit, which is sent as 8.
        start(false);
        m_world->config->setLeakReportTopRanks(3);
        m_world->config->setLeakReportTopCallPaths(5);
        m_gui->requestCurrentMemoryLeakage();
        // Queued work has to run before the last command sent is looked at.
        ModelSession::settle();
        QCOMPARE(m_session->describeLast(),
                 QStringLiteral("get memory usage debugger 0-2 yes: customAllocators=; device_id=0; kind=host; "
                                "leakReport=true; limit=3; locationLimit=8; traceLimit=5"));
    }

    // Ranks are ordered by total size, largest first, and equal sizes by rank. The reply gives 0
    // with 100, 2 with 300 and 1 with 300, so the report lists 1, 2, 0.
    void leakReportOrderAndLimits()
    {
        start(false);
        m_world->config->setLeakReportTopRanks(3);
        // Switched off as if the run were waiting for the leak report; the last check shows that
        // handling the reply switches it on again.
        OfflineSupport::instance()->setAutoPlay(false);
        auto reply = usage({{0, 100}, {2, 300}, {1, 300}});
        QVERIFY(reply);
        m_gui->receiveCurrentMemoryLeakage(nullptr, reply.get());
        QCOMPARE(m_log->leakReports.size(), 1);
        const LogLeaks &report = m_log->leakReports.first();
        QList<int> ranks;
        for (const RankAllocation &record : report.rankAllocations())
            ranks << record.rank;
        QCOMPARE(ranks, (QList<int>{1, 2, 0}));
        QCOMPARE(report.rankAllocations().first().totalsSize, quint64(300));
        QCOMPARE(report.rankLimit(), 3);
        QCOMPARE(report.locationLimit(), 8);
        // The call path setting is left alone in this test, so the limit is 8 here and not the 5
        // of the request test.
        QCOMPARE(report.traceLimit(), 8);
        // The CSV text separates its fields with tabs: rank 2, then its total of 300.
        QVERIFY(report.csvText().contains(QStringLiteral("2\t300")));
        QVERIFY(OfflineSupport::instance()->autoPlay());
    }

    // With every process gone there is nobody to ask, so no reply will ever come to release the
    // run. The request itself has to switch automatic play on again.
    void noLiveProcessReleasesTheRunAtOnce()
    {
        start(false);
        m_session->far->play(QStringLiteral("stop-exited.xml"), -1, QStringLiteral("0-2"));
        ModelSession::settle();
        // Forgets the commands sent so far, so that the empty list below speaks for the leak
        // request alone.
        m_session->far->sent.clear();
        OfflineSupport::instance()->setAutoPlay(false);
        m_gui->requestCurrentMemoryLeakage();
        ModelSession::settle();
        QVERIFY(m_session->sentNames().isEmpty());
        QVERIFY(OfflineSupport::instance()->autoPlay());
    }

    // A reply without rows makes no report, but it must still release the run, or an unattended
    // run would wait for good.
    void emptyLeakReplyOnlyReleasesTheRun()
    {
        start(false);
        OfflineSupport::instance()->setAutoPlay(false);
        auto reply = usage({});
        QVERIFY(reply);
        m_gui->receiveCurrentMemoryLeakage(nullptr, reply.get());
        QVERIFY(m_log->leakReports.isEmpty());
        QVERIFY(OfflineSupport::instance()->autoPlay());
    }

    // --- The sampler and the snapshots ---

    void samplerStart_data()
    {
        // The number sent is twice the setting: 250 gives 500, 40 gives 80 and the default of 1000
        // gives 2000. ORQ_NUM_SAMPLES is looked at first. If it is set but invalid, the default is
        // used and not the other variable, so "-5" beside "40" gives 2000 and not 80.
        QTest::addColumn<QByteArray>("orqSamples");
        QTest::addColumn<QByteArray>("samplerSamples");
        QTest::addColumn<int>("numSamples");
        QTest::addColumn<QString>("warning");
        // The first placeholder is the rejected value and the second the variable it came from, so
        // the rows also check which of the two is blamed.
        const QString warning = QStringLiteral("The value of \"%1\" for %2 is invalid. It should be a positive integer "
                                               "greater than 0. Using the default setting of 1000 instead.");
        QTest::newRow("neither set") << QByteArray() << QByteArray() << 2000 << QString();
        QTest::newRow("250") << QByteArray("250") << QByteArray("40") << 500 << QString();
        QTest::newRow("the other name") << QByteArray() << QByteArray("40") << 80 << QString();
        QTest::newRow("zero") << QByteArray("0") << QByteArray() << 2000 << warning.arg("0", "ORQ_NUM_SAMPLES");
        QTest::newRow("negative") << QByteArray("-5") << QByteArray("40") << 2000
                                  << warning.arg("-5", "ORQ_NUM_SAMPLES");
        QTest::newRow("other name negative") << QByteArray() << QByteArray("-1") << 2000
                                             << warning.arg("-1", "MORVANE_SAMPLER_NUM_SAMPLES");
    }
    void samplerStart()
    {
        QFETCH(QByteArray, orqSamples);
        QFETCH(QByteArray, samplerSamples);
        QFETCH(int, numSamples);
        QFETCH(QString, warning);
        // An empty column is passed as a null pointer and not as an empty string, for the rows in
        // which the variable is not set.
        TestSupport::ScopedEnv orq("ORQ_NUM_SAMPLES", orqSamples.isEmpty() ? nullptr : orqSamples.constData());
        TestSupport::ScopedEnv sampler("MORVANE_SAMPLER_NUM_SAMPLES",
                                       samplerSamples.isEmpty() ? nullptr : samplerSamples.constData());
        start(true, 2);
        // The message has to be announced before the sampler starts. Qt Test also fails the row if
        // an announced message never arrives, so this checks that the warning is given.
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        m_gui->startSampler(m_session->system.get());
        ModelSession::settle();
        const QStringList names = m_session->sentNames();
        // Only the last two commands are compared, as starting the session may have sent others
        // before them. The plug-in has to be set up before the command that starts the sampler.
        QCOMPARE(names.mid(names.size() - 2), (QStringList{"init plugin", "orq_init"}));
        const QString init = ModelSession::describe(m_session->far->sent.at(names.size() - 2).text);
        QVERIFY2(init.startsWith(QStringLiteral("init plugin profiler 0-1 ")), qPrintable(init));
        const QString sent = m_session->describeLast();
        QVERIFY2(sent.startsWith(QStringLiteral("orq_init profiler 0-1 yes: ")), qPrintable(sent));
        // The semicolon is part of the text searched for, so 200 cannot pass as the beginning of
        // 2000.
        QVERIFY2(sent.contains(QStringLiteral("numSamples=%1;").arg(numSamples)), qPrintable(sent));
        QVERIFY2(sent.contains(QStringLiteral("startOffset=0;")), qPrintable(sent));
        QVERIFY2(sent.contains(QStringLiteral("stopOffset=0;")), qPrintable(sent));
    }

    // Each row: an interactive run, the interval in minutes, whether the
    // timer runs, and the interval left after the stop.
    void snapshotTimers_data()
    {
        // Only an unattended run with an interval above 0 starts the timer. Stopping it also sets
        // the configured interval to 0 in an unattended run, while an interactive one keeps its 2
        // minutes.
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<int>("after");
        QTest::newRow("unattended, every 2 minutes") << false << 2 << true << 0;
        QTest::newRow("unattended, no interval") << false << 0 << false << 0;
        QTest::newRow("interactive: never") << true << 2 << false << 2;
    }
    void snapshotTimers()
    {
        QFETCH(bool, interactive);
        QFETCH(int, minutes);
        QFETCH(bool, runs);
        QFETCH(int, after);
        // The timers need no debugging session, so none is made.
        start(interactive, 0);
        m_world->config->setSnapshotInterval(minutes);
        QTimer *timer = OfflineSupport::instance()->snapshotTimer();
        m_gui->startSnapshotTimers();
        QCOMPARE(timer->isActive(), runs);
        // The setting is in minutes and the timer counts in milliseconds: 2 minutes are 120000.
        if (runs)
            QCOMPARE(timer->interval(), minutes * 60000);
        m_gui->stopSnapshotTimers();
        QVERIFY(!timer->isActive());
        QCOMPARE(m_world->config->snapshotInterval(), after);
    }

    // --- Start, set-up, clean-up, kill and restart ---

    void profilingStartWaitsForTheDefinitions()
    {
        // With this variable set, starting a session first loads the metric definitions and
        // launches only when they are in.
        TestSupport::ScopedEnv mode("KYR_ORQ_IN_KYR", "1");
        start(true, 0);
        // An installation and a configuration folder without definitions:
        // the service answers with empty definitions.
        QTemporaryDir folders;
        // Only the installation's metrics folder is made; the configuration folder below has no
        // such subfolder.
        QVERIFY(QDir().mkpath(folders.filePath(QStringLiteral("install/orq/metrics"))));
        const QString previousInstall = ProductPaths::instance()->installationDirectory();
        const QString previousConfig = ProductPaths::instance()->userConfigDirectory();
        ProductPaths::instance()->setInstallationDirectory(folders.filePath(QStringLiteral("install")));
        ProductPaths::instance()->setUserConfigDirectory(folders.filePath(QStringLiteral("config")));
        // A separate window is used instead of m_gui, because this type records its launches as
        // text. "4 1" stands for the two arguments of startSession, 4 and true.
        StartingGUI gui(nullptr, m_world->parser);
        gui.startSession(4, true);
        // The definitions arrive: the start goes on with its arguments, once.
        QTRY_COMPARE(gui.launches, QStringList{QStringLiteral("4 1")});
        // Empty definitions are still an object: the pointer is set, though there are no metrics
        // in it. The reader is given up once it has answered.
        QVERIFY(gui.metricDefinitions());
        QVERIFY(gui.metricDefinitions()->metricIds().isEmpty());
        QVERIFY(!gui.mMetricDefinitionsReader);
        ProductPaths::instance()->setUserConfigDirectory(previousConfig);
        ProductPaths::instance()->setInstallationDirectory(previousInstall);
    }

    // Each row: the programs of the processes, the root-and-workers
    // setting, and the groups made beside "All" with their ranks.
    void defaultGroups_data()
    {
        QTest::addColumn<QStringList>("programs");
        QTest::addColumn<bool>("rootAndWorkers");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("one process: none") << QStringList{"/bin/p"} << true << QStringList();
        QTest::newRow("one program") << QStringList{"/bin/p", "/bin/p", "/bin/p"} << false << QStringList();
        // With the setting on and a single program, rank 0 becomes the root and all other ranks
        // the workers.
        QTest::newRow("root and workers")
            << QStringList{"/bin/p", "/bin/p", "/bin/p", "/bin/p"} << true << QStringList{"Root 0", "Workers 1-3"};
        // Groups are named after the file name but kept apart by the full path, so /a/prog and
        // /b/prog become "prog" and "prog (2)". They are listed in the order of their paths, not
        // of their ranks: "other" comes last although it runs as rank 1.
        QTest::newRow("a group per program, names kept apart")
            << QStringList{"/a/prog", "/c/other", "/b/prog", "/a/prog"} << false
            << QStringList{"prog 0,3", "prog (2) 2", "other 1"};
        QTest::newRow("two programs: no root and workers")
            << QStringList{"/a/one", "/a/two"} << true << QStringList{"one 0", "two 1"};
    }
    void defaultGroups()
    {
        QFETCH(QStringList, programs);
        QFETCH(bool, rootAndWorkers);
        QFETCH(QStringList, groups);
        start(true, programs.size());
        // The program is set on each process by hand, since the grouping compares these paths.
        for (int rank = 0; rank < programs.size(); ++rank)
            VProcess::fromRank(rank)->master()->setExecutable(programs.at(rank));
        m_world->config->setRootWorkersGroupsEnabled(rootAndWorkers);
        m_world->config->setGroupsFile(QStringLiteral("/nowhere/groups.kgf"));
        m_gui->createDefaultGroups();
        QStringList made;
        // Counting starts at 1 because group 0 is "All", which is there in any case.
        for (int i = 1; i < VProcessGroup::count(); ++i)
            made << VProcessGroup::at(i)->name() + QLatin1Char(' ')
                    + ProcessSet(VProcessGroup::at(i)->processes()).toString();
        QCOMPARE(made, groups);
        // With root and workers on, a configured groups file is not read.
        if (rootAndWorkers)
            QVERIFY(m_views->groupTexts.isEmpty());
    }

    void setUpAndCleanUp()
    {
        // Set-up and clean-up are checked in one test, since clean-up can only be seen to work on
        // a window that was really set up.
        start(true, 2);
        // Without a launch the window has no system, so it borrows the one that m_session owns.
        // The pointer is taken back at the end of the test.
        m_gui->mSystem = m_session->system.get();
        // Set-up uses up both the startup expressions and the pending session text, so each gets a
        // value here that can be seen to disappear.
        m_world->config->addStartupExpression(QStringLiteral("argc"));
        m_gui->mPendingSessionText = sessionText;
        m_gui->setupSession();
        QVERIFY(m_log->messages.contains(QStringLiteral("Startup complete.")));
        QVERIFY(m_gui->pluginManager());
        QVERIFY(m_gui->mPendingSessionText.isEmpty());
        QVERIFY(m_world->config->startupExpressions().isEmpty());
        QVERIFY(m_views->calls.contains(QStringLiteral("addedAll")));
        QVERIFY(Morphable::isMultiProcess());
        // The unattended-run driver follows this session's idle state, and
        // reports a stop again once its process's threads are in.
        QCOMPARE(OfflineSupport::instance()->idleWatcher(), m_gui->idleWatcher());
        QVERIFY(m_gui->idleWatcher());
        {
            // A log that keeps only the ranks of each reported stop, so that a second report of
            // the same stop shows up as a second entry.
            class StopLog : public OfflineLog
            {
            public:
                StopLog() { setStopMode(MergeAndReportStops); }
                void logStop(const LogStop &stop) override { reports << stop.ranks().toString(); }
                QString contentsText() const override { return QString(); }
                QStringList reports;
            } stops;
            // The log is registered by its address and lives on the stack, so it has to be removed
            // before this block ends.
            OfflineSupport::instance()->registerLog(&stops);
            LogStop stop(QStringLiteral("<what> stopped"), ProcessSet(1));
            OfflineSupport::log(&stop);
            // The threads reply is for rank 1, the rank of the stop. The first "1" is the report
            // made at once, the second the one made when the threads have arrived.
            m_session->far->play(QStringLiteral("threads-one.xml"), -1, QStringLiteral("1"));
            QTRY_COMPARE(stops.reports, (QStringList{"1", "1"}));
            OfflineSupport::instance()->removeLog(&stops);
        }

        // Line buffers and a breakpoint are added so that clean-up has something to empty;
        // otherwise the checks below would prove nothing.
        m_gui->addStackLineBuffers(twoThreads(0).data());
        SessionTesting::addBreakpoint(m_breakpoints, 4, SimpleBreakpoint::BreakpointType);
        // Forgets what set-up recorded, so the single false below comes from the clean-up.
        m_views->controls.clear();
        m_gui->cleanupSession();
        QVERIFY(m_gui->mLineBuffers.isEmpty());
        QVERIFY(!m_gui->pluginManager());
        QVERIFY(m_breakpoints.breakpoints().isEmpty());
        QCOMPARE(m_views->controls, QList<bool>{false});
        QVERIFY(!OfflineSupport::instance()->idleWatcher());
        for (const char *call : {"clearStacks", "resetThreadDock", "resetDock"})
            QVERIFY2(m_views->calls.contains(QLatin1String(call)), call);
        m_gui->mSystem = nullptr;
    }

    // The mark on the views makes set-up hold the session text back: ranks may still be
    // renumbered, so the text stays pending and the dialog is opened instead. The mark is taken
    // away at the same time.
    void relabelledSessionWaitsForTheDialog()
    {
        start(true, 2);
        m_gui->mSystem = m_session->system.get();
        m_views->marked = true;
        m_views->markExpression = QStringLiteral("$rank");
        m_gui->mPendingSessionText = sessionText;
        m_gui->setupSession();
        QVERIFY(!m_views->marked);
        QCOMPARE(m_gui->mPendingSessionText, sessionText);
        // The dialog is waited for, because it need not be open when setupSession() returns.
        QTRY_VERIFY(m_gui->mRelabelRanksDialog);
        m_gui->mSystem = nullptr;
    }

    void killAndClearEmptiesTheBreakpoints()
    {
        start(true, 1);
        SessionTesting::addBreakpoint(m_breakpoints, 4, SimpleBreakpoint::BreakpointType);
        m_gui->killAndClearSession();
        QVERIFY(m_breakpoints.breakpoints().isEmpty());
        // Exactly one kill is recorded, with true as its argument.
        QCOMPARE(m_gui->kills, QList<bool>{true});
    }

    void restartSession_data()
    {
        QTest::addColumn<bool>("withSystem");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QList<bool>>("kills");
        const QString welcome = QStringLiteral("Would you like to return to the Welcome screen?");
        // Without a session the question is about the Welcome screen, and only "Yes" kills. With
        // one, the question is about restarting.
        QTest::newRow("no session: Welcome screen, yes") << false << int(QMessageBox::Yes) << welcome
                                                         << QList<bool>{true};
        QTest::newRow("no session: Welcome screen, no") << false << int(QMessageBox::No) << welcome << QList<bool>();
        // Outside a running session the restart does not kill anything.
        QTest::newRow("a session: restart")
            << true << int(QMessageBox::Yes)
            << QStringLiteral("Would you like to restart this session from the beginning?") << QList<bool>();
    }
    void restartSession()
    {
        QFETCH(bool, withSystem);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(QList<bool>, kills);
        start(true, withSystem ? 1 : 0);
        // Has to exist before the restart, because the question is asked and answered inside that
        // call.
        QuestionAnswerer answerer{QMessageBox::StandardButton(answer)};
        m_gui->restartSession();
        QCOMPARE(answerer.boxes, 1);
        QCOMPARE(answerer.text, question);
        // "No" is the default button, so pressing Enter by mistake does not end the session.
        QCOMPARE(int(answerer.defaultButton), int(QMessageBox::No));
        QCOMPARE(m_gui->kills, kills);
    }

    // --- Relabelling ranks ---

    void changedRanksLoadThePendingSessionOnce()
    {
        // The first change of ranks loads the pending text and empties it. The second finds
        // nothing to load, but it still marks the views with its own expression.
        start(true, 2);
        m_gui->mPendingSessionText = sessionText;
        m_gui->rememberRanksHaveBeenChanged(QStringLiteral("$rank"));
        QVERIFY(m_views->marked);
        QCOMPARE(m_views->markExpression, QStringLiteral("$rank"));
        QVERIFY(m_gui->mPendingSessionText.isEmpty());

        // Reset by hand, so that the next check can only pass if the second call sets the mark
        // again.
        m_views->marked = false;
        m_gui->rememberRanksHaveBeenChanged(QStringLiteral("$other"));
        QVERIFY(m_views->marked);
        QCOMPARE(m_views->markExpression, QStringLiteral("$other"));
    }

    // Each row: the remembered expression, the button pressed (empty:
    // the dialog is closed), and whether the pending session stays.
    void relabelDialog_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("pendingKept");
        // Of the three ways out, only leaving the ranks as they are gives up the pending text.
        // Closing the dialog or going to the comparison keeps it for a later change of ranks.
        QTest::newRow("closed: nothing changes") << QStringLiteral("$r") << QString() << true;
        QTest::newRow("leave the ranks: the session is dropped") << QStringLiteral("$r")
                                                                 << QStringLiteral("ignorePushButton") << false;
        QTest::newRow("open the comparison: waits for new ranks") << QString() << QStringLiteral("cpcPushButton")
                                                                  << true;
    }
    void relabelDialog()
    {
        QFETCH(QString, expression);
        QFETCH(QString, button);
        QFETCH(bool, pendingKept);
        start(true, 2);
        m_views->markExpression = expression;
        m_gui->mPendingSessionText = sessionText;
        m_gui->showRelabelRanksDialog();
        auto *dialog = qobject_cast<RelabelRanksDialog *>(m_gui->mRelabelRanksDialog.data());
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->expression(), expression);
        auto *relabel = dialog->findChild<QPushButton *>(QStringLiteral("autoPushButton"));
        // Relabelling needs an expression to work with, so without a remembered one its button is
        // disabled.
        QCOMPARE(relabel->isEnabled(), !expression.isEmpty());
        if (button.isEmpty())
            dialog->reject();
        else
            dialog->findChild<QPushButton *>(button)->click();
        QCOMPARE(m_gui->mPendingSessionText.isEmpty(), !pendingKept);
        // Every way out ends with the dialog gone. The wait allows for a pointer that is cleared
        // only after events have run.
        QTRY_VERIFY(!m_gui->mRelabelRanksDialog);
    }

    void newRanksCloseTheDialog()
    {
        start(true, 2);
        m_gui->showRelabelRanksDialog();
        QVERIFY(m_gui->mRelabelRanksDialog);
        // The signal is sent by hand in place of a real relabelling, so only the link from the
        // signal to closing the dialog is tested.
        emit m_gui->ranksChanged(QStringLiteral("$rank"));
        QTRY_VERIFY(!m_gui->mRelabelRanksDialog);
    }

    void mappedRanksRenumberTheGroups()
    {
        start(true, 3);
        VProcessGroup *all = VProcessGroup::at(0);
        // An empty map changes nothing: the group still holds the three ranks 0 to 2.
        m_gui->mapRanks({});
        QCOMPARE(ProcessSet(all->processes()), ProcessSet(0, 3));
        // Ranks missing from the map keep their numbers. Only 0 becomes 7, so 0-2 turns into
        // 1-2,7.
        m_gui->mapRanks({{0, 7}});
        QCOMPARE(ProcessSet(all->processes()), ProcessSet(QStringLiteral("1-2,7")));
    }

private:
    // Left to themselves, members are destroyed in reverse order, which would drop the views
    // before the window that points to them. cleanup() therefore resets them in its own order.
    std::unique_ptr<KyrTestWorld> m_world;
    std::unique_ptr<ModelSession> m_session;
    std::unique_ptr<SessionGUI> m_gui;
    std::unique_ptr<SessionViews> m_views;
    std::unique_ptr<EventLog> m_log;
    BreakpointModel m_breakpoints;
};

CORVETH_TEST_MAIN(TestKyrSessionLife)
CORVETH_TEST_SERVICES(TestKyrSessionLife, registerPortalServices();)
#include "tst_kyrsessionlife.moc"
