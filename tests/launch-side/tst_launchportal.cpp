// The launch side's services behind the front end's local portal, reached
// through the proxies the front end uses: every slot the proxies call is
// found under its name and argument types, the far exceptions come back,
// and the far signals arrive.

#include "launchsidetesting.h"

#include "config/launchcontext.h"
#include "debugger/model/lsystem2.h"
#include "launch/launchservices.h"
#include "portal/portal.h"
#include "protocol/exceptionbase.h"
#include "remote/frontendlocalportal.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QtTest>

using namespace LaunchSideTesting;

// Both tests share the one portal that initTestCase() installs. In each, a LaunchContext proxy is
// initialised first and its object id given to LSystem2, which ties the two proxies to the same
// session. The long test takes that session from start to shutdown in the order the steps depend
// on, so its calls can't be freely rearranged. The short one checks that an exception raised
// behind the portal is thrown again at the caller.
class TestLaunchPortal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Arguments and results cross the portal as registered value types, so this comes before
        // any portal call.
        Portal::registerValueTypes();
        QVERIFY(FrontendLocalPortal::install());
        registerLaunchServices();
        // Elsewhere a Session registers "test-mpi"; here none is built, and testConfig() needs the
        // implementation to be known.
        launch::internal::MPIVersion::registerImplementation(new TestMPI);
    }

    void sessionThroughTheProxies()
    {
        Stage stage;
        stage.useTreeServerScript(QStringLiteral("treeserver-ok.script"), 4242);
        Portal *portal = Portal::instance();
        LaunchContext context(portal);
        QVERIFY(context.init(testConfig()));
        LSystem2 system(portal);
        QVERIFY(system.init(context.objectId()));
        QVERIFY(system.initLaunchHandler());
        QCOMPARE(system.isStartupLaunchHandler().value(), true);
        QCOMPARE(system.needsBackendTarball().value(), false);
        QVERIFY(system.checkForUnsupportedMPIs());
        QCOMPARE(system.initFileNames().value(), true);
        // No tree server has been started yet, and -1 stands for having no session.
        QCOMPARE(system.getSession().value(), -1);

        QCOMPARE(system.startTreeServer({ 4242 }, QString(), QString(), QString()).value(), true);
        QCOMPARE(system.hasTreeServerStream().value(), true);
        // The user port is the 4242 that was given to both the script and startTreeServer().
        QCOMPARE(system.getUserPort().value(), 4242u);
        const QStringList arguments = system.getKyrDebuggerArguments().value();
        QVERIFY(arguments.contains(QStringLiteral("--kyrsessionfile")));
        // Command lines can be seen in the process list, so the cookie's text must not be among
        // the arguments; they name the session file instead.
        QVERIFY(!arguments.join(QLatin1Char(' ')).contains(QLatin1String(Stage::cookieText)));
        QVERIFY(system.getBroadcastInitParameters(true, false, LaunchParams(), QStringList()).value().contains(
            QStringLiteral("finish mpi")));
        QCOMPARE(system.getBroadcastInitialDataParameters().value().value(QStringLiteral("copy files")).toString(),
                 testConfig().copyFiles() ? QStringLiteral("yes") : QStringLiteral("no"));
        QCOMPARE(system.resolveHostNames(AttachList()).value().size(), 0);
        QVERIFY(system.setDebuggerName(QStringLiteral("gdb-13")));
        QCOMPARE(system.getDebuggerName().value(), QStringLiteral("gdb-13"));
        QVERIFY(system.getTargetArchitecture().isValid());
        QVERIFY(system.startDebuggerStarter(AttachList(), QSet<QString>()));
        QCOMPARE(system.isDebuggerStarterNull().value(), false);

        // The spy has to exist before the message is sent, or a quick reply could be missed.
        QSignalSpy replies(&system, &LSystem2::receiveMessage);
        QVERIFY(system.sendMessage(QStringLiteral("<command name=\"ping\" uid=\"11\"/>")));
        QVERIFY(TestSupport::waitForSignals(replies));

        QSignalSpy ended(&context, &LaunchContext::shutdown3);
        QVERIFY(system.shutdown(ShutdownStep::DisconnectTreeServer));
        // Each shutdown2() call names the first and last step of a range. The ranges are split
        // after RunKillerWithTimeout because the remaining steps are requested only once shutdown3
        // has arrived.
        QVERIFY(system.shutdown2(ShutdownStep::RemoveTopologyFile, ShutdownStep::CreateKiller));
        QVERIFY(system.shutdown2(ShutdownStep::AddTreeServer, ShutdownStep::CleanSessionDirectories));
        QVERIFY(system.shutdown2(ShutdownStep::HandlerPostShutdown, ShutdownStep::RunKillerWithTimeout));
        // The tree server waits for the backend's quit; the user hurries it.
        QVERIFY(context.emitTerminateAndKill());
        QVERIFY(TestSupport::waitForSignals(ended));
        QVERIFY(system.shutdown2(ShutdownStep::DeleteTreeServerStream, ShutdownStep::DeleteDebuggerStarter));
        QCOMPARE(system.isDebuggerStarterNull().value(), true);
    }

    void farExceptionsReachTheCaller()
    {
        Portal *portal = Portal::instance();
        LaunchContext context(portal);
        QVERIFY(context.init(testConfig()));
        LSystem2 system(portal);
        QVERIFY(system.init(context.objectId()));
        bool thrown = false;
        try {
            system.getUdaPluginLibrary();
        } catch (ExceptionBase *error) {
            // The flag stays false both when nothing is thrown and when the code is another one,
            // so the single check after the block covers both failures.
            thrown = error->firstCode() == 5099;
            delete error;
        }
        QVERIFY(thrown);
    }
};

CORVETH_TEST_GUILESS_MAIN(TestLaunchPortal)
#include "tst_launchportal.moc"
