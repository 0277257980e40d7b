/*
 * Checks small utilities: runnables queued on the event loop, single-shot connections, timestamps,
 * the backtrace text, process groups and the ending of child processes. The event loop tests rest
 * on timing: they compare state before the loop has run, then let it run through waitUntil() or
 * processDeferredDeletes(), and compare again. The process tests start real shells and read /proc
 * to see which group a process is in and whether a group still has live members. Processes started
 * there have to be ended and reaped by the test itself.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include "libs/util/backtrace.h"
#include "libs/util/childprocesses.h"
#include "libs/util/qprocessgroupprocess.h"
#include "libs/util/qqueuedrunnable.h"
#include "libs/util/singleshot.h"
#include "libs/util/timestamp.h"
#include "testmain.h"
#include "testsupport.h"

#include <csignal>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A shell command started as the leader of a group of its own, or in this
// process's group; its id, 0 when it did not start.
pid_t spawnShell(const char *command, bool leader = true)
{
    // With the flag set and a group of 0, the child's group id equals its process id, so the
    // returned id also serves for groupLive() and for kill() with a negative id.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (leader) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    char shell[] = "/bin/sh";
    char option[] = "-c";
    // A writable copy, because argv takes pointers to non-const characters.
    std::string text(command);
    char *argv[] = {shell, option, &text[0], nullptr};
    pid_t pid = 0;
    // posix_spawn() returns an error number and does not give a usable pid on failure, hence the
    // separate 0. A command that fails inside the shell still counts as started.
    const int failed = posix_spawn(&pid, shell, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    return failed ? 0 : pid;
}

// Whether anything is left of the group (a member that has ended but waits
// to be reaped by its new parent counts as gone).
bool groupLive(pid_t group)
{
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // Entries such as "self" convert to 0 and are skipped, and so is a process that ended
        // after the directory was listed.
        if (!entry.toInt() || !stat.open(QIODevice::ReadOnly))
            continue;
        // The name stands in parentheses and may itself hold spaces or a parenthesis, so the text
        // after the last one is split. "12 (sh) S 1 12 0" leaves " S 1 12 0", whose parts are "",
        // "S", "1", "12", "0": index 1 is the state and index 3 the group.
        const QList<QByteArray> fields = stat.readAll().split(')').last().split(' ');
        // After the name: state (field 3), parent, group (field 5).
        if (fields.size() > 3 && fields.at(1) != "Z" && fields.at(3).toInt() == group)
            return true;
    }
    return false;
}

// Writes its results through pointers to the test's variables, since the object may already be
// deleted when they are compared.
class CountingRunnable : public QQueuedRunnable
{
public:
    explicit CountingRunnable(int *runs, QThread **ranOn = nullptr) : m_runs(runs), m_ranOn(ranOn) {}
    void run() override
    {
        ++*m_runs;
        if (m_ranOn)
            *m_ranOn = QThread::currentThread();
    }

private:
    int *m_runs;
    QThread **m_ranOn;
};

class Sender : public QObject
{
    Q_OBJECT
public:
    // receivers() is protected in QObject, so a subclass has to expose it.
    int connectionCount() const { return receivers(SIGNAL(ping(int))); }
signals:
    void ping(int value);
};

class Receiver : public QObject
{
    Q_OBJECT
public:
    int calls = 0;
public slots:
    // Takes no argument although ping() carries one; a string-based connection allows a slot with
    // fewer arguments than the signal.
    void onPing() { ++calls; }
};

// processEvents() does not carry out a deleteLater() made outside a running loop, so those events
// are sent first and the remaining ones handled afterwards.
void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

class TestSmallServices : public QObject
{
    Q_OBJECT

private slots:
    void queuedRunnableRunsOnceAndDeletes();
    void queuedRunnableWithoutAutoDelete();
    void queuedRunnableDestroyedBeforeRunning();
    void queuedRunnableAfterDelay();
    void queuedRunnableRunsOnObjectThread();
    void singleShotOneEmission();
    void singleShotTwiceInOnePass();
    void singleShotReceiverDestroyed();
    void singleShotSenderDestroyed();
    void timestampFormat_data();
    void timestampFormat();
    void firstTimestampSetsBase();
    void backtraceText();
    void processGroup_data();
    void processGroup();
    void childProcessesEndAtACrash();
};

void TestSmallServices::queuedRunnableRunsOnceAndDeletes()
{
    int runs = 0;
    // The QPointer turns null when the runnable is destroyed, which is how the test sees the
    // automatic deletion.
    QPointer<QQueuedRunnable> r = new CountingRunnable(&runs);
    r->enqueue(0);
    QCOMPARE(runs, 0); // not before the event loop runs
    QVERIFY(TestSupport::waitUntil([&] { return r.isNull(); }));
    QCOMPARE(runs, 1);
}

void TestSmallServices::queuedRunnableWithoutAutoDelete()
{
    int runs = 0;
    auto *r = new CountingRunnable(&runs);
    r->setAutoDelete(false);
    QPointer<QQueuedRunnable> guard = r;
    r->enqueue(0);
    QVERIFY(TestSupport::waitUntil([&] { return runs == 1; }));
    // Gives a wrongly queued deletion the chance to happen before the guard is checked.
    processDeferredDeletes();
    QVERIFY(!guard.isNull());
    delete r;
}

void TestSmallServices::queuedRunnableDestroyedBeforeRunning()
{
    int runs = 0;
    auto *r = new CountingRunnable(&runs);
    r->enqueue(0);
    // Destroying the runnable before the loop gets a turn has to cancel the queued run; the second
    // half checks the same for a delayed one.
    delete r;
    QCoreApplication::processEvents();
    processDeferredDeletes();
    QCOMPARE(runs, 0);

    auto *timed = new CountingRunnable(&runs);
    timed->enqueue(5);
    delete timed;
    // A later runnable marks the point by which the deleted one would have run.
    int laterRuns = 0;
    QPointer<QQueuedRunnable> later = new CountingRunnable(&laterRuns);
    later->enqueue(20);
    QVERIFY(TestSupport::waitUntil([&] { return laterRuns == 1; }));
    QCOMPARE(runs, 0);
}

void TestSmallServices::queuedRunnableAfterDelay()
{
    int runs = 0;
    QPointer<QQueuedRunnable> r = new CountingRunnable(&runs);
    QElapsedTimer clock;
    clock.start();
    r->enqueue(30);
    QVERIFY(TestSupport::waitUntil([&] { return r.isNull(); }));
    QCOMPARE(runs, 1);
    // Slightly below the 30 ms asked for, because Qt's coarse timers may fire a little early.
    QVERIFY(clock.elapsed() >= 25);
}

void TestSmallServices::queuedRunnableRunsOnObjectThread()
{
    int runs = 0;
    QThread *ranOn = nullptr;
    QPointer<QQueuedRunnable> r = new CountingRunnable(&runs, &ranOn);
    // Enqueued from another thread, the work still runs on the object's thread.
    QThread *other = QThread::create([&] {
        r->enqueue(0);
        r->enqueue(0); // twice: the work runs twice, the object is deleted once
    });
    other->start();
    // Blocks without running this thread's event loop, so both calls are queued before the first
    // run can lead to the deletion of the object that the other thread is still using.
    QVERIFY(other->wait(10000));
    delete other;
    QVERIFY(TestSupport::waitUntil([&] { return r.isNull(); }));
    QCOMPARE(runs, 2);
    QCOMPARE(ranOn, QThread::currentThread());
}

void TestSmallServices::singleShotOneEmission()
{
    Sender sender;
    Receiver receiver;
    singleshot_connect(&sender, SIGNAL(ping(int)), &receiver, SLOT(onPing()), Qt::QueuedConnection);
    // One singleshot_connect() shows up as two connections on the signal, and both have to be gone
    // after the deferred deletes.
    QCOMPARE(sender.connectionCount(), 2);
    emit sender.ping(1);
    QCOMPARE(receiver.calls, 1); // automatic connection: called directly
    processDeferredDeletes();
    QCOMPARE(sender.connectionCount(), 0);
    emit sender.ping(2);
    QCOMPARE(receiver.calls, 1);
}

// The connection goes away with a deferred delete and not during the emission. Two emissions
// before that both arrive, so "single" holds per pass of the event loop.
void TestSmallServices::singleShotTwiceInOnePass()
{
    Sender sender;
    Receiver receiver;
    singleshot_connect(&sender, SIGNAL(ping(int)), &receiver, SLOT(onPing()));
    emit sender.ping(1);
    emit sender.ping(2);
    QCOMPARE(receiver.calls, 2);
    processDeferredDeletes();
    emit sender.ping(3);
    QCOMPARE(receiver.calls, 2);
}

void TestSmallServices::singleShotReceiverDestroyed()
{
    Sender sender;
    auto *receiver = new Receiver;
    singleshot_connect(&sender, SIGNAL(ping(int)), receiver, SLOT(onPing()));
    delete receiver;
    // Nothing was emitted, so the connections must disappear because of the receiver's destruction
    // alone.
    processDeferredDeletes();
    QCOMPARE(sender.connectionCount(), 0);
    emit sender.ping(1); // must not reach the deleted receiver
}

void TestSmallServices::singleShotSenderDestroyed()
{
    Receiver receiver;
    auto *sender = new Sender;
    singleshot_connect(sender, SIGNAL(ping(int)), &receiver, SLOT(onPing()));
    QObject *connection = nullptr;
    for (QObject *o : receiver.findChildren<QObject *>())
        connection = o; // (none: the connection object has no parent)
    QVERIFY(!connection);
    // No signal was sent, so beyond the zero calls this checks that the pending deletes can be
    // processed once the sender is gone.
    delete sender;
    processDeferredDeletes();
    QCOMPARE(receiver.calls, 0);
}

void TestSmallServices::timestampFormat_data()
{
    QTest::addColumn<qint64>("baseSec");
    QTest::addColumn<qint64>("nowSec");
    QTest::addColumn<qint64>("nowNsec");
    QTest::addColumn<QByteArray>("expected");
    // The base 123456 belongs to the block that starts at 123000, and 123460 - 123000 = 460.
    QTest::newRow("counts from the thousand-second block") << qint64(123456) << qint64(123460) << qint64(500000000)
                                                           << QByteArray("460.500000000");
    // 500000 ns are padded to nine digits, giving 000500000.
    QTest::newRow("nine digits with leading zeros") << qint64(0) << qint64(12) << qint64(500000)
                                                    << QByteArray("12.000500000");
    // The block of 1999 starts at 1000, so 2001 gives 1001: the count runs on past 999 and does
    // not start again.
    QTest::newRow("next block") << qint64(1999) << qint64(2001) << qint64(1) << QByteArray("1001.000000001");
}

void TestSmallServices::timestampFormat()
{
    QFETCH(qint64, baseSec);
    QFETCH(qint64, nowSec);
    QFETCH(qint64, nowNsec);
    QFETCH(QByteArray, expected);
    struct timespec base = {time_t(baseSec), 0};
    struct timespec now = {time_t(nowSec), long(nowNsec)};
    QCOMPARE(Timestamp::format(base, now), expected);
}

void TestSmallServices::firstTimestampSetsBase()
{
    // Clock readings before and after enclose the moment of the stamp.
    struct timespec before;
    QCOMPARE(sc_clock_gettime(0, &before), 0);
    const QByteArray first = Timestamp::timestamp();
    struct timespec after;
    sc_clock_gettime(0, &after);
    QVERIFY2(QRegularExpression("^\\d+\\.\\d{9}$").match(QString::fromLatin1(first)).hasMatch(), first.constData());
    const long seconds = first.left(first.indexOf('.')).toLong();
    // If a new thousand-second block begins between the readings, the remainder falls back towards
    // 0 while the stamp counts on; adding 1000 keeps the upper bound above it.
    QVERIFY(seconds >= long(before.tv_sec % 1000) && seconds <= long(after.tv_sec % 1000 + 1000));
    // Clock 0 has to be the wall clock, within 5 s of the time Qt reports.
    QVERIFY(qAbs(before.tv_sec - QDateTime::currentSecsSinceEpoch()) < 5);

    // After the reset the next stamp sets a new base, so its seconds lie within that base's own
    // block; 1000 is still allowed for a block that ends just then.
    Timestamp::reset();
    const QByteArray second = Timestamp::timestamp();
    QVERIFY(second.left(second.indexOf('.')).toLong() < 1001);
}

void TestSmallServices::backtraceText()
{
    // The exact text is compared, so a build that delivers a real trace does not pass.
    QCOMPARE(Backtrace::backtrace(), QStringLiteral("<backtrace not available on this platform>"));
}

void TestSmallServices::processGroup_data()
{
    QTest::addColumn<int>("group");
    // 0 makes the child the leader of a new group, while -1 leaves it in the group of this
    // process.
    QTest::newRow("own group") << 0;
    QTest::newRow("no group") << -1;
}

void TestSmallServices::processGroup()
{
    QFETCH(int, group);
    QProcessGroupProcess process;
    // Set before start(), since the group is a property of the process about to be started.
    process.setProcessGroup(group);
    // The shell prints its own process group (field 5 of /proc/<pid>/stat).
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("echo $$; cut -d' ' -f5 /proc/$$/stat")});
    QVERIFY(process.waitForFinished(10000));
    // The first line is the shell's id and the second its group; $$ names the shell, even though
    // cut runs as a process of its own.
    const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    const qint64 pid = lines.at(0).toLongLong();
    const qint64 pgid = lines.at(1).toLongLong();
    if (group == 0)
        QCOMPARE(pgid, pid);
    else
        QCOMPARE(pgid, qint64(getpgrp()));
}

// What a crash ends: every recorded group, a member started by its leader
// among it, and one that ignores SIGTERM by SIGKILL once the grace is over;
// a child of this process's own group alone, and not the group; nothing
// no longer recorded.
void TestSmallServices::childProcessesEndAtACrash()
{
    // The shell waits for a sleep in the background, so the group has two members and ending the
    // leader alone would leave one behind.
    const pid_t plain = spawnShell("sleep 600 & wait");
    // An ignored signal stays ignored in started programs, so the sleep ignores SIGTERM as well.
    const pid_t stubborn = spawnShell("trap '' TERM; sleep 600 & wait");
    const pid_t forgotten = spawnShell("sleep 600 & wait");
    // exec replaces the shell, so the id is that of the sleep itself. It shares the group of this
    // test, which a signal to the group would end too.
    const pid_t alone = spawnShell("exec sleep 600", false);
    QVERIFY(plain && stubborn && forgotten && alone);
    QVERIFY(TestSupport::waitUntil([&] { return groupLive(plain) && groupLive(stubborn) && groupLive(forgotten); }));
    for (pid_t leader : {plain, stubborn, forgotten})
        QVERIFY(ChildProcesses::add(leader, true));
    QVERIFY(ChildProcesses::add(alone, false));
    ChildProcesses::remove(forgotten);

    // Three entries are still recorded: plain, stubborn and alone.
    QCOMPARE(ChildProcesses::endAll(500), 3);
    QVERIFY(TestSupport::waitUntil([&] { return !groupLive(plain) && !groupLive(stubborn); }));
    // Reaped by the end, or to be reaped here.
    QVERIFY(TestSupport::waitUntil([alone] {
        int status = 0;
        // 0 means the child is still running. Its id, when reaped here, and -1, when it was
        // already reaped, both end the wait.
        return ::waitpid(alone, &status, WNOHANG) != 0;
    }));
    // The group that was removed from the record must survive, so it is ended by hand below.
    QVERIFY(groupLive(forgotten));
    ::kill(-forgotten, SIGKILL);
    int status = 0;
    QCOMPARE(::waitpid(forgotten, &status, 0), forgotten);
    // Takes the ended children off the record, as the system may give their ids to other
    // processes.
    for (pid_t child : {plain, stubborn, alone})
        ChildProcesses::remove(child);
}

CORVETH_TEST_GUILESS_MAIN(TestSmallServices)
#include "tst_smallservices.moc"
