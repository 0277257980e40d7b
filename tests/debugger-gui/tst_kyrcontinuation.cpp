// Carrying a session start on: the unattended (offline) run presses Play by
// itself once the start-up is complete, unless switched off or waiting for
// trace changes; automatic session files only in interactive runs; the
// attach dialog's choice becomes the configured job; a start that waited
// is repeated with its arguments.

#include "kyrguitesting.h"
#include "offlinetesting.h"
#include "testmain.h"

#include "protocol/replies/exception.h"
#include "common/errors/gui/guiexceptionhandler.h"
#include "debugger/gui/kyrrun.h"
#include "gui/offlinesupport.h"
#include "gui/vcs/versioncontrolmanager.h"
#include "portal/portal.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A version-control manager that reports when the trace changes are done.
class TraceChangesManager : public version_control::Manager
{
    Q_OBJECT

public:
    using version_control::Manager::Manager;

signals:
    void doneTraceChanges();
};

} // namespace

class TestKyrContinuation : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { OfflineSupport::instance()->setHasStartedSession(false); }

    // Each row: interactive run, silent configuration, the offline
    // auto-action switch-off, and what happens: Play pressed, summary
    // printed, the session marked as started by offline mode.
    void offlineContinuation_data()
    {
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QByteArray>("disableAuto");
        QTest::addColumn<int>("plays");
        QTest::addColumn<int>("summaries");
        QTest::addColumn<bool>("started");
        QTest::newRow("interactive: nothing") << true << false << QByteArray() << 0 << 0 << false;
        QTest::newRow("offline") << false << false << QByteArray() << 1 << 1 << true;
        QTest::newRow("offline, silent") << false << true << QByteArray() << 1 << 0 << false;
        QTest::newRow("offline, START switched off") << false << false << QByteArray("1") << 0 << 0 << false;
    }
    void offlineContinuation()
    {
        QFETCH(bool, interactive);
        QFETCH(bool, silent);
        QFETCH(QByteArray, disableAuto);
        QFETCH(int, plays);
        QFETCH(int, summaries);
        QFETCH(bool, started);
        TestSupport::ScopedEnv off("MORVANE_OFFLINE_DISABLE_AUTOSTART",
                                   disableAuto.isEmpty() ? nullptr : disableAuto.constData());
        KyrTestWorld world(interactive);
        world.config->setIsSilent(silent);
        KyrTestGUI gui(world.parser);
        RecordingViews views;
        gui.setSessionViews(&views);
        gui.continueInOfflineMode();
        QCOMPARE(views.plays, plays);
        QCOMPARE(gui.summaries, summaries);
        QCOMPARE(OfflineSupport::instance()->hasStartedSession(), started);
    }

    void aReportedErrorDefersTheContinuation()
    {
        KyrTestWorld world(false);
        KyrTestGUI gui(world.parser);
        RecordingViews views;
        gui.setSessionViews(&views);
        GuiExceptionHandler handler(false, nullptr);
        Exception error(5074, QStringLiteral("reported"));
        handler.handleException(&error);
        QVERIFY(GuiExceptionHandler::wasExceptionReported());
        gui.continueInOfflineMode();
        QCOMPARE(views.plays, 0);
        QVERIFY(TestSupport::waitUntil([&] { return views.plays == 1; }));
        handler.clear();
    }

    void traceChangesAreWaitedFor()
    {
        KyrTestWorld world(false);
        world.config->setNeedsTraceChanges(true);
        KyrTestGUI gui(world.parser);
        RecordingViews views;
        gui.setSessionViews(&views);
        TraceChangesManager manager;
        gui.mVersionControlManager = &manager;
        gui.continueInOfflineMode();
        gui.continueInOfflineMode();
        QCOMPARE(views.plays, 0);
        emit manager.doneTraceChanges();
        QCOMPARE(views.plays, 1); // once, however often it was asked
        gui.mTraceChangesDone = true;
        gui.continueInOfflineMode();
        QCOMPARE(views.plays, 2);
        gui.mVersionControlManager = nullptr;
    }

    void autoSessions_data()
    {
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<QByteArray>("disable");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("interactive") << true << QByteArray() << true;
        QTest::newRow("offline") << false << QByteArray() << false;
        QTest::newRow("interactive, switched off") << true << QByteArray("1") << false;
    }
    void autoSessions()
    {
        QFETCH(bool, interactive);
        QFETCH(QByteArray, disable);
        QFETCH(bool, enabled);
        TestSupport::ScopedEnv off("KYR_DISABLE_AUTO_SESSIONS", disable.isEmpty() ? nullptr : disable.constData());
        KyrTestWorld world(interactive);
        KyrTestGUI gui(world.parser);
        QCOMPARE(gui.autoSessionsEnabled(), enabled);
    }

    void acceptingTheAttachDialogStartsTheChosenJob()
    {
        KyrTestWorld world;
        KyrTestGUI gui(world.parser);
        RecordingViews views;
        gui.setSessionViews(&views);
        for (int pid : {101, 102, 103})
            views.chosen << ProcTableEntry(pid, 1, QStringLiteral("prog"), QStringLiteral("/bin/prog"),
                                           QStringLiteral("node1"), QString(), pid - 101);
        views.wholeJob = views.chosen;
        views.wholeJob << ProcTableEntry(104, 1, QStringLiteral("prog"), QStringLiteral("/bin/prog"),
                                         QStringLiteral("node2"), QString(), 3);
        views.application = QStringLiteral("/bin/prog");
        KyrRun run(nullptr);
        gui.mRunDialog = &run;

        gui.attachDialogAccepted();
        QCOMPARE(run.numProcesses(), 3);
        QCOMPARE(run.application(), QStringLiteral("/bin/prog"));
        QCOMPARE(world.config->numProcesses(), 3);
        QVERIFY(world.config->attachModeEnabled());
        QCOMPARE(world.config->attachList().size(), 3);
        QCOMPARE(world.config->entireJobAttachList().size(), 4);
        QCOMPARE(world.config->applicationPath(), QStringLiteral("/bin/prog"));
        QCOMPARE(gui.starts, QStringList{QStringLiteral("3 0")});
        gui.mRunDialog = nullptr;
    }

    void aWaitingStartIsRepeated()
    {
        KyrTestWorld world;
        KyrTestGUI gui(world.parser);
        gui.mPendingStartProcesses = 5;
        gui.mPendingStartFromAutoStart = true;
        gui.continueStartSession();
        QCOMPARE(gui.starts, QStringList{QStringLiteral("5 1")});
    }
};

CORVETH_TEST_MAIN(TestKyrContinuation)
#include "tst_kyrcontinuation.moc"
