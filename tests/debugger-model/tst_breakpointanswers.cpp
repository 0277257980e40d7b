// The backend's answers to breakpoints, tracepoints and watchpoints as the
// process model settles them: answers counted across the processes asked,
// refusals, the question (or the unattended retry) once all are in,
// conditions accepted or put back, pinned addresses, resolved locations,
// answers for ids the model no longer has, and watchpoints a stop drops.

#include "breakpointsession.h"

#include "debugger/model/vprocesslistener.h"
#include "protocol/replies/response.h"
#include "testmain.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Stands in for the front end. It answers the model's two questions from plain fields a test fills
// in beforehand, and turns each failure callback into a line of text, so that a test can compare
// what was reported without any window.
class BpaListener : public VProcessListener
{
public:
    // A path that was not entered gives an empty string, because QHash::value falls back to a
    // default-constructed one. The test without a local path depends on that.
    QString localPathFor(const QString &backendPath) override { return localPaths.value(backendPath); }
    bool isPythonFileShown() override { return pythonShown; }
    void updateWatchpointView(Breakpoint *) override { ++watchViews; }
    void breakpointFailed(Response *added) override { record("breakpoint", added); }
    void tracepointFailed(Response *added) override { record("tracepoint", added); }
    void conditionFailed(Response *added) override { record("condition", added); }
    void watchFailed(Response *added) override { record("watch", added); }

    // Joins the kind of failure and the ranks of the answer, for example "breakpoint 0-1". One
    // comparison of the list then checks the kind, the ranks, the number of reports and their
    // order.
    void record(const char *what, Response *reply)
    {
        failures << QStringLiteral("%1 %2").arg(QLatin1String(what), reply->processes().toString());
    }

    QHash<QString, QString> localPaths;
    QStringList failures;
    bool pythonShown = false;
    int watchViews = 0;
};

// Looks for the question by object name among the top-level widgets, and accepts it only while
// visible, so a box that is hidden or closed does not count. Null means no question is showing,
// which lets callers poll with QTRY_VERIFY and also assert that none came up.
QMessageBox *bpaShownBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("AddBreakpointMessageBox") && widget->isVisible())
            return qobject_cast<QMessageBox *>(widget);
    }
    return nullptr;
}

// The breakpoint session with a recording listener; its breakpoints belong
// to the group of all.
struct BpaSession : BreakpointSession
{
    // The listener member is already constructed when this body runs, so its address can be handed
    // over here.
    explicit BpaSession(int processes) : BreakpointSession(processes) { VProcess::setListener(&listener); }
    // The model keeps the listener in a static setting that outlives this object. It is cleared
    // before the member is destroyed, so neither the base destructor nor the next test can reach a
    // dead listener.
    ~BpaSession() { VProcess::setListener(nullptr); }

    // Hides the base version and fixes the group, so these breakpoints go to all processes of the
    // session.
    Breakpoint *add(int id, int type) { return BreakpointSession::add(id, type, VProcessGroup::allGroup()); }
    // Sends it; later answers name the command's uid.
    void send(Breakpoint *breakpoint)
    {
        // With false the send leaves no entry in the logbook, so tests can compare the whole event
        // list with what the answers alone caused.
        breakpoint->addToProcesses(false);
        // Taken right after the send, because a retry or a delete would become the last command
        // sent. Later answers go on naming this uid whatever has been sent since.
        uid = session.lastSent().uid;
    }
    void answer(const QString &fixture, const QString &nodes)
    {
        // Plays the fixture as the answer of the given ranks only, so calling this several times
        // splits one command's answers, for example ranks 0-1 first and 2-3 afterwards.
        session.far->play(fixture, uid, nodes);
        ModelSession::settle();
    }
    QStringList sentSince(int from) const
    {
        // Lists the full description of each command from index `from` on. Callers note the size
        // of the sent list before the step under test, so earlier commands such as the first add
        // stay out of the comparison.
        QStringList described;
        for (int i = from; i < session.far->sent.size(); ++i)
            described << ModelSession::describe(session.far->sent.at(i).text);
        return described;
    }

    BpaListener listener;
    // Stays -1 until send() has run. Tests that play answers without having sent anything use that
    // value.
    int uid = -1;
};

// Closes the question as well as the unattended logbook text, so the expected strings below append
// it.
const char *const bpaNote = "Note: It will be applied to any shared objects that are loaded in the future.";

} // namespace

class TestBreakpointAnswers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }

    void aPartlyRefusedBreakpointAsksOnceAllHaveAnswered_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("retried as pending") << true;
        QTest::newRow("removed") << false;
    }
    // Drives one add command through a split result: ranks 0-1 accept and ranks 2-3 refuse. The
    // question may come up only after the second answer, and each row then presses one of its two
    // buttons.
    void aPartlyRefusedBreakpointAsksOnceAllHaveAnswered()
    {
        QFETCH(bool, yes);
        BpaSession bp(4);
        Breakpoint *breakpoint = bp.add(7, SimpleBreakpoint::BreakpointType);
        bp.send(breakpoint);
        // Answers are counted per process and not per command. One command to four ranks awaits 4,
        // and the answer of ranks 0-1 takes off 2.
        QCOMPARE(breakpoint->awaitedAnswers(), 4);

        bp.answer(QStringLiteral("breakpoint-added.xml"), QStringLiteral("0-1"));
        QCOMPARE(breakpoint->awaitedAnswers(), 2);
        bp.answer(QStringLiteral("breakpoint-refused-undefined.xml"), QStringLiteral("2-3"));
        QCOMPARE(breakpoint->addedTo().toString(), QStringLiteral("0-1"));
        QCOMPARE(breakpoint->failedProcesses().toString(), QStringLiteral("2-3"));
        // With all answers in, the refusal is noted but nothing is retried yet and the listener
        // hears nothing. The decision is left to the question.
        QVERIFY(!breakpoint->tryPending());
        QVERIFY(bp.listener.failures.isEmpty());

        // The box is waited for, since it need not be up yet when the last answer has been
        // handled.
        QTRY_VERIFY(bpaShownBox());
        QMessageBox *box = bpaShownBox();
        QCOMPARE(box->windowTitle(), QStringLiteral("Add Breakpoint"));
        // Plain text makes Qt show file names and backend texts literally, even if they contain
        // characters that look like markup.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->text(),
                 QStringLiteral("The source file main.c is not recognised for processes 2-3.\n"
                                "The breakpoint/tracepoint was added for processes 0-1.\n\n"
                                "Do you want to continue adding the breakpoint/tracepoint anyway?\n\n")
                     + QLatin1String(bpaNote));
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Yes));

        const int before = bp.session.far->sent.size();
        // Becomes null when the breakpoint is destroyed, which lets the "removed" row see the
        // deletion without touching a dead object.
        const QPointer<Breakpoint> kept(breakpoint);
        // The checks below run straight after the click without turning the event loop, so the
        // answer has to be acted on inside the click itself.
        box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        if (yes) {
            QVERIFY(breakpoint->isPending());
            // The retry also clears the record of refusing processes, so the answers to the second
            // command start from a clean count.
            QVERIFY(!breakpoint->hasFailed());
            const QStringList sent = bp.sentSince(before);
            QCOMPARE(sent.size(), 1);
            // Only the refusing ranks 2-3 are asked again, because 0-1 already hold the
            // breakpoint. The logbook entry nevertheless names the whole group, 0-3.
            QVERIFY2(sent.first().startsWith(QLatin1String("add breakpoint debugger 2-3 yes:")), qPrintable(sent.first()));
            QVERIFY(sent.first().contains(QLatin1String("pending=yes")));
            QCOMPARE(bp.hooks.events, QStringList{QStringLiteral("14 0-3|Add breakpoint for main.c:12")});
        } else {
            // Declining takes the breakpoint back from the ranks that had accepted it and drops it
            // from the model at once. The object itself is destroyed later, hence the polling on
            // the guarded pointer.
            QCOMPARE(bp.sentSince(before), QStringList{QStringLiteral("delete breakpoint debugger 0-1 -: breakpoint=7")});
            QVERIFY(bp.model.breakpoints().isEmpty());
            QTRY_VERIFY(!kept);
        }
    }

    void unattendedTheTextGoesToTheLogbookAndTheRetryFollows()
    {
        BpaSession bp(4);
        // Makes the session count as unattended. Nobody could press a button then, so the model
        // must write the text to the logbook and carry on as if the answer had been yes.
        bp.hooks.offline = true;
        Breakpoint *breakpoint = bp.add(7, SimpleBreakpoint::BreakpointType);
        bp.send(breakpoint);
        bp.answer(QStringLiteral("breakpoint-added.xml"), QStringLiteral("0-1"));
        bp.answer(QStringLiteral("breakpoint-refused-undefined.xml"), QStringLiteral("2-3"));
        QVERIFY(!bp.hooks.events.isEmpty());
        // The question is replaced by a statement that the breakpoint will be added anyway. Only
        // the first entry is compared, as the retry may add one of its own.
        QCOMPARE(bp.hooks.events.first(),
                 QString(QStringLiteral("27 |The source file main.c is not recognised for processes 2-3.\n"
                                            "The breakpoint/tracepoint was added for processes 0-1.\n\n"
                                            "The breakpoint/tracepoint will be added anyway.\n\n")
                     + QLatin1String(bpaNote)));
        QVERIFY(!bpaShownBox());
        // The retry is polled for because it may come after the answer has been handled. It goes
        // to the refusing ranks 2-3 alone, as after a yes.
        QTRY_VERIFY(breakpoint->isPending());
        QCOMPARE(bp.session.lastSent().nodes, QStringLiteral("2-3"));
    }

    void aRefusalEverywhereIsRetriedAtOnceOrAskedInItsOwnWords_data()
    {
        QTest::addColumn<bool>("function");
        QTest::addColumn<bool>("pythonShown");
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<QString>("question"); // empty: retried without asking
        // Function and Python view have to come together to skip the question: the "function" row
        // lacks the view and the "file" row lacks the function, and both are asked. Quiet alone is
        // enough.
        QTest::newRow("function, python in front") << true << true << false << QString();
        QTest::newRow("quiet") << false << false << true << QString();
        QTest::newRow("function") << true << false << false
                                  << QStringLiteral("The function compute is not defined.\n\n"
                                                    "Do you want to try adding the breakpoint/tracepoint anyway?\n\n"
                                                    "If you wish to add a Python function breakpoint, select 'Yes'.\n\n");
        QTest::newRow("file") << false << true << false
                              << QStringLiteral("The source file main.c is not recognised.\n\n"
                                                "Do you want to try adding the breakpoint/tracepoint anyway?\n\n");
    }
    void aRefusalEverywhereIsRetriedAtOnceOrAskedInItsOwnWords()
    {
        QFETCH(bool, function);
        QFETCH(bool, pythonShown);
        QFETCH(bool, quiet);
        QFETCH(QString, question);
        // Both processes refuse, so no rank holds the breakpoint and the texts name no ranks,
        // unlike the partly refused case.
        BpaSession bp(2);
        bp.listener.pythonShown = pythonShown;
        Breakpoint *breakpoint = bp.add(7, SimpleBreakpoint::BreakpointType);
        if (function)
            breakpoint->setFunction(QStringLiteral("compute"));
        // True makes the breakpoint quiet. It has to be set before the answer arrives, since the
        // refusal is settled according to it.
        breakpoint->setState(quiet);
        bp.send(breakpoint);
        const int before = bp.session.far->sent.size();
        bp.answer(QStringLiteral("breakpoint-refused-undefined.xml"), QStringLiteral("0-1"));
        QVERIFY(bp.listener.failures.isEmpty());
        if (question.isEmpty()) {
            QVERIFY(breakpoint->isPending());
            QCOMPARE(bp.sentSince(before).size(), 1);
            QCOMPARE(bp.session.lastSent().nodes, QStringLiteral("0-1"));
            // Gives a box that was merely delayed the chance to appear, so the check after it is
            // not passed too early.
            ModelSession::settle();
            QVERIFY(!bpaShownBox());
            return;
        }
        QTRY_VERIFY(bpaShownBox());
        QCOMPARE(bpaShownBox()->text(), question + QLatin1String(bpaNote));
        // While the question is open nothing may be sent. The retry has to wait for the button.
        QCOMPARE(bp.sentSince(before).size(), 0);
        // Closed before the next row starts, since bpaShownBox() would otherwise find this old
        // box.
        bpaShownBox()->close();
    }

    void aRefusalThatMayNotBeRetriedIsReportedAndGivenUp_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("pendingOffered");
        QTest::addColumn<QString>("failure");
        // Each row blocks the retry for a different reason: the debugger does not offer pending
        // breakpoints, the refusal is not about an undefined place, or the item is a tracepoint.
        QTest::newRow("no pending breakpoints")
            << int(SimpleBreakpoint::BreakpointType) << "breakpoint-refused-undefined.xml" << false << "breakpoint 0-1";
        QTest::newRow("not undefined") << int(SimpleBreakpoint::BreakpointType) << "breakpoint-refused.xml" << true
                                       << "breakpoint 0-1";
        QTest::newRow("tracepoint") << int(SimpleBreakpoint::TracepointType) << "tracepoint-refused-undefined.xml"
                                    << true << "tracepoint 0-1";
    }
    void aRefusalThatMayNotBeRetriedIsReportedAndGivenUp()
    {
        QFETCH(int, type);
        QFETCH(QString, fixture);
        QFETCH(bool, pendingOffered);
        QFETCH(QString, failure);
        BpaSession bp(2);
        // Replaces the feature list with one that does not offer pending breakpoints. It has to
        // happen before the answer, which is when the retry is considered.
        if (!pendingOffered)
            bp.session.system->setDebuggerFeatures({QStringLiteral("watches")});
        Breakpoint *breakpoint = bp.add(7, type);
        bp.send(breakpoint);
        const QPointer<Breakpoint> kept(breakpoint);
        const int before = bp.session.far->sent.size();
        bp.answer(fixture, QStringLiteral("0-1"));
        QCOMPARE(bp.listener.failures, QStringList{failure});
        QVERIFY(bp.model.breakpoints().isEmpty());
        // No process holds the breakpoint, so leaving the model needs no delete command, in
        // contrast to answering no after a partial success.
        QCOMPARE(bp.sentSince(before), QStringList());
        QTRY_VERIFY(!kept);
        QVERIFY(!bpaShownBox());
    }

    // Quiet silences the report but does not discard a partial success. Rank 0 accepts and rank 1
    // refuses, so the breakpoint stays in the model and is held by rank 0 alone.
    void aRefusalOfAQuietBreakpointIsNotReported()
    {
        BpaSession bp(2);
        bp.session.system->setDebuggerFeatures({QStringLiteral("watches")});
        Breakpoint *breakpoint = bp.add(7, SimpleBreakpoint::BreakpointType);
        breakpoint->setState(true);
        bp.send(breakpoint);
        bp.answer(QStringLiteral("breakpoint-added.xml"), QStringLiteral("0"));
        bp.answer(QStringLiteral("breakpoint-refused.xml"), QStringLiteral("1"));
        QVERIFY(bp.listener.failures.isEmpty());
        QCOMPARE(bp.model.breakpoints(), QList<Breakpoint *>{breakpoint});
        QCOMPARE(breakpoint->addedTo().toString(), QStringLiteral("0"));
    }

    void answersForIdsTheModelLacksAreUndoneOrPassedOn_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("failure");
        QTest::newRow("breakpoint added") << "breakpoint-added.xml" << "Deleted unrecognised breakpoint main.c:12"
                                          << QString();
        QTest::newRow("breakpoint refused") << "breakpoint-refused.xml" << QString() << "breakpoint 0-1";
        QTest::newRow("watch added") << "watch-added.xml" << "Deleted unrecognised watchpoint 8" << QString();
        QTest::newRow("watch refused") << "watch-refused.xml" << QString() << "watch 0-1";
        QTest::newRow("condition refused") << "condition-refused.xml" << QString() << QString();
    }
    // Nothing is added or sent first, so the ids in the fixtures match nothing in the model. An
    // unknown item that was added has to be deleted again in the processes, or they would go on
    // stopping at something the user cannot see. A refusal left nothing behind and is only
    // reported, and a refused condition is ignored.
    void answersForIdsTheModelLacksAreUndoneOrPassedOn()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, warning);
        QFETCH(QString, failure);
        BpaSession bp(2);
        const int before = bp.session.far->sent.size();
        // Qt Test fails the test if an announced message does not arrive, so this checks the
        // warning as well as keeping it out of the output.
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        bp.answer(fixture, QStringLiteral("0-1"));
        QCOMPARE(bp.listener.failures, failure.isEmpty() ? QStringList() : QStringList{failure});
        const QStringList sent = bp.sentSince(before);
        if (warning.isEmpty())
            QCOMPARE(sent, QStringList());
        else
            QCOMPARE(sent, QStringList{QStringLiteral("delete breakpoint debugger 0-1 -: breakpoint=%1")
                                           .arg(fixture.startsWith(QLatin1String("watch")) ? 8 : 7)});
    }

    void theResolvedLocationFollowsTheAnswers()
    {
        BpaSession bp(3);
        // Two backend paths lead to two different local files, so the test can tell which answer
        // the breakpoint is following.
        bp.listener.localPaths.insert(QStringLiteral("src/main.c"), QStringLiteral("/home/u/src/main.c"));
        bp.listener.localPaths.insert(QStringLiteral("main.c"), QStringLiteral("/home/u/main.c"));
        Breakpoint *old = bp.add(6, SimpleBreakpoint::BreakpointType);
        Breakpoint *breakpoint = bp.add(7, SimpleBreakpoint::BreakpointType);
        // The replaced breakpoint has to survive until the new one has all its answers. The model
        // therefore still holds 2 after ranks 0 and 1, and 1 after rank 2.
        breakpoint->setReplaces(old);
        QSignalSpy moved(breakpoint, &Breakpoint::locationChanged);
        bp.send(breakpoint);

        bp.answer(QStringLiteral("breakpoint-added-resolved.xml"), QStringLiteral("0"));
        QCOMPARE(breakpoint->fileName(), QStringLiteral("/home/u/src/main.c"));
        QCOMPARE(breakpoint->actualLine(), 14);
        // The line asked for stays 12 while the resolved line becomes 14. Both are kept, so the
        // original request is not lost when the debugger moves the breakpoint.
        QCOMPARE(breakpoint->line(), 12);
        QCOMPARE(breakpoint->resolvedFunction(), QStringLiteral("solve"));
        // The first answer emits the signal twice and the later move once, so listeners must not
        // take one signal for one answer.
        QCOMPARE(moved.count(), 2);
        // The same place again changes nothing.
        bp.answer(QStringLiteral("breakpoint-added-resolved.xml"), QStringLiteral("1"));
        QCOMPARE(moved.count(), 2);
        QCOMPARE(bp.model.breakpoints().size(), 2);

        // The last answer moves it and retires the breakpoint it replaced.
        bp.answer(QStringLiteral("breakpoint-added.xml"), QStringLiteral("2"));
        QCOMPARE(breakpoint->fileName(), QStringLiteral("/home/u/main.c"));
        QCOMPARE(breakpoint->actualLine(), 12);
        QCOMPARE(moved.count(), 3);
        QCOMPARE(bp.model.breakpoints(), QList<Breakpoint *>{breakpoint});
        QCOMPARE(breakpoint->addedTo().toString(), QStringLiteral("0-2"));
    }

    // If the listener knows no local path for the reported file, the location is left alone: the
    // name stays as asked and the actual line stays 0, even though the fixture reports another
    // place. The function name is taken over regardless.
    void aLocationWithoutALocalPathIsNotRecorded()
    {
        BpaSession bp(1);
        Breakpoint *breakpoint = bp.add(7, SimpleBreakpoint::BreakpointType);
        bp.send(breakpoint);
        bp.answer(QStringLiteral("breakpoint-added-resolved.xml"), QStringLiteral("0"));
        QCOMPARE(breakpoint->fileName(), QStringLiteral("main.c"));
        QCOMPARE(breakpoint->actualLine(), 0);
        QCOMPARE(breakpoint->resolvedFunction(), QStringLiteral("solve"));
    }

    void aRefusedConditionIsReportedAndPutBack_data()
    {
        QTest::addColumn<bool>("quiet");
        QTest::newRow("reported") << false;
        QTest::newRow("quiet") << true;
    }
    void aRefusedConditionIsReportedAndPutBack()
    {
        QFETCH(bool, quiet);
        BpaSession bp(2);
        Breakpoint *breakpoint = bp.add(7, SimpleBreakpoint::BreakpointType);
        breakpoint->setState(quiet);
        // Set before sending, so the condition travels with the add command and is refused in the
        // same answer that accepts the breakpoint.
        breakpoint->setCondition(QStringLiteral("k > 2"));
        QSignalSpy changed(breakpoint, &Breakpoint::conditionChanged);
        bp.send(breakpoint);
        const int before = bp.session.far->sent.size();
        bp.answer(QStringLiteral("breakpoint-added-condition-refused.xml"), QStringLiteral("0-1"));
        // Quiet suppresses the report only. The condition is put back and sent again in both rows.
        QCOMPARE(bp.listener.failures, quiet ? QStringList() : QStringList{QStringLiteral("condition 0-1")});
        // The confirmed condition (none) is asked for again.
        QCOMPARE(breakpoint->condition(), QString());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(bp.sentSince(before),
                 QStringList{QStringLiteral("set condition debugger 0-1 yes: breakpoint=7; condition=; file=main.c; line=12")});
    }

    void aConditionAnswerConfirmsOrClears()
    {
        BpaSession bp(2);
        Breakpoint *breakpoint = bp.add(7, SimpleBreakpoint::BreakpointType);
        // Records ranks 0-1 as holding the breakpoint without sending an add, so the answers below
        // concern the condition alone.
        breakpoint->addAddedProcesses(ProcessSet(QStringLiteral("0-1")));
        breakpoint->setCondition(QStringLiteral("i == 3"));
        bp.answer(QStringLiteral("condition-added.xml"), QStringLiteral("0-1"));
        QCOMPARE(breakpoint->committedCondition(), QStringLiteral("i == 3"));
        QVERIFY(bp.listener.failures.isEmpty());

        // Refused while equal to the confirmed one: both are cleared.
        QSignalSpy changed(breakpoint, &Breakpoint::conditionChanged);
        const int before = bp.session.far->sent.size();
        bp.answer(QStringLiteral("condition-refused.xml"), QStringLiteral("0-1"));
        QCOMPARE(bp.listener.failures, QStringList{QStringLiteral("condition 0-1")});
        QCOMPARE(breakpoint->condition(), QString());
        QCOMPARE(breakpoint->committedCondition(), QString());
        QCOMPARE(changed.count(), 1);
        // A refused change normally sends the confirmed condition again. Here the confirmed one is
        // the very text that was refused, so repeating it would only be refused once more, and
        // nothing is sent.
        QCOMPARE(bp.sentSince(before), QStringList());
    }

    void aWatchpointsProcessesMayPinItToDifferentAddresses()
    {
        BpaSession bp(3);
        Breakpoint *old = bp.add(5, SimpleBreakpoint::WatchpointType);
        Breakpoint *watch = bp.add(8, SimpleBreakpoint::WatchpointType);
        watch->setReplaces(old);
        bp.send(watch);
        QCOMPARE(bp.session.lastSent().name, QStringLiteral("add watch"));
        QCOMPARE(bp.session.lastSent().nodes, QStringLiteral("0-2"));

        bp.answer(QStringLiteral("watch-added.xml"), QStringLiteral("0"));
        bp.answer(QStringLiteral("watch-added.xml"), QStringLiteral("1"));
        QVERIFY(watch->isPinned());
        QCOMPARE(watch->pinAddress(), QStringLiteral("0x601040"));
        QCOMPARE(watch->pinType(), QStringLiteral("int"));
        QVERIFY(watch->hasPinnedAddress());
        QVERIFY(!watch->isHardware());
        // Rank 2 has not answered yet, so the watchpoint being replaced is still in the model
        // beside the new one.
        QCOMPARE(bp.model.breakpoints().size(), 2);

        bp.answer(QStringLiteral("watch-added-other-pin.xml"), QStringLiteral("2"));
        // One differing answer replaces the single address and type by placeholder texts. The
        // watchpoint remains pinned, but hasPinnedAddress() turns false, as no one address holds
        // for all ranks.
        QCOMPARE(watch->pinAddress(), QStringLiteral("<multiple addresses>"));
        QCOMPARE(watch->pinType(), QStringLiteral("<multiple types>"));
        QVERIFY(!watch->hasPinnedAddress());
        QVERIFY(watch->isHardware());
        // The view is refreshed once for each of the three answers, including the second, which
        // brought the same address again.
        QCOMPARE(bp.listener.watchViews, 3);
        QCOMPARE(bp.model.breakpoints(), QList<Breakpoint *>{watch});
    }

    void aWatchpointRefusedEverywhereLeavesTheModel()
    {
        BpaSession bp(3);
        Breakpoint *old = bp.add(5, SimpleBreakpoint::WatchpointType);
        Breakpoint *watch = bp.add(8, SimpleBreakpoint::WatchpointType);
        watch->setReplaces(old);
        bp.send(watch);
        const QPointer<Breakpoint> kept(watch);
        bp.answer(QStringLiteral("watch-refused.xml"), QStringLiteral("0-1"));
        // Two refusals out of three do not decide anything. The watchpoint waits in the model for
        // rank 2, which might still accept.
        QCOMPARE(bp.model.breakpoints().size(), 2);
        QCOMPARE(watch->failedProcesses().toString(), QStringLiteral("0-1"));
        bp.answer(QStringLiteral("watch-refused.xml"), QStringLiteral("2"));
        // Refusals are reported answer by answer and not gathered, so two answers give two
        // entries.
        QCOMPARE(bp.listener.failures, (QStringList{QStringLiteral("watch 0-1"), QStringLiteral("watch 2")}));
        // The one it would have replaced stays; the refused one is freed.
        QCOMPARE(bp.model.breakpoints(), QList<Breakpoint *>{old});
        QTRY_VERIFY(!kept);
    }

    void aStopDropsTheWatchpointsItNames()
    {
        BpaSession bp(3);
        Breakpoint *watch = bp.add(8, SimpleBreakpoint::WatchpointType);
        bp.send(watch);
        bp.answer(QStringLiteral("watch-added.xml"), QStringLiteral("0-2"));
        QSignalSpy scope(watch, &Breakpoint::scopeChanged);
        const QPointer<Breakpoint> kept(watch);
        const int before = bp.session.far->sent.size();

        // A stop is not the answer to a command, so it is played with -1 and not with the uid of
        // the add.
        bp.session.far->play(QStringLiteral("stop-deleted-watch.xml"), -1, QStringLiteral("0-1"));
        ModelSession::settle();
        // Only the ranks named by the stop lose the watchpoint. Ranks 0-1 go, rank 2 keeps it, and
        // the change of scope is announced once. It leaves the model when the last rank drops it.
        QCOMPARE(watch->addedTo().toString(), QStringLiteral("2"));
        QCOMPARE(scope.count(), 1);
        QCOMPARE(bp.model.breakpoints(), QList<Breakpoint *>{watch});

        bp.session.far->play(QStringLiteral("stop-deleted-watch.xml"), -1, QStringLiteral("2"));
        ModelSession::settle();
        QVERIFY(bp.model.breakpoints().isEmpty());
        // The processes dropped it themselves: nothing is sent.
        QCOMPARE(bp.sentSince(before), QStringList());
        QTRY_VERIFY(!kept);
    }
};

CORVETH_TEST_MAIN(TestBreakpointAnswers)
#include "tst_breakpointanswers.moc"
