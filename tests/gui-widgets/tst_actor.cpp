// Actors and their actions against a session over the scripted launch
// side: busy and idle transitions, silent actions, the cancellation of
// superseded requests (the "cancel" commands they send), progress, and
// what the actor's destruction does.

#include "modelsession.h"

#include "gui/actor.h"
#include "gui/actoraction.h"
#include "protocol/commands/command.h"
#include "testmain.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

// Adds nothing to ActorAction except a meta-object of its own, so that its class name differs from
// the base class. The warning awaited in aNewRequestCancelsTheRunningOnes ends in this name.
class LocalsRequestAction : public ActorAction
{
    Q_OBJECT

public:
    using ActorAction::ActorAction;
};

namespace {

// The actor's notifications in order.
struct ActorRecord
{
    // The lambdas capture this, so they go on writing to the record built here; a copy of it would
    // receive nothing.
    explicit ActorRecord(Actor &actor)
    {
        QObject::connect(&actor, &Actor::busy, [this] { events << QStringLiteral("busy"); });
        QObject::connect(&actor, &Actor::idle, [this] { events << QStringLiteral("idle"); });
        // The bool is formatted as a number: the entries read "busyChanged 1" and "busyChanged 0".
        QObject::connect(&actor, &Actor::busyChanged,
                         [this](bool busy) { events << QStringLiteral("busyChanged %1").arg(busy); });
        // Progress has a list of its own, so that it can't disturb the exact comparisons of
        // events.
        QObject::connect(&actor, &Actor::progressChanged, [this](double p) { progress << p; });
    }
    QStringList events;
    QList<double> progress;
};

// Sends a request for the ranks that stays unanswered.
void sendActorRequest(ModelSession &session, Action *action, const QString &ranks)
{
    // The action is named as the command's receiver, which ties the request to it: from here on it
    // waits for the ranks given and counts as running.
    Command command(QStringLiteral("get locals"), QStringLiteral("debugger"), action);
    command.setResponseRequired(true);
    command.setProcesses(ProcessSet(ranks));
    session.system->sendCommand(command);
}

// Matches whole names, so the "get locals" requests of the same session are not counted.
int countSent(const ModelSession &session, const QString &name)
{
    return session.sentNames().count(name);
}

} // namespace

// Tests that send requests declare the session before the actor, so the actor is destroyed while
// the session still exists. They then compare three views of one step: the recorded signals, the
// QPointers that turn null when an action is deleted, and the number of "cancel" commands sent.
class TestActor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }

    void anActorWithoutActions()
    {
        // The session is there so that a "cancel" sent by mistake would be seen.
        ModelSession session(2);
        Actor actor;
        ActorRecord record(actor);
        actor.cancel();
        QVERIFY(!actor.hasRunningActions(true));
        QVERIFY(record.events.isEmpty());
        QCOMPARE(countSent(session, QStringLiteral("cancel")), 0);
    }

    void busyAndIdleTransitions()
    {
        Actor actor;
        ActorRecord record(actor);
        // The second argument makes the action silent.
        auto *silent = new ActorAction(&actor, true);
        QVERIFY(record.events.isEmpty());
        delete silent;
        // A silent action doesn't announce its start, but its end is still reported: idle comes
        // here without a busy before it.
        QCOMPARE(record.events, (QStringList{"idle", "busyChanged 0"}));

        record.events.clear();
        auto *loud = new LocalsRequestAction(&actor);
        QCOMPARE(record.events, (QStringList{"busy", "busyChanged 1"}));
        QCOMPARE(actor.actions(), (QList<ActorAction *>{loud}));
        QVERIFY(loud->actor() == &actor);
        // Created but not sent: it expects nothing and counts as complete.
        QVERIFY(!actor.hasRunningActions(true));
        delete loud;
        QVERIFY(actor.actions().isEmpty());
    }

    void aNewRequestCancelsTheRunningOnes()
    {
        ModelSession session(4);
        Actor actor;
        ActorRecord record(actor);
        // Registered before they are sent, neither cancels the other.
        QPointer<ActorAction> first = new LocalsRequestAction(&actor);
        QPointer<ActorAction> background = new ActorAction(&actor, true);
        sendActorRequest(session, first, QStringLiteral("0-1"));
        sendActorRequest(session, background, QStringLiteral("2-3"));
        QVERIFY(actor.hasRunningActions(false));
        // Drops the busy pair that the first action caused, leaving only what the next
        // registration emits.
        record.events.clear();

        // Must precede the constructor that logs the warning; Qt Test also fails the test if the
        // message never comes.
        QTest::ignoreMessage(QtWarningMsg, "registerAction called while an action is still running: "
                                           "LocalsRequestAction");
        // Registration happens in the constructor, and the superseded actions are deleted before
        // it returns. The checks below need no event loop, and a plain pointer to either action
        // would dangle by then.
        auto *next = new LocalsRequestAction(&actor);
        QVERIFY(!first);
        QVERIFY(!background);
        QCOMPARE(countSent(session, QStringLiteral("cancel")), 2);
        QCOMPARE(actor.actions(), (QList<ActorAction *>{next}));
        // Each cancelled action left the actor idle as it went; the new
        // action is appended without a second busy.
        QCOMPARE(record.events, (QStringList{"idle", "busyChanged 0", "idle", "busyChanged 0"}));
    }

    void silentActionsMayGoOn()
    {
        ModelSession session(4);
        Actor actor;
        // Set by name to show that the property is declared: an unknown name would only create a
        // dynamic property, which the getter would not see.
        actor.setProperty("simultaneousSilentActionsAllowed", true);
        QVERIFY(actor.simultaneousSilentActionsAllowed());
        QPointer<ActorAction> first = new LocalsRequestAction(&actor);
        QPointer<ActorAction> background = new ActorAction(&actor, true);
        sendActorRequest(session, first, QStringLiteral("0"));
        sendActorRequest(session, background, QStringLiteral("1"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("registerAction called while an action"));
        new LocalsRequestAction(&actor);
        QVERIFY(!first);
        QVERIFY(background);
        // Only the request of rank 0 was cancelled; the silent one on rank 1 still waits.
        QCOMPARE(countSent(session, QStringLiteral("cancel")), 1);
        // The argument says whether silent actions count. The only action still waiting is silent,
        // so true finds it and false does not; the newest action was never sent.
        QVERIFY(actor.hasRunningActions(true));
        QVERIFY(!actor.hasRunningActions(false));
        // The permission covers new registrations only: an explicit cancel ends silent actions
        // too.
        actor.cancel();
        QVERIFY(!background);
    }

    void simultaneousActionsAreLeftAlone()
    {
        ModelSession session(2);
        Actor actor;
        actor.setSimultaneousActionsAllowed(true);
        ActorRecord record(actor);
        QPointer<ActorAction> first = new LocalsRequestAction(&actor);
        sendActorRequest(session, first, QStringLiteral("0"));
        auto *second = new LocalsRequestAction(&actor);
        sendActorRequest(session, second, QStringLiteral("1"));
        QVERIFY(first);
        QCOMPARE(countSent(session, QStringLiteral("cancel")), 0);
        // Two actions, but one busy pair: the second joined an actor that was already busy.
        QCOMPARE(record.events, (QStringList{"busy", "busyChanged 1"}));
        // Allowing simultaneous actions doesn't shield them from an explicit cancel, which sends
        // one command for each of the two requests.
        actor.cancel();
        QVERIFY(actor.actions().isEmpty());
        QCOMPARE(countSent(session, QStringLiteral("cancel")), 2);
        QCOMPARE(record.events.last(), QStringLiteral("busyChanged 0"));
    }

    void progressReachesTheActor()
    {
        ModelSession session(2);
        Actor actor;
        ActorRecord record(actor);
        auto *action = new ActorAction(&actor);
        sendActorRequest(session, action, QStringLiteral("0-1"));
        Response reply(QStringLiteral("variables"));
        reply.setProcesses(ProcessSet(0));
        // Hands the reply straight to the action, past the launch side. One of the two ranks asked
        // has then answered, which gives 1 / 2 = 0.5.
        action->addResponse(nullptr, &reply);
        QCOMPARE(record.progress, QList<double>{0.5});
        // Rank 1 never answers, so the action is still waiting; this ends it while the record and
        // the session exist.
        actor.cancel();
    }

    void destroyingAnActorOutsideASessionDeletesItsActions()
    {
        // Declared outside the inner block so that they outlive the actor and can show that its
        // destructor deleted both actions.
        QPointer<ActorAction> first;
        QPointer<ActorAction> second;
        {
            Actor actor;
            first = new ActorAction(&actor);
            second = new ActorAction(&actor, true);
            actor.cancel();  // no session: nothing to cancel
            QVERIFY(first && second);
        }
        QVERIFY(!first);
        QVERIFY(!second);
    }
};

CORVETH_TEST_MAIN(TestActor)
#include "tst_actor.moc"
