// The process killer against real child processes.

#include "libs/util/qprocessgroupprocess.h"
#include "platform/processinfo.h"
#include "protocol/processes/processkiller.h"
#include "protocol/processes/processtree.h"
#include "protocol/processes/procinfo.h"
#include "testmain.h"
#include "testsupport.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <climits>
#include <sys/wait.h>
#include <unistd.h>

using TestSupport::waitForSignals;
using TestSupport::waitUntil;

namespace {

const char *const ignoreTerm = "trap '' TERM; ";

bool allGone(const QList<int> &pids)
{
    for (int pid : pids)
        if (ProcInfo::exists(pid))
            return false;
    return true;
}

bool startShell(QProcess &process, const QString &script)
{
    process.start("/bin/sh", {"-c", script});
    return process.waitForStarted(5000);
}

// A short-lived process that has already been reaped: its id names nothing.
int deadPid()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return int(pid);
}

} // namespace

class TestProcessKiller : public QObject
{
    Q_OBJECT

private slots:
    void registration();
    void treeIgnoringTerminateIsKilledAfterTimeout();
    void groupKillReachesOrphans();
    void staticHelperEndsProcess();
    void deadPids();
    void noEntriesEmitsAtFirstCheck();
    void neverTerminatedOnStart();
    void destructionKillsSilently();
    void tracedReport();
};

void TestProcessKiller::registration()
{
    ProcessKiller killer;
    QVERIFY(!killer.addPid(0, 0));
    QVERIFY(!killer.addPid(-1234, 0)); // would name a process group
    QVERIFY(killer.addPid(4242, 0));
    QVERIFY(!killer.addPid(4242, 0));
    QCOMPARE(killer.entries().size(), 1);

    // A process whose id was registered before replaces the pid entry.
    QProcess child;
    child.start(TestSupport::findProgram("sleep"), {"30"});
    QVERIFY(child.waitForStarted(5000));
    QVERIFY(killer.addPid(int(child.processId()), 0));
    QCOMPARE(killer.entries().size(), 2);
    killer.addProcess(&child, 0);
    QCOMPARE(killer.entries().size(), 2);
    QCOMPARE(killer.entries().last()->process(), &child);
    QCOMPARE(killer.entries().last()->pid(), 0);
    QCOMPARE(killer.entries().last()->shownPid(), child.processId());
    killer.addProcess(&child, 0);
    QVERIFY(!killer.addPid(int(child.processId()), 0));
    QCOMPARE(killer.entries().size(), 2);

    killer.removeProcess(&child);
    QCOMPARE(killer.entries().size(), 1);
    killer.removePids({4242, 77});
    QVERIFY(killer.entries().isEmpty());

    QCOMPARE(killer.killTimeout(), -1);
    killer.setKillTimeout(500);
    QCOMPARE(killer.killTimeout(), 500);
    killer.setKillTimeout(-1);
    QCOMPARE(killer.killTimeout(), -1);
    TestSupport::endProcess(child);
}

void TestProcessKiller::treeIgnoringTerminateIsKilledAfterTimeout()
{
    // Children inherit the ignored SIGTERM, so only the kill ends them.
    QProcess root;
    QVERIFY(startShell(root, QString(ignoreTerm) + "sleep 30 & sleep 30 & wait"));
    QList<int> pids;
    QVERIFY(waitUntil([&] {
        pids = ProcessTree(int(root.processId())).pids();
        return pids.size() == 3;
    }));

    ProcessKiller killer;
    QSignalSpy exited(&killer, &ProcessKiller::allProcessesExited);
    killer.addProcessWithTree(&root, INT_MAX);
    QCOMPARE(killer.entries().size(), 3);
    killer.terminateAndKill(300);
    QCOMPARE(killer.runningCount(), 3);
    QCOMPARE(exited.count(), 0);

    QVERIFY(waitForSignals(exited, 1, 10000));
    QVERIFY(waitUntil([&] { return allGone(pids); }));
    QVERIFY(root.state() == QProcess::NotRunning || root.waitForFinished(5000));
    QCOMPARE(root.exitStatus(), QProcess::CrashExit);
    // One report, however often it is asked afterwards.
    killer.check();
    killer.terminate();
    killer.kill();
    QCOMPARE(exited.count(), 1);
}

void TestProcessKiller::groupKillReachesOrphans()
{
    // The intermediate subshell exits at once, so the sleep is re-parented
    // away from the root and no parent link leads to it any more; it is
    // still in the root's process group.
    // Started as the launch services start their launchers: leading a
    // process group of its own.
    QProcessGroupProcess root;
    root.setProcessGroup(0);
    QVERIFY(startShell(root, QString(ignoreTerm) + "(sleep 30 &); sleep 31"));
    const int rootPid = int(root.processId());
    QList<int> members;
    int orphan = 0;
    QVERIFY(waitUntil([&] {
        members = PlatformProcess::groupMembers(rootPid);
        for (int pid : members)
            if (ProcInfo::getName(pid) == "sleep" && ProcInfo::getParent(pid) != rootPid)
                orphan = pid;
        return orphan != 0;
    }));
    QVERIFY(!ProcessTree(rootPid).pids().contains(orphan));

    ProcessKiller killer;
    QSignalSpy exited(&killer, &ProcessKiller::allProcessesExited);
    killer.setCheckInterval(50);
    killer.addProcessWithTree(&root, INT_MAX);
    QCOMPARE(killer.entries().first()->processGroup(), rootPid);
    killer.start();
    killer.terminateAndKill(300);
    QVERIFY(waitForSignals(exited, 1, 10000));
    QVERIFY(waitUntil([&] { return !ProcInfo::exists(orphan) && !ProcInfo::exists(rootPid); }));
    QVERIFY(waitUntil([&] { return PlatformProcess::groupMembers(rootPid).isEmpty(); }));
    QCOMPARE(exited.count(), 1);
    QVERIFY(root.state() == QProcess::NotRunning || root.waitForFinished(5000));
}

void TestProcessKiller::staticHelperEndsProcess()
{
    QProcess root;
    QVERIFY(startShell(root, QString(ignoreTerm) + "sleep 30 & wait"));
    QList<int> pids;
    QVERIFY(waitUntil([&] {
        pids = ProcessTree(int(root.processId())).pids();
        return pids.size() == 2;
    }));
    const int rootPid = int(root.processId());
    killProcessTree(rootPid, 200);
    QVERIFY(waitUntil([&] { return allGone(pids); }));
    root.waitForFinished(5000);

    // A process that honours SIGTERM ends at once.
    QProcess plain;
    plain.start(TestSupport::findProgram("sleep"), {"30"});
    QVERIFY(plain.waitForStarted(5000));
    ProcessKiller::terminateAndKillProcess(&plain, INT_MAX);
    QVERIFY(plain.waitForFinished(5000));
}

void TestProcessKiller::deadPids()
{
    const int dead = deadPid();
    ProcessKiller killer;
    QSignalSpy exited(&killer, &ProcessKiller::allProcessesExited);
    QVERIFY(killer.addPid(dead, INT_MAX));
    QCOMPARE(killer.runningCount(), 0);
    QCOMPARE(exited.count(), 1);
    QCOMPARE(killer.terminate(), 0);
    QCOMPARE(killer.entries().first()->state(), int(PendingProcess::Gone));
    QCOMPARE(exited.count(), 1);

    // terminate() with nothing alive reports at once.
    ProcessKiller second;
    QSignalSpy secondExited(&second, &ProcessKiller::allProcessesExited);
    second.addPidWithTree(dead, INT_MAX);
    QCOMPARE(second.entries().size(), 1);
    QCOMPARE(second.terminate(), 0);
    QCOMPARE(secondExited.count(), 1);

    // The self-deleting helper goes away on its own.
    ProcessKiller::terminateAndKillPid(dead, 100);
    ProcessKiller::terminateAndKillPidWithTree(dead, 100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestProcessKiller::noEntriesEmitsAtFirstCheck()
{
    ProcessKiller killer;
    killer.setCheckInterval(50);
    killer.setWaitTimeout(100);
    QSignalSpy exited(&killer, &ProcessKiller::allProcessesExited);
    QSignalSpy waited(&killer, &ProcessKiller::waitTimeout);
    killer.start();
    QCOMPARE(exited.count(), 0);
    QVERIFY(waitForSignals(exited, 1, 5000));
    // The wait timer fires whether or not processes remain.
    QVERIFY(waitForSignals(waited, 1, 5000));
    QCOMPARE(exited.count(), 1);
}

void TestProcessKiller::neverTerminatedOnStart()
{
    QProcess child;
    child.start(TestSupport::findProgram("sleep"), {"30"});
    QVERIFY(child.waitForStarted(5000));
    ProcessKiller killer;
    killer.setCheckInterval(20);
    QSignalSpy exited(&killer, &ProcessKiller::allProcessesExited);
    killer.addProcess(&child, INT_MAX);
    killer.start();
    killer.check();
    QCOMPARE(killer.entries().first()->state(), int(PendingProcess::Pending));
    QCOMPARE(child.state(), QProcess::Running);

    QCOMPARE(killer.terminate(), 1);
    QVERIFY(child.waitForFinished(5000));
    // finished() reaches check(), which reports.
    QVERIFY(waitForSignals(exited, 1, 5000));

    // A delay of 0 terminates as soon as the killer starts.
    QProcess quick;
    quick.start(TestSupport::findProgram("sleep"), {"30"});
    QVERIFY(quick.waitForStarted(5000));
    ProcessKiller second;
    second.addProcess(&quick, 0);
    second.start();
    QCOMPARE(second.entries().first()->state(), int(PendingProcess::TerminateSent));
    QVERIFY(quick.waitForFinished(5000));
}

void TestProcessKiller::destructionKillsSilently()
{
    QProcess child;
    QVERIFY(startShell(child, QString(ignoreTerm) + "sleep 30"));
    auto *killer = new ProcessKiller;
    QSignalSpy exited(killer, &ProcessKiller::allProcessesExited);
    killer->addProcess(&child, INT_MAX);
    killer->terminate();
    QCOMPARE(exited.count(), 0);
    delete killer;
    QVERIFY(child.waitForFinished(5000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(exited.count(), 0);
}

void TestProcessKiller::tracedReport()
{
    QProcess child;
    child.start(TestSupport::findProgram("sleep"), {"30"});
    QVERIFY(child.waitForStarted(5000));
    const int dead = deadPid();

    qputenv("KYR_DEBUG_SHUTDOWN", "1");
    ProcessKiller killer;
    killer.addProcess(&child, INT_MAX);
    killer.addPid(dead, INT_MAX);
    QTest::ignoreMessage(QtDebugMsg, "1 processes are still running:");
    QTest::ignoreMessage(QtDebugMsg,
                         qPrintable(QStringLiteral("[%1] sleep (sleep) is alive").arg(child.processId())));
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("[%1]  () is dead").arg(dead)));
    killer.reportProcesses(true);
    qunsetenv("KYR_DEBUG_SHUTDOWN");
    TestSupport::endProcess(child);
}

CORVETH_TEST_GUILESS_MAIN(TestProcessKiller)
#include "tst_processkiller.moc"
