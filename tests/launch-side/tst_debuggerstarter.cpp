// The two-wave debugger starter: one debugger per host through the staged
// remote-exec script (which records what it was given), the checks of the
// host name and the quoting of the far command, the reports of a
// debugger's exit with any cookie masked, and the hand-over to the
// shutdown killer.

#include "launchsidetesting.h"

#include "launch/debuggerstarter.h"
#include "launch/remotedebuggerprocess.h"
#include "launch/shutdownprocesskiller.h"
#include "protocol/exceptionbase.h"
#include "testmain.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

using namespace LaunchSideTesting;
using launch::internal::LaunchContextImpl;
using launch::internal::ShutdownProcessKiller;
using launch::internal::TwoWaveDebuggerStarter;

namespace {

ProcTableEntry entryOn(const QString &host, int pid)
{
    return ProcTableEntry(pid, 0, QStringLiteral("solver"), QStringLiteral("/opt/solver"), host, QString(), pid);
}

// The recorded invocations of the remote-exec script, one list each.
QList<QStringList> remoteExecCalls(const Stage &stage)
{
    QList<QStringList> calls;
    const QDir directory(stage.libexec());
    for (const QString &name : directory.entryList({ QStringLiteral("remote-exec.*.argv") }, QDir::Files))
        calls << readText(directory.filePath(name)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return calls;
}

} // namespace

class TestDebuggerStarter : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        for (const char *name : { "DEBUGGER_STRACE", "DEBUGGER_PROFILE", "DEBUGGER_MEMCHECK", "SSH_EXTRA_ARGS", "DEBUG" })
            TestSupport::unsetSwitch(name);
        traits() = TestTraits();
    }

    void oneDebuggerPerHostWithTheHostAfterDoubleDash()
    {
        Stage stage;
        Session session(testConfig());
        QSignalSpy reports(session.context(), &LaunchContextImpl::reportException);
        QSignalSpy hostMap(session.context(), &LaunchContextImpl::hostMapAvailable);
        QSignalSpy attachList(session.context(), &LaunchContextImpl::setAttachList);
        const AttachList list{ entryOn(QStringLiteral("nodeA"), 1), entryOn(QStringLiteral("nodeA"), 2),
                               entryOn(QStringLiteral("nodeB"), 3), entryOn(QStringLiteral("done"), 4) };
        TwoWaveDebuggerStarter starter(session.context(), list, { QStringLiteral("done") },
                                       { QStringLiteral("--kyrport"), QStringLiteral("4242"),
                                         QStringLiteral("--odd word$") });
        QCOMPARE(hostMap.count(), 1);
        starter.start();
        QCOMPARE(attachList.count(), 1);
        QCOMPARE(starter.debuggerProcesses().size(), 2);
        QVERIFY(TestSupport::waitUntil([&] { return reports.count() == 2; }));

        // The two debuggers run side by side: their records come in either
        // order.
        QList<QStringList> calls = remoteExecCalls(stage);
        QCOMPARE(calls.size(), 2);
        std::sort(calls.begin(), calls.end(), [](const QStringList &a, const QStringList &b) { return a.value(1) < b.value(1); });
        QCOMPARE(calls.at(0).mid(0, 2), (QStringList{ "--", "nodeA" }));
        QCOMPARE(calls.at(1).mid(0, 2), (QStringList{ "--", "nodeB" }));
        // Every word of the far command is quoted for the far shell.
        QVERIFY(calls.at(0).contains(QStringLiteral("\"--odd word\\$\"")));
        QCOMPARE(calls.at(0).mid(calls.at(0).size() - 2), (QStringList{ "--kyryourname", "nodeA" }));

        const ExceptionBase exit = reports.first().first().value<ExceptionBase>();
        QCOMPARE(exit.codePath(), QStringLiteral("5041, 5803"));
        QVERIFY(exit.messages().first().contains(QLatin1String("The error code was: 3")));
        QVERIFY(exit.messages().first().contains(QLatin1String("remote debugger went away")));
    }

    void hostNamesThatCouldBeOptionsAreRefused()
    {
        Stage stage;
        Session session(testConfig());
        QSignalSpy reports(session.context(), &LaunchContextImpl::reportException);
        TwoWaveDebuggerStarter starter(session.context(), { entryOn(QStringLiteral("-oProxyCommand=evil"), 1) }, {}, {});
        starter.start();
        QVERIFY(TestSupport::waitUntil([&] { return reports.count() >= 1; }));
        const ExceptionBase error = reports.first().first().value<ExceptionBase>();
        QCOMPARE(error.codePath(), QStringLiteral("5021, 5801"));
        QCOMPARE(error.messages().first(), QStringLiteral("Couldn't start corveth-backend on host -oProxyCommand=evil."));
        QVERIFY(remoteExecCalls(stage).isEmpty());
    }

    void shownCommandLineMasksTheCookie()
    {
        Stage stage;
        stage.useTreeServerScript(QStringLiteral("treeserver-ok.script"), 4242);
        Session session(testConfig());
        QVERIFY(session.system()->startTreeServer({ 4242 }, QString(), QString(), QString()));
        QSignalSpy reports(session.context(), &LaunchContextImpl::reportException);
        qputenv("LAUNCH_TEST_REMOTE_EXIT", "0");
        // A caller that put the cookie on the debugger's arguments.
        TwoWaveDebuggerStarter starter(session.context(), { entryOn(QStringLiteral("nodeC"), 1) }, {},
                                       { QStringLiteral("--kyrsessioncookie"), QString::fromLatin1(Stage::cookieText) });
        starter.start();
        QVERIFY(TestSupport::waitUntil([&] { return reports.count() >= 1; }));
        qunsetenv("LAUNCH_TEST_REMOTE_EXIT");
        const ExceptionBase exit = reports.first().first().value<ExceptionBase>();
        QCOMPARE(exit.codePath(), QStringLiteral("5041, 5802"));
        QVERIFY(exit.messages().first().contains(QLatin1String("--kyrsessioncookie ****")));
        QVERIFY(!exit.messages().first().contains(QLatin1String(Stage::cookieText)));
    }

    void everyEntryWithAToolSwitch()
    {
        Stage stage;
        Session session(testConfig());
        qputenv("KYR_DEBUGGER_STRACE", "1");
        TwoWaveDebuggerStarter starter(session.context(),
                                       { entryOn(QStringLiteral("nodeA"), 1), entryOn(QStringLiteral("nodeA"), 2) }, {}, {});
        starter.start();
        qunsetenv("KYR_DEBUGGER_STRACE");
        QCOMPARE(starter.debuggerProcesses().size(), 2);
        // Each under strace, with a file of its own.
        const QStringList first = starter.debuggerProcesses().at(0)->commandLine();
        const QStringList second = starter.debuggerProcesses().at(1)->commandLine();
        QCOMPARE(first.mid(1, 4), (QStringList{ "--", "nodeA", "strace", "-T" }));
        QVERIFY(first.at(6) != second.at(6));
        QVERIFY(first.at(6).startsWith(QLatin1String("corveth-backend.strace-")));
    }

    void collectedDebuggersRaiseNoError()
    {
        Stage stage;
        Session session(testConfig());
        QSignalSpy reports(session.context(), &LaunchContextImpl::reportException);
        QSignalSpy attachList(session.context(), &LaunchContextImpl::setAttachList);
        TwoWaveDebuggerStarter empty(session.context(), {}, {}, {});
        empty.start();
        QCOMPARE(attachList.count(), 0);

        // A debugger that stays: the remote-exec script is replaced by one
        // that waits.
        QVERIFY(TestSupport::writeFile(stage.file(QStringLiteral("remote-exec")), "#!/bin/sh\nexec sleep 600\n"));
        QFile::setPermissions(stage.file(QStringLiteral("remote-exec")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        TwoWaveDebuggerStarter starter(session.context(), { entryOn(QStringLiteral("nodeD"), 1) }, {}, {});
        starter.start();
        QVERIFY(starter.debuggerProcesses().first()->waitForStarted(30000));
        ShutdownProcessKiller killer(nullptr);
        starter.preShutdown(&killer);
        QSignalSpy exited(&killer, &ShutdownProcessKiller::allProcessesExited);
        killer.start();
        killer.terminateAndKill(100);
        QVERIFY(TestSupport::waitForSignals(exited));
        QCOMPARE(reports.count(), 0);
    }
};

CORVETH_TEST_GUILESS_MAIN(TestDebuggerStarter)
#include "tst_debuggerstarter.moc"
