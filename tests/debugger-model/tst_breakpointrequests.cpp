// Breakpoints through the process model: what goes to the backend when a
// group's breakpoint is added, removed, and switched off and on around a
// synchronisation, how the per-process replies come back as one, and a
// thread-scoped breakpoint that waits for its thread.

#include "modelsession.h"

#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/model/action.h"
#include "debugger/model/modelhooks.h"
#include "protocol/commands/command.h"
#include "protocol/replies/breakpointaddedresponse.h"
#include "protocol/replies/responsefactory.h"
#include "protocol/replies/threadsresponse.h"
#include "protocol/replies/watchaddedresponse.h"
#include "testmain.h"

#include <QtTest>

namespace {

// A breakpoint of a group or of one process, sent and deleted the way the
// breakpoint views do it: to the scope's processes that do not hold it yet,
// and deleted where it is in place.
class BpScopedBreakpoint : public Breakpoint
{
public:
    // A process takes precedence over a group. With neither set the scope is empty, and
    // addToProcesses() then sends nothing.
    ProcessSet scope() const
    {
        if (process()) {
            ProcessSet own;
            own.add(process()->rank());
            return own;
        }
        return group() ? group()->processes() : ProcessSet();
    }
    void addToProcesses(bool) override
    {
        // Just the difference is sent: with scope 0-2 and the breakpoint in place on 0 and 1, the
        // command would go to rank 2 alone. If nothing is missing, no command is sent.
        ProcessSet missing = scope();
        missing.subtract(addedTo());
        if (missing.isEmpty())
            return;
        // Watchpoints have a send function of their own. Tracepoints share the one for breakpoints
        // and still go out as "add tracepoint".
        if (type() == WatchpointType)
            VProcess::sendWatchpoint(missing, this);
        else
            VProcess::sendBreakpoint(missing, this);
        // The processes are recorded as soon as the command is sent, without waiting for a reply,
        // so a second call straight afterwards finds nothing missing.
        addAddedProcesses(missing);
    }
    void removeFromProcesses(bool) override
    {
        // Without this check a breakpoint that is nowhere in place would send a delete command to
        // an empty set of processes.
        if (!isAdded())
            return;
        // The delete goes to the processes that hold the breakpoint, not to its scope. It must
        // come before removeProcesses(), which empties the very set it is addressed to.
        VProcess::deleteBreakpoint(addedTo(), id());
        removeProcesses(addedTo());
    }
};

// Gives the add commands an action that collects the merged reply.
class BpMergingAction : public Action
{
public:
    void handleResponse(Command *, Response *response) override
    {
        // The first reply becomes the merged one; later replies find it set and do not replace it.
        if (!mergedResponse())
            setMergedResponse(response);
    }
};

// Each override lets the base class build the command and then rebuilds it with the test's action,
// so the replies reach that action.
class BpActionHooks : public ModelHooks
{
public:
    Command breakpointAddCommand(const SimpleBreakpoint &breakpoint, Action *) const override
    {
        // The action passed in is ignored in favour of the member.
        return withAction(ModelHooks::breakpointAddCommand(breakpoint));
    }
    Command watchAddCommand(const Breakpoint &watchpoint) const override
    {
        return withAction(ModelHooks::watchAddCommand(watchpoint));
    }
    Command withAction(const Command &built) const
    {
        // The action is given through the constructor, so the command is built anew with the same
        // name and target instead of being changed.
        Command command(built.name(), built.target(), action);
        command.setResponseRequired(true);
        // Four arguments are carried over and others, such as the condition, are dropped. A
        // breakpoint and a watchpoint do not share the same ones, so those that are absent are
        // skipped.
        for (const QString &name : {QStringLiteral("id"), QStringLiteral("file"), QStringLiteral("line"),
                                    QStringLiteral("expression")}) {
            const QVariant value = built.argument(name);
            if (value.isValid())
                command.setArgument(name, value);
        }
        return command;
    }
    // This has to be set before a command is built, since withAction() reads it at that moment.
    Action *action = nullptr;
};

// The fixed id lets the expected texts name the breakpoint. A process, if given, is used instead
// of the group. The scope is set before the insertion, and nothing is sent until addToProcesses()
// is called.
BpScopedBreakpoint *bpMake(BreakpointModel &model, int id, int type, VProcessGroup *group, VProcess *process = nullptr)
{
    auto *breakpoint = new BpScopedBreakpoint;
    breakpoint->setId(id);
    breakpoint->setType(type);
    breakpoint->setFileName(QStringLiteral("main.c"));
    breakpoint->setLine(12);
    breakpoint->setExpression(QStringLiteral("counter"));
    if (process)
        breakpoint->setProcess(process);
    else
        breakpoint->setGroup(group);
    model.insertBreakpoint(breakpoint, false);
    return breakpoint;
}

// The start index is the size of the sent list noted before the step under test, so the result
// holds that step's commands in sending order.
QStringList bpSentSince(const ModelSession &session, int from)
{
    QStringList described;
    for (int i = from; i < session.far->sent.size(); ++i)
        described << ModelSession::describe(session.far->sent.at(i).text);
    return described;
}

} // namespace

class TestBreakpointRequests : public QObject
{
    Q_OBJECT

private slots:
    // This runs after each test, also after a failed one. The hooks live on the stack of the test
    // that installs them, so a pointer left installed would dangle.
    void cleanup() { ModelHooks::install(nullptr); }

    void aGroupBreakpointIsAddedAndRemovedOnItsProcesses()
    {
        ModelSession session(3, true);
        BreakpointModel model;
        VProcessGroup *all = VProcessGroup::allGroup();
        BpScopedBreakpoint *breakpoint = bpMake(model, 7, SimpleBreakpoint::BreakpointType, all);
        // Inserting the breakpoint into the model is enough for its group to list it, before
        // anything was sent.
        QCOMPARE(all->breakpoints(), QList<Breakpoint *>{breakpoint});

        const int before = session.far->sent.size();
        breakpoint->addToProcesses(true);
        QCOMPARE(bpSentSince(session, before),
                 QStringList{QStringLiteral("add breakpoint debugger 0-2 yes: condition=; file=main.c; id=7; language=auto; "
                                            "line=12; pending=no; startAfter=0; stopAfter=0; triggerEvery=1; "
                                            "variables=")});
        QVERIFY(breakpoint->isAddedTo(2));
        // Sent again, nothing goes out: every process holds it.
        breakpoint->addToProcesses(false);
        // The size has grown by the first command alone.
        QCOMPARE(session.far->sent.size(), before + 1);

        // The breakpoint is taken out of the processes and the model but not deleted, so the test
        // still owns it and deletes it below.
        model.removeBreakpoint(breakpoint, true, false);
        QCOMPARE(session.describeLast(), QStringLiteral("delete breakpoint debugger 0-2 -: breakpoint=7"));
        QVERIFY(model.breakpoints().isEmpty());
        QVERIFY(all->breakpoints().isEmpty());
        delete breakpoint;
    }

    void theRepliesOfAGroupComeBackAsOne_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("fixture");
        QTest::newRow("breakpoint") << int(SimpleBreakpoint::BreakpointType) << "add breakpoint" << "breakpoint-added.xml";
        // Breakpoints and tracepoints are answered with the same reply; the watchpoint has
        // another.
        QTest::newRow("tracepoint") << int(SimpleBreakpoint::TracepointType) << "add tracepoint" << "breakpoint-added.xml";
        QTest::newRow("watchpoint") << int(SimpleBreakpoint::WatchpointType) << "add watch" << "watch-added.xml";
    }
    void theRepliesOfAGroupComeBackAsOne()
    {
        QFETCH(int, type);
        QFETCH(QString, command);
        QFETCH(QString, fixture);
        ModelSession session(3, true);
        BreakpointModel model;
        BpActionHooks hooks;
        auto *action = new BpMergingAction;
        hooks.action = action;
        // The hooks must be installed before the breakpoint is sent, because they take effect when
        // the add command is built.
        ModelHooks::install(&hooks);
        QString merged;
        connect(action, &Action::completeMergedResponse, this,
                [&](Command *, Response *reply) { merged = reply->processes().toString(); });
        // The answer is scripted before the command goes out: three separate replies, one for each
        // rank.
        session.far->answerSplit(command, fixture, {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});

        bpMake(model, 7, type, VProcessGroup::allGroup())->addToProcesses(true);
        QCOMPARE(session.lastSent().name, command);
        QCOMPARE(session.lastSent().nodes, QStringLiteral("0-2"));
        // The replies are handled here, so the merged text can be checked only after this call.
        ModelSession::settle();
        QCOMPARE(merged, QStringLiteral("0-2"));
        // The merged reply must also settle the wait: no process may be left pending.
        QVERIFY(session.system->pendingProcesses().isEmpty());
    }

    void aSynchronisationSwitchesPlainBreakpointsOffAndOn()
    {
        ModelSession session(3, true);
        BreakpointModel model;
        auto *pair = new VProcessGroup(QStringLiteral("Pair"), QColor());
        ProcessSet firstTwo;
        // The end of the range is excluded, so the pair holds ranks 0 and 1. That is why a
        // synchronisation of rank 2 passes it by.
        firstTwo.addRange(0, 2);
        pair->addProcesses(firstTwo);
        BpScopedBreakpoint *ofAll = bpMake(model, 1, SimpleBreakpoint::BreakpointType, VProcessGroup::allGroup());
        BpScopedBreakpoint *ofPair = bpMake(model, 2, SimpleBreakpoint::BreakpointType, pair);
        BpScopedBreakpoint *watch = bpMake(model, 3, SimpleBreakpoint::WatchpointType, VProcessGroup::allGroup());
        BpScopedBreakpoint *trace = bpMake(model, 4, SimpleBreakpoint::TracepointType, VProcessGroup::allGroup());
        BpScopedBreakpoint *ofRank2 = bpMake(model, 5, SimpleBreakpoint::BreakpointType, nullptr, vprocessAt(2));
        for (BpScopedBreakpoint *breakpoint : {ofAll, ofPair, watch, trace, ofRank2})
            breakpoint->addToProcesses(false);

        // Rank 2: the group of all (not the pair) and rank 2's own; the
        // watchpoint and the tracepoint stay.
        ProcessSet rank2;
        rank2.add(2);
        int before = session.far->sent.size();
        // One shared rank is enough to affect a breakpoint, but it is then deleted on each process
        // that holds it: id 1 goes from 0-2, not just from rank 2.
        VProcess::disableBreakpointsForSync(rank2);
        QCOMPARE(bpSentSince(session, before),
                 (QStringList{QStringLiteral("delete breakpoint debugger 0-2 -: breakpoint=1"),
                              QStringLiteral("delete breakpoint debugger 2 -: breakpoint=5")}));
        QVERIFY(watch->isAdded());
        QVERIFY(trace->isAdded());
        QVERIFY(ofPair->isAdded());

        // The start is noted again, so the two delete commands are not counted with what follows.
        before = session.far->sent.size();
        VProcess::enableBreakpointsAfterSync(rank2);
        const QStringList back = bpSentSince(session, before);
        // The same two breakpoints return, in the same order and on the same processes. The
        // pair's, the watchpoint and the tracepoint were never taken out and must not be added a
        // second time.
        QCOMPARE(back.size(), 2);
        QVERIFY2(back.at(0).startsWith(QLatin1String("add breakpoint debugger 0-2 yes:")), qPrintable(back.at(0)));
        QVERIFY(back.at(0).contains(QLatin1String("id=1;")));
        QVERIFY2(back.at(1).startsWith(QLatin1String("add breakpoint debugger 2 yes:")), qPrintable(back.at(1)));
        QVERIFY(back.at(1).contains(QLatin1String("id=5;")));
    }

    void withoutABreakpointModelASynchronisationSendsNothing()
    {
        ModelSession session(2, true);
        const int before = session.far->sent.size();
        // Without a model the groups list no breakpoints, so both calls have nothing to act on,
        // although the set names every process.
        VProcess::disableBreakpointsForSync(VProcess::allProcesses());
        VProcess::enableBreakpointsAfterSync(VProcess::allProcesses());
        QCOMPARE(session.far->sent.size(), before);
        QVERIFY(VProcessGroup::allGroup()->breakpoints().isEmpty());
    }

    void aThreadScopedBreakpointWaitsForItsThread()
    {
        ModelSession session(1, true);
        BreakpointModel model;
        VProcess *process = vprocessAt(0);
        BpScopedBreakpoint *breakpoint = bpMake(model, 9, SimpleBreakpoint::BreakpointType, nullptr, process);
        breakpoint->setThreadId(4); // the second thread's display id; its gid is 2
        // The breakpoint is marked as in place by hand, without a command, so any command seen
        // afterwards comes from the process itself.
        breakpoint->addAddedProcesses(VProcess::allProcesses());
        const int before = session.far->sent.size();
        // The process does not know thread 4 yet, so it keeps the breakpoint in its pending list
        // instead of sending it.
        process->addBreakpoint(breakpoint);
        QCOMPARE(session.far->sent.size(), before);
        QCOMPARE(process->pendingBreakpoints(), QList<Breakpoint *>{breakpoint});

        QString text = ScriptedLSystem2Impl::fixtureText(QStringLiteral("threads-two.xml"));
        // The fixture is a template whose two placeholders must be filled before it can stand for
        // a reply from rank 0.
        text.replace(QLatin1String("{uid}"), QLatin1String("-1")).replace(QLatin1String("{nodes}"), QLatin1String("0"));
        const QExplicitlySharedDataPointer<ThreadsResponse> threads(
            static_cast<ThreadsResponse *>(ResponseFactory::createResponse(text)));
        QVERIFY(threads);
        // The arriving thread list is what ends the wait: the process now finds thread 4, sends
        // the breakpoint and takes it off the pending list.
        process->receiveThreads(threads.data());
        QVERIFY(process->pendingBreakpoints().isEmpty());
        const int index = process->indexOfThreadId(4);
        QVERIFY(index >= 0);
        QCOMPARE(session.lastSent().name, QStringLiteral("add breakpoint"));
        QCOMPARE(session.lastSent().nodes, QStringLiteral("0"));
        // The breakpoint names its thread by display id, while the command carries the gid: 4 on
        // this side becomes 2 in what is sent.
        QVERIFY2(session.describeLast().contains(QStringLiteral("thread id=%1").arg(process->gidAt(index))),
                 qPrintable(session.describeLast()));

        // Removing it forgets a wait as well.
        breakpoint->setThreadId(77);
        // No thread in the list has the id 77, so the breakpoint waits again.
        process->addBreakpoint(breakpoint);
        QCOMPARE(process->pendingBreakpoints().size(), 1);
        process->removeBreakpoint(breakpoint);
        QVERIFY(process->pendingBreakpoints().isEmpty());
        QCOMPARE(session.describeLast(), QStringLiteral("delete breakpoint debugger 0 -: breakpoint=9"));
    }
};

CORVETH_TEST_GUILESS_MAIN(TestBreakpointRequests)
#include "tst_breakpointrequests.moc"
