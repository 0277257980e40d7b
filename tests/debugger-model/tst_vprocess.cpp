// The process model: states and their transitions, thread lists and the
// thread table, giving processes up, renumbering, the time-out, frames,
// and the requests of single processes and sets.

#include "modelsession.h"

#include "debugger/model/modelhooks.h"
#include "debugger/model/vprocesslistener.h"
#include "protocol/replies/responsefactory.h"
#include "protocol/replies/statusresponse.h"
#include "protocol/replies/stopresponse.h"
#include "testmain.h"

#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

namespace {

// Drives the process model through a ModelSession and checks its static process sets, the commands
// it sends and what it tells its listener. Commands go to session.far, where a reply is either
// scripted under the command's name beforehand or played by the test itself; settle() then lets it
// arrive before the results are read. ProcessHooks and ProcessListener install themselves when
// constructed and note events as short strings. Since the process sets are static, the tests build
// a session of their own wherever they need processes.
class ProcessHooks : public ModelHooks
{
public:
    ProcessHooks() { install(this); }
    void logEvent(int kind, const QString &text, const ProcessSet &ranks) override
    {
        // The second arg() fills both remaining places in one pass, so a "%3" inside the text
        // would not be taken for a place. A result reads "8 Live Snapshot 0": kind, text, ranks.
        events << QStringLiteral("%1 %2 %3").arg(kind).arg(text, ranks.toString());
    }
    int focusMode() const override { return focus; }
    QStringList events;
    int focus = 0;
};

class ProcessListener : public VProcessListener
{
public:
    ProcessListener() { VProcess::setListener(this); }
    // Taking the listener back keeps the model from calling an object that is gone.
    ~ProcessListener() override { VProcess::setListener(nullptr); }
    void receiveStop(StopResponse *stop) override
    {
        // A stop of rank 2 in state 13 is noted as "2:13"; one without a status gets state 0.
        stops << QStringLiteral("%1:%2").arg(stop->processes().toString()).arg(stop->status() ? stop->status()->state() : 0);
    }
    void receiveThreads(VProcess *process, ThreadsResponse *threads, bool) override
    {
        // -1 marks a missing list, which keeps it apart from a list with no threads, noted as 0.
        threadLists << QStringLiteral("%1:%2").arg(process->rank()).arg(threads ? threads->count() : -1);
    }
    QStringList stops;
    QStringList threadLists;
};

// Parses the two-thread fixture for rank 0 with its active index replaced by the given one, so
// out-of-range values can be tried. The cast relies on the fixture being a thread list. The shared
// pointer gives the test its own hold on the reply, which it can still read after handing it to a
// process.
QExplicitlySharedDataPointer<ThreadsResponse> threadsWithActive(int active)
{
    QString text = ScriptedLSystem2Impl::fixtureText(QStringLiteral("threads-two.xml"));
    text.replace(QLatin1String("{uid}"), QLatin1String("1")).replace(QLatin1String("{nodes}"), QLatin1String("0"));
    text.replace(QLatin1String("active=\"0\""), QStringLiteral("active=\"%1\"").arg(active));
    return QExplicitlySharedDataPointer<ThreadsResponse>(
        static_cast<ThreadsResponse *>(ResponseFactory::createResponse(text)));
}

} // namespace

class TestVProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }

    void timeoutIsReadOnce()
    {
        qunsetenv("KYR_PROCESS_TIMEOUT");
        qputenv("KYR_NO_TIMEOUT", "1");
        {
            // The sessions stand in blocks of their own so that each is gone before the
            // environment changes and the next one is built under the new setting.
            ModelSession session(1);
            QVERIFY(!vprocessAt(0)->hasTimer());
            QCOMPARE(VProcess::processTimeout(), -1); // not read while time-outs are off
            vprocessAt(0)->startTimeout();
            QVERIFY(!vprocessAt(0)->findChild<QTimer *>());
        }
        // The value counts, not just the presence of the variable: "off" leaves time-outs on.
        qputenv("KYR_NO_TIMEOUT", "off");
        {
            ModelSession session(2);
            VProcess *process = vprocessAt(0);
            // hasTimer() says that the process may time out, not that a QTimer exists; the object
            // appears with the first startTimeout().
            QVERIFY(process->hasTimer());
            QCOMPARE(VProcess::processTimeout(), 15000);
            // The timer is made when first started, and only for that process.
            QVERIFY(!process->findChild<QTimer *>());
            process->startTimeout();
            const auto *timer = process->findChild<QTimer *>();
            QVERIFY(timer);
            QVERIFY(timer->isActive() && timer->isSingleShot());
            QCOMPARE(timer->interval(), 15000);
            process->stopTimeout();
            QVERIFY(!timer->isActive());
            // Starting again reuses the stopped timer, so the pointer taken above stays valid and
            // no second child appears.
            process->startTimeout();
            QCOMPARE(process->findChildren<QTimer *>().size(), 1);
            QVERIFY(timer->isActive());
            QVERIFY(!vprocessAt(1)->findChild<QTimer *>());
        }
        qputenv("KYR_PROCESS_TIMEOUT", "0");
        ModelSession session(1);
        // The 0 in the environment does not become the time-out; it is 15000 as before.
        QCOMPARE(VProcess::processTimeout(), 15000);
        // Changes to the environment outlast the test function, so they are undone for the tests
        // that follow.
        qunsetenv("KYR_PROCESS_TIMEOUT");
        qunsetenv("KYR_NO_TIMEOUT");
    }

    void tableLookups()
    {
        ModelSession session(3);
        // vprocessAt() goes by place in the table and fromRank() by rank. The two agree here and
        // part once ranks are renumbered, as renumbering() shows.
        QVERIFY(!vprocessAt(-1));
        QVERIFY(!vprocessAt(3));
        QVERIFY(!VProcess::fromRank(-1));
        QCOMPARE(VProcess::fromRank(2), vprocessAt(2));
        QCOMPARE(VProcess::highestRank(), 2);
        // Without a current process the rank is -6. The session makes one current only when asked
        // to, as in aFrameChangeReachesTheRightProcesses.
        QCOMPARE(currentProcessRank(), -6);
    }

    void threadListsArriveThroughTheRoad()
    {
        ModelSession session(2);
        ProcessListener listener;
        session.far->answer(QStringLiteral("get threads"), QStringLiteral("threads-two.xml"));
        VProcess *process = vprocessAt(0);
        process->getThreads();
        ModelSession::settle();
        QCOMPARE(listener.threadLists, QStringList{QStringLiteral("0:2")});
        QVERIFY(process->hasValidThreads());
        QCOMPARE(process->threadCount(), 2);
        // The second thread has the id 4 at index 1, so a mix-up of index and id would show.
        QCOMPARE(process->threadLabel(1), QStringLiteral("4"));
        QCOMPARE(process->indexOfThreadId(4), 1);
        QCOMPARE(process->hiddenThreadCount(), 1);
        QCOMPARE(process->currentThreadId(), 1);
        QCOMPARE(process->currentFrameDepth(), 1);
        QCOMPARE(process->currentPosition().function, QStringLiteral("work"));

        // Running makes the list invalid; the single form releases it.
        process->setRunning(true);
        QVERIFY(!process->threadsResponse());
        QVERIFY(!VProcess::threadsValidProcesses().contains(0));
    }

    void anInvalidCurrentThreadIsRepaired_data()
    {
        // The fixture has two threads, so the valid indexes are 0 and 1; the rows lie just outside
        // on either side.
        QTest::addColumn<int>("active");
        QTest::newRow("none") << -1;
        QTest::newRow("one past the end") << 2;
    }
    void anInvalidCurrentThreadIsRepaired()
    {
        QFETCH(int, active);
        ModelSession session(1);
        // The expectation has to stand before the call that warns, and the test fails if the
        // warning does not come.
        QTest::ignoreMessage(QtWarningMsg, "Warning: Received invalid thread id");
        const auto threads = threadsWithActive(active);
        vprocessAt(0)->setThreadsResponse(threads.data());
        // The repair is made in the reply itself, not only in the process that received it.
        QCOMPARE(threads->currentIndex(), 0);
        QCOMPARE(vprocessAt(0)->currentThreadIndex(), 0);
    }

    void givingProcessesUp()
    {
        ModelSession session(4);
        ProcessListener listener;
        VProcess::markFinished(ProcessSet(3));
        // The stop told for rank 3 is dropped here, so the list compared below holds only what the
        // second call adds.
        listener.stops.clear();
        VProcess::markFinished(ProcessSet(QStringLiteral("2-3")));
        // Rank 3 was given up before, so the stop names rank 2 alone. Repeating the call below
        // adds no stop at all.
        QCOMPARE(listener.stops, QStringList{QStringLiteral("2:13")});
        QCOMPARE(VProcess::failedProcesses(), ProcessSet(QStringLiteral("2-3")));
        VProcess::markFinished(ProcessSet(QStringLiteral("2-3")));
        QCOMPARE(listener.stops.size(), 1);
        QVERIFY(!VProcess::allFinished());

        // An exit reported later takes a process off the failed set.
        VProcess::playProcesses(ProcessSet(QStringLiteral("0-1")), false);
        // This exit answers the play command by its uid, while the one for rank 2 comes with uid
        // -1, as an answer to no command. Both must be taken in.
        session.far->play(QStringLiteral("stop-exited.xml"), session.lastSent().uid, QStringLiteral("0-1"));
        session.far->play(QStringLiteral("stop-exited.xml"), -1, QStringLiteral("2"));
        ModelSession::settle();
        QVERIFY(VProcess::allFinished());
        // Rank 2 moves from the failed to the exited set. All four count as finished, three by
        // exit and rank 3 by having been given up.
        QCOMPARE(VProcess::failedProcesses(), ProcessSet(3));
        QCOMPARE(VProcess::exitedProcesses(), ProcessSet(QStringLiteral("0-2")));
    }

    void stopsWithSigintInterrupt()
    {
        ModelSession session(2);
        // The processes have to run first, as a pause is sent to running ones only; without this
        // there would be no pending pause for the stop to settle.
        VProcess::playProcesses(ProcessSet(QStringLiteral("0-1")), false);
        VProcess::pauseProcesses(ProcessSet(QStringLiteral("0-1")), false);
        QCOMPARE(VProcess::pausePendingProcesses(), ProcessSet(QStringLiteral("0-1")));
        session.far->play(QStringLiteral("stop-interrupted.xml"), -1, QStringLiteral("0-1"));
        ModelSession::settle();
        QCOMPARE(VProcess::interruptedProcesses(), ProcessSet(QStringLiteral("0-1")));
        QVERIFY(VProcess::pausePendingProcesses().isEmpty());
        QCOMPARE(VProcess::pausedProcesses(), ProcessSet(QStringLiteral("0-1")));
    }

    void renumbering()
    {
        ModelSession session(3);
        VProcess::markFinished(ProcessSet(1));
        // The map goes from old rank to new. Rank 2 is not in it and keeps its number, so 0, 1, 2
        // become 5, 4, 2 while the places in the table stay the same.
        VProcess::remapRanks(QMap<int, int>{{0, 5}, {1, 4}});
        QCOMPARE(vprocessAt(0)->rank(), 5);
        QCOMPARE(vprocessAt(1)->rank(), 4);
        QCOMPARE(vprocessAt(2)->rank(), 2);
        QCOMPARE(VProcess::highestRank(), 5);
        QCOMPARE(VProcess::allProcesses(), ProcessSet(QStringLiteral("2,4-5")));
        QCOMPARE(VProcess::finishedProcesses(), ProcessSet(4));
        // The finished set follows the process to rank 4, while the failed set still holds the old
        // number 1.
        QCOMPARE(VProcess::failedProcesses(), ProcessSet(1));
    }

    void indexBrackets()
    {
        QCOMPARE(VProcess::bracketForFile(QStringLiteral("solver.F90")), QLatin1Char('('));
        QCOMPARE(VProcess::bracketForFile(QStringLiteral("main.cpp")), QLatin1Char('['));
        // With no file name the language decides: 2 and 5 give a square bracket and 3 a round one.
        // A known ending such as .F90 or .cpp decides by itself.
        VProcess::setLanguage(2);
        QCOMPARE(VProcess::bracketForFile(QString()), QLatin1Char('['));
        VProcess::setLanguage(5);
        QCOMPARE(VProcess::indexBracket(), QLatin1Char('['));
        VProcess::setLanguage(3);
        QCOMPARE(VProcess::indexBracket(), QLatin1Char('('));
    }

    void framesAreSelectedWithoutNeedlessRequests()
    {
        ModelSession session(1);
        VProcess *process = vprocessAt(0);
        const auto threads = threadsWithActive(0);
        process->setThreadsResponse(threads.data());
        // Counted after the thread list is set, so that only commands caused by choosing frames
        // make a difference.
        const int before = session.far->sent.size();
        // Thread 0 already stands on frame 0, so there is nothing to send.
        process->setFrameInThread(0, 0);
        QCOMPARE(session.far->sent.size(), before);
        // With true as the last argument the frame changes in the model only; the backend is not
        // told.
        process->setFrameInThread(1, 0, true);
        QCOMPARE(process->currentFrame(), 1);
        QCOMPARE(session.far->sent.size(), before);
        process->setFrameInThread(1, 1);
        // The command names the second thread as 2, although indexOfThreadId() knows it by the id
        // 4.
        QCOMPARE(session.describeLast(), QStringLiteral("set frame in thread debugger 0 -: frame index=1; thread id=2"));
        process->setFrameByDepth(5, true);
        // One more than before comes from the frame command above; the silent depth change adds
        // none.
        QCOMPARE(session.far->sent.size(), before + 1);
        process->setFrameByDepth(5, false);
        QCOMPARE(session.describeLast(), QStringLiteral("set depth debugger 0 -: depth=5"));
    }

    // A frame chosen for the current process in group focus: the process
    // selects it in its current thread, its other threads that stand on
    // the same stack follow, and the processes whose threads are not known
    // are asked, in one command, to stand on the stack down to it. A
    // current thread without frames has no frame to choose: nothing is
    // sent, neither the frame nor an empty stack.
    void aFrameChangeReachesTheRightProcesses_data()
    {
        QTest::addColumn<bool>("frames");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("frames") << true
                                << QStringList{QStringLiteral("set frame 0: frame index=1"),
                                               QStringLiteral("set frame in thread 0: frame index=1; thread id=2"),
                                               QStringLiteral("set thread by stack 1-2: main /src/a.c:3")};
        QTest::newRow("no frames") << false << QStringList();
    }
    void aFrameChangeReachesTheRightProcesses()
    {
        QFETCH(bool, frames);
        QFETCH(QStringList, sent);
        ModelSession session(3, true);
        VProcess *current = VProcess::current();
        QCOMPARE(current, vprocessAt(0));
        QString text = ScriptedLSystem2Impl::fixtureText(QStringLiteral("threads-two.xml"));
        text.replace(QLatin1String("{uid}"), QLatin1String("1")).replace(QLatin1String("{nodes}"), QLatin1String("0"));
        if (!frames)
            text.replace(QRegularExpression(QStringLiteral("<response name=\"stack\" frame=\"0\">.*?</response>\\s*</response>"),
                                            QRegularExpression::DotMatchesEverythingOption),
                         QStringLiteral("<response name=\"stack\" frame=\"0\"/></response>"));
        const QExplicitlySharedDataPointer<ThreadsResponse> threads(
            static_cast<ThreadsResponse *>(ResponseFactory::createResponse(text)));
        // Makes sure that the edited text still parses as two threads, so that an empty list of
        // commands cannot come from a broken fixture.
        QVERIFY(threads && threads->count() == 2);
        QCOMPARE(threads->at(0)->stack()->frameVector().isEmpty(), !frames);
        current->setThreadsResponse(threads.data());
        // Forgets whatever was sent while the session and the thread list were set up.
        session.far->sent.clear();
        current->setFrame(1);
        // Follows setFrame() because it spreads the frame chosen there, here frame 1, to the other
        // threads and processes.
        current->syncFramesFromCurrent();
        QStringList commands;
        for (const SentText &entry : session.far->sent) {
            QDomDocument document;
            document.setContent(entry.text);
            QStringList parts;
            for (QDomElement p = document.documentElement().firstChildElement(); !p.isNull();
                 p = p.nextSiblingElement()) {
                // A parameter without child elements is written as name=value. One with children
                // is a stack, and its items become "function file:line", as in "main /src/a.c:3".
                if (p.firstChildElement().isNull()) {
                    parts << p.attribute(QStringLiteral("name")) + QLatin1Char('=') + p.text();
                    continue;
                }
                for (QDomElement item = p.firstChildElement(); !item.isNull(); item = item.nextSiblingElement())
                    parts << QStringLiteral("%1 %2:%3").arg(item.attribute(QStringLiteral("function")),
                                                         item.attribute(QStringLiteral("file")),
                                                         item.attribute(QStringLiteral("line")));
            }
            commands << QStringLiteral("%1 %2: %3").arg(entry.name, entry.nodes, parts.join(QLatin1String("; ")));
        }
        QCOMPARE(commands, sent);
    }

    void synchronisingARunningProcessWarns()
    {
        ModelSession session(1);
        vprocessAt(0)->setRunning(true);
        QTest::ignoreMessage(QtWarningMsg, "Rank: 0: Can't synchronize stack frames - the process is not paused.");
        vprocessAt(0)->setThreadByStack(QList<Position>{Position(QStringLiteral("main"))});
        vprocessAt(0)->setRunning(false);
        // The process is paused again but has no thread list, so the second check refuses.
        // Messages are matched to the letter, and this one has no colon after "Rank".
        QTest::ignoreMessage(QtWarningMsg, "Rank 0: Can't synchronize stack frames - no threads data for process.");
        vprocessAt(0)->setThreadByStack(QList<Position>{Position(QStringLiteral("main"))});
    }

    void executionOfOneProcessAndOfSets()
    {
        ModelSession session(3);
        ProcessHooks hooks;
        vprocessAt(1)->setRunning(true);
        VProcess::markFinished(ProcessSet(2));
        const int before = session.far->sent.size();
        // Rank 1 runs already, so playing it sends no command and logs no event.
        vprocessAt(1)->play();
        QCOMPARE(session.far->sent.size(), before);
        QVERIFY(hooks.events.isEmpty());

        VProcess::playProcesses(ProcessSet(QStringLiteral("0-2")), true);
        // Of the three ranks, 1 is running and 2 is finished, which leaves rank 0 for both the
        // command and the logged event.
        QCOMPARE(session.describeLast(), QStringLiteral("play debugger 0 yes: "));
        QCOMPARE(hooks.events, QStringList{QStringLiteral("1 Play 0")});
        // The process counts as running as soon as the command is sent; no answer has come.
        QVERIFY(vprocessAt(0)->isRunning());

        vprocessAt(1)->pause();
        vprocessAt(1)->pause(); // already pending
        QCOMPARE(session.sentNames().count(QStringLiteral("pause")), 1);
        // The pause of rank 1 is still pending from above, so only rank 0 is asked.
        VProcess::pauseProcesses(ProcessSet(QStringLiteral("0-1")), true);
        QCOMPARE(hooks.events.last(), QStringLiteral("8 Live Snapshot 0"));
        QCOMPARE(session.describeLast(), QStringLiteral("pause debugger 0 -: "));

        VProcess::stepOutProcesses(ProcessSet(QStringLiteral("0-2")), -1); // none paused
        QCOMPARE(session.sentNames().count(QStringLiteral("step out")), 0);
        session.system->cancelOutstandingCommands(VProcess::allProcesses());
    }

    void setRequests_data()
    {
        // The number picks the case of the switch in setRequests(), so a row and its case must be
        // changed together; the rows are not in numeric order.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("written");
        QTest::newRow("hit count limits as texts") << 0
            << "set hit count limits debugger 0-1 -: breakpoint=7; startAfter=3; stopAfter=0; triggerEvery=1";
        // A trailing backslash gets a space after it in the process-set forms
        // of "set condition" and "set variable" only.
        QTest::newRow("set condition to a set") << 1
            << "set condition debugger 0-1 yes: breakpoint=7; condition=a\\ ";
        // The line break becomes a space, but the closing backslash stays last, with no space
        // after it.
        QTest::newRow("set condition in one process") << 4
            << "set condition debugger 1 yes: breakpoint=7; condition=a b\\";
        QTest::newRow("set variable in a set") << 5
            << "set variable debugger 0-1 yes: value=a\\ ; variable=v";
        QTest::newRow("set variable in one process") << 6
            << "set variable debugger 1 yes: value=a b\\; variable=v";
        QTest::newRow("parallel stacks in thread focus") << 2
            << "get parallel stack model debugger 0-1 yes: currentGroupRanks=0; focus=thread; full=no";
        QTest::newRow("step into with a depth") << 3
            << "step into debugger 0-1 yes: depth=2; step type=instruction";
    }
    void setRequests()
    {
        QFETCH(int, which);
        QFETCH(QString, written);
        ModelSession session(2);
        ProcessHooks hooks;
        // The focus reaches the model through the hooks; 2 is what appears as "focus=thread" in
        // the parallel stack row.
        hooks.focus = 2;
        const ProcessSet both(QStringLiteral("0-1"));
        switch (which) {
        // The call gives 3, 1, 0 after the breakpoint, and they arrive as startAfter=3,
        // triggerEvery=1 and stopAfter=0, so the order written is not the order passed.
        case 0: VProcess::setHitCountLimits(both, 7, 3, 1, 0); break;
        case 1: VProcess::setCondition(both, 7, QString(), -1, QStringLiteral("a\\")); break;
        case 2: VProcess::getParallelStackModel(both, ProcessSet(0), false, nullptr); break;
        case 3: VProcess::stepIntoProcesses(both, 0, 2); break;
        case 4: vprocessAt(1)->setCondition(7, QString(), -1, QStringLiteral("a\nb\\")); break;
        case 5: VProcess::setVariableForProcesses(both, QStringLiteral("v"), QStringLiteral("a\\")); break;
        case 6: vprocessAt(1)->setVariable(QStringLiteral("v"), QStringLiteral("a\nb\\")); break;
        }
        QCOMPARE(session.describeLast(), written);
        // Some of these commands wait for an answer that is never played, so they are cancelled
        // while the session still exists.
        session.system->cancelOutstandingCommands(both);
    }
};

CORVETH_TEST_GUILESS_MAIN(TestVProcess)
#include "tst_vprocess.moc"
