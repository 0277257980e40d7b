// Whole conversations between the system model and a scripted launch side:
// a session starts ("init started", then "init succeeded" with its
// processes), a group steps and stops at a breakpoint, variables are asked
// for through an action and merged, an error reply reaches the user, and
// the session shuts down.

#include "modelsession.h"

#include "common/errors/stringexceptionhandleraccess.h"
#include "debugger/model/action.h"
#include "debugger/model/modelhooks.h"
#include "debugger/model/shutdownprogress.h"
#include "debugger/model/vprocesslistener.h"
#include "protocol/replies/exception.h"
#include "protocol/replies/stopresponse.h"
#include "protocol/replies/variablesresponse.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Lets the model reach the handler object given to setStringExceptionHandler(). The other hooks
// keep their base behaviour.
class SessionHooks : public ModelHooks
{
public:
    std::shared_ptr<SessionExceptionHandler> stringExceptionHandler(QObject *handler) override
    {
        return StringExceptionHandlerAccess::forHandler(handler);
    }
};

// Registers itself as the process listener for as long as it lives and unregisters in its
// destructor, so VProcess keeps no pointer to a dead listener. Stops are stored as process-set
// texts in order of arrival, which shows whether they came singly or merged.
class StopListener : public VProcessListener
{
public:
    StopListener() { VProcess::setListener(this); }
    ~StopListener() override { VProcess::setListener(nullptr); }
    int getStackDepthOfCurrentFrame() override { return 1; }
    void receiveStop(StopResponse *stop) override { stops << stop->processes().toString(); }
    QStringList stops;
};

// A variables view: the answers of all processes become one reply.
class VariablesAction : public Action
{
public:
    // Makes the first reply the merge target and does nothing with later ones itself. The joined
    // set "0-1" that the test expects is therefore built outside this override. Nothing here
    // depends on the reply's kind, so the test uses the class for stops as well as for variables.
    void handleResponse(Command *, Response *response) override
    {
        if (!mergedResponse())
            setMergedResponse(response);
    }
};

// Fills the shared table of answers for a scripted launch. It clears the table first so that no
// answer from an earlier caller remains. The tests call it before they make their ModelSession, so
// the answers are in place from the session's construction on.
void presetImmediateLaunch()
{
    QHash<QString, QVariant> &preset = ScriptedLSystem2Impl::presetAnswers();
    preset.clear();
    preset.insert(QStringLiteral("startTreeServer"), true);
    preset.insert(QStringLiteral("initFileNames"), true);
    preset.insert(QStringLiteral("isImmediateLaunch"), true);
    preset.insert(QStringLiteral("isBulkLaunch"), true);
    preset.insert(QStringLiteral("letVSystemBroadcastInit"), true);
    preset.insert(QStringLiteral("getBroadcastInitialDataParameters"), QVariantMap());
    preset.insert(QStringLiteral("hasTreeServerStream"), true);
}

// Starts a session of two processes and brings it to the point where its
// process model exists.
void startTwoProcesses(ModelSession &session)
{
    session.system->startSession(QString(), false, false);
    // The replies go in the order a start-up has: connections for paths 0.1 and 0.2, then "init
    // started" from 0.1, then the success reply. The start-up test compares the resulting signals
    // in sequence, so changing this order changes what it sees.
    session.far->playText(QStringLiteral("<response name=\"connection established\"><host path=\"0.1\" "
                                         "names=\"node1\"/><host path=\"0.2\" names=\"node2\"/></response>"));
    session.far->playText(QStringLiteral("<response name=\"init started\" path=\"0.1\" backend_version=\"1.0\"/>"));
    session.far->play(QStringLiteral("init-succeeded-two.xml"), -1, QString());
    ModelSession::settle();
}

} // namespace

class TestConversations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }
    // Qt Test runs this after each test function, also when a failed check has left it early.
    // Preset answers, hooks and process groups are static state and would otherwise reach the next
    // test.
    void cleanup()
    {
        ScriptedLSystem2Impl::presetAnswers().clear();
        ModelHooks::install(nullptr);
        VProcessGroup::deleteAll();
    }

    void aSessionStartsAndItsProcessesAppear()
    {
        presetImmediateLaunch();
        ModelSession session(0, false, 2);
        // All five signals write to one list, so the test checks their order relative to each
        // other and not just that each one came. They are connected before startTwoProcesses(),
        // which triggers them.
        QStringList order;
        VSystem2 *system = session.system.get();
        connect(system, &VSystem2::debuggersStarting, this, [&] { order << QStringLiteral("starting"); });
        connect(system, &VSystem2::processesConnected, this, [&](int n) { order << QStringLiteral("connected %1").arg(n); });
        connect(system, &VSystem2::initStarted, this, [&] { order << QStringLiteral("init started"); });
        connect(system, &VSystem2::processesReady, this, [&](int n) { order << QStringLiteral("ready %1").arg(n); });
        connect(system, &VSystem2::allDone, this, [&] { order << QStringLiteral("all done"); });
        startTwoProcesses(session);

        QCOMPARE(order, (QStringList{QStringLiteral("starting"), QStringLiteral("connected 2"),
                                     QStringLiteral("init started"), QStringLiteral("ready 2"),
                                     QStringLiteral("all done")}));
        // Compares the first three command names and leaves open what is sent after them.
        QCOMPARE(session.sentNames().mid(0, 3), (QStringList{QStringLiteral("initial_data"), QStringLiteral("init"),
                                                             QStringLiteral("hold connections")}));
        QVERIFY(session.far->calls.contains(QStringLiteral("launch")));
        QCOMPARE(VProcess::allProcesses(), ProcessSet(QStringLiteral("0-1")));
        QVERIFY(session.system->isStartupComplete());
        // Start-up is over: its time-out no longer runs.
        QVERIFY(!session.system->isStartupTimerRunning());
        session.system->cancelOutstandingCommands(VProcess::allProcesses());
    }

    // Takes one group through a step, a merged stop and a merged variables request. Each part
    // registers its scripted answer before sending the command, and settle() then delivers the
    // replies before the results are checked.
    void aGroupStepsStopsAndShowsItsVariables()
    {
        presetImmediateLaunch();
        ModelSession session(0, false, 2);
        startTwoProcesses(session);
        // Drops whatever start-up still waits for, so that the final check for no pending
        // processes speaks about the commands sent below.
        session.system->cancelOutstandingCommands(VProcess::allProcesses());
        // The group is not deleted here: cleanup() removes it through VProcessGroup::deleteAll().
        auto *all = new VProcessGroup(QStringLiteral("All"), QColor());
        all->addProcesses(VProcess::allProcesses());
        all->setCurrentProcessByIndex(0);
        StopListener listener;

        // The step goes out once for the group; the two stops that come
        // back (one per process) pause both.
        session.far->answerSplit(QStringLiteral("step over"), QStringLiteral("stop-at-breakpoint.xml"),
                                 QStringList{QStringLiteral("0"), QStringLiteral("1")});
        all->stepover(1);
        // Checked before settle(), while the step is still the last command sent. One command for
        // "0-1" shows that the group did not send one per process.
        QCOMPARE(session.describeLast(), QStringLiteral("step over debugger 0-1 yes: depth=1; step type=sourceline"));
        ModelSession::settle();
        // The listener gets "0" and "1" as two entries. The action further down gets the same pair
        // of answers as one entry, "0-1", because its replies are merged.
        QCOMPARE(listener.stops, (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
        QVERIFY(all->allPaused());

        // A stop of many processes merged into one.
        auto *stopAction = new VariablesAction;
        QStringList mergedStops;
        connect(stopAction, &Action::completeMergedResponse, this,
                [&](Command *, Response *stop) { mergedStops << stop->processes().toString(); });
        session.far->answerSplit(QStringLiteral("play"), QStringLiteral("stop-at-breakpoint.xml"),
                                 QStringList{QStringLiteral("0"), QStringLiteral("1")});
        Command play(QStringLiteral("play"), QStringLiteral("debugger"), stopAction);
        play.setResponseRequired(true);
        play.setProcesses(VProcess::allProcesses());
        session.system->sendCommand(play);
        ModelSession::settle();
        QCOMPARE(mergedStops, QStringList{QStringLiteral("0-1")});

        // Variables through an action: one answer per process, merged.
        auto *variables = new VariablesAction;
        QString merged;
        // Puts the reply's process set in front of its text so that both can be checked. The
        // prefix "0-1 " shows that the sets were joined, and ranks="0-1" shows that the merge also
        // reached the variables inside the reply.
        connect(variables, &Action::completeMergedResponse, this,
                [&](Command *, Response *reply) { merged = reply->processes().toString() + QLatin1Char(' ') + reply->toString(); });
        session.far->answerSplit(QStringLiteral("get variables"), QStringLiteral("variables-locals.xml"),
                                 QStringList{QStringLiteral("0"), QStringLiteral("1")});
        Command get(QStringLiteral("get variables"), QStringLiteral("debugger"), variables);
        get.setResponseRequired(true);
        get.setProcesses(VProcess::allProcesses());
        session.system->sendCommand(get);
        ModelSession::settle();
        QVERIFY2(merged.startsWith(QLatin1String("0-1 ")), qPrintable(merged));
        QVERIFY2(merged.contains(QLatin1String("ranks=\"0-1\"")), qPrintable(merged));
        QVERIFY(session.system->pendingProcesses().isEmpty());
    }

    void anErrorReplyBecomesAUserMessage()
    {
        // Hooks and handler are declared before the session and so outlive it, because locals are
        // destroyed in reverse order.
        SessionHooks hooks;
        ModelHooks::install(&hooks);
        StringExceptionHandler handler(false);
        ModelSession session(2);
        session.system->setStringExceptionHandler(&handler);
        QStringList shown;
        connect(session.system.get(), &VSystem2::reportException, this,
                [&](Exception *e) { shown << e->codePath() + QLatin1Char(' ') + e->processes().toString(); });
        session.far->answer(QStringLiteral("evaluate expression"), QStringLiteral("exception-evaluate.xml"));
        auto *action = new Action;
        QSignalSpy completed(action, &Action::actionCompleted);
        // Sends the expression from rank 1 alone, which is why the report names process 1 although
        // the session has two.
        vprocessAt(1)->getExpression(QStringLiteral("x"), action);
        ModelSession::settle();
        QCOMPARE(shown, QStringList{QStringLiteral("5003 1")});
        // An error reply settles the request just as a normal one does: the action completes once
        // and no process stays pending.
        QCOMPARE(completed.count(), 1);
        QVERIFY(session.system->pendingProcesses().isEmpty());
        QVERIFY2(session.system->lastExceptionText().contains(QLatin1String("Message: ")),
                 qPrintable(session.system->lastExceptionText()));
    }

    // Follows the shutdown in its stages: the progress object, the quit command, the launch side's
    // shutdown call and finally done.
    void theSessionShutsDown()
    {
        presetImmediateLaunch();
        ModelSession session(0, false, 2);
        startTwoProcesses(session);
        ShutdownProgress *progress = nullptr;
        connect(session.system.get(), &VSystem2::jobShuttingDown, this, [&](ShutdownProgress *p) { progress = p; });
        session.system->shutdownOnce(false);
        // There is no settle() before this check, so jobShuttingDown has to be emitted during
        // shutdownOnce(). The check also guards the spy below, which needs a real object.
        QVERIFY(progress);
        QSignalSpy done(progress, &ShutdownProgress::done);
        QCOMPARE(session.describeLast(), QStringLiteral("quit zozaz * -: "));
        // The global instance is already gone here, although the launch side has not finished its
        // shutdown. Code that runs during the rest of the shutdown cannot rely on instance().
        QVERIFY(!VSystem2::instance());
        // The launch side is called later from the event loop, so QTRY_VERIFY keeps processing
        // events until the call appears or its time-out ends.
        QTRY_VERIFY(session.far->calls.contains(QStringLiteral("shutdown 10")));
        // The scripted shutdown ends when the test says so. Only after this call is done expected,
        // and exactly once.
        ScriptedLaunchContextImpl::last()->finishShutdown();
        QTRY_COMPARE(done.count(), 1);
    }
};

CORVETH_TEST_GUILESS_MAIN(TestConversations)
#include "tst_conversations.moc"
