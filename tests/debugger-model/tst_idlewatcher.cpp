// The idle watcher's counts after every send, reply and cancel of the
// system model, and the idle, active, running and paused reports.

#include "modelsession.h"

#include "debugger/model/idlewatcher.h"
#include "protocol/commands/command.h"
#include "testmain.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// One value for the three counts, so that a single QCOMPARE checks them together and a failure
// prints them side by side. countsOf() and the expected values fill the fields by position, so
// their order must stay.
struct Counts
{
    int busy;
    int running;
    int paused;
    bool operator==(const Counts &other) const
    {
        return busy == other.busy && running == other.running && paused == other.paused;
    }
};

Counts countsOf(const IdleWatcher &watcher)
{
    return Counts{watcher.busyCount(), watcher.runningCount(), watcher.pausedCount()};
}

} // namespace

namespace QTest {
// QCOMPARE picks this specialisation by type when a comparison fails. The text is copied with
// qstrdup() because QTest frees it with delete[].
template <>
char *toString(const Counts &counts)
{
    return qstrdup(qPrintable(QStringLiteral("busy %1, running %2, paused %3")
                                  .arg(counts.busy)
                                  .arg(counts.running)
                                  .arg(counts.paused)));
}
} // namespace QTest

class TestIdleWatcher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }

    void idleFollowsTheDelayWithTheCounts()
    {
        ModelSession session(4);
        IdleWatcher watcher;
        QSignalSpy idle(&watcher, &IdleWatcher::idle);
        QSignalSpy counts(&watcher, &IdleWatcher::busyCountChanged);
        QSignalSpy notRunning(&watcher, &IdleWatcher::notRunningIdle);
        watcher.updateLater();
        QVERIFY(TestSupport::waitForSignals(idle));
        // The signal carries busy, running and paused in that order. last() is compared, so
        // earlier reports with other numbers do no harm.
        QCOMPARE(counts.last(), (QVariantList{0, 0, 4}));
        QVERIFY(notRunning.count() >= 1);
        QVERIFY(watcher.isIdle());

        // Destroying a watcher that reported idle reports it active.
        auto *second = new IdleWatcher;
        // The spies are objects of their own: what they recorded can still be read after the
        // watcher is deleted.
        QSignalSpy idleAgain(second, &IdleWatcher::idle);
        QSignalSpy active(second, &IdleWatcher::active);
        second->updateNow();
        QVERIFY(TestSupport::waitForSignals(idleAgain));
        delete second;
        QCOMPARE(active.count(), 1);
    }

    void countsFollowSendsRepliesAndCancels()
    {
        ModelSession session(4);
        IdleWatcher watcher;
        connect(session.system.get(), &VSystem2::updateIdleStatus, &watcher, &IdleWatcher::updateLater);
        QSignalSpy active(&watcher, &IdleWatcher::active);
        QSignalSpy idle(&watcher, &IdleWatcher::idle);
        // The watcher has to be idle first, otherwise the send below would bring no change to
        // active.
        watcher.updateNow();
        QVERIFY(TestSupport::waitForSignals(idle));

        Command status(QStringLiteral("get status"), QStringLiteral("debugger"));
        // The command wants an answer from processes 0 to 3, so the busy count goes 4 after the
        // send, 2 after the reply of 0-1, and 0 once 2-3 are cancelled. The paused count stays 4
        // throughout.
        status.setResponseRequired(true);
        status.setProcesses(ProcessSet(QStringLiteral("0-3")));
        session.system->sendCommand(status);
        // Nothing settles between the send and this check: the counts must be right as soon as
        // sendCommand() returns.
        QCOMPARE(countsOf(watcher), (Counts{4, 0, 4}));
        QCOMPARE(active.count(), 1);

        session.far->play(QStringLiteral("status-final.xml"), status.uid(), QStringLiteral("0-1"));
        ModelSession::settle();
        QCOMPARE(countsOf(watcher), (Counts{2, 0, 4}));

        session.system->cancelCommand(status.uid(), ProcessSet(QStringLiteral("2-3")), ProcessSet(), false);
        QCOMPARE(countsOf(watcher), (Counts{0, 0, 4}));
        // The spy still holds the idle report from before the send, hence two.
        QVERIFY(TestSupport::waitForSignals(idle, 2));
    }

    void runningProcessesAreNotBusy()
    {
        ModelSession session(4);
        IdleWatcher watcher;
        connect(session.system.get(), &VSystem2::updateIdleStatus, &watcher, &IdleWatcher::updateLater);
        QSignalSpy running(&watcher, &IdleWatcher::anyRunning);
        QSignalSpy paused(&watcher, &IdleWatcher::allPaused);

        VProcess::playProcesses(ProcessSet(QStringLiteral("0-1")), false);
        // The stop played below has to answer this very play command, so its uid is kept.
        const int uid = session.lastSent().uid;
        QCOMPARE(countsOf(watcher), (Counts{0, 2, 2}));
        QCOMPARE(running.count(), 1);
        // An update that finds the same counts must not report anyRunning again.
        watcher.updateNow();
        QCOMPARE(running.count(), 1);

        // A finished process is never busy either.
        VProcess::markFinished(ProcessSet(1));
        session.far->play(QStringLiteral("stop-at-breakpoint.xml"), uid, QStringLiteral("0"));
        ModelSession::settle();
        // The four paused are 0, which stopped, 1, which is finished, and 2 and 3, which were
        // never played.
        QCOMPARE(countsOf(watcher), (Counts{0, 0, 4}));
        QCOMPARE(paused.count(), 1);
    }

    void idleDelayComesFromTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("delay");
        // A null value stands for a variable that is not set, and gives the default of 200.
        QTest::newRow("unset") << QByteArray() << 200;
        QTest::newRow("one second") << QByteArray("1000") << 1000;
        // Text that is not a number as a whole is not read up to its first letter: the default
        // applies, not 1000.
        QTest::newRow("trailing characters") << QByteArray("1000ms") << 200;
    }
    void idleDelayComesFromTheEnvironment()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, delay);
        if (value.isNull())
            qunsetenv("KYR_IDLE_DELAY");
        else
            qputenv("KYR_IDLE_DELAY", value);
        IdleWatcher watcher;
        // Cleared before the comparison, since a failing QCOMPARE leaves the function at once and
        // the next row would inherit the value. It also means that the watcher must have read the
        // delay in its constructor.
        qunsetenv("KYR_IDLE_DELAY");
        QCOMPARE(watcher.idleDelay(), delay);
    }
};

CORVETH_TEST_GUILESS_MAIN(TestIdleWatcher)
#include "tst_idlewatcher.moc"
