// Whole conversations through the system model: commands written and
// recorded, replies framed by the scripted launch side, parsed once,
// matched to their uid and handed to the action that asked, to the process
// model or to the signals.

#include "modelsession.h"

#include "debugger/model/action.h"
#include "debugger/model/vprocesslistener.h"
#include "protocol/commands/command.h"
#include "protocol/replies/exception.h"
#include "protocol/replies/stopresponse.h"
#include "protocol/stream/xmlframing.h"
#include "testmain.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Records what the process model tells the GUI.
class RoadListener : public VProcessListener
{
public:
    // The ranks are copied out as text, so nothing here depends on how long the response lives.
    // stopsReachTheProcessModelFirst later joins this list to learn which stops the listener had
    // been told of at the moment a signal fired.
    void receiveStop(StopResponse *stop) override { stops << stop->processes().toString(); }
    QStringList stops;
};

// Keeps the first answer as the merged response, as a view merging stops
// does.
class MergingAction : public Action
{
public:
    // The first answer is kept and later ones leave it in place. With four single-rank stops the
    // test still expects one merged response for 0-3, so the joining of ranks happens outside this
    // override.
    void handleResponse(Command *, Response *response) override
    {
        if (!mergedResponse())
            setMergedResponse(response);
    }
};

} // namespace

// Most tests follow one pattern: send a command through session.system, let session.far play a
// reply carrying that command's uid and a set of ranks, call ModelSession::settle(), then check.
// Without settle() a check could run before the reply has been read. Each test builds its own
// session, while uids run on from test to test, so expected uids are taken from the commands and
// not written as fixed numbers.
class TestMessageRoad : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test function, so the scripted launch side is in
    // place when the first ModelSession is built.
    void initTestCase() { installScriptedLaunchSide(); }

    void commandsAreRecordedAndWritten()
    {
        ModelSession session(4);
        Command first(QStringLiteral("get status"), QStringLiteral("debugger"), new Action);
        first.setResponseRequired(true);
        first.setProcesses(ProcessSet(QStringLiteral("0-1")));
        session.system->sendCommand(first);
        Command second(QStringLiteral("pause"), QStringLiteral("debugger"));
        second.setProcesses(ProcessSet(2));
        session.system->sendCommand(second);

        QCOMPARE(session.far->sent.size(), 2);
        // The entry is read before anything more is sent, because written may refer into the list
        // that the next send extends.
        const SentText &written = session.far->sent.first();
        QCOMPARE(written.name, QStringLiteral("get status"));
        QCOMPARE(written.uid, first.uid());
        QCOMPARE(written.nodes, QStringLiteral("0-1"));
        QVERIFY(written.text.contains(QLatin1String("response=\"yes\"")));
        // A uid is given when a command is constructed, in steps of one. This comparison therefore
        // needs first and second to be built with no other command between them.
        QCOMPARE(second.uid(), first.uid() + 1);
        // Only the command that awaits replies is pending.
        QCOMPARE(session.system->pendingProcesses(), ProcessSet(QStringLiteral("0-1")));
        QCOMPARE(session.system->pendingUids(), QList<int>{first.uid()});
        // No reply is played for the first command, so its wait is called off here and the session
        // does not end with 0-1 still owing.
        session.system->cancelOutstandingCommands(ProcessSet(QStringLiteral("0-1")));
    }

    void emptySetSendsNothing()
    {
        ModelSession session(2);
        // The QPointer turns null when the action is deleted, so the test can ask about the
        // deletion without touching a dangling pointer.
        QPointer<Action> complete = new Action;
        QSignalSpy completed(complete.data(), &Action::actionCompleted);
        Command command(QStringLiteral("get variables"), QStringLiteral("debugger"), complete);
        command.setProcesses(ProcessSet());
        session.system->sendCommand(command);
        // There is no settle() before this check: with no rank that could answer, the action has
        // to complete and be deleted within sendCommand() itself.
        QCOMPARE(completed.count(), 1);
        QVERIFY(complete.isNull());

        // An action that still waits for another command is left alone.
        auto *waiting = new Action;
        // Rank 0 is entered by hand as still owed, in place of a second command sharing this
        // action. The empty command below adds nothing to wait for, but it must not complete the
        // action either.
        waiting->addExpectedProcesses(ProcessSet(0));
        Command other(QStringLiteral("get variables"), QStringLiteral("debugger"), waiting);
        other.setProcesses(ProcessSet());
        session.system->sendCommand(other);
        QVERIFY(!waiting->isComplete());
        QVERIFY(session.far->sent.isEmpty());
        // This action did not complete, so nothing has deleted it and the test has to do so.
        waiting->reset();
        delete waiting;
    }

    void halvesOfASetStrikeOffTheirProcesses()
    {
        ModelSession session(4);
        QPointer<Action> action = new Action;
        QSignalSpy completed(action.data(), &Action::actionCompleted);
        // The two spies separate the two events: newResponse comes with an answer for part of the
        // set, while actionCompleted has to wait until the last rank has answered.
        QSignalSpy answers(action.data(), &Action::newResponse);
        Command command(QStringLiteral("get status"), QStringLiteral("debugger"), action);
        command.setResponseRequired(true);
        command.setProcesses(ProcessSet(QStringLiteral("0-3")));
        session.system->sendCommand(command);

        // The fixture leaves its uid and nodes open, and play() is given both. Of 0-3 this reply
        // covers 0-1, so 2-3 stay pending and the action lives on; the second reply covers 2-3 and
        // ends it.
        session.far->play(QStringLiteral("status-final.xml"), command.uid(), QStringLiteral("0-1"));
        ModelSession::settle();
        QCOMPARE(session.system->pendingProcesses(), ProcessSet(QStringLiteral("2-3")));
        QCOMPARE(answers.count(), 1);
        QCOMPARE(completed.count(), 0);

        session.far->play(QStringLiteral("status-final.xml"), command.uid(), QStringLiteral("2-3"));
        ModelSession::settle();
        QVERIFY(session.system->pendingProcesses().isEmpty());
        // The spy keeps its own count, so it can be read although the action that sent the signal
        // is gone.
        QCOMPARE(completed.count(), 1);
        QVERIFY(action.isNull());

        // A late answer for the finished command is dropped unseen.
        QSignalSpy idle(session.system.get(), &VSystem2::updateIdleStatus);
        // updateIdleStatus serves as the witness here. A stop that is handled raises it once in
        // repliesWithoutProcessesGoByName, so a count of zero shows that this reply was dropped
        // before it got that far.
        session.far->play(QStringLiteral("status-final.xml"), command.uid(), QStringLiteral("0"));
        ModelSession::settle();
        QCOMPARE(idle.count(), 0);
    }

    void surplusProcessesAreCancelledInTheReply()
    {
        ModelSession session(4);
        auto *action = new Action;
        QList<ProcessSet> seen;
        // The ranks are noted inside the slot, which shows the response as the action gets it:
        // after the surplus ranks have been taken out.
        connect(action, &Action::newResponse, this,
                [&](Command *, Response *response) { seen << response->processes(); });
        Command command(QStringLiteral("get status"), QStringLiteral("debugger"), action);
        command.setResponseRequired(true);
        command.setProcesses(ProcessSet(QStringLiteral("0-1")));
        session.system->sendCommand(command);

        // The expected warning has to be registered before the reply is played. It is also a check
        // in itself, since Qt Test fails a test whose ignored message does not turn up.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Attempt to cancel uncancellable response: status"));
        // The command went to 0-1 and the reply claims 0-3. Ranks 2-3 are cancelled in the reply,
        // so the action sees 0-1.
        session.far->play(QStringLiteral("status-final.xml"), command.uid(), QStringLiteral("0-3"));
        ModelSession::settle();
        QCOMPARE(seen, QList<ProcessSet>{ProcessSet(QStringLiteral("0-1"))});
    }

    void partialRepliesDoNotCount()
    {
        ModelSession session(2);
        QPointer<Action> action = new Action;
        QSignalSpy answers(action.data(), &Action::newResponse);
        Command command(QStringLiteral("get status"), QStringLiteral("debugger"), action);
        command.setResponseRequired(true);
        command.setProcesses(ProcessSet(QStringLiteral("0-1")));
        session.system->sendCommand(command);

        session.far->play(QStringLiteral("status-partial.xml"), command.uid(), QStringLiteral("0-1"));
        ModelSession::settle();
        // A partial reply is passed on to the action, so the count of answers is one, yet it
        // strikes off no rank: answeredCount() stays at 0 and 0-1 remain pending until the final
        // reply.
        QCOMPARE(answers.count(), 1);
        QCOMPARE(action->answeredCount(), 0);
        QCOMPARE(session.system->pendingProcesses(), ProcessSet(QStringLiteral("0-1")));

        session.far->play(QStringLiteral("status-final.xml"), command.uid(), QStringLiteral("0-1"));
        ModelSession::settle();
        // The null pointer shows that the final reply completed the action, which is deleted on
        // completion.
        QVERIFY(action.isNull());
    }

    void exceptionCancelsTheOthersAndReachesTheUser()
    {
        ModelSession session(4);
        QPointer<Action> action = new Action;
        QSignalSpy completed(action.data(), &Action::actionCompleted);
        QStringList reported;
        connect(session.system.get(), &VSystem2::reportException, this, [&](Exception *e) {
            reported << e->codePath() << e->messages().value(0) << e->processes().toString();
        });
        // This command for rank 0 and the group command for 1-3 share one action, so the action
        // must outlive the failure of the group. The expression also holds a line break, which has
        // to be written as a space.
        vprocessAt(0)->getExpression(QStringLiteral("x\ny"), action);
        QVERIFY(session.lastSent().text.contains(QLatin1String("x y")));
        // The uid is read now because lastSent() will return the group command once that has been
        // sent.
        const int uid = session.lastSent().uid;
        Command group(QStringLiteral("evaluate expression"), QStringLiteral("debugger"), action);
        group.setResponseRequired(true);
        group.setProcesses(ProcessSet(QStringLiteral("1-3")));
        session.system->sendCommand(group);

        session.far->play(QStringLiteral("exception-symbols.xml"), group.uid(), QStringLiteral("2"));
        ModelSession::settle();
        const SentText &cancel = session.lastSent();
        QCOMPARE(cancel.name, QStringLiteral("cancel"));
        // The group had 1-3 pending and rank 2 has answered with the exception, so the cancel goes
        // to the remaining 1 and 3. Its text carries the uid of the group command, which leaves
        // the command for rank 0 untouched.
        QCOMPARE(cancel.nodes, QStringLiteral("1,3"));
        QVERIFY(cancel.text.contains(QStringLiteral(">%1<").arg(group.uid())));
        // The slot adds three strings for each exception, so a list of exactly three also proves
        // that the user was told once.
        QCOMPARE(reported, (QStringList{QStringLiteral("5016"),
                                        QStringLiteral("No symbol <b>\"x\"</b> in current context."),
                                        QStringLiteral("2")}));
        // The action now waits for rank 0 only.
        QCOMPARE(session.system->pendingUids(), QList<int>{uid});
        // The failed group has not completed the action. That takes the answer of rank 0, played
        // next under the uid saved above.
        QCOMPARE(completed.count(), 0);
        session.far->play(QStringLiteral("status-final.xml"), uid, QStringLiteral("0"));
        ModelSession::settle();
        QCOMPARE(completed.count(), 1);
        QVERIFY(action.isNull());
    }

    void launchSideErrorsAreReported()
    {
        ModelSession session;
        QSignalSpy reported(session.system.get(), &VSystem2::reportException);
        // Unlike the played replies, an error raised here is expected to reach reportException
        // within the call, so no settle() follows.
        ScriptedLaunchContextImpl::last()->raise(ExceptionBase(16003, QStringLiteral("mpirun missing")));
        QCOMPARE(reported.count(), 1);
    }

    void stopsReachTheProcessModelFirst()
    {
        ModelSession session(4);
        RoadListener listener;
        // The listener is set for the whole process model and not for this session, and it is a
        // local object. It is therefore taken out again at the end of the test, before it goes out
        // of scope.
        VProcess::setListener(&listener);
        VProcess::playProcesses(ProcessSet(QStringLiteral("0-3")), false);
        // The ranks count as running as soon as the command is sent, before a reply has come.
        QCOMPARE(VProcess::runningProcesses(), ProcessSet(QStringLiteral("0-3")));
        const int uid = session.lastSent().uid;
        QStringList seenByModelFirst;
        connect(session.system.get(), &VSystem2::stopResponse, this, [&](ProcessSet processes, StopResponse *) {
            // Each entry holds the stops the listener had seen, a slash, then the ranks of the
            // signal. "0-1/0-1" means the listener knew of the stop when the signal came; had the
            // signal come first, the entry would read "/0-1".
            seenByModelFirst << listener.stops.join(QLatin1Char('|')) + QLatin1Char('/') + processes.toString();
        });
        session.far->play(QStringLiteral("stop-at-breakpoint.xml"), uid, QStringLiteral("0-1"));
        session.far->play(QStringLiteral("stop-exited.xml"), uid, QStringLiteral("2-3"));
        ModelSession::settle();
        QCOMPARE(seenByModelFirst, (QStringList{QStringLiteral("0-1/0-1"), QStringLiteral("0-1|2-3/2-3")}));
        // Both kinds of stop end the running state, but the ranks at the breakpoint, 0-1, must not
        // show up among the finished or exited ones.
        QVERIFY(VProcess::runningProcesses().isEmpty());
        QCOMPARE(VProcess::finishedProcesses(), ProcessSet(QStringLiteral("2-3")));
        QCOMPARE(VProcess::exitedProcesses(), ProcessSet(QStringLiteral("2-3")));
        QVERIFY(session.system->pendingProcesses().isEmpty());
        VProcess::setListener(nullptr);
    }

    void stopsOfManyProcessesMergeIntoOne()
    {
        ModelSession session(4);
        auto *action = new MergingAction;
        QStringList merged;
        connect(action, &Action::completeMergedResponse, this,
                [&](Command *, Response *stop) { merged << stop->processes().toString(); });
        // The answers are arranged before the command is sent, because the far side gives them in
        // reaction to "play": one stop for each of the four ranks instead of one reply for 0-3.
        session.far->answerSplit(QStringLiteral("play"), QStringLiteral("stop-at-breakpoint.xml"),
                                 QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                             QStringLiteral("3")});
        Command play(QStringLiteral("play"), QStringLiteral("debugger"), action);
        play.setResponseRequired(true);
        play.setProcesses(ProcessSet(QStringLiteral("0-3")));
        session.system->sendCommand(play);
        ModelSession::settle();
        // Four separate stops went in; a single entry means that completeMergedResponse came once,
        // with the ranks joined.
        QCOMPARE(merged, QStringList{QStringLiteral("0-3")});
    }

    void repliesWithoutProcessesGoByName()
    {
        ModelSession session;
        QSignalSpy output(session.system.get(), &VSystem2::outputReceived);
        QSignalSpy idle(session.system.get(), &VSystem2::updateIdleStatus);
        // Neither a debug element nor a command echoed back is an answer, so both must pass
        // without touching the idle status.
        session.far->playText(QStringLiteral("<debug level=\"1\">noise</debug>"));
        session.far->playText(QStringLiteral("<command target=\"debugger\" name=\"x\" sourcepath=\"0.1\"/>"));
        ModelSession::settle();
        QCOMPARE(idle.count(), 0);

        // This text is matched exactly. Its path and state come from the stop played below, which
        // has a path but no nodes attribute.
        QTest::ignoreMessage(QtWarningMsg,
                             "VSystem2: response 'stop' missing 'nodes' attribute.\npath=0.9 state=1");
        session.far->playText(QStringLiteral("<response name=\"stop\" path=\"0.9\"><response name=\"status\">"
                                             "<parameter name=\"state\" type=\"int\">1</parameter></response>"
                                             "</response>"));
        ModelSession::settle();
        // The stop names no rank, yet it still counts as a reply read and updates the idle status
        // once, after the warning.
        QCOMPARE(idle.count(), 1);
        QCOMPARE(output.count(), 0);
    }

    void quiescedModelReadsNothing()
    {
        ModelSession session(1);
        Command command(QStringLiteral("get status"), QStringLiteral("debugger"));
        command.setResponseRequired(true);
        command.setProcess(0);
        session.system->sendCommand(command);
        session.system->quiesce();
        // Quiescing is passed on to the launch side as well as stopping the reading here.
        QVERIFY(session.far->calls.contains(QStringLiteral("quiesce")));
        session.far->play(QStringLiteral("status-final.xml"), command.uid(), QStringLiteral("0"));
        ModelSession::settle();
        // The reply was a proper final answer with the right uid. Rank 0 still being pending shows
        // that it was not taken in.
        QCOMPARE(session.system->pendingProcesses(), ProcessSet(0));
    }

    // Each row gives a reply and a part of the one log line it must cause. An empty second column
    // means that nothing may be logged.
    void damagedRepliesAreToldInTheSessionLog_data()
    {
        // {uid}: a command pending for 0-1; {late}: a command that is not
        // pending any more; {never}: a uid no command has had.
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("logged");
        // The %1 takes the attributes of the head. Names in braces pass through arg() unchanged
        // and are filled in by the test, since the uids are not known until its commands exist.
        const QString status = QStringLiteral("<response name=\"status\" %1><parameter name=\"state\">2</parameter></response>");
        QTest::newRow("not XML") << QStringLiteral("garbage <<") << QStringLiteral("\"?\": not XML");
        QTest::newRow("unknown name") << QStringLiteral("<response name=\"bogus\" nodes=\"0\"/>")
                                      << QStringLiteral("\"bogus\": unknown reply name \"bogus\"");
        QTest::newRow("unknown root") << QStringLiteral("<reply name=\"status\" nodes=\"0\"/>")
                                      << QStringLiteral(": unknown root element <reply>");
        // A uid that is no number is shown as 0 in the head of the message, so the text that was
        // received is quoted after it.
        QTest::newRow("uid no number") << status.arg(QStringLiteral("uid=\"abc\" nodes=\"0\""))
                                       << QStringLiteral("\"status\" (uid 0): uid \"abc\" is not a number");
        QTest::newRow("negative uid") << status.arg(QStringLiteral("uid=\"-3\" nodes=\"0\""))
                                      << QStringLiteral("\"status\" (uid -3): uid -3 is negative. It was dropped.");
        // A uid beyond those given out is an error worth telling, while the next row, a uid that
        // was given out but is no longer pending, is an ordinary late answer and stays silent.
        QTest::newRow("uid never sent") << status.arg(QStringLiteral("uid=\"{never}\" nodes=\"0\""))
                                        << QStringLiteral("answers no command that was sent. It was dropped.");
        QTest::newRow("late answer") << status.arg(QStringLiteral("uid=\"{late}\" nodes=\"0\"")) << QString();
        QTest::newRow("state no number")
            << QStringLiteral("<response name=\"stop\" nodes=\"0\"><response name=\"status\">"
                              "<parameter name=\"state\">notanint</parameter></response></response>")
            << QStringLiteral("\"stop\": status: parameter \"state\" is \"notanint\", not a number");
        // The session has four processes, so rank 2 is known and the message names 7-8 alone.
        QTest::newRow("stop for unknown rank")
            << QStringLiteral("<response name=\"stop\" nodes=\"2,7-8\"><response name=\"status\">"
                              "<parameter name=\"state\">2</parameter></response></response>")
            << QStringLiteral("\"stop\": ranks 7-8 are no processes of this session");
        // Ranks 2-3 do exist in this session; the fault told is that this command was sent to 0-1.
        QTest::newRow("ranks out of range") << status.arg(QStringLiteral("uid=\"{uid}\" nodes=\"0-3\""))
                                            << QStringLiteral("ranks 2-3 were not sent command \"get status\"");
    }

    void damagedRepliesAreToldInTheSessionLog()
    {
        QFETCH(QString, reply);
        QFETCH(QString, logged);
        ModelSession session(4);
        // This command is built for its uid and not sent. Having been given out is enough for the
        // uid to pass as that of a late answer.
        const int late = Command(QStringLiteral("get status"), QStringLiteral("debugger")).uid();
        Command command(QStringLiteral("get status"), QStringLiteral("debugger"), new Action);
        command.setResponseRequired(true);
        command.setProcesses(ProcessSet(QStringLiteral("0-1")));
        session.system->sendCommand(command);
        reply.replace(QLatin1String("{uid}"), QString::number(command.uid()));
        reply.replace(QLatin1String("{late}"), QString::number(late));
        // The distance of 1000 keeps this uid clear of those given to commands during the test.
        reply.replace(QLatin1String("{never}"), QString::number(Command::uidCounter() + 1000));

        // The log is compared from this point on, so lines written while the session was set up do
        // not count.
        const int before = session.far->log.size();
        // The warning is expected in this row alone; registering it for the others would fail
        // them, as it would not turn up.
        if (QByteArray(QTest::currentDataTag()) == "ranks out of range")
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Attempt to cancel uncancellable response"));
        session.far->playText(reply);
        ModelSession::settle();
        const auto added = session.far->log.mid(before);
        if (logged.isEmpty()) {
            QVERIFY(added.isEmpty());
        } else {
            QCOMPARE(added.size(), 1);
            QVERIFY2(added.first().second.startsWith(QLatin1String("Warning: damaged reply")), qPrintable(added.first().second));
            QVERIFY2(added.first().second.contains(logged), qPrintable(added.first().second));
        }

        // The session goes on: the command's own answer still arrives.
        session.far->play(QStringLiteral("status-final.xml"), command.uid(), QStringLiteral("0-1"));
        ModelSession::settle();
        QVERIFY(session.system->pendingProcesses().isEmpty());
        // The command's own answer must not add a line, so one damaged reply costs one line and
        // leaves no trace on the next.
        QCOMPARE(session.far->log.size(), before + added.size());
    }

    void lostAnswersFailTheirCommand_data()
    {
        // {uid}: a command pending for 0-1 and 3; {late}: one not pending.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("ranks");
        // The head with uid and nodes comes first, so it can still be read when the end of the
        // reply is damaged.
        const QByteArray reply = "<response name=\"status\" command=\"get status\" uid=\"{uid}\" nodes=\"0-1\">"
                                 "<parameter name=\"state\" type=\"int\">2</parameter></response>";
        // A good frame follows the damaged bytes in three rows and gives the reader a place to
        // pick up again. Its uid is a late one, so it adds no log line of its own.
        const QByteArray late = XmlFraming::frame(QString::fromLatin1(reply).replace("{uid}", "{late}"));
        // Cutting 20 characters takes the closing response tag (11) and the last 9 of the closing
        // parameter tag, so the body ends in "2</p". The frame around it is whole, and the head
        // still names 0-1.
        QTest::newRow("body that does not read")
            << XmlFraming::frame(QString::fromLatin1(reply.left(reply.size() - 20))) << "0-1";
        // The start marker is misspelt while the end marker is right, so the reply lies outside a
        // frame although its own text is complete.
        QTest::newRow("frame without its start marker") << "<KYR_MESSXGE>" + reply + "</KYR_MESSAGE>" + late << "0-1";
        QTest::newRow("reply before a frame's start") << reply + late << "0-1";
        // Rank 7 owes nothing to this command. The head then does not tell whose answer was lost,
        // and the command fails for each rank still owing: 0-1 and 3. The copy is needed because
        // replace() changes the array it is called on.
        QTest::newRow("head naming no ranks that owe")
            << QByteArray(reply).replace("nodes=\"0-1\"", "nodes=\"7\"") + late << "0-1,3";
    }

    // An answer that came but did not read, or lost its frame, would leave
    // its command waiting with nothing shown: it fails the command for the
    // ranks it names, once, in the session log.
    void lostAnswersFailTheirCommand()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, ranks);
        ModelSession session(4);
        const int late = Command(QStringLiteral("get status"), QStringLiteral("debugger")).uid();
        QPointer<Action> action = new Action;
        Command command(QStringLiteral("get status"), QStringLiteral("debugger"), action);
        command.setResponseRequired(true);
        command.setProcesses(ProcessSet(QStringLiteral("0-1,3")));
        session.system->sendCommand(command);
        // The numbers go in after framing, which changes the length of the framed text. That works
        // because a frame is bounded by markers; one that stated its length would no longer match.
        bytes.replace("{uid}", QByteArray::number(command.uid()));
        bytes.replace("{late}", QByteArray::number(late));

        const int before = session.far->log.size();
        session.far->playRaw(bytes);
        ModelSession::settle();
        const auto added = session.far->log.mid(before);
        // One line must cover both the damage and the failed command, and the late answer behind
        // it must stay silent.
        QCOMPARE(added.size(), 1);
        const QString line = added.first().second;
        QVERIFY2(line.startsWith(QStringLiteral("Warning: damaged reply \"status\" (uid %1)").arg(command.uid())),
                 qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral("command \"get status\" failed for ranks %1").arg(ranks)),
                 qPrintable(line));
        // Of 0-1,3 the failed ranks are taken off. Where 0-1 failed, rank 3 is left and must still
        // be able to answer; where 0-1,3 failed, nothing is left and the action has to be gone.
        const ProcessSet owing = ProcessSet(QStringLiteral("0-1,3")).subtracted(ProcessSet(ranks));
        QCOMPARE(session.system->pendingProcesses(), owing);
        if (owing.isEmpty()) {
            QVERIFY(!action);
        } else {
            session.far->play(QStringLiteral("status-final.xml"), command.uid(), owing.toString());
            ModelSession::settle();
            QVERIFY(session.system->pendingProcesses().isEmpty());
        }
    }

    // Junk with no reply in it is told as it is, and fails nothing.
    void junkWithoutAReplyIsTold()
    {
        ModelSession session(2);
        const int late = Command(QStringLiteral("get status"), QStringLiteral("debugger")).uid();
        Command command(QStringLiteral("get status"), QStringLiteral("debugger"), new Action);
        command.setResponseRequired(true);
        command.setProcesses(ProcessSet(QStringLiteral("0-1")));
        session.system->sendCommand(command);
        const int before = session.far->log.size();
        // Before a frame (a late answer, dropped quietly), and ending in an
        // end marker of no frame.
        const QString lateAnswer = ScriptedLSystem2Impl::fixtureText(QStringLiteral("status-final.xml"))
                                       .replace(QLatin1String("{uid}"), QString::number(late))
                                       .replace(QLatin1String("{nodes}"), QLatin1String("0"));
        // The noise is followed by a whole frame, so the reader has to split the two. The frame
        // holds a late answer, which leaves the noise as the one thing to tell.
        session.far->playRaw("line noise from a shell profile\n" + XmlFraming::frame(lateAnswer));
        session.far->playRaw("more noise, long enough to count</KYR_MESSAGE>");
        ModelSession::settle();
        const auto added = session.far->log.mid(before);
        QCOMPARE(added.size(), 2);
        QVERIFY2(added.at(0).second.contains(
                     QStringLiteral("characters came outside a frame (the text begins \"line noise from a shell")),
                 qPrintable(added.at(0).second));
        QVERIFY2(added.at(1).second.contains(QStringLiteral("characters came outside a frame (the text begins \"more noise")),
                 qPrintable(added.at(1).second));
        // The noise names no uid, so the pending command must keep its ranks and not be failed on
        // suspicion.
        QCOMPARE(session.system->pendingProcesses(), ProcessSet(QStringLiteral("0-1")));
    }

    void aFloodOfDamagedRepliesIsToldBriefly()
    {
        ModelSession session(2);
        const int before = session.far->log.size();
        // The number makes each name different, so the limit has to hold for distinct complaints
        // and not just for repeats of one line.
        for (int i = 0; i < 500; ++i)
            session.far->playText(QStringLiteral("<response name=\"bogus %1\" nodes=\"0\"/>").arg(i));
        ModelSession::settle();
        const int added = session.far->log.size() - before;
        // Ten lines in ten seconds; a very slow machine may reach a second
        // window.
        QVERIFY2(added >= 10 && added <= 20, qPrintable(QString::number(added)));

        // Holding back log lines must not hold back replies: after the flood a normal command is
        // still answered and struck off.
        Command command(QStringLiteral("get status"), QStringLiteral("debugger"), new Action);
        command.setResponseRequired(true);
        command.setProcesses(ProcessSet(QStringLiteral("0-1")));
        session.system->sendCommand(command);
        session.far->play(QStringLiteral("status-final.xml"), command.uid(), QStringLiteral("0-1"));
        ModelSession::settle();
        QVERIFY(session.system->pendingProcesses().isEmpty());
    }
};

CORVETH_TEST_GUILESS_MAIN(TestMessageRoad)
#include "tst_messageroad.moc"
