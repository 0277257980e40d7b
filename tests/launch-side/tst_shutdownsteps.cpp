// The numbered shutdown steps of the launch side and the shutdown process
// killer's link to the shutdown dialog.

#include "launchsidetesting.h"

#include "launch/sessiondetails.h"
#include "launch/shutdownprocesskiller.h"
#include "testmain.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

using namespace LaunchSideTesting;
using launch::internal::LaunchContextImpl;
using launch::internal::ShutdownProcessKiller;

class TestShutdownSteps : public QObject
{
    Q_OBJECT

private slots:
    void init() { traits() = TestTraits(); }

    void runningTheKillerWithNothingLeftStillEndsTheShutdown()
    {
        Session session(testConfig());
        QSignalSpy ended(session.context(), &LaunchContextImpl::shutdown3);
        QSignalSpy dialog(session.context(), &LaunchContextImpl::shutdownDialogShow);
        session.system()->shutdown(ShutdownStep::DisconnectTreeServer);
        session.system()->shutdown2(ShutdownStep::RemoveTopologyFile, ShutdownStep::CreateKiller);
        QVERIFY(session.system()->shutdownKillerObject());
        session.system()->shutdown2(ShutdownStep::AddTreeServer, ShutdownStep::CleanSessionDirectories);
        session.system()->shutdown(ShutdownStep::HandlerPreShutdown);
        session.system()->shutdown2(ShutdownStep::StarterShutdown, ShutdownStep::DeleteBridges);
        session.system()->shutdown2(ShutdownStep::HandlerPostShutdown, ShutdownStep::RunKiller);
        // Queued: never emitted from inside the step.
        QCOMPARE(ended.count(), 0);
        QVERIFY(TestSupport::waitForSignals(ended));
        QCOMPARE(dialog.count(), 0);
        QVERIFY(!session.system()->shutdownKillerObject());
        // Killer steps after the killer has gone, and the last steps on a
        // service without stream or starter, do nothing.
        session.system()->shutdown2(ShutdownStep::RunKiller, ShutdownStep::RunKillerWithTimeout);
        session.system()->shutdown2(ShutdownStep::DeleteTreeServerStream, ShutdownStep::DeleteDebuggerStarter);
        QVERIFY(session.system()->isDebuggerStarterNull());
    }

    void runningTreeServerIsKilledAndEndsTheShutdown()
    {
        Stage stage;
        stage.useTreeServerScript(QStringLiteral("treeserver-ok.script"), 4242);
        Session session(testConfig());
        QVERIFY(session.system()->startTreeServer({ 4242 }, QString(), QString(), QString()));
        QVERIFY(QFile::exists(stage.sessionFile() + QStringLiteral(".cookie")));
        QSignalSpy ended(session.context(), &LaunchContextImpl::shutdown3);
        session.system()->shutdown(ShutdownStep::DisconnectTreeServer);
        session.system()->shutdown2(ShutdownStep::CreateKiller, ShutdownStep::AddTreeServer);
        session.system()->shutdown(ShutdownStep::CleanSessionDirectories);
        QVERIFY(!QFile::exists(stage.sessionFile() + QStringLiteral(".cookie")));
        ShutdownProcessKiller *killer = session.system()->shutdownKillerObject();
        QSignalSpy terminate(killer, &ShutdownProcessKiller::enableTerminate);
        session.system()->shutdown(ShutdownStep::RunKiller);
        QCOMPARE(terminate.count(), 1);
        QCOMPARE(terminate.first().first().toBool(), true);
        // The user's terminate request from the shutdown dialog.
        session.context()->emitTerminateAndKill();
        QCOMPARE(terminate.count(), 2);
        QCOMPARE(terminate.last().first().toBool(), false);
        QVERIFY(TestSupport::waitForSignals(ended));
    }

    void outOfMemoryMarkerIsReportedOnce()
    {
        Stage stage;
        Session session(testConfig());
        const QString marker = QDir::home().filePath(QStringLiteral(".morvane/out_of_memory"));
        QVERIFY(TestSupport::writeFile(marker, "oom"));
        QVERIFY(session.system()->wasBackendOutOfMemory());
        QVERIFY(!session.system()->wasBackendOutOfMemory());
        // A new session removes a stale marker.
        QVERIFY(TestSupport::writeFile(marker, "oom"));
        session.system()->initLaunchHandler();
        QVERIFY(!QFile::exists(marker));
    }
};

CORVETH_TEST_GUILESS_MAIN(TestShutdownSteps)
#include "tst_shutdownsteps.moc"
