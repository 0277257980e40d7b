// The program's own breakpoints on the road to their processes, through the
// link the system model installs: what each kind sends and deletes for a
// group and for one process, the logbook texts, finished processes, a
// synchronisation, groups gaining and losing ranks, processes and threads
// that go away, and deletion deferred while a breakpoint is held.

#include "breakpointsession.h"

#include "protocol/replies/responsefactory.h"
#include "protocol/replies/threadsresponse.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Records commands more briefly than the session in the answers test: what matters here is which
// command went to which ranks. No listener is installed, since most of these tests play no
// answers.
struct BplSession : BreakpointSession
{
    using BreakpointSession::BreakpointSession;

    // "name nodes" of each command sent since `from`.
    QStringList sentSince(int from) const
    {
        // `from` comes from mark(), taken just before the step under test, so the list holds only
        // what that step sent.
        QStringList sent;
        for (int i = from; i < session.far->sent.size(); ++i)
            sent << session.far->sent.at(i).name + QLatin1Char(' ') + session.far->sent.at(i).nodes;
        return sent;
    }
    // Fills the placeholders of the fixture with the rank of the process and hands the parsed list
    // straight to it, without going through the far side. The fixture has to describe threads,
    // because the cast does not check the type.
    void receiveThreads(VProcess *process, const QString &fixture)
    {
        QString text = ScriptedLSystem2Impl::fixtureText(fixture);
        text.replace(QLatin1String("{uid}"), QLatin1String("-1")).replace(QLatin1String("{nodes}"),
                                                                         QString::number(process->rank()));
        // Holds a reference for the length of the call, so the response is released at the end of
        // the scope unless something else has kept it.
        const QExplicitlySharedDataPointer<ThreadsResponse> threads(
            static_cast<ThreadsResponse *>(ResponseFactory::createResponse(text)));
        process->receiveThreads(threads.data());
    }
};

} // namespace

class TestBreakpointLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }

    void eachKindIsSentAndDeletedInItsScope_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("ofGroup");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QStringList>("events");
        // Rank 1 will be finished, so commands go to 0,2 while the logbook still names the whole
        // group as 0-2. The two are compared separately for that reason.
        const QStringList breakpointEvents{QStringLiteral("14 0-2|Add breakpoint for main.c:12"),
                                           QStringLiteral("15 0-2|Remove breakpoint for main.c:12")};
        QTest::newRow("breakpoint of a group") << int(SimpleBreakpoint::BreakpointType) << true
                                               << "add breakpoint 0,2" << "delete breakpoint 0,2" << breakpointEvents;
        // All kinds are deleted with the same "delete breakpoint" command. Only the logbook text
        // tells a tracepoint or a watchpoint from a breakpoint.
        QTest::newRow("tracepoint of a group")
            << int(SimpleBreakpoint::TracepointType) << true << "add tracepoint 0,2" << "delete breakpoint 0,2"
            << QStringList{QStringLiteral("16 0-2|Add tracepoint for main.c:12 \nVars: i, j"),
                           QStringLiteral("18 0-2|Remove tracepoint for main.c:12")};
        QTest::newRow("watchpoint of a group")
            << int(SimpleBreakpoint::WatchpointType) << true << "add watch 0,2" << "delete breakpoint 0,2"
            << QStringList{QStringLiteral("19 0-2|Add watchpoint for counter"),
                           QStringLiteral("21 0-2|Remove watchpoint for counter")};
        const QStringList ofRank2{QStringLiteral("14 2|Add breakpoint for main.c:12"),
                                  QStringLiteral("15 2|Remove breakpoint for main.c:12")};
        QTest::newRow("breakpoint of a process") << int(SimpleBreakpoint::BreakpointType) << false
                                                 << "add breakpoint 2" << "delete breakpoint 2" << ofRank2;
        QTest::newRow("tracepoint of a process")
            << int(SimpleBreakpoint::TracepointType) << false << "add tracepoint 2" << "delete breakpoint 2"
            << QStringList{QStringLiteral("16 2|Add tracepoint for main.c:12 \nVars: i, j"),
                           QStringLiteral("18 2|Remove tracepoint for main.c:12")};
        QTest::newRow("watchpoint of a process")
            << int(SimpleBreakpoint::WatchpointType) << false << "add watch 2" << "delete breakpoint 2"
            << QStringList{QStringLiteral("19 2|Add watchpoint for counter"),
                           QStringLiteral("21 2|Remove watchpoint for counter")};
    }
    void eachKindIsSentAndDeletedInItsScope()
    {
        QFETCH(int, type);
        QFETCH(bool, ofGroup);
        QFETCH(QString, added);
        QFETCH(QString, removed);
        QFETCH(QStringList, events);
        BplSession bp(3);
        // Rank 1 has finished: never a target.
        VProcess::markFinished(ProcessSet(1));
        // A breakpoint belongs either to a group or to one process, so exactly one of the two
        // arguments is set.
        Breakpoint *breakpoint = ofGroup ? bp.add(7, type, VProcessGroup::allGroup())
                                         : bp.add(7, type, nullptr, vprocessAt(2));
        int from = bp.mark();
        // True asks for the logbook entry. The calls with false further down leave none, which is
        // why `events` holds exactly one add and one remove.
        breakpoint->addToProcesses(true);
        QCOMPARE(bp.sentSince(from), QStringList{added});
        // The finished rank is not counted, so a group of three awaits 2 answers. Counting it
        // would leave the breakpoint waiting for an answer that cannot come.
        QCOMPARE(breakpoint->awaitedAnswers(), ofGroup ? 2 : 1);
        // Held everywhere already: nothing more.
        breakpoint->addToProcesses(false);
        QCOMPARE(bp.sentSince(from).size(), 1);

        from = bp.mark();
        // The add has not been answered, so the removal warns. The message has to be announced
        // before the call that causes it.
        QTest::ignoreMessage(QtWarningMsg, "Removed a breakpoint with pending add request: main.c:12 (id 7)");
        breakpoint->removeFromProcesses(true);
        QCOMPARE(bp.sentSince(from), QStringList{removed});
        QVERIFY(!breakpoint->isAdded());
        QCOMPARE(bp.hooks.events, events);
        // Nothing is left to delete.
        QTest::ignoreMessage(QtWarningMsg, "Removed a breakpoint with pending add request: main.c:12 (id 7)");
        breakpoint->removeFromProcesses(false);
        // The second removal warns again, as answers are still awaited, but no rank holds the
        // breakpoint any more and no command goes out.
        QCOMPARE(bp.sentSince(from).size(), 1);
    }

    void aSynchronisationSwitchesTheProgramsBreakpointsOffAndOn()
    {
        BplSession bp(3);
        Breakpoint *ofAll = bp.add(1, SimpleBreakpoint::BreakpointType, VProcessGroup::allGroup());
        Breakpoint *watch = bp.add(3, SimpleBreakpoint::WatchpointType, VProcessGroup::allGroup());
        Breakpoint *ofRank2 = bp.add(5, SimpleBreakpoint::BreakpointType, nullptr, vprocessAt(2));
        for (Breakpoint *breakpoint : {ofAll, watch, ofRank2}) {
            breakpoint->addToProcesses(false);
            // Acts as if all answers had arrived. With answers outstanding, the removal below
            // would log the warning about a pending add request.
            breakpoint->setAwaitedAnswers(0);
        }
        int from = bp.mark();
        // Only rank 2 is synchronised, yet the breakpoint of the whole group is taken from all of
        // 0-2, because it is switched as one unit. The watchpoint is left where it is.
        VProcess::disableBreakpointsForSync(ProcessSet(2));
        QCOMPARE(bp.sentSince(from),
                 (QStringList{QStringLiteral("delete breakpoint 0-2"), QStringLiteral("delete breakpoint 2")}));
        QVERIFY(watch->isAdded());
        QVERIFY(!ofAll->isAdded());
        from = bp.mark();
        VProcess::enableBreakpointsAfterSync(ProcessSet(2));
        // Both breakpoints return to the ranks they were on, and the watchpoint is not sent a
        // second time.
        QCOMPARE(bp.sentSince(from),
                 (QStringList{QStringLiteral("add breakpoint 0-2"), QStringLiteral("add breakpoint 2")}));
        QCOMPARE(ofRank2->addedTo().toString(), QStringLiteral("2"));
        // The switch writes nothing to the logbook.
        QVERIFY(bp.hooks.events.isEmpty());
    }

    void aGroupsBreakpointsFollowItsRanks()
    {
        BplSession bp(4);
        auto *pair = new VProcessGroup(QStringLiteral("Pair"), QColor());
        pair->addProcesses(ProcessSet(QStringLiteral("0-1")));
        Breakpoint *breakpoint = bp.add(7, SimpleBreakpoint::BreakpointType, pair);
        breakpoint->addToProcesses(false);

        int from = bp.mark();
        pair->addProcesses(ProcessSet(QStringLiteral("2-3")));
        // Only the ranks that joined get the command, since 0-1 hold the breakpoint already. The
        // logbook names the group as it now stands, 0-3.
        QCOMPARE(bp.sentSince(from), QStringList{QStringLiteral("add breakpoint 2-3")});
        QCOMPARE(bp.hooks.events.last(), QStringLiteral("14 0-3|Add breakpoint for main.c:12"));

        from = bp.mark();
        pair->removeProcesses(ProcessSet(3));
        // A leaving rank loses the breakpoint but the others keep it, so addedTo() shrinks from
        // 0-3 to 0-2. That record has to be exact, or the rank would be skipped when it comes
        // back.
        QCOMPARE(bp.sentSince(from), QStringList{QStringLiteral("delete breakpoint 3")});
        QCOMPARE(breakpoint->addedTo().toString(), QStringLiteral("0-2"));
        // A rank that comes back gets it again.
        from = bp.mark();
        pair->addProcesses(ProcessSet(3));
        QCOMPARE(bp.sentSince(from), QStringList{QStringLiteral("add breakpoint 3")});

        // Clears the answers still awaited from the three adds, so that deleting the group does
        // not warn.
        breakpoint->setAwaitedAnswers(0);
        from = bp.mark();
        const QPointer<Breakpoint> kept(breakpoint);
        // Deleting the group withdraws its breakpoint from all four ranks and takes it out of the
        // model at once. The object follows later, so it may be reached for a while after its
        // group has gone.
        delete pair;
        QCOMPARE(bp.sentSince(from), QStringList{QStringLiteral("delete breakpoint 0-3")});
        QVERIFY(bp.model.breakpoints().isEmpty());
        QTRY_VERIFY(!kept);
    }

    void aProcessThatGoesAwayTakesItsBreakpoints()
    {
        BplSession bp(3);
        Breakpoint *ofRank1 = bp.add(4, SimpleBreakpoint::BreakpointType, nullptr, vprocessAt(1));
        Breakpoint *watchOfRank1 = bp.add(5, SimpleBreakpoint::WatchpointType, nullptr, vprocessAt(1));
        Breakpoint *ofRank2 = bp.add(6, SimpleBreakpoint::BreakpointType, nullptr, vprocessAt(2));
        Breakpoint *ofAll = bp.add(7, SimpleBreakpoint::BreakpointType, VProcessGroup::allGroup());
        for (Breakpoint *breakpoint : {ofRank1, watchOfRank1, ofRank2, ofAll}) {
            breakpoint->addToProcesses(false);
            breakpoint->setAwaitedAnswers(0);
        }
        const int from = bp.mark();
        const QPointer<Breakpoint> gone(ofRank1);
        delete vprocessAt(1);
        // Two commands, one for the breakpoint and one for the watchpoint of rank 1. The
        // breakpoint of the group of all sends nothing and stays in the model, as do those of
        // other ranks.
        QCOMPARE(bp.sentSince(from),
                 (QStringList{QStringLiteral("delete breakpoint 1"), QStringLiteral("delete breakpoint 1")}));
        QCOMPARE(bp.model.breakpoints(), (QList<Breakpoint *>{ofRank2, ofAll}));
        // Until it is deleted it names no process.
        QVERIFY(!gone || !gone->process());
        QTRY_VERIFY(!gone);
    }

    void aThreadThatGoesAwayTakesItsBreakpoints()
    {
        BplSession bp(1);
        VProcess *process = vprocessAt(0);
        // The threads have to be known before breakpoints are tied to them. The second list,
        // played below, no longer contains thread 4.
        bp.receiveThreads(process, QStringLiteral("threads-two.xml"));
        Breakpoint *ofThread4 = bp.add(4, SimpleBreakpoint::BreakpointType, nullptr, process);
        ofThread4->setThreadId(4);
        Breakpoint *ofThread1 = bp.add(5, SimpleBreakpoint::BreakpointType, nullptr, process);
        ofThread1->setThreadId(1);
        Breakpoint *ofProcess = bp.add(6, SimpleBreakpoint::BreakpointType, nullptr, process);
        int from = bp.mark();
        for (Breakpoint *breakpoint : {ofThread4, ofThread1, ofProcess}) {
            breakpoint->addToProcesses(false);
            breakpoint->setAwaitedAnswers(0);
        }
        // All three go to rank 0, so the commands look alike here, and only the model's list can
        // show which one was removed.
        QCOMPARE(bp.sentSince(from).size(), 3);

        from = bp.mark();
        const QPointer<Breakpoint> gone(ofThread4);
        bp.receiveThreads(process, QStringLiteral("threads-one.xml"));
        QCOMPARE(bp.sentSince(from), QStringList{QStringLiteral("delete breakpoint 0")});
        // A breakpoint tied to a thread that is still there stays, and so does the one for the
        // whole process, which names no thread.
        QCOMPARE(bp.model.breakpoints(), (QList<Breakpoint *>{ofThread1, ofProcess}));
        QTRY_VERIFY(!gone);
    }

    void aLockedBreakpointIsDeletedOnItsLastUnlock()
    {
        BplSession bp(1);
        Breakpoint *breakpoint = bp.add(7, SimpleBreakpoint::BreakpointType, VProcessGroup::allGroup());
        const QPointer<Breakpoint> kept(breakpoint);
        // Locks are counted. After two of them, the first unlock must not free the object.
        breakpoint->lock();
        breakpoint->lock();
        // Leaving the model takes effect at once even while locked. Only the destruction waits, so
        // a holder can go on using its pointer.
        breakpoint->removeFromModel();
        QVERIFY(bp.model.breakpoints().isEmpty());
        breakpoint->unlock();
        // Runs deletions already scheduled with deleteLater(). If the first unlock had scheduled
        // one, the guarded pointer would be null in the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(kept);
        breakpoint->unlock();
        QTRY_VERIFY(!kept);
    }

    void retryingAsPendingSendsToTheRefusingProcesses()
    {
        BplSession bp(3);
        Breakpoint *breakpoint = bp.add(7, SimpleBreakpoint::BreakpointType, VProcessGroup::allGroup());
        breakpoint->addToProcesses(false);
        // Marks the refusals by hand in place of playing answers, which leaves rank 0 as the only
        // one holding the breakpoint.
        breakpoint->markFailed(ProcessSet(QStringLiteral("1-2")));
        breakpoint->setAwaitedAnswers(0);
        const int from = bp.mark();
        breakpoint->retryAsPending();
        QCOMPARE(bp.sentSince(from), QStringList{QStringLiteral("add breakpoint 1-2")});
        QVERIFY(breakpoint->isPending());
        QVERIFY(!breakpoint->hasFailed());
        // The count covers the retried ranks only: 2 for ranks 1-2, not 3 for the session.
        QCOMPARE(breakpoint->awaitedAnswers(), 2);
    }

    void pinnedAddressesMergeAcrossProcesses_data()
    {
        QTest::addColumn<bool>("pinnedBefore");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("expectedAddress");
        QTest::addColumn<QString>("expectedType");
        // Address and type are merged separately. With 0x10 and int held, an incoming 0x20 and int
        // changes the address to the placeholder and leaves the type as int. A differing type does
        // the reverse.
        QTest::newRow("first") << false << "0x10" << "int" << "0x10" << "int";
        QTest::newRow("same") << true << "0x10" << "int" << "0x10" << "int";
        QTest::newRow("other address") << true << "0x20" << "int" << "<multiple addresses>" << "int";
        QTest::newRow("other type") << true << "0x10" << "long" << "0x10" << "<multiple types>";
    }
    void pinnedAddressesMergeAcrossProcesses()
    {
        QFETCH(bool, pinnedBefore);
        QFETCH(QString, address);
        QFETCH(QString, type);
        QFETCH(QString, expectedAddress);
        QFETCH(QString, expectedType);
        // Stands alone, without session or model, as merging the texts needs nothing but the
        // breakpoint's own fields.
        Breakpoint watch;
        watch.setType(SimpleBreakpoint::WatchpointType);
        watch.setPinAddress(QStringLiteral("0x10"));
        watch.setPinType(QStringLiteral("int"));
        // Sets only the flag, so the "first" row starts unpinned although the texts are already
        // filled in.
        watch.setPinned(pinnedBefore);
        watch.setPinned(true, address, type);
        QVERIFY(watch.isPinned());
        QCOMPARE(watch.pinAddress(), expectedAddress);
        QCOMPARE(watch.pinType(), expectedType);
        // Unpinning keeps the texts.
        watch.setPinned(false, QStringLiteral("0x99"), QStringLiteral("char"));
        QVERIFY(!watch.isPinned());
        // The address passed while unpinning, 0x99, is ignored, so the view can still show where
        // the watchpoint was pinned last.
        QCOMPARE(watch.pinAddress(), expectedAddress);
    }
};

CORVETH_TEST_MAIN(TestBreakpointLink)
#include "tst_breakpointlink.moc"
