/*
 * Runs the wrappers around POSIX process, signal, environment, pipe and file calls against the
 * real system, with real children, pipes and temporary files. Where possible the result is checked
 * from outside the wrapper, for instance by a child's exit status, a variable that a shell prints,
 * or stat. The binary has two roles: started normally it runs the tests, and started by
 * environmentChangesWhileQtReadsIt with raceChildVariable set it runs raceTheEnvironment. The
 * environment belongs to the whole process, so the tests change only names with their own prefix.
 */
#include "common/envswitches.h"
#include "common/syscalls.h"
#include "common/texthelpers.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A child that waits until it is signalled.
bool startSleeper(QProcess &process)
{
    // Sixty seconds outlast the ten-second waits of the callers, so a sleeper that ends within one
    // was ended by a signal.
    process.start("sleep", {"60"});
    return process.waitForStarted(10000);
}

// Reads up to end of file, which a pipe reports only when every copy of its write end is closed; a
// caller that still holds one would block here.
QByteArray readAllFrom(int fd)
{
    QByteArray all;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // An interrupted read has delivered nothing and is not the end of the data, so it is
        // repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        all.append(buffer, int(got));
    }
    return all;
}

// Links the test that starts the child with the main macro at the end, so both must use this name.
// The raced variables end in a number from 0 to 63 and never touch it.
const char raceChildVariable[] = "CORVETH_SC_RACE_CHILD";

// The child's side of environmentChangesWhileQtReadsIt: 0 when every change
// held, else 1 with the first that did not on standard error.
int raceTheEnvironment()
{
    // The two threads share only these: stop goes from the main thread to the reader, and reads
    // comes back as the count of finished passes.
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!stop.load()) {
            qgetenv("CORVETH_SC_RACE_0");
            qEnvironmentVariableIsSet("CORVETH_SC_NEVER_SET");
            // The program's own readers of switches and path lists.
            envString("CORVETH_SC_RACE_2");
            envFlag("CORVETH_SC_RACE_4", false);
            envSwitchName("SC_RACE");
            envPathList("CORVETH_SC_RACE_6");
            reads.fetch_add(1);
        }
    });
    // Runs on every return, also on a failed change. Destroying a std::thread that is still
    // joinable calls std::terminate, which would replace exit code 1 and its message with a crash.
    // It is declared after the thread and the atomics, so it runs before they are destroyed.
    const auto stopReader = qScopeGuard([&] {
        stop.store(true);
        reader.join();
    });
    // Without this wait a slow thread start could let many of the changes pass with nobody
    // reading.
    while (reads.load() == 0)
        std::this_thread::yield();

    const auto failed = [](const QByteArray &what) {
        std::fprintf(stderr, "%s\n", what.constData());
        return 1;
    };
    const int names = 64;
    const auto name = [](int i) { return QByteArray("CORVETH_SC_RACE_") + QByteArray::number(i); };
    // Each round adds all 64 variables and removes them again, so the table grows and shrinks 200
    // times under the reader.
    for (int round = 0; round < 200; ++round) {
        const QByteArray value = QByteArray::number(round);
        for (int i = 0; i < names; ++i) {
            // Both ways of setting take turns: in round 7, index 3 calls sc_setenv with the value
            // 7, and index 4 calls sc_putenv with CORVETH_SC_RACE_4=7.
            const int result = i % 2 ? sc_setenv(name(i).constData(), value.constData(), 1)
                                     : sc_putenv((name(i) + '=' + value).constData());
            if (result != 0)
                return failed("setting " + name(i) + " failed");
        }
        // With overwrite 0 a non-empty value must stay, and the call must still report success.
        if (sc_setenv(name(0).constData(), "kept", 0) != 0 || qgetenv(name(0).constData()) != value)
            return failed(name(0) + " did not keep " + value);
        for (int i = 0; i < names; ++i) {
            // A bare name without = makes sc_putenv remove the variable, so removal is tested in
            // two ways as well.
            const int result = i % 2 ? sc_unsetenv(name(i).constData()) : sc_putenv(name(i).constData());
            if (result != 0 || qEnvironmentVariableIsSet(name(i).constData()))
                return failed("removing " + name(i) + " failed");
        }
    }
    const int readsDuring = reads.load();
    // A count above the snapshot shows that the reader still runs after the last change. A reader
    // stuck on a lock would keep this loop turning until the parent reports that the child did not
    // finish.
    while (reads.load() == readsDuring)
        std::this_thread::yield();
    return 0;
}

} // namespace

class TestSysCalls : public QObject
{
    Q_OBJECT

private slots:
    void killDeliversSignals_data();
    void killDeliversSignals();
    void killExistenceAndErrors();
    void environmentReachesChildren();
    void unsetenvRules();
    void putenvCopiesText();
    void environmentChangesWhileQtReadsIt();
    void writeFullyThroughNonBlockingPipe();
    void runCommandOutput_data();
    void runCommandOutput();
    void runCommandOutputFailure();
    void scripts();
    void renameReplaces();
    void renameAcrossFileSystems();
    void mkdirModeAndModificationTime();
    void validHandle();
};

void TestSysCalls::killDeliversSignals_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("negativePid");
    QTest::newRow("SIGTERM") << int(SIGTERM) << false;
    QTest::newRow("SIGINT") << int(SIGINT) << false;
    QTest::newRow("SIGKILL") << int(SIGKILL) << false;
    // To kill(2) a negative pid means a process group; sc_kill must take -pid as the single
    // process pid.
    QTest::newRow("SIGKILL to -pid addresses the process") << int(SIGKILL) << true;
    QTest::newRow("SIGHUP") << int(SIGHUP) << false;
}

void TestSysCalls::killDeliversSignals()
{
    QFETCH(int, signal);
    QFETCH(bool, negativePid);
    QProcess sleeper;
    QVERIFY(startSleeper(sleeper));
    const int pid = int(sleeper.processId());
    // A delivered signal is success.
    QCOMPARE(sc_kill(negativePid ? -pid : pid, signal), 0);
    QVERIFY(sleeper.waitForFinished(10000));
    // QProcess reports a child ended by a signal as CrashExit, so a sleep that simply returned
    // would fail here.
    QCOMPARE(sleeper.exitStatus(), QProcess::CrashExit);
}

void TestSysCalls::killExistenceAndErrors()
{
    QProcess sleeper;
    QVERIFY(startSleeper(sleeper));
    const int pid = int(sleeper.processId());
    // Signal 0 delivers nothing and only asks whether the process exists and may be signalled.
    QCOMPARE(sc_kill(pid, 0), 0);

    errno = 0;
    // The expected message has to be registered before the call that prints it, and the test fails
    // if it never comes.
    QTest::ignoreMessage(QtDebugMsg, "sc_kill called with unsupported signal 9999");
    QCOMPARE(sc_kill(pid, 9999), -1);
    QCOMPARE(errno, EINVAL);
    QCOMPARE(sc_kill(pid, 0), 0); // still running

    sleeper.kill();
    QVERIFY(sleeper.waitForFinished(10000));

    // No such process.
    errno = 0;
    // Linux gives out no pid above 4194304, so this number cannot belong to a process.
    QCOMPARE(sc_kill(INT_MAX - 1, 0), -1);
    QCOMPARE(errno, ESRCH);
    // 0 and INT_MIN never reach kill(2) as a process group or a broadcast.
    errno = 0;
    QCOMPARE(sc_kill(0, 0), -1);
    QCOMPARE(errno, ESRCH);
    errno = 0;
    // Negating INT_MIN overflows an int, so it cannot be turned into a pid as other negative
    // values are.
    QCOMPARE(sc_kill(INT_MIN, SIGKILL), -1);
    QCOMPARE(errno, ESRCH);
}

void TestSysCalls::environmentReachesChildren()
{
    const char *name = "CORVETH_SC_VAR";
    QCOMPARE(sc_setenv(name, "first value", 1), 0);
    QCOMPARE(sc_setenv(name, "ignored", 0), 0); // non-empty: kept
    QCOMPARE(envString(name), QString("first value"));

    // No environment is set on the QProcess, so the shell inherits this process's own and shows
    // what a real child receives.
    QProcess child;
    child.start("sh", {"-c", "printf '%s' \"$CORVETH_SC_VAR\""});
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.readAllStandardOutput(), QByteArray("first value"));

    // An empty variable counts as absent for overwrite == 0.
    QCOMPARE(sc_setenv(name, "", 1), 0);
    // Empty still counts as set here, although the next call with overwrite 0 replaces the value.
    QVERIFY(envIsSet(name));
    QCOMPARE(sc_setenv(name, "second", 0), 0);
    QCOMPARE(envString(name), QString("second"));

    QCOMPARE(sc_unsetenv(name), 0);
    QVERIFY(!envIsSet(name));
    // Without a colon, ${NAME-unset} yields the word only for an absent variable; one left behind
    // empty would print nothing.
    child.start("sh", {"-c", "printf '%s' \"${CORVETH_SC_VAR-unset}\""});
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.readAllStandardOutput(), QByteArray("unset"));

    // The first = in an environment entry ends the name, so a name that holds one cannot be
    // stored, nor can an empty name.
    QCOMPARE(sc_setenv("A=B", "x", 1), -1);
    QCOMPARE(sc_setenv("", "x", 1), -1);
}

void TestSysCalls::unsetenvRules()
{
    // Removing an absent variable is a success, so callers need not look first; malformed and null
    // names fail.
    QCOMPARE(sc_unsetenv("CORVETH_NEVER_SET_ANYWHERE"), 0);
    QCOMPARE(sc_unsetenv("A=B"), -1);
    QCOMPARE(sc_unsetenv(""), -1);
    QCOMPARE(sc_unsetenv(nullptr), -1);
}

void TestSysCalls::putenvCopiesText()
{
    {
        // putenv(3) keeps the pointer it is given, which would oblige the caller to keep the text
        // alive. The inner block ends this buffer's life before the value is read back.
        QByteArray text("CORVETH_PUT=temporary");
        QCOMPARE(sc_putenv(text.constData()), 0);
        text.fill('x'); // the environment must not point into our buffer
    }
    QCOMPARE(envString("CORVETH_PUT"), QString("temporary"));
    QCOMPARE(sc_putenv("CORVETH_PUT"), 0);
    QVERIFY(!envIsSet("CORVETH_PUT"));
}

// Another thread reads the environment through Qt's locked readers, as
// QtTest's watchdog does at every test function, all the while the helpers
// add, change and remove variables (adding one makes the C library move
// the environment's table; looking up an absent name walks all of it): the
// reader never meets it half rewritten, and every change holds. The race
// runs in a child process: a reader that crashes there ends it at once,
// where in this one Qt Test's crash handler would wait for ever on the
// environment's lock that the crashed reader holds.
void TestSysCalls::environmentChangesWhileQtReadsIt()
{
    const TestSupport::ChildRun child = TestSupport::runChildPart(raceChildVariable, QStringLiteral("1"));
    QVERIFY2(child.finished, "the race did not end within a minute");
    // Keeps two failures apart in the report: a crash of the child, and an exit code of 1 with the
    // change that did not hold on standard error.
    const QString ending = child.exitStatus == QProcess::CrashExit
        ? QStringLiteral("crashed (signal %1)").arg(child.exitCode)
        : QStringLiteral("exited with %1").arg(child.exitCode);
    QVERIFY2(child.exitStatus == QProcess::NormalExit && child.exitCode == 0,
             qPrintable(QStringLiteral("the race %1: %2").arg(ending, child.standardError)));
}

// 4 MiB through a non-blocking pipe into a real "wc -c": the writer sees
// short writes and EAGAIN and must continue with exactly the remaining bytes.
void TestSysCalls::writeFullyThroughNonBlockingPipe()
{
    int toChild[2], fromChild[2];
    QVERIFY(::pipe(toChild) == 0 && ::pipe(fromChild) == 0);
    const pid_t pid = sc_fork();
    QVERIFY(pid >= 0);
    // The child closes the original descriptors after dup2. If it kept toChild[1], wc would hold a
    // write end of its own input and never see end of file.
    if (pid == 0) {
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        ::close(toChild[0]);
        ::close(toChild[1]);
        ::close(fromChild[0]);
        ::close(fromChild[1]);
        char *const argv[] = {const_cast<char *>("wc"), const_cast<char *>("-c"), nullptr};
        // Returns only if wc could not be started. _exit then leaves without running the exit
        // handlers or flushing the buffers copied from the parent.
        sc_execvp("wc", argv);
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    ::fcntl(toChild[1], F_SETFL, ::fcntl(toChild[1], F_GETFL) | O_NONBLOCK);

    // This is 64 times the 64 KiB that a Linux pipe holds by default, so the writer has to wait
    // for wc many times.
    QByteArray data(4 * 1024 * 1024, 'z');
    for (int i = 0; i < data.size(); i += 997)
        data[i] = char('a' + i % 26);
    QCOMPARE(writeFully(toChild[1], data.constData(), size_t(data.size())), ssize_t(data.size()));
    ::close(toChild[1]);
    // wc prints its count only at end of input, so our write end must be closed before this read.
    const QByteArray counted = readAllFrom(fromChild[0]).trimmed();
    ::close(fromChild[0]);
    int status = 0;
    QCOMPARE(sc_waitpid(pid, &status, 0), pid);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QCOMPARE(counted, QByteArray::number(data.size()));

    // A closed descriptor is a plain failure.
    QCOMPARE(writeFully(-1, "x", 1), ssize_t(-1));
}

void TestSysCalls::runCommandOutput_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("merge");
    QTest::addColumn<QStringList>("lines");

    // Outer blanks and trailing line ends go, while the empty line between a and b stays, which
    // gives three entries.
    QTest::newRow("lines kept, ends trimmed") << "sh -c \"printf '  a\\n\\nb  \\n\\n'\"" << false << QStringList{"a", "", "b"};
    // A command that prints nothing gives one empty line, unlike one that cannot start, which
    // gives an empty list.
    QTest::newRow("empty output") << "true" << false << QStringList{""};
    QTest::newRow("errors apart") << "sh -c \"echo out; echo err >&2\"" << false << QStringList{"out"};
    QTest::newRow("errors merged") << "sh -c \"echo out; echo err >&2\"" << true << QStringList{"out", "err"};
    QTest::newRow("utf-8") << "printf \"\xc3\xa9t\xc3\xa9\"" << false << QStringList{QString::fromUtf8("\xc3\xa9t\xc3\xa9")};
}

void TestSysCalls::runCommandOutput()
{
    QFETCH(QString, command);
    QFETCH(bool, merge);
    QFETCH(QStringList, lines);
    // The leading :: picks the free function; the bare name would find this test method.
    QCOMPARE(::runCommandOutput(command, merge, false), lines);
}

void TestSysCalls::runCommandOutputFailure()
{
    QTest::ignoreMessage(QtWarningMsg, "Failed to run '/nonexistent/program -x'");
    QVERIFY(::runCommandOutput("/nonexistent/program -x").isEmpty());
    QVERIFY(::runCommandOutput("/nonexistent/program", false, true).isEmpty()); // quiet: no warning

    QTemporaryDir tmp;
    const QString input = tmp.filePath("in.txt");
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("one\ntwo\n");
    file.close();
    // The fourth argument names the file used as standard input. The line end after two adds no
    // third entry.
    QCOMPARE(::runCommandOutput("cat", false, false, input), (QStringList{"one", "two"}));
}

void TestSysCalls::scripts()
{
    QTemporaryDir tmp;
    // The QFile is closed when the lambda returns, so the content is in the file before another
    // reader opens it.
    auto write = [&](const QString &name, const QByteArray &content) {
        QFile f(tmp.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return f.fileName();
    };
    const QString script = write("s.sh", "#!/usr/bin/env python3 -u\nprint(1)\n");
    const QString quoted = write("q.sh", "#!'/opt/my tools/sh' -e\n");
    const QString plain = write("p.txt", "# not a script\n");
    const QString empty = write("e", "");

    QVERIFY(isScriptFile(script));
    QVERIFY(!isScriptFile(plain));
    QVERIFY(!isScriptFile(empty));
    QVERIFY(!isScriptFile(tmp.filePath("missing")));
    // Linux itself would pass everything after the interpreter as one argument, "python3 -u"; here
    // it comes back as separate words.
    QCOMPARE(scriptInterpreter(script), (QStringList{"/usr/bin/env", "python3", "-u"}));
    // The quotes keep the blank inside the path, so this is two words and not three.
    QCOMPARE(scriptInterpreter(quoted), (QStringList{"/opt/my tools/sh", "-e"}));
    QVERIFY(scriptInterpreter(plain).isEmpty());
    QVERIFY(scriptInterpreter(tmp.filePath("missing")).isEmpty());
}

void TestSysCalls::renameReplaces()
{
    QTemporaryDir tmp;
    const QString from = tmp.filePath("new.cfg"), to = tmp.filePath("settings.cfg");
    QFile a(from), b(to);
    QVERIFY(a.open(QIODevice::WriteOnly) && a.write("new") == 3);
    QVERIFY(b.open(QIODevice::WriteOnly) && b.write("old") == 3);
    // QFile buffers what is written, so both files are closed before the rename to put their
    // content in place.
    a.close();
    b.close();
    QCOMPARE(sc_rename(from, to), 0);
    QVERIFY(!QFile::exists(from));
    QVERIFY(b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), QByteArray("new"));
    // sc_rename returns the error number itself, where sc_kill and sc_mkdir return -1 and set
    // errno.
    QCOMPARE(sc_rename(tmp.filePath("missing"), to), ENOENT);
}

void TestSysCalls::renameAcrossFileSystems()
{
    QTemporaryDir here;
    QTemporaryDir there(QStringLiteral("/dev/shm/corveth-rename-XXXXXX"));
    struct stat a, b;
    // Equal device numbers mean one file system, where a plain rename(2) works. Across two it
    // fails with EXDEV and the file has to be copied, which is the case wanted here.
    if (!there.isValid() || ::stat(QFile::encodeName(here.path()), &a) != 0
        || ::stat(QFile::encodeName(there.path()), &b) != 0 || a.st_dev == b.st_dev)
        QSKIP("needs two file systems (/dev/shm and the temporary directory)");
    const QString from = here.filePath("f"), to = there.filePath("f");
    QFile f(from);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("payload") == 7);
    f.close();
    // The execute bit shows whether the permissions travel along with the content.
    QVERIFY(QFile::setPermissions(from, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QCOMPARE(sc_rename(from, to), 0);
    QVERIFY(!QFile::exists(from));
    QFile g(to);
    QVERIFY(g.open(QIODevice::ReadOnly));
    QCOMPARE(g.readAll(), QByteArray("payload"));
    QVERIFY(QFileInfo(to).isExecutable());
    QCOMPARE(QDir(there.path()).entryList(QDir::Files), QStringList{"f"}); // no temporary left
}

void TestSysCalls::mkdirModeAndModificationTime()
{
    QTemporaryDir tmp;
    const QString dir = tmp.filePath("d");
    // A plain mkdir(2) under this umask would cut 0755 down to 0700. The umask is process-wide, so
    // it is restored before the first check, because a failing check returns from the function at
    // once.
    const mode_t old = ::umask(077);
    const int made = sc_mkdir(dir, 0755);
    ::umask(old);
    QCOMPARE(made, 0);
    struct stat status;
    QVERIFY(::stat(QFile::encodeName(dir), &status) == 0);
    QCOMPARE(int(status.st_mode & 0777), 0755); // the umask did not narrow it
    QCOMPARE(sc_mkdir(dir, 0755), -1);
    QCOMPARE(errno, EEXIST);

    const QString file = tmp.filePath("t");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(::stat(QFile::encodeName(file), &status) == 0);
    // The system calls that set file times take the access and modification times as a pair, so
    // the old access time is kept to show that it is preserved.
    const struct timespec accessBefore = status.st_atim;
    const QDateTime when = QDateTime::fromString("2020-02-03T04:05:06.789Z", Qt::ISODateWithMs);
    QVERIFY(setModificationTime(file, when));
    QVERIFY(::stat(QFile::encodeName(file), &status) == 0);
    QCOMPARE(qint64(status.st_mtim.tv_sec), when.toSecsSinceEpoch());
    // Times are stored in whole seconds: the .789 of the given time is dropped.
    QCOMPARE(qint64(status.st_mtim.tv_nsec), qint64(0));
    QCOMPARE(qint64(status.st_atim.tv_sec), qint64(accessBefore.tv_sec));
    QVERIFY(!setModificationTime(tmp.filePath("missing"), when));
}

void TestSysCalls::validHandle()
{
    int fds[2];
    QVERIFY(::pipe(fds) == 0);
    QVERIFY(isValidHandle(fds[0]));
    ::close(fds[0]);
    ::close(fds[1]);
    // Holds only while nothing opens a file in between, since the system gives the lowest free
    // number to the next descriptor.
    QVERIFY(!isValidHandle(fds[0]));
    QVERIFY(!isValidHandle(-1));
}

CORVETH_TEST_MAIN_WITH_CHILD(TestSysCalls, raceChildVariable, raceTheEnvironment)
#include "tst_syscalls.moc"
