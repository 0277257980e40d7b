// Process control in one session over the scripted launch side and
// backend: the pause query before an operation, the stop report boxes
// (merging, queueing, Pause All, the buttons of each kind) and running the
// processes to a line when the breakpoint fails in some of them.

#include "controltesting.h"
#include "debuggerwindow.h"
#include "modalanswers.h"
#include "modelsession.h"

#include "config/kyrconfig.h"
#include "debugger/gui/control/pausequery.h"
#include "debugger/gui/control/processsync.h"
#include "debugger/gui/control/signalmessagebox.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/vsystem2.h"
#include "protocol/replies/stopresponse.h"
#include "gui/logbookevent.h"
#include "gui/morphable.h"
#include "testmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace TestSupport;

using namespace ControlTesting;

namespace {

// The upper bound is left out, as in ProcessSet(from, to): ranks(0, 2) holds ranks 0 and 1, which
// the boxes print as "0-1", and ranks(0, 3) is the whole session of three.
ProcessSet ranks(int from, int to) { return ProcessSet(from, to); }

} // namespace

// Every test runs against a debugger window and a three-process session made in init() and taken
// down in cleanup(). A test plays backend messages into the session's far side and reads back what
// the front end sent there, counting from a mark taken just before the action under test. Modal
// boxes block the call that opens them, so their handlers are armed with whenModal() beforehand.
class TestDebuggerControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pauseQueryWaitsForTheRunningOnes();
    void pauseQueryDeclinedSendsNothing();
    void pauseQueryForIdleOutlastsTheStops();
    void pauseQueryWithNothingRunningAsksNothing();

    void reportsOfOneStopMergeIntoOneBox();
    void differentStopsQueue();
    void pauseAllClosesEveryBoxAndSendsNothing();
    void buttonsFollowTheKind_data();
    void buttonsFollowTheKind();
    void continuePlaysTheReportedRanks();
    void uncheckingAlwaysShowSuppressesTheKind();
    void nodeMemoryThresholdNotes_data();
    void nodeMemoryThresholdNotes();

    void runToLineFailingInSomeLeavesAllPaused();
    void runToLineInProcessFocusPlaysTheCurrentProcess();

private:
    // The messages sent from index mark on, in readable form. Entry i of the result is message
    // mark + i of the far side's list, which matters when the raw text is needed as well.
    QStringList sentSince(int mark) const;

    // Made once for all tests; the session, the config and the window pointer below are renewed
    // for each.
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<ModelSession> m_session;
    // Stays null when a KyrConfig instance exists already, so tests reach the config through
    // KyrConfig::instance() and not through this pointer.
    std::unique_ptr<KyrConfig> m_config;
    // Handed out by DebuggerWindow::start() and ended by DebuggerWindow::stop(), so it is never
    // deleted here, just cleared.
    KyrMainGUI *m_gui = nullptr;
};

void TestDebuggerControl::initTestCase()
{
    // The scripted launch side first: its portal carries the replies.
    installScriptedLaunchSide();
    m_home = std::make_unique<TemporaryHome>();
    DebuggerWindow::prepare(m_home->path());
}

void TestDebuggerControl::init()
{
    m_gui = DebuggerWindow::start();
    QVERIFY(m_gui);
    // A config is made here if none exists once the window has started. cleanup() releases it, so
    // a later test can come through this branch again.
    if (!KyrConfig::instance())
        m_config = DebuggerWindow::homeConfig(m_home->path());
    // Three processes, ranks 0 to 2, none of them running until a test says so with
    // setProcessesRunning().
    m_session = std::make_unique<ModelSession>(3, true);
    Morphable::setFocusMode(0);
}

void TestDebuggerControl::cleanup()
{
    // Boxes go first: they are children of the main window and are queued across calls, so one
    // left behind by a failed test would be counted by the next.
    deleteAllBoxes();
    // Restored here and not at the end of the test that changes it, because a failing check
    // returns from the test early.
    Morphable::setFocusMode(0);
    DebuggerWindow::stop();
    m_session.reset();
    m_config.reset();
    m_gui = nullptr;
}

QStringList TestDebuggerControl::sentSince(int mark) const
{
    QStringList sent;
    for (int i = mark; i < m_session->far->sent.size(); ++i)
        sent << ModelSession::describe(m_session->far->sent.at(i).text);
    return sent;
}

// A query over two running ranks must ask, send one pause, and then wait until exactly those two
// have stopped. All the checks on the progress box run inside pauseCurrentGroup(), which does not
// return before the wait is over.
void TestDebuggerControl::pauseQueryWaitsForTheRunningOnes()
{
    // Three processes, rank 2 already stopped.
    VProcess::setProcessesRunning(ranks(0, 2), true);
    // Taken after the set-up, so that whatever starting the session sent is not counted.
    const int mark = m_session->far->sent.size();
    PauseQuery query(m_gui->mainWindow());
    QString asked;
    bool waited = false;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        asked = box->text();
        // Armed before Ok is pressed, since pressing it lets the query go on to the progress box.
        whenModal<QProgressDialog>([&](QProgressDialog *progress) {
            // A failing check in here leaves just this handler and not the test, so the flag shows
            // outside that the progress box did appear.
            waited = true;
            // Two steps for ranks 0 and 1; the stopped rank 2 adds none.
            QCOMPARE(progress->maximum(), 2);
            QCOMPARE(progress->windowTitle(), QStringLiteral("Pausing Processes"));
            // A stop of a rank the query did not pause does not count.
            m_session->far->playText(stopOf(QStringLiteral("2")));
            // Played after rank 2's stop, so once rank 0 is counted the earlier report has had its
            // chance as well: the set must read "0", not "0,2", and the bar stand at 1 of 2.
            m_session->far->playText(stopOf(QStringLiteral("0")));
            QTRY_COMPARE(query.stoppedProcesses().toString(), QStringLiteral("0"));
            QCOMPARE(progress->value(), 1);
            QVERIFY(progress->isVisible());
            // The second stop ends the wait.
            m_session->far->playText(stopOf(QStringLiteral("1")));
            QTRY_VERIFY(!progress->isVisible());
        });
        pressButton(box, QMessageBox::Ok);
    });
    QVERIFY(query.pauseCurrentGroup());
    QVERIFY(waited);
    QVERIFY2(asked.startsWith(QLatin1String("Processes 0-1")), qPrintable(asked));
    QVERIFY2(asked.contains(QLatin1String("The above processes in the current group (All) will be paused.")),
             qPrintable(asked));
    QCOMPARE(query.processesToPause(), ranks(0, 2));
    const QStringList sent = sentSince(mark);
    // Exactly one pause in all, and the next check finds ranks 0-1 in it: the two ranks share one
    // command instead of getting one each.
    QCOMPARE(sent.filter(QRegularExpression(QStringLiteral("^pause "))).size(), 1);
    QVERIFY2(sent.filter(QStringLiteral("pause debugger 0-1")).size() == 1, qPrintable(sent.join(QLatin1Char('\n'))));
}

// Cancel in the question must make the query return false before any pause is sent and before a
// progress box exists. Other messages would be tolerated, as the filter looks at those starting
// with "pause ".
void TestDebuggerControl::pauseQueryDeclinedSendsNothing()
{
    VProcess::setProcessesRunning(ranks(0, 3), true);
    const int mark = m_session->far->sent.size();
    PauseQuery query(m_gui->mainWindow());
    whenModal<QMessageBox>([](QMessageBox *box) { pressButton(box, QMessageBox::Cancel); });
    QVERIFY(!query.pauseAll(false));
    QVERIFY(sentSince(mark).filter(QRegularExpression(QStringLiteral("^pause "))).isEmpty());
    QVERIFY(!query.progressDialog());
}

// With true passed to pauseAll(), counting all the stops is not enough to end the wait: the box
// has to stay up at 3 of 3. Cancelling it then counts as a refusal, so the call returns false
// although every rank has stopped.
void TestDebuggerControl::pauseQueryForIdleOutlastsTheStops()
{
    // Without the session's idle watcher only Cancel ends this wait.
    VProcess::setProcessesRunning(ranks(0, 3), true);
    PauseQuery query(m_gui->mainWindow());
    bool waited = false;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        whenModal<QProgressDialog>([&](QProgressDialog *progress) {
            m_session->far->playText(stopOf(QStringLiteral("0-2")));
            QTRY_COMPARE(query.stoppedProcesses().size(), 3);
            QCOMPARE(progress->value(), 3);
            QVERIFY(progress->isVisible());
            // Set after the checks, so a check that fails above also fails the test at the QVERIFY
            // on this flag.
            waited = true;
            progress->cancel();
        });
        pressButton(box, QMessageBox::Ok);
    });
    QVERIFY(!query.pauseAll(true));
    QVERIFY(waited);
    QVERIFY(!query.progressDialog());
}

// No rank is set running here, so each form of the query has nothing to pause and must return true
// at once.
void TestDebuggerControl::pauseQueryWithNothingRunningAsksNothing()
{
    // Any modal box that opens is noted and closed.
    bool asked = false;
    // A modal box would block the query inside its own event loop. The timer still fires in that
    // loop, so an unexpected box becomes a failed check instead of a hanging test.
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, this, [&asked] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            asked = true;
            closeIfStillOpen(modal);
        }
    });
    watch.start();
    PauseQuery query(m_gui->mainWindow());
    QVERIFY(query.pauseForFocus());
    QVERIFY(query.pauseAll(true));
    QVERIFY(query.pauseProcess(VProcess::fromRank(1)));
    QVERIFY(!query.progressDialog());
    QVERIFY(!asked);
}

// Two reports with the same text and kind but different ranks must share one box, which gathers
// the ranks. The rank set is right at once, whereas the text is rewritten a little later, hence a
// direct comparison for the one and a waiting one for the other.
void TestDebuggerControl::reportsOfOneStopMergeIntoOneBox()
{
    QWidget *parent = m_gui->mainWindow();
    const QString text = QStringLiteral("<what> stopped at breakpoint 1 in main (a.c:7).");
    SignalMessageBox::showStopMessage(parent, ProcessSet(0), -1, text, LogStop::UserDefinedBreakpoint, false);
    SignalMessageBox::showStopMessage(parent, ProcessSet(1), -1, text, LogStop::UserDefinedBreakpoint, false);
    const QList<SignalMessageBox *> boxes = SignalMessageBox::queuedBoxes();
    QCOMPARE(boxes.size(), 1);
    SignalMessageBox *box = boxes.first();
    QVERIFY(box->isVisible());
    QCOMPARE(box->ranks(), ranks(0, 2));
    // The text follows once the burst of reports has arrived.
    QTRY_VERIFY(box->text().startsWith(QLatin1String("<p>Processes 0-1: ")));
    // The body is the stop's own text, which names a stop of several
    // processes "Process" (the heading lists them); it may break before
    // "-" and around brackets.
    QCOMPARE(box->text(), QStringLiteral("<p>Processes 0-1: <br><br>Process stopped at breakpoint 1 in main "
                                         "&#8203;(a.c:7)&#8203;."));
    QCOMPARE(box->findChildren<QCheckBox *>(QStringLiteral("mShowAgainCheckBox")).size(), 1);
    QCOMPARE(box->findChild<QCheckBox *>(QStringLiteral("mShowAgainCheckBox"))->text(),
             QStringLiteral("&Always show this window for user-defined breakpoints"));
    // A single box shows no place in a queue and no Pause All.
    QVERIFY(box->positionLabel());
    // The label exists even for a lone box and is merely hidden, so it can appear as soon as a
    // second box is queued.
    QVERIFY(!box->positionLabel()->isVisible());
    QVERIFY(!box->pauseAllButton()->isVisible());
    // Qt's own label and button box were found.
    auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label);
    // Lets the user copy the stop's text out of the box with the mouse.
    QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
    QCOMPARE(box->positionLabel()->parentWidget(),
             box->findChild<QDialogButtonBox *>(QStringLiteral("qt_msgbox_buttonbox")));
    QCOMPARE(SignalMessageBox::currentStopText(), box->text());
    // Closed, its key is free: the same stop opens a new box.
    box->close();
    // Checked without waiting: closing takes the box out of the queue and clears the current stop
    // text before close() returns.
    QVERIFY(SignalMessageBox::queuedBoxes().isEmpty());
    QVERIFY(SignalMessageBox::currentStopText().isEmpty());
    SignalMessageBox::showStopMessage(parent, ProcessSet(2), -1, text, LogStop::UserDefinedBreakpoint, false);
    QCOMPARE(SignalMessageBox::queuedBoxes().size(), 1);
    // Rank 2 alone: a merge into the closed box would have given 0-2.
    QCOMPARE(SignalMessageBox::queuedBoxes().first()->ranks(), ProcessSet(2));
}

// Three stops whose texts differ open three boxes, of which one is on screen at a time. The place
// shown, such as "2/3", is the box's position in the whole run of boxes.
void TestDebuggerControl::differentStopsQueue()
{
    QWidget *parent = m_gui->mainWindow();
    for (int rank = 0; rank < 3; ++rank)
        SignalMessageBox::showStopMessage(parent, ProcessSet(rank), -1, QStringLiteral("<what> stopped %1").arg(rank),
                                          LogStop::PlainStop, false);
    QList<SignalMessageBox *> boxes = SignalMessageBox::queuedBoxes();
    QCOMPARE(boxes.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(boxes.at(i)->positionLabel()->text(), QStringLiteral("%1/3").arg(i + 1));
        // isHidden() and not isVisible(): a button in a box that is not on screen yet is never
        // visible, whereas isHidden() tells whether the button itself was hidden.
        QVERIFY(!boxes.at(i)->pauseAllButton()->isHidden());
        QCOMPARE(boxes.at(i)->isVisible(), i == 0);
    }
    QVERIFY(boxes.first()->positionLabel()->isVisible());
    // Each closed box shows the next.
    QPointer<SignalMessageBox> second = boxes.at(1);
    QPointer<SignalMessageBox> third = boxes.at(2);
    boxes.first()->pauseButton()->click();
    QVERIFY(second->isVisible());
    QVERIFY(!third->isVisible());
    QCOMPARE(SignalMessageBox::queuedBoxes().size(), 2);
    second->pauseButton()->click();
    QVERIFY(third->isVisible());
    // The total still counts the two boxes already closed. Were it taken from what is left in the
    // queue, the last box would read "1/1".
    QCOMPARE(third->positionLabel()->text(), QStringLiteral("3/3"));
    third->pauseButton()->click();
    QVERIFY(SignalMessageBox::queuedBoxes().isEmpty());
    // A new run starts counting again.
    SignalMessageBox::showStopMessage(parent, ProcessSet(0), -1, QStringLiteral("again"), LogStop::PlainStop, false);
    // The queue ran empty just before, which is what resets the count.
    QCOMPARE(SignalMessageBox::queuedBoxes().first()->positionLabel()->text(), QStringLiteral("1/1"));
}

// The processes behind the reports have stopped already, so Pause All has nothing to tell the
// backend: it just clears the queue.
void TestDebuggerControl::pauseAllClosesEveryBoxAndSendsNothing()
{
    QWidget *parent = m_gui->mainWindow();
    for (int rank = 0; rank < 3; ++rank)
        SignalMessageBox::showStopMessage(parent, ProcessSet(rank), -1, QStringLiteral("stop %1").arg(rank),
                                          LogStop::Fork, false);
    const int mark = m_session->far->sent.size();
    // Held as guarded pointers, since the click below deletes boxes and the checks after it ask
    // which are gone.
    QList<QPointer<SignalMessageBox>> boxes;
    for (SignalMessageBox *box : SignalMessageBox::queuedBoxes())
        boxes << box;
    boxes.first()->pauseAllButton()->click();
    QVERIFY(SignalMessageBox::queuedBoxes().isEmpty());
    // The waiting boxes are deleted within the click. The clicked one may live on for a while, as
    // its own button's signal is still being handled, so for it being hidden is enough.
    QVERIFY(boxes.at(1).isNull());
    QVERIFY(boxes.at(2).isNull());
    QVERIFY(boxes.first().isNull() || !boxes.first()->isVisible());
    // Gives a message that was merely queued the time to be sent, without which the empty list
    // below would prove little.
    ModelSession::settle();
    QCOMPARE(sentSince(mark), QStringList());
}

// One row for each kind of stop with the buttons, check box and icon it must have. An empty
// checkBox text means that the box has no such check box at all. Kinds and icons travel as int, so
// no metatype has to be declared for them.
void TestDebuggerControl::buttonsFollowTheKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("continueShown");
    QTest::addColumn<bool>("pauseShown");
    QTest::addColumn<bool>("okShown");
    QTest::addColumn<QString>("checkBox");
    QTest::addColumn<int>("icon");
    QTest::newRow("signal") << int(LogStop::Signal) << true << true << false
                            << "&Always show this window for signals" << int(QMessageBox::Warning);
    // Nothing can run on after a fatal signal, so Continue is missing and Pause remains.
    QTest::newRow("fatal signal") << int(LogStop::FatalSignal) << false << true << false
                                  << "&Always show this window for fatal signals" << int(QMessageBox::Critical);
    // An exited process can be neither continued nor paused, which leaves Ok alone.
    QTest::newRow("exit") << int(LogStop::Exit) << false << false << true << QString()
                          << int(QMessageBox::Information);
    QTest::newRow("plug-in breakpoint") << int(LogStop::PluginBreakpoint) << true << true << false << QString()
                                        << int(QMessageBox::Warning);
}

void TestDebuggerControl::buttonsFollowTheKind()
{
    QFETCH(int, kind);
    QFETCH(bool, continueShown);
    QFETCH(bool, pauseShown);
    QFETCH(bool, okShown);
    QFETCH(QString, checkBox);
    QFETCH(int, icon);
    SignalMessageBox::showStopMessage(m_gui->mainWindow(), ProcessSet(1), -1, QStringLiteral("why"), kind, false);
    QCOMPARE(SignalMessageBox::queuedBoxes().size(), 1);
    SignalMessageBox *box = SignalMessageBox::queuedBoxes().first();
    QCOMPARE(box->continueButton()->isVisible(), continueShown);
    QCOMPARE(box->pauseButton()->isVisible(), pauseShown);
    // Ok is tested for being there, not for being visible: the other kinds have no such button to
    // ask.
    QCOMPARE(bool(box->button(QMessageBox::Ok)), okShown);
    QCOMPARE(box->windowTitle(), QStringLiteral("Program Stopped"));
    QCOMPARE(int(box->icon()), icon);
    auto *check = box->findChild<QCheckBox *>(QStringLiteral("mShowAgainCheckBox"));
    QCOMPARE(check ? check->text() : QString(), checkBox);
    // Queued behind another box, an exit still offers no Pause All.
    SignalMessageBox::showStopMessage(m_gui->mainWindow(), ProcessSet(2), -1, QStringLiteral("other"),
                                      LogStop::PlainStop, false);
    // The first box is already on screen when the second is queued, so this also shows that an
    // open box gains its Pause All button in place.
    QCOMPARE(!box->pauseAllButton()->isHidden(), kind != LogStop::Exit);
}

// Ranks 0 and 2 report the same watchpoint and merge into one box. Continue must send a single
// play for "0,2", leaving out rank 1, which reported nothing.
void TestDebuggerControl::continuePlaysTheReportedRanks()
{
    const QString text = QStringLiteral("<what> stopped at a watchpoint");
    SignalMessageBox::showStopMessage(m_gui->mainWindow(), ProcessSet(0), -1, text, LogStop::Watchpoint, false);
    SignalMessageBox::showStopMessage(m_gui->mainWindow(), ProcessSet(2), -1, text, LogStop::Watchpoint, false);
    const int mark = m_session->far->sent.size();
    SignalMessageBox::queuedBoxes().first()->continueButton()->click();
    ModelSession::settle();
    const QStringList sent = sentSince(mark);
    QVERIFY2(sent.size() == 1 && sent.first().startsWith(QLatin1String("play debugger 0,2")),
             qPrintable(sent.join(QLatin1Char('\n'))));
    QVERIFY(SignalMessageBox::queuedBoxes().isEmpty());
}

void TestDebuggerControl::uncheckingAlwaysShowSuppressesTheKind()
{
    KyrConfig *config = KyrConfig::instance();
    QVERIFY(config);
    config->setShowSignalMessages(true);
    SignalMessageBox::showStopMessage(m_gui->mainWindow(), ProcessSet(0), -1, QStringLiteral("SIGUSR1"),
                                      LogStop::Signal, false);
    // value(0) gives null for an empty queue, so a missing box fails the next check instead of
    // reading past the end of the list.
    SignalMessageBox *box = SignalMessageBox::queuedBoxes().value(0);
    QVERIFY(box);
    box->findChild<QCheckBox *>(QStringLiteral("mShowAgainCheckBox"))->setChecked(false);
    // The setting is written when the box is unchecked, not when the message box is closed; the
    // button is clicked after this check.
    QVERIFY(!config->showSignalMessages());
    box->pauseButton()->click();
    SignalMessageBox::showStopMessage(m_gui->mainWindow(), ProcessSet(1), -1, QStringLiteral("SIGUSR2"),
                                      LogStop::Signal, false);
    // A different text and rank, so this report could not have merged into the earlier box: it is
    // left out because of its kind.
    QVERIFY(SignalMessageBox::queuedBoxes().isEmpty());
    // Put back because the config may be one this class does not own, and would then outlast
    // cleanup().
    config->setShowSignalMessages(true);
}

// The number of notes depends on how many processes stopped: three for one process, four for two.
void TestDebuggerControl::nodeMemoryThresholdNotes_data()
{
    QTest::addColumn<ProcessSet>("stopped");
    QTest::addColumn<int>("notes");
    QTest::newRow("one process of three") << ProcessSet(1) << 3;
    QTest::newRow("two processes") << ranks(0, 2) << 4;
}

void TestDebuggerControl::nodeMemoryThresholdNotes()
{
    QFETCH(ProcessSet, stopped);
    QFETCH(int, notes);
    // The "<5>" is there to be escaped: left as it is, rich text would take it for a tag and drop
    // it from the message.
    LogStop stop(QStringLiteral("Memory error detected in solve:\nover the limit <5>"), stopped);
    stop.setStopType(LogStop::MemoryError);
    stop.setDetail(QStringLiteral("over node memory threshold limit"));
    SignalMessageBox::reportStop(m_gui->mainWindow(), m_gui, stop, -1, false);
    SignalMessageBox *box = SignalMessageBox::queuedBoxes().value(0);
    QVERIFY(box);
    const QString text = box->text();
    // Each note is one list item, and the escaped stop text can add no "<li>" of its own, so
    // counting the tags counts the notes.
    QCOMPARE(text.count(QStringLiteral("<li>")), notes);
    QVERIFY2(text.contains(QLatin1String("<hr>Notes:\n<ol><li>To suppress this memory error in the future")),
             qPrintable(text));
    // The stop's own text is escaped; the notes keep their markup.
    QVERIFY2(text.contains(QLatin1String("over the limit &#8203;&lt;5&gt;&#8203;")), qPrintable(text));
    QVERIFY(text.endsWith(QLatin1String("</li>\n\n</ol>")));
    QCOMPARE(int(box->icon()), int(QMessageBox::Critical));
}

void TestDebuggerControl::runToLineFailingInSomeLeavesAllPaused()
{
    // An ordinary breakpoint of the group, in place before the run.
    m_gui->breakAtLine(12, QStringLiteral("src/main.c"));
    ModelSession::settle();
    const int mark = m_session->far->sent.size();
    m_gui->runToLine(7, QStringLiteral("main.c"));
    auto *sync = m_gui->mainWindow()->findChild<ProcessSync *>();
    QVERIFY(sync);
    // The run's window may be deleted when the run ends. After the replies are played it is looked
    // at through this guard, never through sync.
    QPointer<ProcessSync> guard(sync);
    // disconnect() returns false when there was no connection, so this line checks that the main
    // window listens for the signal as well as keeping it from acting on it here.
    QVERIFY(disconnect(sync, &ProcessSync::launchAssistant, m_gui, nullptr));
    ModelSession::settle();
    QStringList sent = sentSince(mark);
    // indexOf() wants the pattern to match the whole entry, hence the ".*" at its end; filter()
    // below is content with a match anywhere.
    const int add = sent.indexOf(QRegularExpression(QStringLiteral("^add breakpoint .*file=main.c.*line=7.*")));
    QVERIFY2(add >= 0, qPrintable(sent.join(QLatin1Char('\n'))));
    // Looks just at what went out before the temporary breakpoint: the ordinary one has to be gone
    // by then, or a process could stop there on its way to the line.
    QVERIFY2(sent.mid(0, add).filter(QRegularExpression(QStringLiteral("^delete breakpoint "))).size() >= 1,
             qPrintable(sent.join(QLatin1Char('\n'))));
    // add counts from mark, the far side's list from its beginning: with mark 20 and add 1 this is
    // message 21.
    const QString addText = m_session->far->sent.at(mark + add).text;
    // The id comes from the front end's own request, and it is what the later delete has to name.
    const int tempId = ScriptedLSystem2Impl::parametersOf(addText).value(QStringLiteral("id")).toInt();

    // Set in ranks 0-1, refused in rank 2: the failure is reported first,
    // then the completion.
    QString reported;
    // Armed before the replies are played, because the failure box opens while they are being
    // handled.
    whenModal<QMessageBox>([&reported](QMessageBox *box) {
        reported = box->windowTitle() + QLatin1Char('|') + box->text();
        pressButton(box, QMessageBox::Ok);
    });
    // A second mark, so that the checks below see what the replies caused and not the set-up of
    // the run.
    const int answered = m_session->far->sent.size();
    m_session->far->playAnswer(QStringLiteral("breakpoint-added-echoed.xml"), addText, QStringLiteral("0-1"));
    m_session->far->playAnswer(QStringLiteral("breakpoint-refused-echoed.xml"), addText, QStringLiteral("2"));
    QTRY_VERIFY(guard.isNull() || !guard->isVisible());
    QTRY_VERIFY(!reported.isEmpty());
    QVERIFY2(reported.startsWith(QLatin1String("Play To Line|Could not play to line 7.")), qPrintable(reported));
    ModelSession::settle();

    sent = sentSince(answered);
    // Nothing plays; every process stays paused.
    QVERIFY2(sent.filter(QRegularExpression(QStringLiteral("^play "))).isEmpty(),
             qPrintable(sent.join(QLatin1Char('\n'))));
    // Ranks 0 and 1 did accept the breakpoint, yet they must not be sent ahead without rank 2.
    QVERIFY(VProcess::runningProcesses().isEmpty());
    // The temporary breakpoint goes, the ordinary one comes back.
    QVERIFY2(sent.filter(QRegularExpression(QStringLiteral("^delete breakpoint .*breakpoint=%1$").arg(tempId)))
                     .size() == 1,
             qPrintable(sent.join(QLatin1Char('\n'))));
    QVERIFY2(sent.filter(QRegularExpression(QStringLiteral("^add breakpoint .*line=12"))).size() == 1,
             qPrintable(sent.join(QLatin1Char('\n'))));
    QVERIFY(sent.filter(QRegularExpression(QStringLiteral("^add breakpoint .*line=7"))).isEmpty());
}

void TestDebuggerControl::runToLineInProcessFocusPlaysTheCurrentProcess()
{
    // cleanup() sets the mode back to 0.
    Morphable::setFocusMode(1);
    const int mark = m_session->far->sent.size();
    m_gui->runToLine(10, QStringLiteral("main.c"));
    auto *sync = m_gui->mainWindow()->findChild<ProcessSync *>();
    QVERIFY(sync);
    QPointer<ProcessSync> guard(sync);
    QVERIFY(disconnect(sync, &ProcessSync::launchAssistant, m_gui, nullptr));
    QCOMPARE(sync->syncSet(), ProcessSet(0));
    ModelSession::settle();
    int add = -1;
    // Ends at the first "add breakpoint", as add is then no longer negative. Unlike in the test
    // above, add is an index into the far side's whole list, so it is used below without adding
    // mark.
    for (int i = mark; i < m_session->far->sent.size() && add < 0; ++i)
        if (m_session->far->sent.at(i).name == QLatin1String("add breakpoint"))
            add = i;
    QVERIFY(add >= 0);
    const QString addText = m_session->far->sent.at(add).text;
    const int tempId = ScriptedLSystem2Impl::parametersOf(addText).value(QStringLiteral("id")).toInt();
    // The line has no code: the backend sets the breakpoint at line 12.
    QString added = ScriptedLSystem2Impl::fixtureText(QStringLiteral("breakpoint-added-echoed.xml"));
    // The reply is put together by hand because it needs a line number the stored text does not
    // carry. The placeholders are then filled so that it answers this very request: its breakpoint
    // id, its uid and rank 0 as the one node.
    added.replace(QLatin1String("</response>"),
                  QLatin1String("<parameter name=\"line\" type=\"int\">12</parameter></response>"));
    added.replace(QLatin1String("{param:id}"), QString::number(tempId))
        .replace(QLatin1String("{nodes}"), QStringLiteral("0"))
        .replace(QLatin1String("{uid}"), QString::number(m_session->far->sent.at(add).uid));
    const int answered = m_session->far->sent.size();
    m_session->far->playText(added);
    QTRY_VERIFY(sentSince(answered).filter(QRegularExpression(QStringLiteral("^play "))).size() == 1);
    // The current process alone plays.
    QCOMPARE(sentSince(answered), QStringList{QStringLiteral("play debugger 0 yes: ")});
    QCOMPARE(sync->labelText(),
             QStringLiteral("<p align=\"center\">Running to line 12 (10 has no code or is optimised away)...</p>"));
    // The process reaches the line: the run ends and its breakpoint goes.
    const int beforeHit = m_session->far->sent.size();
    // Names the temporary breakpoint's id instead of stopOf()'s default of 999, as this is how the
    // run recognises that its line was reached.
    m_session->far->playText(stopOf(QStringLiteral("0"), QString::number(tempId)));
    QTRY_VERIFY(guard.isNull() || !guard->isVisible());
    ModelSession::settle();
    const QStringList after = sentSince(beforeHit);
    QVERIFY2(after.filter(QRegularExpression(QStringLiteral("^delete breakpoint .*breakpoint=%1$").arg(tempId)))
                     .size() == 1,
             qPrintable(after.join(QLatin1Char('\n'))));
    // The one process that played has stopped by itself, so there is nobody left to pause.
    QVERIFY(after.filter(QRegularExpression(QStringLiteral("^pause "))).isEmpty());
}

CORVETH_TEST_MAIN(TestDebuggerControl)
#include "tst_debuggercontrol.moc"
