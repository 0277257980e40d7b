// Actions: how answers are counted, how progress moves, what cancelling
// and deleting do, and progress reports that arrive through the road.

#include "modelsession.h"

#include "debugger/model/action.h"
#include "protocol/commands/command.h"
#include "protocol/replies/progressresponse.h"
#include "testmain.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Feeds the action one reply as if the given ranks had sent it, with no command behind it, so a
// test can drive the counting without a session. With more set, the reply announces that further
// parts follow. The reply lives on this stack frame and is gone once the call returns.
void answer(Action &action, const QString &ranks, bool more = false)
{
    Response reply(QStringLiteral("status"));
    reply.setProcesses(ProcessSet(ranks));
    reply.setMore(more);
    action.addResponse(nullptr, &reply);
}

} // namespace

// Most tests here work on a bare Action on the stack and call it directly; those that need a
// command to be sent, or a reply to arrive by the normal route, build a ModelSession.
class TestAction : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }

    void singleProcessCommandsExpectOneAnswerEach()
    {
        Action action;
        // The same rank is added three times on purpose: expected answers add up per call instead
        // of merging into a set, so rank 5 owes three answers and two of them leave the action
        // incomplete.
        for (int i = 0; i < 3; ++i)
            action.addExpectedProcesses(ProcessSet(5));
        QCOMPARE(action.expectedCount(), 3);
        answer(action, QStringLiteral("5"));
        answer(action, QStringLiteral("5"));
        QVERIFY(!action.isComplete());
        answer(action, QStringLiteral("5"));
        QVERIFY(action.isComplete());
    }

    void setAnswersMoveTheProgress()
    {
        Action action;
        QSignalSpy progress(&action, &Action::progressChanged);
        QSignalSpy answers(&action, &Action::newResponse);
        action.addExpectedProcesses(ProcessSet(QStringLiteral("0-7")));
        QCOMPARE(action.expectedCount(), 8);
        // Had the partial reply been counted, progress would already stand at 4 of 8 here and the
        // next answer from 0-3 would push it to 1.0 instead of 0.5.
        answer(action, QStringLiteral("0-3"), true); // partial: seen, not counted
        QCOMPARE(answers.count(), 1);
        QCOMPARE(progress.count(), 0);
        answer(action, QStringLiteral("0-3"));
        QCOMPARE(action.progress(), 0.5);
        answer(action, QStringLiteral("4-7"));
        QVERIFY(action.isComplete());
        QCOMPARE(progress.count(), 2);
    }

    // Signals no one listens to are not emitted; a receiver that joins at
    // any time, however the others left, still hears every answer from
    // then on, even one connected by a receiver of the same answer.
    void receiversHearEveryAnswerAfterTheyConnect()
    {
        // Nine ranks are expected and each is answered exactly once below, some while nobody
        // listens. The closing answeredCount() of 9 shows that the bookkeeping does not depend on
        // receivers.
        Action action;
        action.setMergedResponse(new Response(QStringLiteral("status")));
        action.addExpectedProcesses(ProcessSet(QStringLiteral("0-8")));
        answer(action, QStringLiteral("0")); // heard by no one

        int heard = 0;
        QMetaObject::Connection counting = connect(&action, &Action::newResponse, [&heard] { ++heard; });
        answer(action, QStringLiteral("1"));
        QCOMPARE(heard, 1);
        // Dropping the only receiver takes the action back to having no listener for newResponse;
        // the answer from rank 2 then passes before new ones join.
        disconnect(counting);
        answer(action, QStringLiteral("2"));

        // Connected by name, after every connection of the action went.
        QSignalSpy progress(&action, SIGNAL(progressChanged(double)));
        QSignalSpy merged(&action, SIGNAL(mergedResponse(Command*,Response*)));
        answer(action, QStringLiteral("3"));
        QCOMPARE(progress.count(), 1);
        QCOMPARE(merged.count(), 1);
        // Cuts every connection made from the action's signals, including those of both spies,
        // which is why progress stays at 1 after the next answer.
        action.disconnect();
        answer(action, QStringLiteral("4"));
        QCOMPARE(progress.count(), 1);

        // A receiver that is deleted takes its connection with it.
        {
            QObject receiver;
            connect(&action, &Action::progressChanged, &receiver, [&heard] { ++heard; });
            answer(action, QStringLiteral("5"));
            QCOMPARE(heard, 2);
        }
        answer(action, QStringLiteral("6"));
        QCOMPARE(heard, 2);

        // The progress of an answer connects a receiver of the same answer.
        QSignalSpy answers(&action, &Action::newResponse);
        // Declared outside the lambda because it is captured by reference and must outlive that
        // connection. A default-constructed handle converts to false, so the receiver is connected
        // at the first progress signal only and not once more at each later one.
        QMetaObject::Connection late;
        QMetaObject::Connection once = connect(&action, &Action::progressChanged, [&] {
            if (!late)
                late = connect(&action, &Action::newResponse, [&heard] { ++heard; });
        });
        answer(action, QStringLiteral("7"));
        // The count goes from 2 to 3 only if newResponse is emitted after progressChanged and its
        // receivers are looked up at that point, not before the answer is processed.
        QCOMPARE(heard, 3);
        QCOMPARE(answers.count(), 1);
        disconnect(once);
        disconnect(late);
        answer(action, QStringLiteral("8"));
        QCOMPARE(heard, 3);
        QCOMPARE(answers.count(), 2);
        QCOMPARE(action.answeredCount(), 9);
    }

    void progressRepliesAddTheirShare()
    {
        Action action;
        QSignalSpy progress(&action, &Action::progressChanged);
        QSignalSpy answers(&action, &Action::newResponse);
        action.addExpectedProcesses(ProcessSet(QStringLiteral("0-3")));
        ProgressResponse report;
        report.setName(QStringLiteral("progress"));
        // A report counts for its share of the ranks: 0.25 from one of four gives 0.25 * 1 / 4 =
        // 0.0625. It moves the progress but is no answer, so newResponse stays silent and rank 0
        // still owes its reply.
        report.setProgress(0.25f);
        report.setProcesses(ProcessSet(0));
        action.addResponse(nullptr, &report);
        QCOMPARE(action.progress(), 0.0625);
        QCOMPARE(progress.count(), 1);
        QCOMPARE(answers.count(), 0);
        QCOMPARE(action.answeredCount(), 0);
    }

    // A progress report for an action that expects no answers (its command
    // named no processes) is ignored instead of dividing by zero.
    void progressWithoutExpectedAnswersIsIgnored()
    {
        ModelSession session(2);
        // Guarded by a QPointer because the action is expected to be deleted while the events
        // settle; the pointer then reads null instead of dangling.
        QPointer<Action> action = new Action;
        QSignalSpy progress(action.data(), &Action::progressChanged);
        Command command(QStringLiteral("evaluate expression"), QStringLiteral("debugger"), action);
        command.setResponseRequired(true);
        session.system->sendCommand(command);
        QCOMPARE(action->expectedCount(), 0);

        // The report is played under the command's uid, which ties it to this action although rank
        // 0 was never among the expected ones.
        session.far->play(QStringLiteral("progress-quarter.xml"), command.uid(), QStringLiteral("0"));
        ModelSession::settle();
        QCOMPARE(progress.count(), 0);
        // Expecting nothing, it counts as complete and was finished.
        QVERIFY(action.isNull());
    }

    void cancellingASingleProcessEmptiesTheExpectedSet()
    {
        Action action;
        action.addExpectedProcesses(ProcessSet(3));
        action.addExpectedProcesses(ProcessSet(3));
        // Rank 9 was never expected, yet the count drops from 2 to 0: when only a single process
        // is expected, removal clears everything, repeated entries included. With several ranks,
        // as below, just the named ones go, 4 - 2 = 2.
        action.removeExpectedProcesses(ProcessSet(9));
        QCOMPARE(action.expectedCount(), 0);
        QVERIFY(action.expectedProcesses().isEmpty());
        QVERIFY(action.processesRemoved());

        Action wide;
        wide.addExpectedProcesses(ProcessSet(QStringLiteral("0-3")));
        wide.removeExpectedProcesses(ProcessSet(QStringLiteral("1-2")));
        QCOMPARE(wide.expectedCount(), 2);
        wide.reset();
    }

    void finishingAnActionThatExpectedNothing()
    {
        Action action;
        QStringList order;
        connect(&action, QOverload<Command *, Response *>::of(&Action::mergedResponse), this,
                [&](Command *, Response *merged) { order << (merged ? "merged" : "null merged"); });
        connect(&action, &Action::completeMergedResponse, this, [&] { order << "complete merged"; });
        connect(&action, &Action::actionCompleted, this, [&] { order << "completed"; });
        // With no reply to merge, receivers of mergedResponse still get one call, with a null
        // response they must be ready for, and it comes before actionCompleted.
        // completeMergedResponse is not emitted at all.
        action.finish(nullptr);
        QCOMPARE(order, (QStringList{"null merged", "completed"}));
    }

    void deletingAWaitingActionCancelsItsCommands()
    {
        {
            ModelSession session(2);
            auto *action = new Action;
            Command command(QStringLiteral("get variables"), QStringLiteral("debugger"), action);
            command.setResponseRequired(true);
            command.setProcesses(ProcessSet(QStringLiteral("0-1")));
            session.system->sendCommand(command);
            // Its receivers (often the window deleting it) hear nothing
            // from its destructor but destroyed().
            QStringList heard;
            connect(action, QOverload<Command *, Response *>::of(&Action::mergedResponse), this,
                    [&] { heard << "merged"; });
            connect(action, &Action::completeMergedResponse, this, [&] { heard << "complete merged"; });
            connect(action, &Action::actionCompleted, this, [&] { heard << "completed"; });
            connect(action, &QObject::destroyed, this, [&] { heard << "destroyed"; });
            // Gives the action a merged response that it could still hand out, so the check that
            // only destroyed() is heard means something.
            action->setMergedResponse(new Response(QStringLiteral("variables")));
            // Must be registered before the delete, since the destructor prints the warning;
            // QtTest also fails the test if the message never comes.
            QTest::ignoreMessage(QtWarningMsg, "Internal Error: Action was deleted, but it has pending responses.");
            delete action;
            QCOMPARE(heard, QStringList{"destroyed"});
            QCOMPARE(session.lastSent().name, QStringLiteral("cancel"));
            QVERIFY(session.system->pendingProcesses().isEmpty());
        }
        // Created after the session's block has closed, so it is destroyed at the end of the
        // function with no session left. Its warning therefore carries the extra shutdown
        // sentence.
        Action late;
        late.addExpectedProcesses(ProcessSet(0));
        QTest::ignoreMessage(QtWarningMsg, "Internal Error: Action was deleted, but it has pending responses. "
                                           "This occurred during session shutdown.");
    }
};

CORVETH_TEST_GUILESS_MAIN(TestAction)
#include "tst_action.moc"
