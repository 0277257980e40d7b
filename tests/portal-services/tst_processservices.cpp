/*
 * Runs the portal's process lookup, repeated command and directory listing against real child
 * processes and real files in a temporary directory. The process tests start a sleep, look it up
 * by pid and end it with a signal. The repeat tests put shortened timing in place, attach spies,
 * call init and let the event loop deliver ticks and command output. The directory tests queue
 * listings, collect the answers by path, and delete a worker while its answer may still be on the
 * way.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <csignal>
#include <unistd.h>

#include "portal/getremotedirectoryinfoworkerimpl.h"
#include "portal/portalprocinfoimpl.h"
#include "portal/repeatcommandimpl.h"
#include "testmain.h"
#include "testsupport.h"

namespace {

// The repeated command's first interval, shortened so that a test sees a
// few ticks in a fraction of a second; restored when it ends.
constexpr int shortInterval = 100;

// The schedule is set through static calls, so it applies beyond one command object. Declare the
// guard before the command under test, and don't nest guards: the inner one's end would put back
// the defaults while the outer one still lives.
struct ShortSchedule
{
    ShortSchedule()
    {
        // Only the first interval changes; the other schedule fields keep their default values.
        RepeatCommandImpl::Schedule shortened;
        shortened.first = shortInterval;
        RepeatCommandImpl::setSchedule(shortened);
    }
    // Runs on the early return of a failed QVERIFY too, so one failing test doesn't leave its
    // short interval to the next.
    ~ShortSchedule() { RepeatCommandImpl::setSchedule(RepeatCommandImpl::Schedule()); }
};

} // namespace

// The tests share m_dir, so each uses its own names in it: "ran", "overlap.log", "big" and
// "small".
class TestProcessServices : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // When this check fails, QtTest skips the other tests, so they use m_dir without checking it
    // again.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void processLookupOfARealChild()
    {
        PortalProcInfoImpl info;
        // If a check below fails, the QProcess destructor kills the child, so the sleep doesn't
        // linger for its 30 seconds.
        QProcess child;
        child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(child.waitForStarted());
        // Kept in a variable because processId() returns 0 once the child has finished, and the
        // last checks still need the number.
        const int pid = int(child.processId());
        QVERIFY(info.exists(pid));
        // waitForStarted() returns after the exec has succeeded, so the name is already that of
        // sleep and not of the forked test program.
        QCOMPARE(info.getName(pid), QStringLiteral("sleep"));
        QVERIFY(info.getExe(pid).endsWith(QStringLiteral("sleep")));
        QCOMPARE(info.getParent(pid), int(::getpid()));
        QCOMPARE(info.sendSignal(pid, 0), 0);
        QCOMPARE(info.sendSignal(pid, SIGUSR1), -1); // not one of the four
        QVERIFY(child.state() == QProcess::Running);
        QCOMPARE(info.sendSignal(pid, 15), 0);
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        // QProcess has reaped the child by now, so no zombie keeps the pid visible. The lookups
        // must then give an empty name and -1.
        QVERIFY(!info.exists(pid));
        QCOMPARE(info.getName(pid), QString());
        QCOMPARE(info.sendSignal(pid, 9), -1);
    }

    void processSignalsByNumber_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("interrupt") << 2;
        QTest::newRow("kill") << 9;
    }

    void processSignalsByNumber()
    {
        QFETCH(int, signal);
        PortalProcInfoImpl info;
        QProcess child;
        child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(child.waitForStarted());
        // Neither 0 nor -1, the results seen above, so a call that left the result unset would
        // show.
        int result = -2;
        // Calls by name, which works only while sendSignal stays invokable with two ints and an
        // int result. Both objects live in this thread, so the call is direct and the result is
        // set on return.
        QVERIFY(QMetaObject::invokeMethod(&info, "sendSignal", Q_RETURN_ARG(int, result),
                                          Q_ARG(int, int(child.processId())), Q_ARG(int, signal)));
        QCOMPARE(result, 0);
        QVERIFY(child.waitForFinished(10000));
        // For a child ended by a signal, QProcess on Unix reports the signal's number as the exit
        // code.
        QCOMPARE(child.exitCode(), signal);
    }

    void repeatCommandRunsAtOnceThenEverySecond()
    {
        {
            // Checks the default interval, so it has to come before the shortened schedule.
            // Without auto-start, init doesn't run the command.
            RepeatCommandImpl asking;
            asking.init(QStringLiteral("true"), false);
            QCOMPARE(asking.interval(), 1000);
        }
        const ShortSchedule shortened;
        RepeatCommandImpl repeat;
        // Spies are attached before init, because init can emit before it returns.
        QSignalSpy output(&repeat, &RepeatCommandImpl::output);
        QSignalSpy requests(&repeat, &RepeatCommandImpl::requestProcessStart);
        repeat.init(QStringLiteral("sh -c \"echo queued; echo err >&2\""), true);
        QCOMPARE(repeat.interval(), shortInterval);
        QVERIFY(TestSupport::waitForSignals(output, 1, 5000));
        // One output signal carries the whole run, with standard output and standard error merged
        // in the order written.
        QCOMPARE(output.at(0).at(0).toString(), QStringLiteral("queued\nerr\n"));
        // The next run comes from the schedule, not at once.
        QElapsedTimer clock;
        clock.start();
        QVERIFY(TestSupport::waitForSignals(output, 2, 5000));
        // The bound is loose, 100 * 3 / 10 = 30 ms, because the clock starts after the first run's
        // output was seen, when part of the 100 ms interval has already passed.
        QVERIFY(clock.elapsed() > shortInterval * 3 / 10);
        QCOMPARE(requests.count(), 0);
    }

    void repeatCommandWithoutAutoStartOnlyAsks()
    {
        const ShortSchedule shortened;
        const QString marker = m_dir.filePath(QStringLiteral("ran"));
        RepeatCommandImpl repeat;
        QSignalSpy requests(&repeat, &RepeatCommandImpl::requestProcessStart);
        QSignalSpy output(&repeat, &RepeatCommandImpl::output);
        repeat.init(QStringLiteral("touch \"%1\"").arg(marker), false);
        QCOMPARE(requests.count(), 1); // the first tick is at once
        QVERIFY(TestSupport::waitForSignals(requests, 2, 5000));
        // Two ticks have passed by now; the marker file would exist if either had run the command.
        QVERIFY(!QFileInfo::exists(marker));
        QVERIFY(output.isEmpty());
        // touch prints nothing, yet output is awaited: a run that writes no text must still emit
        // the signal, and not before the file exists.
        repeat.startProcess();
        QVERIFY(TestSupport::waitForSignals(output, 1, 5000));
        QVERIFY(QFileInfo::exists(marker));
    }

    void repeatCommandNeverOverlaps()
    {
        const ShortSchedule shortened;
        const QString log = m_dir.filePath(QStringLiteral("overlap.log"));
        RepeatCommandImpl repeat;
        QSignalSpy output(&repeat, &RepeatCommandImpl::output);
        // Each run takes three intervals and logs its start and end.
        repeat.init(QStringLiteral("sh -c \"echo start >> '%1'; sleep 0.3; echo end >> '%1'\"").arg(log), true);
        QVERIFY(TestSupport::waitForSignals(output, 2, 10000));
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray lines = file.readAll();
        // Overlapping runs would log "start" twice in a row. Only the beginning is compared,
        // because a third run may already have added its own "start".
        QVERIFY2(lines.startsWith("start\nend\nstart\nend\n"), lines.constData());
    }

    void repeatCommandThatCannotStart()
    {
        const ShortSchedule shortened;
        RepeatCommandImpl repeat;
        QSignalSpy output(&repeat, &RepeatCommandImpl::output);
        QSignalSpy failed(&repeat, &RepeatCommandImpl::failedToStart);
        QSignalSpy requests(&repeat, &RepeatCommandImpl::requestProcessStart);
        const QString command = QStringLiteral("/nonexistent/queue-status --all");
        repeat.init(command, true);
        QVERIFY(TestSupport::waitForSignals(failed, 1, 5000));
        // The error text comes through the output signal as well as failedToStart, and must have
        // arrived by the time the wait above ends.
        QCOMPARE(output.count(), 1);
        QCOMPARE(output.at(0).at(0).toString(), QStringLiteral("error: could not execute \"%1\".").arg(command));
        // The schedule has stopped: no further tick arrives in five intervals.
        QVERIFY(!TestSupport::waitForSignals(output, 2, 5 * shortInterval));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(requests.count(), 0);

        RepeatCommandImpl empty;
        QSignalSpy emptyFailed(&empty, &RepeatCommandImpl::failedToStart);
        empty.init(QStringLiteral("   "), true);
        // A command of blanks names no program. No event loop runs in between, so the failure has
        // to be emitted inside init.
        QCOMPARE(emptyFailed.count(), 1);
        RepeatCommandImpl early;
        early.startProcess(); // before init: nothing to run, no crash
    }

    void directoryListingInTheBackground()
    {
        // The signal's argument type must be registered for the spy to record it and for a queued
        // delivery to copy it.
        qRegisterMetaType<RemoteDirectoryInfo>("RemoteDirectoryInfo");
        const QString big = m_dir.filePath(QStringLiteral("big")), small = m_dir.filePath(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(big) && QDir().mkpath(small));
        for (int i = 0; i < 200; ++i) {
            QFile file(big + QStringLiteral("/f%1").arg(i));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QFile one(small + QStringLiteral("/only"));
        QVERIFY(one.open(QIODevice::WriteOnly));
        one.close();

        GetRemoteDirectoryInfoWorkerImpl worker;
        QSignalSpy answers(&worker, &GetRemoteDirectoryInfoWorkerImpl::remoteDirectoryInfo);
        worker.getRemoteDirectoryInfo(big);
        worker.getRemoteDirectoryInfo(small);
        worker.getRemoteDirectoryInfo(m_dir.filePath(QStringLiteral("missing")));
        QCOMPARE(answers.count(), 0); // nothing is answered inside the call
        QVERIFY(TestSupport::waitForSignals(answers, 3, 10000));
        // Keyed by path, since the three answers may arrive in any order. The reported filePath
        // must therefore equal the path as requested.
        QMap<QString, RemoteDirectoryInfo> byPath;
        for (const QList<QVariant> &answer : answers) {
            const RemoteDirectoryInfo info = answer.at(0).value<RemoteDirectoryInfo>();
            byPath.insert(info.filePath, info);
        }
        QCOMPARE(byPath.size(), 3);
        QCOMPARE(byPath.value(big).contents.size(), 202); // with "." and ".."
        QStringList smallNames;
        for (const RemoteFileInfo &entry : byPath.value(small).contents)
            smallNames << entry.fileName;
        QVERIFY(smallNames.contains(QStringLiteral("only")));
        const RemoteDirectoryInfo missing = byPath.value(m_dir.filePath(QStringLiteral("missing")));
        QVERIFY(!missing.exists);
        QVERIFY(missing.contents.isEmpty());
        QVERIFY(!TestSupport::waitForSignals(answers, 4, 200)); // each request answers once
    }

    void directoryAnswerToADestroyedWorkerIsDropped()
    {
        auto *worker = new GetRemoteDirectoryInfoWorkerImpl;
        worker->getRemoteDirectoryInfo(m_dir.path());
        delete worker;
        // The wait comes first so that a listing still running in the global pool can finish and
        // post its answer; processEvents() then gives that answer its chance to be delivered.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        QCoreApplication::processEvents(); // no delivery to the deleted worker
    }
};

CORVETH_TEST_GUILESS_MAIN(TestProcessServices)
#include "tst_processservices.moc"
