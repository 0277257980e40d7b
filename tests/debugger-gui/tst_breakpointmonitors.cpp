// The front end's own breakpoints over the scripted session: a monitor
// gathers where its breakpoint was set and refused and recognises the stops
// at it; the exit monitors turn the default stops into breakpoints at fixed
// functions, and report a stop at one of them.

#include "modelsession.h"

#include "config/kyrconfig.h"
#include "debugger/gui/breakpoints/monitors/kyrexitmonitor.h"
#include "debugger/gui/breakpoints/monitors/namedbreakpointmonitor.h"
#include "debugger/gui/control/processsync.h"
#include "gui/morphable.h"
#include "testmain.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A stop of the processes at a breakpoint (state 2) listing the ids.
QString stopAt(const QString &ids, const QString &nodes, int state = 2)
{
    // Each arg() call fills the lowest marker still left, so the calls must stay in the order
    // nodes, state, ids, which is not the order of the parameters.
    return QStringLiteral("<response name=\"stop\" uid=\"-1\" nodes=\"%1\"><response name=\"status\">"
                          "<parameter name=\"state\" type=\"int\">%2</parameter>"
                          "<parameter name=\"breakpoints\" type=\"QList&lt;int&gt;\">%3</parameter>"
                          "</response></response>")
        .arg(nodes)
        .arg(state)
        .arg(ids);
}

// A monitor's parent that records the hits it is told.
class HitRecorder : public QObject, public BreakpointHitListener
{
public:
    // A hit with an empty set is recorded too, as that set's text, so the length of the list is
    // the number of calls and not the number of calls that named a process.
    void breakpointHit(ProcessSet processes, BreakpointMonitor *) override { hits << processes.toString(); }
    QStringList hits;
};

// The commands sent since `from`, as "name nodes".
QStringList sentSince(const ModelSession &session, int from)
{
    // The caller takes `from` as the size of the sent list before the step it tests. If nothing
    // was sent since, the loop does not run and the result is empty.
    QStringList sent;
    for (int i = from; i < session.far->sent.size(); ++i)
        sent << session.far->sent.at(i).name + QLatin1Char(' ') + session.far->sent.at(i).nodes;
    return sent;
}

// The tests send this one record whatever they check, because the scripted answer decides the id
// and the line, not the function named here.
SimpleBreakpoint record()
{
    return SimpleBreakpoint(QString(), 0, QStringLiteral("*(&exit)"), QString(), SimpleBreakpoint::BreakpointType);
}

} // namespace

// init() and cleanup() give each test, and each data row, its own configuration and session, so
// ids, sent commands and settings do not carry over.
class TestBreakpointMonitors : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before init() builds the first session.
    void initTestCase() { installScriptedLaunchSide(); }
    void init()
    {
        // The order matters: the configuration takes its two file names from the directory, and it
        // is in place before the session starts. Assigning here also removes the directory of the
        // previous test, which cleanup() leaves alone.
        m_home = std::make_unique<QTemporaryDir>();
        m_config = std::make_unique<KyrConfig>(m_home->filePath(QStringLiteral("system.conf")),
                                               m_home->filePath(QStringLiteral("user.conf")));
        // Four processes, so all of them together read "0-3" in the commands the tests compare.
        m_session = std::make_unique<ModelSession>(4, true);
    }
    void cleanup()
    {
        // Taken down in the reverse order of init(), so the session never outlives the
        // configuration it was started under.
        m_session.reset();
        m_config.reset();
    }

    // Each row gives the processes that accept, the signals expected in their order, and the id
    // the monitor ends with. When no process accepts, the id is -1 and complete is not expected.
    void answersGatherIntoAddedAndFailed_data()
    {
        QTest::addColumn<QString>("accepting");
        QTest::addColumn<QStringList>("reported");
        QTest::addColumn<int>("id");
        QTest::newRow("some refuse") << "0-1" << QStringList{QStringLiteral("error"), QStringLiteral("complete")} << 7;
        QTest::newRow("all refuse") << "" << QStringList{QStringLiteral("error")} << -1;
        QTest::newRow("all accept") << "0-3" << QStringList{QStringLiteral("complete")} << 7;
    }

    void answersGatherIntoAddedAndFailed()
    {
        QFETCH(QString, accepting);
        QFETCH(QStringList, reported);
        QFETCH(int, id);
        ProcessSet accepted;
        if (!accepting.isEmpty())
            accepted.parse(accepting);
        // The refusing processes are the rest of the session: with "0-1" accepting they are 2-3,
        // and with an empty text all of 0-3.
        const ProcessSet refused = VProcess::allProcesses().subtracted(accepted);
        QStringList split;
        if (!accepted.isEmpty())
            split << accepted.toString();
        if (!refused.isEmpty())
            split << refused.toString();
        // The accepting sets answer with the accepted fixture, the others
        // with the refused one.
        if (!accepted.isEmpty())
            m_session->far->answerSplit(QStringLiteral("add breakpoint"), QStringLiteral("breakpoint-added.xml"),
                                        {accepted.toString()});
        BreakpointMonitor monitor(nullptr);
        QStringList seen;
        connect(&monitor, &BreakpointMonitor::error, this, [&] { seen << QStringLiteral("error"); });
        connect(&monitor, &BreakpointMonitor::complete, this, [&] { seen << QStringLiteral("complete"); });
        const SimpleBreakpoint exitRecord = record();
        Action *action = BreakpointMonitor::createAction(&monitor);
        VProcess::sendBreakpoint(VProcess::allProcesses(), &exitRecord, action);
        // The refusal below is played by hand and must carry the uid of this request to reach its
        // action, so the uid is read straight after the send, before another command can become
        // the last one.
        const int uid = m_session->lastSent().uid;
        if (!refused.isEmpty())
            m_session->far->play(QStringLiteral("breakpoint-refused.xml"), uid, refused.toString());
        // Answers come through the event loop, hence the wait. The lists are compared whole, so
        // order counts: with 0-1 accepting and 2-3 refusing, error has to come before complete.
        QTRY_COMPARE(seen, reported);
        QCOMPARE(monitor.addedProcesses(), accepted);
        QCOMPARE(monitor.failedProcesses(), refused);
        QCOMPARE(monitor.breakpointId(), id);
    }

    void stopsAtTheBreakpointAreHits()
    {
        m_session->far->answer(QStringLiteral("add breakpoint"), QStringLiteral("breakpoint-added.xml"));
        auto *recorder = new HitRecorder;
        // The recorder is the parent of the second monitor, so this one owner disposes of both.
        // The first monitor has no parent and lives on the stack.
        std::unique_ptr<QObject> owner(recorder);
        BreakpointMonitor plain(nullptr);
        auto *listened = new BreakpointMonitor(recorder);
        const SimpleBreakpoint exitRecord = record();
        for (BreakpointMonitor *monitor : {&plain, listened})
            VProcess::sendBreakpoint(ProcessSet(QStringLiteral("0-1")), &exitRecord,
                                     BreakpointMonitor::createAction(monitor));
        // A stop is matched by breakpoint id, and a monitor learns its id only from the answer. A
        // stop played before both ids are known would not be recognised.
        QTRY_COMPARE(plain.breakpointId(), 7);
        QTRY_COMPARE(listened->breakpointId(), 7);
        QSignalSpy plainHits(&plain, &BreakpointMonitor::breakpointHit);
        QSignalSpy listenedHits(listened, &BreakpointMonitor::breakpointHit);

        // Another id, or a stop that is not at a breakpoint: nothing.
        m_session->far->playText(stopAt(QStringLiteral("3"), QStringLiteral("1-2")));
        // The id is right here but the state is 1 instead of 2, so the id alone must not make a
        // hit.
        m_session->far->playText(stopAt(QStringLiteral("7"), QStringLiteral("1-2"), 1));
        // The monitor's id: the stopped processes that hold it; also an
        // empty set.
        m_session->far->playText(stopAt(QStringLiteral("3,7"), QStringLiteral("1-2")));
        // Process 3 never got this breakpoint, as only 0-1 were asked.
        m_session->far->playText(stopAt(QStringLiteral("7"), QStringLiteral("3")));
        QTRY_COMPARE(recorder->hits.size(), 2);
        // A hit carries the stopped processes that also hold the breakpoint. The monitor holds
        // 0-1: a stop of 1-2 leaves 1, and a stop of 3 leaves the empty set. The two ignored stops
        // add no entry.
        QCOMPARE(recorder->hits, (QStringList{ProcessSet(1).toString(), ProcessSet().toString()}));
        // A parent that is a BreakpointHitListener is called directly and the signal is not
        // emitted. Only the monitor without such a parent signals its hits.
        QCOMPARE(listenedHits.count(), 0);
        QCOMPARE(plainHits.count(), 2);
        QCOMPARE(plainHits.at(0).at(0).value<ProcessSet>(), ProcessSet(1));
    }

    void aMonitorDeletedBeforeTheAnswersCancelsItsRequest()
    {
        m_session->far->answer(QStringLiteral("add breakpoint"), QStringLiteral("breakpoint-added.xml"));
        auto *monitor = new BreakpointMonitor(nullptr);
        QSignalSpy complete(monitor, &BreakpointMonitor::complete);
        const SimpleBreakpoint exitRecord = record();
        // The QPointer turns null when the action is destroyed, which is how the test sees that
        // the action went with its monitor.
        QPointer<Action> action = BreakpointMonitor::createAction(monitor);
        VProcess::sendBreakpoint(VProcess::allProcesses(), &exitRecord, action);
        // No event loop has run since the send, so the monitor is gone before an answer can be
        // delivered.
        delete monitor;
        QVERIFY(!action);
        // Gives the scripted answer time to arrive, so that the count is not read too early.
        ModelSession::settle();
        QCOMPARE(complete.count(), 0);
    }

    void theDefaultStopsFollowTheConfiguration()
    {
        m_config->setStopAtAbort(true);
        m_session->far->answer(QStringLiteral("add breakpoint"), QStringLiteral("breakpoint-added.xml"));
        KyrExitMonitor monitor(nullptr);
        // Marked after the monitor is constructed, so only the commands caused by
        // numProcsChanged() are compared.
        const int start = m_session->far->sent.size();
        monitor.numProcsChanged(0, 4);
        // The comparison is exact: five breakpoints, each for all four processes, then the fork
        // and exec settings in that order.
        QStringList expected;
        for (int i = 0; i < 5; ++i)
            expected << QStringLiteral("add breakpoint 0-3");
        expected << QStringLiteral("set stop on fork 0-3") << QStringLiteral("set stop on exec 0-3");
        QCOMPARE(sentSince(*m_session, start), expected);
        for (const QString &name : ExitMonitor::functionNames())
            QVERIFY2(monitor.monitor(name), qPrintable(name));
        // The function is given as an address expression, so "abort" becomes "*(&abort)".
        QCOMPARE(monitor.monitor(QStringLiteral("abort"))->breakpoint()->function(), QStringLiteral("*(&abort)"));
        // The next step depends on this wait: only answered requests put processes into the added
        // set, and the second count skips those already there.
        QTRY_COMPARE(monitor.monitor(QStringLiteral("MPI_Abort"))->addedProcesses(), VProcess::allProcesses());

        // A second count asks only processes not yet watched: none.
        int mark = m_session->far->sent.size();
        // The sent commands are searched as one joined text, which leaves the monitor free to send
        // other commands, but no breakpoint.
        monitor.numProcsChanged(4, 4);
        QVERIFY(!sentSince(*m_session, mark).join(QLatin1Char('|')).contains(QLatin1String("add breakpoint")));

        // Off again: deleted where held, and the refusals are forgotten.
        mark = m_session->far->sent.size();
        // The monitor is not called here; it reacts to the change of the setting itself.
        m_config->setStopAtAbort(false);
        QTRY_VERIFY(m_session->far->sent.size() > mark);
        // The wait above ends with the first new command, so this count relies on all five
        // deletions being sent in one go.
        QCOMPARE(sentSince(*m_session, mark).count(QStringLiteral("delete breakpoint 0-3")), 5);
        QVERIFY(monitor.monitor(QStringLiteral("abort"))->addedProcesses().isEmpty());
    }

    // The expected messages differ by function: abort adds a second line that points to the
    // Input/Output view, MPI_Abort does not.
    void aStopAtAWatchedFunctionIsReported_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("MPI_Abort") << "MPI_Abort" << "Program stopped at MPI_Abort.";
        QTest::newRow("abort") << "abort"
                               << "Program stopped at abort.\nCheck the Input/Output view for error messages.";
    }

    void aStopAtAWatchedFunctionIsReported()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        m_config->setStopAtAbort(true);
        m_session->far->answer(QStringLiteral("add breakpoint"), QStringLiteral("breakpoint-added.xml"));
        KyrExitMonitor monitor(nullptr);
        monitor.numProcsChanged(0, 4);
        // The stop played below names id 7, so the monitor must have received that id first.
        QTRY_COMPARE(monitor.monitor(name)->breakpointId(), 7);
        QSignalSpy forked(&monitor, &ExitMonitor::processForked);
        m_session->far->playText(stopAt(QStringLiteral("7"), QStringLiteral("2")));
        // Every abort monitor holds id 7 in this script: each reports.
        QTRY_COMPARE(forked.count(), 5);
        QStringList messages;
        // The signal carries the processes first and the message second.
        for (const QList<QVariant> &arguments : forked)
            messages << arguments.at(1).toString();
        // Five reports come from one stop, each with the text of its own function, so the test
        // looks for its message among them and does not rely on their order.
        QVERIFY(messages.contains(message));
        QCOMPARE(forked.first().at(0).value<ProcessSet>(), ProcessSet(2));
    }

    // The base class ExitMonitor is used here, not KyrExitMonitor. Although stopping at exit is
    // switched on, it sends no breakpoint and only turns the fork and exec stops off.
    void theProfilersMonitorSwitchesEverythingOff()
    {
        m_config->setStopAtExit(true);
        ExitMonitor monitor(nullptr);
        const int start = m_session->far->sent.size();
        monitor.numProcsChanged(0, 4);
        QCOMPARE(sentSince(*m_session, start),
                 (QStringList{QStringLiteral("set stop on fork 0-3"), QStringLiteral("set stop on exec 0-3")}));
        QVERIFY(m_session->lastSent().text.contains(QLatin1String("no")));
    }

    void renumberedRanksAreDeletedFromTheirNewNumbers()
    {
        m_config->setStopAtExit(true);
        m_session->far->answer(QStringLiteral("add breakpoint"), QStringLiteral("breakpoint-added.xml"));
        KyrExitMonitor monitor(nullptr);
        monitor.numProcsChanged(0, 4);
        QTRY_COMPARE(monitor.monitor(QStringLiteral("exit"))->addedProcesses(), VProcess::allProcesses());
        // Two functions are watched for exit, and the same scripted answer gives both the id 7.
        QCOMPARE(monitor.exitBreakpointIds(), (QList<int>{7, 7}));
        // The exit breakpoint held by ranks 0 and 1, which become 2 and 3.
        monitor.monitor(QStringLiteral("exit"))->removeProcesses(ProcessSet(QStringLiteral("2-3")));
        // Each pair maps an old rank to its new one, so the two halves swap. The set 0-1 becomes
        // 2-3, while the other exit breakpoint, held by 0-3, maps onto itself.
        monitor.mapRanks({{0, 2}, {1, 3}, {2, 0}, {3, 1}});
        QCOMPARE(monitor.monitor(QStringLiteral("exit"))->addedProcesses(), ProcessSet(QStringLiteral("2-3")));
        const int mark = m_session->far->sent.size();
        m_config->setStopAtExit(false);
        QTRY_VERIFY(m_session->far->sent.size() > mark);
        const QStringList sent = sentSince(*m_session, mark);
        // Each breakpoint is deleted only where it is held after the renumbering: "exit" from 2-3
        // and the second one from all of 0-3. A deletion sent to the old ranks 0-1 would fail
        // here.
        QVERIFY2(sent.count(QStringLiteral("delete breakpoint 2-3")) == 1 && sent.count(QStringLiteral("delete breakpoint 0-3")) == 1,
                 qPrintable(sent.join(QLatin1Char('|'))));
    }

    // Processes 0-1 always reach the line; the row decides the id at which 2-3 stop. With id 3
    // they stopped at another breakpoint, so the dialog is rejected although half of the processes
    // arrived.
    void runToLineCountsTheProcessesThatReachTheLine_data()
    {
        QTest::addColumn<QString>("secondIds");
        QTest::addColumn<int>("result");
        QTest::newRow("all reach it") << "7" << int(QDialog::Accepted);
        QTest::newRow("the rest stop elsewhere") << "3" << int(QDialog::Rejected);
    }

    void runToLineCountsTheProcessesThatReachTheLine()
    {
        QFETCH(QString, secondIds);
        QFETCH(int, result);
        Morphable::setFocusMode(0);
        m_session->far->answer(QStringLiteral("add breakpoint"), QStringLiteral("breakpoint-added.xml"));
        // The dialog deletes itself when it is done, so the test holds it through a guard and does
        // not delete it.
        auto *sync = new ProcessSync(nullptr, QStringLiteral("main.c"), 7);
        QPointer<ProcessSync> guard(sync);
        QSignalSpy finished(sync, &QDialog::finished);
        const int start = m_session->far->sent.size();
        QVERIFY(sync->start());
        // Played once the breakpoint is in place; the backend put it at
        // line 12.
        QTRY_VERIFY(sentSince(*m_session, start).contains(QStringLiteral("play 0-3")));
        QCOMPARE(sync->actualLine(), 12);
        QVERIFY2(sync->labelText().contains(QLatin1String("Running to line 12 (7 has no code or is optimised away)...")),
                 qPrintable(sync->labelText()));

        m_session->far->playText(stopAt(QStringLiteral("7"), QStringLiteral("0-1")));
        // Processes that stop at the id 7 leave the set still to reach: 0-3 without 0-1 is 2-3. As
        // that set is not empty, the dialog must stay open.
        QTRY_COMPARE(sync->toReach(), ProcessSet(QStringLiteral("2-3")));
        QVERIFY(finished.isEmpty());
        m_session->far->playText(stopAt(secondIds, QStringLiteral("2-3")));
        // The dialog ends once no process is left to wait for, whether the last ones reached the
        // line or stopped elsewhere.
        QTRY_COMPARE(finished.count(), 1);
        // The result is read from the spy, which stays valid after the dialog has gone.
        QCOMPARE(finished.first().first().toInt(), result);
        QTRY_VERIFY(guard.isNull());
        // The temporary breakpoint is removed from all four processes for either result.
        QVERIFY(sentSince(*m_session, start).contains(QStringLiteral("delete breakpoint 0-3")));
    }

private:
    // Members are destroyed in reverse order, so the directory declared first outlives the
    // configuration whose files lie in it.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<KyrConfig> m_config;
    std::unique_ptr<ModelSession> m_session;
};

CORVETH_TEST_MAIN(TestBreakpointMonitors)
#include "tst_breakpointmonitors.moc"
