// The launch context's shared state and predicates, the launch part's
// error report, the broadcast-init parameters and the standard-stream
// bridges.

#include "launchsidetesting.h"

#include "launch/streambridges.h"
#include "protocol/exceptionbase.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

using namespace LaunchSideTesting;
using launch::internal::InputBridge;
using launch::internal::LaunchContextImpl;
using launch::internal::LaunchPart;
using launch::internal::OutputBridge;

// Each test steers the launch side through the shared traits() record and environment variables,
// then compares what the session's context and system object answer. Errors are checked on two
// routes: as thrown ExceptionBase pointers, and as values carried by the context's reportException
// signal. The last two tests run real shell processes under the stream bridges. Traits and
// environment belong to the whole process, so init() resets them before each test.
class TestLaunchParts : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A value inherited from the shell that runs the tests could otherwise decide results such
        // as the debugger's name.
        for (const char *name : { "MPI_COMM_WORLD", "CUSTOM_DEBUGGER_PATH", "STARTER_DEBUGGER", "DEBUG" })
            TestSupport::unsetSwitch(name);
        traits() = TestTraits();
    }

    void programPaths()
    {
        Stage stage;
        // An empty name selects the backend program, and a given name is used as it stands. Both
        // are expected in the stage's directory.
        QCOMPARE(LaunchContextImpl::programPath(QString(), false), stage.file(QStringLiteral("corveth-backend")));
        QCOMPARE(LaunchContextImpl::programPath(QStringLiteral("corveth-client"), false),
                 stage.file(QStringLiteral("corveth-client")));
    }

    void commWorldAndImplementation()
    {
        Session session(testConfig());
        QCOMPARE(session.context()->mpiVersion()->name(), QStringLiteral("test-mpi"));
        QCOMPARE(session.context()->getCommWorldStr(), QStringLiteral("0x44000000"));
        // The environment value wins over the implementation's own string and is read at each
        // call: the same session answers 0x44000000 before this line and &world after it.
        qputenv("KYR_MPI_COMM_WORLD", "&world");
        QCOMPARE(session.context()->getCommWorldStr(), QStringLiteral("&world"));
        qunsetenv("KYR_MPI_COMM_WORLD");

        LaunchConfig single = testConfig();
        // Single-process mode puts the "none" implementation in place of the configured
        // "test-mpi". It has no restart file, which shows as a null string.
        single.setSingleProcessMode(true);
        Session nonMpi(single);
        QCOMPARE(nonMpi.context()->mpiVersion()->name(), QStringLiteral("none"));
        QVERIFY(nonMpi.context()->restartFilePath(QString()).isNull());
    }

    void predicatesFollowTheImplementationAndTheHandler()
    {
        traits().directLaunch = true;
        Session session(testConfig());
        QVERIFY(session.context()->debugStarterProcess());
        // Changing the trait after the session was built shows that the predicate is worked out at
        // each call. With directLaunch still true, the lost spawning alone turns the answer to
        // false.
        traits().spawns = false;
        QVERIFY(!session.context()->debugStarterProcess());
        QVERIFY(session.context()->needToResolveHostNames());
    }

    void reportedErrorsGetAnOuterCode()
    {
        Session session(testConfig());
        QSignalSpy reports(session.context(), &LaunchContextImpl::reportException);
        session.system()->reportException(new ExceptionBase(16002, QStringLiteral("gone")));
        // The outer code is optional: left out it becomes 5801, as in the call before, and here it
        // is 5803. The code path lists the inner code first, so 5041 wrapped in 5803 reads "5041,
        // 5803".
        session.system()->reportException(new ExceptionBase(5041, QStringLiteral("exit")), 5803);
        QCOMPARE(reports.count(), 2);
        QCOMPARE(reports.at(0).first().value<ExceptionBase>().codePath(), QStringLiteral("16002, 5801"));
        QCOMPARE(reports.at(1).first().value<ExceptionBase>().codePath(), QStringLiteral("5041, 5803"));
    }

    void topologyFileNotWrittenIsReported()
    {
        Session session(testConfig());
        QSignalSpy reports(session.context(), &LaunchContextImpl::reportException);
        // initFileNames() has not run in this session. The failed write is not thrown to the
        // caller: it arrives as a signal, with 4033 inside the default outer code 5801.
        session.system()->writeTopologyFile(AttachList());
        QCOMPARE(reports.count(), 1);
        QCOMPARE(reports.first().first().value<ExceptionBase>().codePath(), QStringLiteral("4033, 5801"));
    }

    void udaLibraryNeedsDetectionFirst()
    {
        Session session(testConfig());
        try {
            session.system()->getUdaPluginLibrary();
            QFAIL("no exception");
        } catch (ExceptionBase *error) {
            QCOMPARE(error->firstCode(), 5099);
            // Exceptions are thrown as pointers, so whoever catches one has to delete it.
            delete error;
        }
        // A detection that finds no library still counts as done: the getter then returns a null
        // string instead of throwing 5099.
        session.system()->detectUdaPluginLibrary(QStringLiteral("/some/target"));
        QVERIFY(session.system()->getUdaPluginLibrary().isNull());
        QVERIFY(!session.system()->startQuickRestart());
    }

    void broadcastParameters()
    {
        Session session(testConfig());
        session.system()->setDebuggerName(QStringLiteral("gdb-13"));
        QVariantMap manual = session.system()->getBroadcastInitParameters(false, true, LaunchParams(), QStringList());
        QVERIFY(!manual.contains(QStringLiteral("startup")));
        QVERIFY(!manual.contains(QStringLiteral("finish mpi")));
        QCOMPARE(manual.value(QStringLiteral("debugger")).toString(), QStringLiteral("gdb-13"));
        QCOMPARE(manual.value(QStringLiteral("destroy_action")).toString(), QStringLiteral("default"));

        // The custom path overrides the name set above: the same session now answers "gdb-custom",
        // not "gdb-13".
        qputenv("KYR_CUSTOM_DEBUGGER_PATH", "/opt/gdb");
        QVariantMap custom = session.system()->getBroadcastInitParameters(true, false, LaunchParams(), QStringList());
        qunsetenv("KYR_CUSTOM_DEBUGGER_PATH");
        QCOMPARE(custom.value(QStringLiteral("debugger")).toString(), QStringLiteral("gdb-custom"));
        QCOMPARE(custom.value(QStringLiteral("custom_debugger_path")).toString(), QStringLiteral("/opt/gdb"));
        QCOMPARE(custom.value(QStringLiteral("startup")).toString(), QStringLiteral("testfamily"));
        QCOMPARE(custom.value(QStringLiteral("debug starter process")).toString(), QStringLiteral("no"));

        // Set only now because the checks above expect "debug starter process" to be "no".
        traits().directLaunch = true;
        LaunchConfig preloading = testConfig();
        preloading.setPreloadLibraries({ QStringLiteral("libx.so") });
        Session starter(preloading);
        QVariantMap first = starter.system()->getBroadcastInitParameters(true, false, LaunchParams(), QStringList());
        QCOMPARE(first.value(QStringLiteral("debugger")).toString(), QStringLiteral("gdb-762"));
        QCOMPARE(first.value(QStringLiteral("special_first_init")).toString(), QStringLiteral("yes"));
        QCOMPARE(first.value(QStringLiteral("search for target")).toString(), QStringLiteral("yes"));
        // The configuration does hold libx.so, but the first init of a debugged starter must leave
        // the preloads out.
        QVERIFY(!first.contains(QStringLiteral("preloads")));
    }

    void outputWrittenBeforeTheBridgeIsDelivered()
    {
        Session session(testConfig());
        QProcess launcher;
        launcher.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("printf 'caf\\303\\251'; printf oops >&2") });
        // The launcher has ended before the bridge exists, so no later signal will announce its
        // output. The bridge has to deliver what QProcess has buffered while it is being
        // constructed, which is why the count is checked without running an event loop.
        QVERIFY(launcher.waitForFinished(30000));
        QSignalSpy output(session.context(), &LaunchContextImpl::receiveOutput);
        OutputBridge bridge(session.context(), &launcher);
        QCOMPARE(output.count(), 2);
        QCOMPARE(output.at(0).at(1).toString(), QStringLiteral("output"));
        // Argument 2 holds the raw bytes and argument 3 the text. The shell's octal \303\251 are
        // the bytes c3 a9, the UTF-8 form of one accented letter.
        QCOMPARE(output.at(0).at(2).toByteArray(), QByteArray("caf\xc3\xa9"));
        QCOMPARE(output.at(1).at(3).toString(), QStringLiteral("oops"));
    }

    void inputIsCopiedInChunksAndItsEndClosesTheTarget()
    {
        int fds[2];
        // Close-on-exec keeps the write end out of the child started below. If the child inherited
        // it, closing fds[1] here would not end the pipe, and the bridge would never see the end
        // of the input.
        QCOMPARE(::pipe2(fds, O_CLOEXEC), 0);
        QProcess target;
        target.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("wc -c") });
        QVERIFY(target.waitForStarted(30000));
        auto bridge = std::make_unique<InputBridge>(&target, fds[0]);
        QVERIFY(bridge->isForwarding());
        const QByteArray input(3000, 'x');
        QCOMPARE(::write(fds[1], input.constData(), size_t(input.size())), ssize_t(input.size()));
        ::close(fds[1]);
        // wc exits only when its standard input is closed, so reaching NotRunning proves that the
        // end of the input was passed on as well as the bytes.
        QVERIFY(TestSupport::waitUntil([&] { return target.state() == QProcess::NotRunning; }));
        QCOMPARE(target.readAllStandardOutput().trimmed(), QByteArray("3000"));
        // The bridge works on fds[0], so it goes before the descriptor is closed.
        bridge.reset();
        ::close(fds[0]);
    }
};

CORVETH_TEST_GUILESS_MAIN(TestLaunchParts)
#include "tst_launchparts.moc"
