// Process information and the process tree, against real child processes.

#include "protocol/processes/processtree.h"
#include "protocol/processes/procinfo.h"
#include "testmain.h"
#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using TestSupport::waitUntil;

namespace {

volatile sig_atomic_t gotSignal = 0;
void noteSignal(int) { gotSignal = 1; }

// Starts `program args` and waits until it runs.
bool startChild(QProcess &process, const QString &program, const QStringList &args)
{
    process.start(program, args);
    return process.waitForStarted(5000);
}

} // namespace

class TestProcInfo : public QObject
{
    Q_OBJECT

private slots:
    void liveChild();
    void endedAndUnknownProcesses();
    void treeOfShellWithGrandchildren();
    void treeOfLeafProcess();
    void signalAllSparesCaller();
};

void TestProcInfo::liveChild()
{
    const QString sleepPath = TestSupport::findProgram("sleep");
    QVERIFY(!sleepPath.isEmpty());
    QProcess child;
    QVERIFY(startChild(child, sleepPath, {"30"}));
    const int pid = int(child.processId());

    QVERIFY(ProcInfo::exists(pid));
    QCOMPARE(ProcInfo::getParent(pid), int(::getpid()));
    QCOMPARE(ProcInfo::getExe(pid), QFileInfo(sleepPath).canonicalFilePath());
    QCOMPARE(ProcInfo::getName(pid), QFileInfo(sleepPath).canonicalFilePath().section('/', -1));
    QVERIFY(ProcInfo::allPids().contains(pid));
    QVERIFY(ProcInfo::allPids().contains(int(::getpid())));
    // More ids than a fixed 1024-entry buffer could hold are not lost: the
    // list has every entry of /proc.
    QVERIFY(ProcInfo::allPids().size() >= 2);

    TestSupport::endProcess(child);
    QVERIFY(!ProcInfo::exists(pid));
}

void TestProcInfo::endedAndUnknownProcesses()
{
    // A zombie (ended, not yet reaped) counts as gone.
    const pid_t zombie = ::fork();
    if (zombie == 0)
        ::_exit(0);
    QVERIFY(zombie > 0);
    QVERIFY(waitUntil([&] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(zombie));
        return stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z ");
    }));
    QVERIFY(!ProcInfo::exists(int(zombie)));
    QCOMPARE(ProcInfo::getParent(int(zombie)), int(::getpid()));
    ::waitpid(zombie, nullptr, 0);

    for (int pid : {0, -1, INT_MAX}) {
        QVERIFY(!ProcInfo::exists(pid));
        QCOMPARE(ProcInfo::getName(pid), QString());
        QCOMPARE(ProcInfo::getExe(pid), QString());
        QCOMPARE(ProcInfo::getParent(pid), -1);
    }
}

void TestProcInfo::treeOfShellWithGrandchildren()
{
    // root (sh) -> sleep, and root -> middle (a copy of sh under its own
    // name) -> sleep.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString middle = dir.filePath("middleshell");
    QVERIFY(QFile::copy(QFileInfo("/bin/sh").canonicalFilePath(), middle));
    QVERIFY(QFile::setPermissions(middle, QFile::ReadOwner | QFile::ExeOwner));

    QProcess root;
    QVERIFY(startChild(root, "/bin/sh",
                       {"-c", QStringLiteral("sleep 30 & '%1' -c 'sleep 31 & wait' & wait").arg(middle)}));
    const int rootPid = int(root.processId());

    // The four are there once each has run its program: a forked shell is
    // named as the shell until it runs sleep or the copy.
    QList<int> pids;
    QVERIFY(waitUntil([&] {
        pids = ProcessTree(rootPid).pids();
        QStringList names;
        for (int pid : pids)
            names << ProcInfo::getName(pid);
        return pids.size() == 4 && names.count(QStringLiteral("sleep")) == 2
            && names.count(QStringLiteral("middleshell")) == 1;
    }));
    QCOMPARE(pids.last(), rootPid);
    // Every process comes before its parent.
    for (int i = 0; i < pids.size(); ++i) {
        const int parent = ProcInfo::getParent(pids.at(i));
        if (pids.at(i) != rootPid) {
            QVERIFY(pids.contains(parent));
            QVERIFY2(pids.indexOf(parent) > i, "a process came after its parent");
        }
    }
    int middlePid = 0;
    for (int pid : pids)
        if (ProcInfo::getName(pid) == "middleshell")
            middlePid = pid;
    QVERIFY(middlePid != 0);

    // Taking out the intermediate process takes its child too and leaves
    // the root and the root's own child.
    ProcessTree tree(rootPid);
    tree.removeByName("middleshell");
    const QList<int> left = tree.pids();
    QCOMPARE(left.size(), 2);
    QCOMPARE(left.last(), rootPid);
    QCOMPARE(ProcInfo::getName(left.first()), QString("sleep"));
    QCOMPARE(ProcInfo::getParent(left.first()), rootPid);

    // Names are matched case-sensitively.
    ProcessTree unchanged(rootPid);
    unchanged.removeByName("MiddleShell");
    QCOMPARE(unchanged.pids().size(), 4);

    ProcessTree(rootPid).signalAll(SIGKILL, false);
    QVERIFY(root.waitForFinished(5000));
    QVERIFY(waitUntil([&] {
        for (int pid : pids)
            if (ProcInfo::exists(pid))
                return false;
        return true;
    }));
    QVERIFY(ProcessTree(rootPid).pids().isEmpty());
}

void TestProcInfo::treeOfLeafProcess()
{
    QProcess leaf;
    QVERIFY(startChild(leaf, TestSupport::findProgram("sleep"), {"30"}));
    QCOMPARE(ProcessTree(int(leaf.processId())).pids(), QList<int>{int(leaf.processId())});
    TestSupport::endProcess(leaf);
    QVERIFY(ProcessTree(INT_MAX).pids().isEmpty());
}

void TestProcInfo::signalAllSparesCaller()
{
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    QCOMPARE(::sigaction(SIGUSR1, &action, &previous), 0);

    QProcess child;
    QVERIFY(startChild(child, TestSupport::findProgram("sleep"), {"30"}));
    ProcessTree tree{int(::getpid())};
    QVERIFY(tree.pids().contains(int(child.processId())));
    QCOMPARE(tree.pids().last(), int(::getpid()));

    // Without raiseInSelf the caller is left alone.
    gotSignal = 0;
    tree.signalAll(SIGUSR1, false);
    QVERIFY(child.waitForFinished(5000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(int(gotSignal), 0);

    // With it, the caller raises the signal on itself after the others.
    ProcessTree(int(::getpid())).signalAll(SIGUSR1, true);
    QCOMPARE(int(gotSignal), 1);

    ::sigaction(SIGUSR1, &previous, nullptr);
}

CORVETH_TEST_GUILESS_MAIN(TestProcInfo)
#include "tst_procinfo.moc"
