// What the debugger's main window does when asked for a breakpoint, a
// watchpoint, an evaluation or a function's definition: the commands that
// reach the scripted backend, the breakpoints the model keeps, the scope by
// focus, the command-line texts and the reports of refusals.

#include "debuggerwindow.h"
#include "modelsession.h"

#include "app/services.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/breakpoints/views/addbreakpointdialog.h"
#include "debugger/gui/breakpoints/views/breakpointwatcher.h"
#include "debugger/gui/breakpoints/views/kyrbreakpointview.h"
#include "debugger/gui/jumptoaction.h"
#include "debugger/gui/variables/evaluatecontroller.h"
#include "debugger/gui/variables/kyrevaluateview.h"
#include "debugger/gui/variables/kyrlocalsview.h"
#include "debugger/gui/variables/kyrvariableui.h"
#include "debugger/gui/variables/variablemodel.h"
#include "debugger/gui/variables/variabledrag.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/model/vsystem2.h"
#include "portal/mpiversioninfo.h"
#include "gui/feedback.h"
#include "gui/morphable.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "protocol/replies/breakpointaddedresponse.h"
#include "protocol/replies/conditionaddedresponse.h"
#include "protocol/replies/exception.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/tracepointaddedresponse.h"
#include "testmain.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>
#include <QDomDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>

using namespace TestSupport;

namespace {

// The Evaluate window's top-level expressions.
QStringList evaluateExpressions(KyrMainGUI *gui)
{
    // Reads the rows straight from the model, so the result is in display order and an Evaluate
    // window without expressions gives an empty list. Rows nested below an expression are not
    // visited, because rowCount() and index() are asked without a parent.
    const VariableModel *model = gui->evaluateView()->variableModel();
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

// The parameters of a described command, after its "name target address
// response: " part.
QString parametersOf(const QString &described)
{
    // Cuts two characters after the first ": ", so "findfunction debugger ...: function=solve"
    // becomes "function=solve". The tests look for parameters in this part so that a match cannot
    // come from the command's name or target. A text without ": " would merely lose its first
    // character (indexOf gives -1, and -1 + 2 is 1).
    return described.mid(described.indexOf(QLatin1String(": ")) + 2);
}

// The menu's entries by text, each "+" when enabled and "-" when not, the
// accelerator marks dropped.
QMap<QString, QString> entriesOf(const QMenu *menu)
{
    // A missing entry reads back from the map as an empty string, which is neither "+" nor "-". A
    // comparison with "-" therefore proves that the entry is in the menu and disabled, not merely
    // absent. Two actions with the same text would share one key, and the later one would win. The
    // "&" is removed from a copy, so the action keeps its shortcut.
    QMap<QString, QString> entries;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            entries.insert(action->text().remove(QLatin1Char('&')), action->isEnabled() ? "+" : "-");
    return entries;
}

// Drags the data over the cell (a row of -1: below the rows) of the view and
// drops it there; answers whether the move was accepted.
bool dragAndDrop(KyrBreakpointView *view, int row, int column, QMimeData *data)
{
    // For a row of -1 the point lies two pixels inside the column and two pixels above the lower
    // edge of the viewport. This is below the rows only if the view is taller than its rows, so
    // the caller has to size the view first. Otherwise the centre of the cell is used, which needs
    // the cell to be laid out.
    const QPoint position = row < 0 ? QPoint(view->columnViewportPosition(column) + 2, view->viewport()->height() - 2)
                                    : view->visualRect(view->model()->index(row, column)).center();
    // The events are built on the stack and sent, not posted, so each one is handled before the
    // next line runs. They go to the viewport because an item view receives its drag events there.
    // The data stays with the caller, who can use the same object for several drops.
    QDragEnterEvent enter(position, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(position, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    // The drop is delivered even when the enter or the move was refused, which a real drag would
    // not do. A test that expects a refusal can so also check that the drop changed nothing.
    QDropEvent drop(position, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &drop);
    return enter.isAccepted() && move.isAccepted();
}

// Searches the whole window that holds the breakpoint table and returns the first table of the
// wanted kind, or null when there is none. Callers check the result before they use it.
KyrBreakpointView *tableOfKind(KyrMainGUI *gui, int kind)
{
    for (KyrBreakpointView *view : gui->breakpointView()->window()->findChildren<KyrBreakpointView *>())
        if (view->type() == kind)
            return view;
    return nullptr;
}

} // namespace

// Qt Test runs init() before and cleanup() after each test function and each of its data rows, so
// a test starts with its own window and session. A slot ending in _data fills the rows of the test
// of the same name, which reads them with QFETCH under the same column names and types. The class
// is declared in a source file, so the generated moc code has to be included at the end.
class TestDebuggerRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void breakAtLineSendsToTheFocus();
    void breakAtLineWithoutPlaceOrGroupDoesNothing();
    void breakAtFunction();
    void declinedPauseCreatesNothing();
    void watchpointScopeByFocus_data();
    void watchpointScopeByFocus();
    void addWatchpointSendsAndShowsIt();
    void addToWatchesFromTheLocals();
    void deleteAndEditByIdentifier();
    void addToEvaluateJoinsLines();
    void commandLineBreakpoints();
    void breakpointTexts_data();
    void breakpointTexts();
    void refusedBreakpointIsReported();
    void refusedTracepointEscapesItsFunction();
    void jumpToIdentifierAsksTheDebugger();
    void dialogTriggersAreWatchpointTypes_data();
    void dialogTriggersAreWatchpointTypes();
    void dialogScopesAndWarnings();
    void dialogEditKeepsOrReplaces();
    void dialogWithoutACurrentGroupStaysOpen();
    void dialogShortcutLabelsHaveBuddies_data();
    void dialogShortcutLabelsHaveBuddies();
    void tableEditsLimitsInPlace();
    void tableMenuOffersWhatTheRowsAllow();
    void tablesTakeDroppedExpressions();
    void tablesFollowTheNomenclature();
    void deleteAllAsksFromTwentyRows();
    void tableSaveFailureNamesTheFileAndReason();
    void tableLoadRefusesOtherFilesAndKeepsBreakpoints();
    void jumpDestination_data();
    void jumpDestination();
    void dialogCompletesFilesAndFunctions_data();
    void dialogCompletesFilesAndFunctions();
    void tableShowsLocalPathsAndJumpsByDebuggerPath_data();
    void tableShowsLocalPathsAndJumpsByDebuggerPath();
    void tableActionsAskToPauseAll_data();
    void tableActionsAskToPauseAll();

private:
    // Made once in initTestCase() and kept for the whole run, since the path handed to
    // DebuggerWindow::prepare() has to stay valid for the tests. Being declared before the
    // session, it is also destroyed after it.
    std::unique_ptr<TemporaryHome> m_home;
    // Renewed for every test. Its "far" side records the commands sent, which the tests count,
    // name or describe.
    std::unique_ptr<ModelSession> m_session;
    // Not owned here: DebuggerWindow::start() hands it out and DebuggerWindow::stop() ends its
    // use. It is null between tests.
    KyrMainGUI *m_gui = nullptr;
};

void TestDebuggerRequests::initTestCase()
{
    // The folder has to exist before prepare() is given its path.
    m_home = std::make_unique<TemporaryHome>();
    DebuggerWindow::prepare(m_home->path());
}

void TestDebuggerRequests::init()
{
    // The window comes up before the session, and cleanup() takes them down in the same order.
    // Tests take processes 2 and 3 for granted and build replies for nodes 0-3, so the 4 given to
    // the session has to stay in step with them.
    m_gui = DebuggerWindow::start();
    QVERIFY(m_gui && m_gui->breakpointModel());
    m_session = std::make_unique<ModelSession>(4, true);
    // The focus mode is set through a static function and belongs to no window, so a value left by
    // one test would reach the next. The modes used in these tests are 0 for the group, 1 for the
    // process and 2 for the thread.
    Morphable::setFocusMode(0);
}

void TestDebuggerRequests::cleanup()
{
    // The focus goes back to the group here as well, because tests leave it on process or thread,
    // also when a failed check makes them return early. The window is stopped while the session
    // still exists; the session goes after it.
    Morphable::setFocusMode(0);
    DebuggerWindow::stop();
    m_session.reset();
    m_gui = nullptr;
}

// Follows one breakpoint through being set, disabled and asked for again, then a disabled one,
// then one in process focus. The command counts tell whether something was sent once, again or not
// at all.
void TestDebuggerRequests::breakAtLineSendsToTheFocus()
{
    m_gui->breakAtLine(12, QStringLiteral("main.c"));
    ModelSession::settle();
    // The commands are counted by name, so that other traffic with the backend does not disturb
    // the check.
    QCOMPARE(m_session->sentNames().count(QStringLiteral("add breakpoint")), 1);
    const QString sent = parametersOf(m_session->describeLast());
    QVERIFY2(sent.contains(QLatin1String("file=main.c")) && sent.contains(QLatin1String("line=12")),
             qPrintable(sent));
    QCOMPARE(m_gui->breakpointModel()->breakpoints().size(), 1);
    // The pointer is kept for the comparisons below: finding the same object later shows that the
    // model reused its breakpoint and did not replace it with an equal one.
    Breakpoint *first = m_gui->breakpointModel()->breakpoints().first();
    QCOMPARE(first->group(), VProcessGroup::current());

    // Disabling deletes it in the processes; the same place again keeps
    // one breakpoint, enables it and sends it once more.
    int mark = m_session->far->sent.size();
    // Disabling leaves the breakpoint in the model. Exactly one command more than at the mark goes
    // out, the deletion, and isAdded() turns false although the object lives on.
    first->setEnabled(false);
    ModelSession::settle();
    QCOMPARE(m_session->far->sent.size(), mark + 1);
    QVERIFY(m_session->describeLast().contains(QLatin1String("delete breakpoint")));
    QVERIFY(!first->isAdded());
    m_gui->breakAtLine(12, QStringLiteral("main.c"));
    ModelSession::settle();
    QCOMPARE(m_gui->breakpointModel()->breakpoints(), QList<Breakpoint *>{first});
    QVERIFY(first->isEnabled() && first->isAdded());
    QCOMPARE(m_session->sentNames().count(QStringLiteral("add breakpoint")), 2);
    mark = m_session->far->sent.size();

    // A breakpoint held disabled and never sent is sent once it is asked
    // for again.
    Breakpoint *disabled = m_gui->breakpointModel()->addBreakpoint(
        Breakpoint::createBreakpoint(QStringLiteral("main.c"), 20, QString(), 0, false, false));
    QVERIFY(disabled && !disabled->isAdded());
    QCOMPARE(m_session->far->sent.size(), mark);
    m_gui->breakAtLine(20, QStringLiteral("main.c"));
    ModelSession::settle();
    QVERIFY(disabled->isEnabled() && disabled->isAdded());
    QVERIFY2(parametersOf(m_session->describeLast()).contains(QLatin1String("line=20")),
             qPrintable(m_session->describeLast()));

    // In process focus the breakpoint belongs to the current process.
    Morphable::setFocusMode(1);
    m_gui->breakAtLine(13, QStringLiteral("main.c"));
    ModelSession::settle();
    QCOMPARE(m_gui->breakpointModel()->breakpoints().size(), 3);
    QCOMPARE(m_gui->breakpointModel()->breakpoints().last()->process(), VProcess::current());
    QVERIFY(m_session->describeLast().startsWith(QLatin1String("add breakpoint")));
}

void TestDebuggerRequests::breakAtLineWithoutPlaceOrGroupDoesNothing()
{
    // No file and no open editor.
    m_gui->breakAtLine(12);
    // No current group.
    VProcessGroup::setCurrent(nullptr);
    m_gui->breakAtLine(12, QStringLiteral("main.c"));
    // Gives a command that might be on its way the time to arrive. Without this the absence of
    // "add breakpoint" would prove little.
    ModelSession::settle();
    QVERIFY(m_gui->breakpointModel()->breakpoints().isEmpty());
    QVERIFY(!m_session->sentNames().contains(QStringLiteral("add breakpoint")));
}

// The function's name has to arrive in two places, in the breakpoint the model keeps and in the
// parameters of the command sent.
void TestDebuggerRequests::breakAtFunction()
{
    m_gui->breakAtFunction(QStringLiteral("compute"), 0, QString());
    ModelSession::settle();
    QCOMPARE(m_gui->breakpointModel()->breakpoints().size(), 1);
    QCOMPARE(m_gui->breakpointModel()->breakpoints().first()->function(), QStringLiteral("compute"));
    QVERIFY2(parametersOf(m_session->describeLast()).contains(QLatin1String("function=compute")),
             qPrintable(m_session->describeLast()));
}

void TestDebuggerRequests::declinedPauseCreatesNothing()
{
    // One running process in the current group is enough to raise the question before a breakpoint
    // can be set.
    VProcess::fromRank(2)->setRunning(true);
    QStringList asked;
    QTimer answer;
    // The question blocks its caller in an event loop of its own, so nothing after breakAtLine()
    // runs until the box closes. The timer fires inside that loop, notes the text and cancels. It
    // has to be started before the first request.
    connect(&answer, &QTimer::timeout, this, [&asked] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            asked << box->text();
            box->done(QMessageBox::Cancel);
        }
    });
    answer.start(10);
    m_gui->breakAtLine(12, QStringLiteral("main.c"));
    m_gui->breakAtFunction(QStringLiteral("compute"), 0, QString());
    answer.stop();
    // Two requests give two questions: declining the first is not remembered for the second.
    // Neither a breakpoint nor a command, not even the pause, may remain from them.
    QCOMPARE(asked.size(), 2);
    QVERIFY2(asked.first().contains(QLatin1String("in the current group (All) will be paused")),
             qPrintable(asked.first()));
    QVERIFY(m_gui->breakpointModel()->breakpoints().isEmpty());
    QVERIFY(!m_session->sentNames().contains(QStringLiteral("add breakpoint")));
    QVERIFY(!m_session->sentNames().contains(QStringLiteral("pause")));
}

void TestDebuggerRequests::watchpointScopeByFocus_data()
{
    // The focus column holds the mode given to Morphable::setFocusMode(). With emptyGroup set, the
    // test makes a group without processes the current one, and the scope is then that group's
    // name.
    QTest::addColumn<int>("focus");
    QTest::addColumn<bool>("emptyGroup");
    QTest::addColumn<QString>("scope");
    QTest::newRow("group") << 0 << false << "All";
    QTest::newRow("empty group") << 0 << true << "Empty";
    QTest::newRow("process") << 1 << false << "Process 3";
    // No thread table yet: the thread id is -1.
    QTest::newRow("thread") << 2 << false << "Thread 3.-1";
}

void TestDebuggerRequests::watchpointScopeByFocus()
{
    QFETCH(int, focus);
    QFETCH(bool, emptyGroup);
    QFETCH(QString, scope);
    // Set on the original group before it may be replaced below, since the empty group has no
    // process to select. The rows for process and thread focus expect this index as the 3 in
    // "Process 3" and "Thread 3.-1".
    VProcessGroup::current()->setCurrentProcessByIndex(3);
    if (emptyGroup)
        VProcessGroup::setCurrent(new VProcessGroup(QStringLiteral("Empty"), QColor()));
    Morphable::setFocusMode(focus);
    // The text is asked of the class and not of a window: it depends on the current group and the
    // focus set above.
    QCOMPARE(KyrMainGUI::watchpointScopeText(), scope);
}

// Follows a watchpoint from the request to the command and on to its row in the table, then tries
// the case in which there is no process to own it.
void TestDebuggerRequests::addWatchpointSendsAndShowsIt()
{
    m_gui->addWatchpoint(QStringLiteral("counter"));
    ModelSession::settle();
    QCOMPARE(m_gui->breakpointModel()->breakpoints().size(), 1);
    Breakpoint *watchpoint = m_gui->breakpointModel()->breakpoints().first();
    QCOMPARE(watchpoint->type(), int(SimpleBreakpoint::WatchpointType));
    // Type 1 is the write watchpoint, the same value that the dialog gives when its trigger is
    // left as offered.
    QCOMPARE(watchpoint->watchpointType(), 1);
    QVERIFY(watchpoint->isSet());
    QCOMPARE(watchpoint->group(), VProcessGroup::current());
    QCOMPARE(m_session->sentNames().count(QStringLiteral("add watch")), 1);
    QVERIFY2(parametersOf(m_session->describeLast()).contains(QLatin1String("condition=counter")),
             qPrintable(m_session->describeLast()));
    // The row has to exist and to be the current one, so a new watchpoint is selected in its table
    // without a click. The row number is used again below for the implementation cell.
    const int row = m_gui->watchpointView()->rowOf(watchpoint);
    QVERIFY(row >= 0);
    QCOMPARE(m_gui->watchpointView()->currentRow(), row);
    // The backend's word on the implementation reaches the row.
    watchpoint->setHardware(true);
    // The flag was changed on the breakpoint itself; this call brings the row up to date, and the
    // cell is read after it.
    m_gui->updateWatchpointView(watchpoint);
    QCOMPARE(m_gui->watchpointView()->item(row, KyrBreakpointView::ImplementationColumn)->text(),
             QStringLiteral("hardware"));

    // Process focus without a current process: nothing is made.
    VProcessGroup::setCurrent(nullptr);
    // With no current group there is no current process either, and process focus now needs one.
    // The count stays at the one watchpoint made above.
    Morphable::setFocusMode(1);
    m_gui->addWatchpoint(QStringLiteral("other"));
    QCOMPARE(m_gui->breakpointModel()->breakpoints().size(), 1);
}

// Emits the signals of the locals view's actions by hand, as its menu would, and so tests that the
// window has connected them: one expression ends as a watchpoint's condition, the other in the
// Evaluate window. Each has to appear in its own place, hence the count of one breakpoint.
void TestDebuggerRequests::addToWatchesFromTheLocals()
{
    emit m_gui->localsView()->actions()->addToWatches(QStringLiteral("total"));
    emit m_gui->localsView()->actions()->addToEvaluate(QStringLiteral("total * 2"));
    ModelSession::settle();
    QCOMPARE(m_gui->breakpointModel()->breakpoints().size(), 1);
    QCOMPARE(m_gui->breakpointModel()->breakpoints().first()->condition(), QStringLiteral("total"));
    QCOMPARE(evaluateExpressions(m_gui), QStringList{QStringLiteral("total * 2")});
}

// The slots that edit and delete find the breakpoint by its id. The overload for bool takes no id
// from its argument and so depends on which object sent the signal.
void TestDebuggerRequests::deleteAndEditByIdentifier()
{
    m_gui->breakAtLine(12, QStringLiteral("main.c"));
    ModelSession::settle();
    Breakpoint *breakpoint = m_gui->breakpointModel()->breakpoints().value(0);
    QVERIFY(breakpoint);
    // Kept as a number, because the breakpoint may not be used any more once deleteBreakpoint()
    // has run.
    const int id = breakpoint->id();

    // A push button is no action: nothing opens.
    QPushButton button;
    // editBreakpoint() is overloaded, so qOverload picks the variant that fits clicked(bool). The
    // push button is a sender that carries no id.
    connect(&button, &QPushButton::clicked, m_gui, qOverload<bool>(&KyrMainGUI::editBreakpoint));
    button.click();
    QVERIFY(m_gui->mainWindow()->findChildren<AddBreakpointDialog *>().isEmpty());

    // An action carries the id in its data.
    QAction action;
    action.setData(id);
    connect(&action, &QAction::triggered, m_gui, qOverload<bool>(&KyrMainGUI::editBreakpoint));
    action.trigger();
    // The dialog is found as a child of the main window. It is not modal, so trigger() returns at
    // once and the test can look at it without a timer.
    const QList<AddBreakpointDialog *> dialogs = m_gui->mainWindow()->findChildren<AddBreakpointDialog *>();
    QCOMPARE(dialogs.size(), 1);
    QVERIFY(dialogs.first()->isVisible());
    QVERIFY(!dialogs.first()->isModal());
    QCOMPARE(dialogs.first()->editedBreakpoint(), breakpoint);
    // The fields must show the place of the breakpoint being edited, which proves that the id led
    // to the right one and not to an empty dialog.
    QCOMPARE(dialogs.first()->findChild<QLineEdit *>(QStringLiteral("fileLineEdit"))->text(), QStringLiteral("main.c"));
    QCOMPARE(dialogs.first()->findChild<QSpinBox *>(QStringLiteral("lineNumberSpinBox"))->value(), 12);
    dialogs.first()->close();

    // Unknown ids change nothing; a known one is deleted in the processes.
    m_gui->deleteBreakpoint(id + 100);
    // The model holds a single breakpoint, so its id plus 100 belongs to none.
    m_gui->editBreakpoint(id + 100);
    QCOMPARE(m_gui->breakpointModel()->breakpoints().size(), 1);
    m_gui->deleteBreakpoint(id);
    ModelSession::settle();
    QVERIFY(m_gui->breakpointModel()->breakpoints().isEmpty());
    QVERIFY2(m_session->describeLast().startsWith(QLatin1String("delete breakpoint")),
             qPrintable(m_session->describeLast()));
}

void TestDebuggerRequests::addToEvaluateJoinsLines()
{
    // One expression typed over several lines stays one expression.
    m_gui->addToEvaluate(QStringLiteral("  total +\r\ncount \n"));
    // The line break is removed without a space in its place, so "+" and "count" meet, while the
    // space inside "total +" stays. The blanks at both ends go as well.
    QCOMPARE(evaluateExpressions(m_gui), QStringList{QStringLiteral("total +count")});
}

void TestDebuggerRequests::commandLineBreakpoints()
{
    // Holds a configuration only if the program has none yet, and gives it up when the test
    // returns. An existing one is used as it is and not owned here.
    std::unique_ptr<KyrConfig> own;
    if (!KyrConfig::instance())
        own = DebuggerWindow::homeConfig(m_home->path());
    KyrConfig *config = KyrConfig::instance();
    QVERIFY(config);
    config->addCommandLinePoint(0, QStringLiteral("main.c:10"));
    // A variable after the place is refused for a plain breakpoint, so this text adds nothing. Of
    // the three texts two remain: main.c:10 and the tracepoint at work.c:20.
    config->addCommandLinePoint(0, QStringLiteral("main.c:11,x"));
    config->addCommandLinePoint(2, QStringLiteral("work.c:20,i,j"));
    // The number chooses both which stored texts are taken and what they become: 0 for
    // breakpoints, 2 for tracepoints. These are the same kinds that breakpointTexts() passes to
    // createFromString().
    m_gui->addCommandLineBreakpoints(0);
    m_gui->addCommandLineBreakpoints(2);
    ModelSession::settle();
    const QList<Breakpoint *> held = m_gui->breakpointModel()->breakpoints();
    QCOMPARE(held.size(), 2);
    QCOMPARE(held.at(0)->line(), 10);
    QCOMPARE(held.at(1)->type(), int(SimpleBreakpoint::TracepointType));
    // The first comma ends the place and the later ones separate variables, so "work.c:20,i,j"
    // gives "i" and "j".
    QCOMPARE(held.at(1)->variables(), (QStringList{QStringLiteral("i"), QStringLiteral("j")}));
    QCOMPARE(m_session->sentNames().count(QStringLiteral("add tracepoint")), 1);
}

void TestDebuggerRequests::breakpointTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    // "file|line|function|condition|start,every,stop|variables", or the error.
    QTest::addColumn<QString>("expected");
    QTest::newRow("file and line") << "main.c:42" << 0 << "main.c|42|||0,1,0|";
    QTest::newRow("function") << "main" << 0 << "|0|main||0,1,0|";
    // The colon before the line number is the one that counts; the one after the drive letter
    // stays in the file name.
    QTest::newRow("drive letter") << "c:\\src\\a.c:7" << 0 << "c:\\src\\a.c|7|||0,1,0|";
    QTest::newRow("condition") << "f if x > 3" << 0 << "|0|f|x > 3|0,1,0|";
    // Splitting at the last "if" makes "x if y" the function and "z" the condition.
    QTest::newRow("last if splits") << "x if y if z" << 0 << "|0|x if y|z|0,1,0|";
    QTest::newRow("empty condition") << "f if " << 0 << "if clause requires a condition";
    // The three parts between colons are start, every and stop, and "-" keeps the default. "5:-:-"
    // therefore gives 5,1,0.
    QTest::newRow("start after") << "main.c:10,5:-:-" << 0 << "main.c|10|||5,1,0|";
    QTest::newRow("every below one") << "main.c:10,-:0:-" << 0
                                     << "illegal hit count limit 0 (must be >= 1) at position 2 in -:0:-";
    // Kind 2 turns the parts after the place into variables. For kind 0 the same text is an error,
    // as a row below shows.
    QTest::newRow("tracepoint") << "main.c:10,x,y" << 2 << "main.c|10|||0,1,0|x,y";
    // "-:2:-" is read as limits and not as a variable, so the tracepoint still lacks one.
    QTest::newRow("tracepoint without variables") << "main.c:10,-:2:-" << 2 << "variables for tracepoint missing";
    QTest::newRow("number as variable") << "main.c:10,x,7" << 2 << "invalid variable identifier 7";
    QTest::newRow("variables for a breakpoint") << "main.c:10,x" << 0
                                                << "variables can't be specified for a breakpoint";
    // Empty parts between commas are skipped and the first part with text is the place. If none is
    // left, as in the last row, the text has too few arguments.
    QTest::newRow("empty parts") << ",,main.c:10,," << 0 << "main.c|10|||0,1,0|";
    // Blanks are not trimmed: the space becomes part of the file name.
    QTest::newRow("leading space") << " main.c:10" << 0 << " main.c|10|||0,1,0|";
    QTest::newRow("nothing") << ",," << 0 << "has too few arguments";
}

void TestDebuggerRequests::breakpointTexts()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, expected);
    QString error;
    // The breakpoint never enters the model, so the test owns it and has to delete it. Null means
    // that the text was refused, with the reason in error.
    std::unique_ptr<Breakpoint> breakpoint(Breakpoint::createFromString(text, kind, &error));
    // A refusal in a row that expects fields fails here, since the error text differs from them.
    // The other way round, a text accepted against expectation fails at the comparison of the
    // fields.
    if (!breakpoint) {
        QCOMPARE(error, expected);
        return;
    }
    QCOMPARE(error, QStringLiteral("no error"));
    QCOMPARE(breakpoint->type(), kind);
    // Puts all fields in one line, so that a single comparison covers them and a failure shows the
    // whole result. For "main.c:42" it reads "main.c|42|||0,1,0|": function, condition and
    // variables are empty.
    const QString got = QStringLiteral("%1|%2|%3|%4|%5,%6,%7|%8")
                            .arg(breakpoint->fileName())
                            .arg(breakpoint->line())
                            .arg(breakpoint->function(), breakpoint->condition())
                            .arg(breakpoint->startAfter())
                            .arg(breakpoint->triggerEvery())
                            .arg(breakpoint->stopAfter())
                            .arg(breakpoint->variables().join(QLatin1Char(',')));
    QCOMPARE(got, expected);
    // The scope comes from the focus: the current group.
    QCOMPARE(breakpoint->group(), VProcessGroup::current());
}

// Hands hand-made answers of the backend directly to the window and collects what it reports. The
// window finds the breakpoint by the id in the answer, so the id is filled in from the model.
void TestDebuggerRequests::refusedBreakpointIsReported()
{
    m_gui->breakAtLine(12, QStringLiteral("src/main.c"));
    ModelSession::settle();
    Breakpoint *breakpoint = m_gui->breakpointModel()->breakpoints().value(0);
    QVERIFY(breakpoint);

    QStringList reports;
    QList<int> codes;
    // Texts and codes are copied inside the handler, so the test does not depend on how long the
    // exception lives.
    connect(m_gui, &MainGUI::reportException, this, [&](Exception *exception) {
        reports << exception->messages().join(QLatin1Char('|'));
        codes << exception->firstCode();
    });
    QDomDocument document;
    QVERIFY(document.setContent(QStringLiteral("<response name=\"breakpoint added\" nodes=\"0-3\">"
                                               "<parameter name=\"id\" type=\"int\">%1</parameter>"
                                               "<parameter name=\"success\" type=\"bool\">no</parameter>"
                                               "</response>")
                                    .arg(breakpoint->id())));
    BreakpointAddedResponse refused(QStringLiteral("breakpoint added"));
    QVERIFY(refused.fromDocument(document.documentElement()));
    m_gui->breakpointFailed(&refused);
    // The code tells the two kinds of report apart: 5030 for the refused breakpoint here, 5031 for
    // the refused condition further down.
    QCOMPARE(codes, QList<int>{5030});
    QCOMPARE(reports.size(), 1);
    // The breakpoint was made for "src/main.c", but the report names the file without its folder.
    // Only the beginning is compared, as the explanation after it is not the subject here.
    QVERIFY2(reports.first().startsWith(QLatin1String("Could not set a breakpoint at main.c:12")),
             qPrintable(reports.first()));

    // A refused condition goes to the condition watcher.
    breakpoint->setCondition(QStringLiteral("i > n"));
    // The answer names the breakpoint as "old breakpoint" and gives its success as the number 0,
    // unlike the "no" above. The condition quoted in the report is the one just set on the
    // breakpoint, since the answer does not carry it.
    QVERIFY(document.setContent(QStringLiteral("<response name=\"condition added\" nodes=\"1\">"
                                               "<parameter name=\"old breakpoint\" type=\"int\">%1</parameter>"
                                               "<parameter name=\"condition success\" type=\"int\">0</parameter>"
                                               "</response>")
                                    .arg(breakpoint->id())));
    ConditionAddedResponse condition;
    QVERIFY(condition.fromDocument(document.documentElement()));
    m_gui->conditionFailed(&condition);
    QCOMPARE(codes, (QList<int>{5030, 5031}));
    QVERIFY2(reports.last().startsWith(QLatin1String("Could not change the condition of the breakpoint at main.c:12 "
                                                     "to i > n.")),
             qPrintable(reports.last()));

    // An answer for a breakpoint the model does not hold is ignored.
    QVERIFY(document.setContent(QStringLiteral("<response name=\"breakpoint added\" nodes=\"0\">"
                                               "<parameter name=\"id\" type=\"int\">99999</parameter>"
                                               "<parameter name=\"success\" type=\"bool\">no</parameter>"
                                               "</response>")));
    BreakpointAddedResponse unknown(QStringLiteral("breakpoint added"));
    QVERIFY(unknown.fromDocument(document.documentElement()));
    m_gui->breakpointFailed(&unknown);
    // Still the two reports from before: the unknown id raised neither an error nor an empty
    // message.
    QCOMPARE(reports.size(), 2);
}

// Reports are shown as rich text, so a "<" in a function name, a condition or the backend's
// message has to be escaped or it would be taken for a tag. The function "operator<" contains one.
void TestDebuggerRequests::refusedTracepointEscapesItsFunction()
{
    // The text before the comma holds no line number, so it is taken as a function. The "x" is
    // there because a tracepoint without variables is refused.
    Breakpoint *tracepoint = m_gui->breakpointModel()->addBreakpoint(
        Breakpoint::createFromString(QStringLiteral("operator<,x"), SimpleBreakpoint::TracepointType));
    QVERIFY(tracepoint);
    QDomDocument document;
    QVERIFY(document.setContent(QStringLiteral("<response name=\"tracepoint added\" nodes=\"0-3\">"
                                               "<parameter name=\"id\" type=\"int\">%1</parameter>"
                                               "<parameter name=\"success\" type=\"bool\">no</parameter>"
                                               "</response>")
                                    .arg(tracepoint->id())));
    TracepointAddedResponse refused;
    QVERIFY(refused.fromDocument(document.documentElement()));
    // The answer handling has struck the refusing processes off.
    tracepoint->markFailed(tracepoint->addedTo());
    // Position 1 has to hold the watcher that deals with tracepoints; an empty place would give
    // null and stop the test here. The slot is then called directly, without the window's
    // dispatch.
    BreakpointWatcher *watcher = m_gui->breakpointWatchers().value(1);
    QVERIFY(watcher);
    QStringList reports;
    QList<int> codes;
    connect(watcher, &BreakpointWatcher::error, this, [&](Exception *exception) {
        reports << exception->messages().join(QLatin1Char('|'));
        codes << exception->firstCode();
    });
    watcher->tracepointFailed(&refused);
    QCOMPARE(codes, QList<int>{5061});
    // The answer has no error text, so the watcher adds a reason of its own. In the function name
    // "<" has become "&lt;", while the tags of the report itself stay as they are.
    QCOMPARE(reports, QStringList{QStringLiteral("<p>Could not set a tracepoint in function <tt>operator&lt;</tt>.</p>"
                                                 "The function may not be defined.")});

    // The backend's text and the condition are outside text too.
    tracepoint->SimpleBreakpoint::setCondition(QStringLiteral("a<b"));
    // Two further ways to fail: an error text from the backend, and a nested answer saying that
    // the condition was refused. Each is inserted as %2 into the same surrounding answer below.
    const QString answers[] = {
        QStringLiteral("<parameter name=\"error\" type=\"QString\">No &lt;symbol&gt; &amp; more</parameter>"),
        QStringLiteral("<parameter name=\"condition\" type=\"condition\"><response name=\"condition added\" "
                       "nodes=\"0\"><parameter name=\"condition success\" type=\"int\">0</parameter></response>"
                       "</parameter>")};
    for (const QString &answer : answers) {
        QVERIFY(document.setContent(QStringLiteral("<response name=\"tracepoint added\" nodes=\"0-3\">"
                                                   "<parameter name=\"id\" type=\"int\">%1</parameter>"
                                                   "<parameter name=\"success\" type=\"bool\">no</parameter>%2"
                                                   "</response>")
                                        .arg(tracepoint->id())
                                        .arg(answer)));
        TracepointAddedResponse failed;
        QVERIFY(failed.fromDocument(document.documentElement()));
        watcher->tracepointFailed(&failed);
    }
    QCOMPARE(reports.size(), 3);
    // Parsing the XML turns "&lt;symbol&gt; &amp;" into "<symbol> &", so the escaped form in the
    // report shows that the watcher escaped the text again.
    QVERIFY2(reports.at(1).endsWith(QLatin1String("</p>No &lt;symbol&gt; &amp; more")), qPrintable(reports.at(1)));
    QVERIFY2(reports.at(2).contains(QLatin1String("condition 'a&lt;b' is valid")), qPrintable(reports.at(2)));
}


namespace {

// Finds a widget of the dialog by its type and object name, at any depth. Both have to match, so
// renaming a field in the dialog means changing its name in these tests too.
template <typename W>
W *field(QWidget *dialog, const char *name)
{
    W *widget = dialog->findChild<W *>(QLatin1String(name));
    Q_ASSERT(widget);
    return widget;
}

} // namespace

void TestDebuggerRequests::dialogTriggersAreWatchpointTypes_data()
{
    // An item of -1 leaves the box as the dialog offers it. The position in the box is not the
    // watchpoint's type: item 0 stands for type 2 and item 1 for type 0.
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("type");
    QTest::newRow("offered first: write only") << -1 << 1;
    QTest::newRow("read only") << 1 << 0;
    QTest::newRow("read and write") << 0 << 2;
}

void TestDebuggerRequests::dialogTriggersAreWatchpointTypes()
{
    QFETCH(int, item);
    QFETCH(int, type);
    AddBreakpointDialog dialog(SimpleBreakpoint::WatchpointType, nullptr, m_gui->mainWindow());
    dialog.setWatchFunction(QStringLiteral("#0 main"));
    if (item >= 0)
        field<QComboBox>(&dialog, "watchpointTypeComboBox")->setCurrentIndex(item);
    field<QLineEdit>(&dialog, "expressionLineEdit")->setText(QStringLiteral("total"));
    // Called directly, without showing the dialog or pressing OK. It reads the fields as they
    // stand and returns the new breakpoint.
    Breakpoint *watch = dialog.createOrModifyBreakpoint();
    QVERIFY(watch);
    QCOMPARE(watch->watchpointType(), type);
    QCOMPARE(watch->condition(), QStringLiteral("total"));
    // The qualified call names the base class's function() and bypasses any version of it in
    // Breakpoint. It gives the text that was handed to setWatchFunction().
    QCOMPARE(watch->SimpleBreakpoint::function(), QStringLiteral("#0 main"));
    QCOMPARE(watch->group(), VProcessGroup::current());
}

// Walks one tracepoint dialog through its warnings, its scope, the reading of its fields and its
// help page. The steps build on each other: the function entered early is still there when the
// tracepoint is made.
void TestDebuggerRequests::dialogScopesAndWarnings()
{
    AddBreakpointDialog dialog(SimpleBreakpoint::TracepointType, nullptr, m_gui->mainWindow());
    QPushButton *ok = field<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Ok);
    QCOMPARE(ok->text(), QStringLiteral("&Add"));
    // Line with no file, then Function with no function: OK stays off.
    QCOMPARE(dialog.feedback()->lastMessage(), QStringLiteral("Please enter file name."));
    QVERIFY(!ok->isEnabled());
    // Switching from line to function changes which field is required, so the message changes and
    // OK stays off until that field has text.
    field<QRadioButton>(&dialog, "functionRadioButton")->setChecked(true);
    QCOMPARE(dialog.feedback()->lastMessage(), QStringLiteral("Please enter a function name."));
    QVERIFY(!ok->isEnabled());
    field<QLineEdit>(&dialog, "functionLineEdit")->setText(QStringLiteral("solve"));
    QVERIFY(ok->isEnabled());

    // All processes: the group's name and no thread choice; one process.
    auto *process = field<QSpinBox>(&dialog, "processSpinBox");
    QCOMPARE(dialog.scopeText(), VProcessGroup::current()->name());
    QVERIFY(!field<QComboBox>(&dialog, "threadComboBox")->isEnabled());
    // Before this the spin box stands at its value for all processes, and the scope is the group's
    // name. Any process number replaces that with the one process, which the finished tracepoint
    // then belongs to.
    process->setValue(3);
    QCOMPARE(dialog.scopeText(), QStringLiteral("Process 3"));

    field<QPlainTextEdit>(&dialog, "variablesTextEdit")->setPlainText(QStringLiteral("  a\n\nb \n"));
    field<QLineEdit>(&dialog, "tracepointName")->setText(QStringLiteral("loop"));
    Breakpoint *trace = dialog.createOrModifyBreakpoint();
    QVERIFY(trace);
    // Each line is one variable and is trimmed. The empty line in the middle stays as an empty
    // entry, while the line break at the end adds none: "  a\n\nb \n" gives "a", "" and "b".
    QCOMPARE(trace->variables(), (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
    QCOMPARE(trace->displayName(), QStringLiteral("loop"));
    QCOMPARE(trace->SimpleBreakpoint::function(), QStringLiteral("solve"));
    QCOMPARE(trace->process(), vprocessAt(3));

    QStringList pages;
    // The dialog only announces the page it wants shown, so catching the signal is enough and no
    // help viewer has to open. The page and its anchor depend on the dialog's kind, here the
    // tracepoint's.
    connect(&dialog, &AddBreakpointDialog::launchAssistant, this, [&](const QString &page) { pages << page; });
    dialog.helpRequested();
    QCOMPARE(pages, QStringList{QStringLiteral("kyr/controlling_program_execution/tracepoints.html#set-tracepoints")});
}

// An edit has two outcomes. What can be changed on a set breakpoint is changed in place and null
// is returned; a change of place makes a new breakpoint that names the old one as the one it
// replaces.
void TestDebuggerRequests::dialogEditKeepsOrReplaces()
{
    m_gui->breakAtLine(12, QStringLiteral("main.c"));
    ModelSession::settle();
    Breakpoint *held = m_gui->breakpointModel()->breakpoints().value(0);
    QVERIFY(held);
    {
        // Only a hit limit: the same breakpoint, changed where it is set.
        AddBreakpointDialog dialog(SimpleBreakpoint::BreakpointType, nullptr, m_gui->mainWindow());
        dialog.setBreakpoint(held);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Breakpoint"));
        field<QSpinBox>(&dialog, "stopAfterSpinBox")->setValue(4);
        // Null does not mean failure here: it says that the held breakpoint was modified and there
        // is nothing new to add. The limit and the last command sent show that the change was
        // made.
        QVERIFY(!dialog.createOrModifyBreakpoint());
        QCOMPARE(held->stopAfter(), 4);
        QCOMPARE(m_session->far->sent.last().name, QStringLiteral("set hit count limits"));
    }
    // Another file: a new breakpoint that replaces the edited one.
    AddBreakpointDialog dialog(SimpleBreakpoint::BreakpointType, nullptr, m_gui->mainWindow());
    dialog.setBreakpoint(held);
    field<QLineEdit>(&dialog, "fileLineEdit")->setText(QStringLiteral("other.c"));
    // With another file the edit no longer counts as a modification, so there is no modified
    // breakpoint and the next call has to create one.
    QVERIFY(!dialog.modifiedBreakpoint());
    Breakpoint *made = dialog.createOrModifyBreakpoint();
    QVERIFY(made && made != held);
    QCOMPARE(made->replaces(), held);
    QCOMPARE(made->fileName(), QStringLiteral("other.c"));
    // The limit was set through the first dialog and read from the held breakpoint by the second,
    // so a replacement keeps the settings that were not edited.
    QCOMPARE(made->stopAfter(), 4);
}

// Every label of the dialog with a shortcut letter leads to its field: a
// label without a buddy draws its "&" as it stands.
void TestDebuggerRequests::dialogShortcutLabelsHaveBuddies_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("breakpoint") << int(SimpleBreakpoint::BreakpointType);
    QTest::newRow("watchpoint") << int(SimpleBreakpoint::WatchpointType);
    QTest::newRow("tracepoint") << int(SimpleBreakpoint::TracepointType);
}

void TestDebuggerRequests::dialogShortcutLabelsHaveBuddies()
{
    QFETCH(int, kind);
    AddBreakpointDialog dialog(kind, nullptr, m_gui->mainWindow());
    int checked = 0;
    // Looks at the labels as they are and not at a list of names, so a label added to the dialog
    // later is checked too.
    for (const QLabel *label : dialog.findChildren<QLabel *>()) {
        QString text = label->text();
        // "&&" is drawn as a plain ampersand, so such pairs are taken out first and an "&" that is
        // left marks a shortcut. Rich text is passed over because an "&" there begins an entity
        // such as "&lt;". The removal works on a copy; the message below still shows the label's
        // real text.
        if (Qt::mightBeRichText(text) || !text.remove(QLatin1String("&&")).contains(QLatin1Char('&')))
            continue;
        ++checked;
        QVERIFY2(label->buddy(), qPrintable(label->objectName() + QLatin1String(": ") + label->text()));
    }
    // Without this the test would pass when no label had a shortcut, having checked nothing.
    QVERIFY(checked >= 2);
}

void TestDebuggerRequests::dialogWithoutACurrentGroupStaysOpen()
{
    AddBreakpointDialog dialog(SimpleBreakpoint::BreakpointType, nullptr, m_gui->mainWindow());
    field<QLineEdit>(&dialog, "fileLineEdit")->setText(QStringLiteral("main.c"));
    dialog.show();
    // The spy tells a refused OK from a completed one: a dialog that gives way emits accepted(),
    // one that stays open does not.
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    VProcessGroup *current = VProcessGroup::current();
    VProcessGroup::setCurrent(nullptr);
    dialog.accept();
    // Restored before the checks, because a failing check returns at once and would leave the
    // program without a current group. The second accept() below needs the group too.
    VProcessGroup::setCurrent(current);
    QCOMPARE(accepted.count(), 0);
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.feedback()->isEmpty());
    QVERIFY(m_gui->breakpointModel()->breakpoints().isEmpty());
    // Any change takes the warning back, and OK then makes the breakpoint.
    field<QSpinBox>(&dialog, "lineNumberSpinBox")->setValue(3);
    field<QLineEdit>(&dialog, "fileLineEdit")->setText(QStringLiteral("main2.c"));
    // Editing the fields has cleared the warning, and the group is back, so the same accept() now
    // goes through.
    QVERIFY(dialog.feedback()->isEmpty());
    dialog.accept();
    QCOMPARE(accepted.count(), 1);
}

void TestDebuggerRequests::tableEditsLimitsInPlace()
{
    m_gui->breakAtLine(12, QStringLiteral("main.c"));
    m_gui->addWatchpoint(QStringLiteral("counter"));
    ModelSession::settle();
    KyrBreakpointView *view = m_gui->breakpointView();
    Breakpoint *breakpoint = nullptr;
    // The model holds both kinds in one list, so the breakpoint is picked by its type and not by
    // its position.
    for (Breakpoint *b : m_gui->breakpointModel()->breakpoints())
        if (b->type() == SimpleBreakpoint::BreakpointType)
            breakpoint = b;
    QVERIFY(breakpoint);
    // The row is asked for and not assumed, because a table also keeps rows for the kinds it does
    // not show and hides them. Row numbers and counts of visible rows therefore differ.
    const int row = view->rowOf(breakpoint);
    QVERIFY(row >= 0);
    QVERIFY(!view->isRowHidden(row));
    // The watchpoint's row in the breakpoint table is hidden.
    for (Breakpoint *b : m_gui->breakpointModel()->breakpoints())
        if (b->type() == SimpleBreakpoint::WatchpointType)
            QVERIFY(view->isRowHidden(view->rowOf(b)));

    // Setting an item's text makes the table signal a change just as typing into the cell does, so
    // the values take the same way to the breakpoint.
    view->item(row, KyrBreakpointView::StartAfterColumn)->setText(QStringLiteral("3"));
    view->item(row, KyrBreakpointView::TriggerEveryColumn)->setText(QStringLiteral("2"));
    view->item(row, KyrBreakpointView::StopAfterColumn)->setText(QStringLiteral("5"));
    QCOMPARE(breakpoint->startAfter(), 3);
    QCOMPARE(breakpoint->triggerEvery(), 2);
    QCOMPARE(breakpoint->stopAfter(), 5);
    // Refused values put the breakpoint's own back.
    view->item(row, KyrBreakpointView::TriggerEveryColumn)->setText(QStringLiteral("0"));
    view->item(row, KyrBreakpointView::StopAfterColumn)->setText(QStringLiteral("-1"));
    // "Every" has to be at least 1 and "stop" at least 0. The refused 0 and -1 leave the
    // breakpoint at 2 and 5, and the cells show these again, so table and breakpoint do not drift
    // apart.
    QCOMPARE(breakpoint->triggerEvery(), 2);
    QCOMPARE(breakpoint->stopAfter(), 5);
    QCOMPARE(view->item(row, KyrBreakpointView::TriggerEveryColumn)->text(), QStringLiteral("2"));
    QCOMPARE(view->item(row, KyrBreakpointView::StopAfterColumn)->text(), QStringLiteral("5"));
    // "Forever" in any case means no stop.
    view->item(row, KyrBreakpointView::StopAfterColumn)->setText(QStringLiteral("forever"));
    // A stop value of 0 is how "no stop" is stored, whatever the case of the word in the cell.
    QCOMPARE(breakpoint->stopAfter(), 0);

    // Switching off in the check box reaches the breakpoint.
    view->item(row, KyrBreakpointView::EnabledColumn)->setCheckState(Qt::Unchecked);
    QVERIFY(!breakpoint->isEnabled());

}

// Tries the same drag on all three tables. Refusals come first, so that the checks for unchanged
// values still see the breakpoints as they were made.
void TestDebuggerRequests::tablesTakeDroppedExpressions()
{
    m_gui->breakAtLine(12, QStringLiteral("main.c"));
    Breakpoint *trace = m_gui->breakpointModel()->addBreakpoint(Breakpoint::createTracepoint(
        QStringLiteral("main.c"), 20, QString(), {QStringLiteral("i")}, true));
    QVERIFY(trace);
    ModelSession::settle();
    Breakpoint *breakpoint = m_gui->breakpointModel()->breakpointsOfType(SimpleBreakpoint::BreakpointType).value(0);
    QVERIFY(breakpoint);
    KyrBreakpointView *breakpoints = m_gui->breakpointView();
    KyrBreakpointView *watches = tableOfKind(m_gui, SimpleBreakpoint::WatchpointType);
    KyrBreakpointView *traces = tableOfKind(m_gui, SimpleBreakpoint::TracepointType);
    QVERIFY(watches && traces);
    // The views are made wide enough for the tested columns to lie inside the viewport and tall
    // enough to leave free space under the rows, since dragAndDrop() aims at real positions.
    for (KyrBreakpointView *view : {breakpoints, watches, traces}) {
        view->parentWidget()->setEnabled(true); // the docks start disabled
        view->resize(2400, 400);
        view->show();
    }
    QMimeData dragged;
    // Two expressions, one per line. The breakpoint, tracepoint and watchpoint below all take
    // "total" alone, and "rest" must not turn up anywhere.
    dragged.setData(VariableDrag::variableTextType, "total\nrest\n");
    // Each table numbers its own rows, so the row is looked up in the table on which the drop will
    // land.
    const int row = breakpoints->rowOf(breakpoint);
    const int traceRow = traces->rowOf(trace);

    // Elsewhere than the condition (or a tracepoint's variables) nothing is taken.
    QVERIFY(!dragAndDrop(breakpoints, row, KyrBreakpointView::FileColumn, &dragged));
    QVERIFY(!dragAndDrop(breakpoints, -1, KyrBreakpointView::ConditionColumn, &dragged));
    QCOMPARE(breakpoint->condition(), QString());
    QVERIFY(!dragAndDrop(traces, traceRow, KyrBreakpointView::FunctionColumn, &dragged));
    QCOMPARE(trace->variables(), QStringList{QStringLiteral("i")});
    QMimeData other;
    other.setData(QStringLiteral("application/x-other"), "total");
    // Here the cell is the right one and just the data's type is foreign, so the refusal must come
    // from the type.
    QVERIFY(!dragAndDrop(breakpoints, row, KyrBreakpointView::ConditionColumn, &other));
    QCOMPARE(breakpoint->condition(), QString());

    // The first expression becomes the condition, and is asked for.
    QVERIFY(dragAndDrop(breakpoints, row, KyrBreakpointView::ConditionColumn, &dragged));
    QCOMPARE(breakpoint->condition(), QStringLiteral("total"));
    ModelSession::settle();
    // The breakpoint is already set in the processes, so its new condition goes out as a command
    // of its own and not with a second "add breakpoint".
    QVERIFY2(m_session->describeLast().startsWith(QLatin1String("set condition")), qPrintable(m_session->describeLast()));
    QVERIFY(dragAndDrop(traces, traceRow, KyrBreakpointView::VariablesColumn, &dragged));
    // A drop on the variables adds to the list and keeps "i", while a drop on the condition sets
    // the condition.
    QCOMPARE(trace->variables(), (QStringList{QStringLiteral("i"), QStringLiteral("total")}));
    QVERIFY(dragAndDrop(traces, traceRow, KyrBreakpointView::ConditionColumn, &dragged));
    QCOMPARE(trace->condition(), QStringLiteral("total"));

    // A watchpoint table takes it anywhere, as a new write watchpoint.
    QVERIFY(dragAndDrop(watches, -1, KyrBreakpointView::FileColumn, &dragged));
    const QList<Breakpoint *> watched = m_gui->breakpointModel()->breakpointsOfType(SimpleBreakpoint::WatchpointType);
    // The drop was made below the rows and in the file column, which the breakpoint table refuses.
    // One watchpoint also shows that the second line of the data did not make another.
    QCOMPARE(watched.size(), 1);
    QCOMPARE(watched.first()->condition(), QStringLiteral("total"));
    QCOMPARE(watched.first()->watchpointType(), 1);
}

// Checks that headers and cells change their words when the job's kind changes, while the
// breakpoint and its row stay.
void TestDebuggerRequests::tablesFollowTheNomenclature()
{
    Breakpoint *breakpoint = m_gui->breakpointModel()->addBreakpoint(Breakpoint::createBreakpoint(
        QStringLiteral("main.c"), 12, QString(), QString(), QStringLiteral("process 2"), 0, false, true));
    QVERIFY(breakpoint);
    ModelSession::settle();
    KyrBreakpointView *view = m_gui->breakpointView();
    const int row = view->rowOf(breakpoint);
    // Reads the header afresh at each call, so the same line can be used before and after the
    // change of terms.
    auto header = [view](int column) { return view->horizontalHeaderItem(column)->text(); };
    QCOMPARE(header(KyrBreakpointView::ProcessesColumn), Nomenclature::processesTerm(true, true, false, true));

    // A Co-Array Fortran job: its processes are images.
    const MPIVersionInfo images(QStringLiteral("caf"), QStringLiteral("none"), QStringLiteral("Co-Array Fortran"),
                                QString(), QString(), {}, QString(), QString(), {}, {}, 0, false, false, true,
                                false, false, false, false, false, false, false, false, false, false, false, false,
                                false, false, false, false, false, {}, QString());
    VSystem2::instance()->setMpiVersionInfo(images);
    // Sent by hand to tell the tables that the terms have changed; headers and cells are read
    // right after it.
    emit Nomenclature::instance()->changed();
    QCOMPARE(header(KyrBreakpointView::ProcessesColumn), QStringLiteral("Images"));
    QCOMPARE(header(KyrBreakpointView::ThreadsColumn), QStringLiteral("Threads"));
    QCOMPARE(view->rowOf(breakpoint), row);
    // The breakpoint was made with the scope "process 2". The cell translates it to "image 2", but
    // scopeText(), checked last, still gives the original words.
    QCOMPARE(view->item(row, KyrBreakpointView::ProcessesColumn)->text(), QStringLiteral("image 2"));
    QCOMPARE(view->item(row, KyrBreakpointView::ThreadsColumn)->text(), QStringLiteral("all"));
    // The words are the table's: the written scope keeps its own.
    QCOMPARE(breakpoint->scopeText(false), QStringLiteral("process 2"));
}

// Builds the menu for changing contents and selections and compares which entries are there and
// enabled. The argument is the row under the pointer, with -1 for the empty area.
void TestDebuggerRequests::tableMenuOffersWhatTheRowsAllow()
{
    KyrBreakpointView *view = m_gui->breakpointView();
    // The empty area of an empty table: no row actions, nothing to delete or save.
    QMap<QString, QString> entries = entriesOf(view->buildContextMenu(-1));
    QCOMPARE(entries.value(QStringLiteral("Delete")), QStringLiteral("-"));
    QCOMPARE(entries.value(QStringLiteral("Enable")), QStringLiteral("-"));
    QCOMPARE(entries.value(QStringLiteral("Disable")), QStringLiteral("-"));
    QCOMPARE(entries.value(QStringLiteral("Delete All")), QStringLiteral("-"));
    QCOMPARE(entries.value(QStringLiteral("Save Breakpoints...")), QStringLiteral("-"));
    QCOMPARE(entries.value(QStringLiteral("Add Breakpoint...")), QStringLiteral("+"));
    QCOMPARE(entries.value(QStringLiteral("Show All")), QStringLiteral("+"));
    QCOMPARE(entries.value(QStringLiteral("Load Breakpoints...")), QStringLiteral("+"));

    // A watchpoint alone gives the breakpoint table nothing to delete.
    m_gui->addWatchpoint(QStringLiteral("counter"));
    ModelSession::settle();
    // The menu is built again each time, because its entries are fixed when it is made. The
    // watchpoint has a hidden row in this table, so "Delete All" has to go by the table's kind and
    // not by its number of rows.
    entries = entriesOf(view->buildContextMenu(-1));
    QCOMPARE(entries.value(QStringLiteral("Delete All")), QStringLiteral("-"));

    m_gui->breakAtLine(12, QStringLiteral("main.c"));
    m_gui->breakAtLine(14, QStringLiteral("main.c"));
    ModelSession::settle();
    entries = entriesOf(view->buildContextMenu(-1));
    QCOMPARE(entries.value(QStringLiteral("Delete All")), QStringLiteral("+"));
    QCOMPARE(entries.value(QStringLiteral("Save Breakpoints...")), QStringLiteral("+"));

    // Two rows selected: no editing, no moving to the whole group.
    QList<int> rows;
    for (Breakpoint *b : m_gui->breakpointModel()->breakpointsOfType(SimpleBreakpoint::BreakpointType))
        rows << view->rowOf(b);
    QCOMPARE(rows.size(), 2);
    // selectRow() normally replaces the selection. The first row is chosen that way; the switch to
    // MultiSelection then lets the second call add its row. The mode stays, which is why the
    // selection is cleared before a single row is chosen again below.
    view->clearSelection();
    view->selectRow(rows.at(0));
    view->setSelectionMode(QAbstractItemView::MultiSelection);
    view->selectRow(rows.at(1));
    entries = entriesOf(view->buildContextMenu(rows.at(0)));
    QCOMPARE(entries.value(QStringLiteral("Edit...")), QStringLiteral("-"));
    QCOMPARE(entries.value(QStringLiteral("Delete")), QStringLiteral("+"));
    // The rest of this entry's text can vary, so the beginning is compared for every entry and not
    // one full text looked up.
    for (const QString &entry : entries.keys())
        QVERIFY2(!entry.startsWith(QLatin1String("Apply to the whole")), qPrintable(entry));
    view->clearSelection();
    view->selectRow(rows.at(0));
    entries = entriesOf(view->buildContextMenu(rows.at(0)));
    QCOMPARE(entries.value(QStringLiteral("Edit...")), QStringLiteral("+"));

    // The watchpoint table has no jump; pinning is offered over a row only.
    KyrBreakpointView *watches = m_gui->watchpointView();
    Breakpoint *watchpoint = m_gui->breakpointModel()->breakpointsOfType(SimpleBreakpoint::WatchpointType).value(0);
    QVERIFY(watchpoint);
    entries = entriesOf(watches->buildContextMenu(-1));
    QVERIFY(!entries.contains(QStringLiteral("Jump to")));
    QVERIFY(!entries.contains(QStringLiteral("Pin to this address")));
    watches->clearSelection();
    watches->selectRow(watches->rowOf(watchpoint));
    entries = entriesOf(watches->buildContextMenu(watches->rowOf(watchpoint)));
    QCOMPARE(entries.value(QStringLiteral("Pin to this address")), QStringLiteral("+"));

    // The breakpoint table saves breakpoints only.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("only.kbf"));
    QVERIFY(view->saveBreakpointsTo(path));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    QVERIFY(text.contains("line=\"14\""));
    QVERIFY2(!text.contains("counter"), text.constData());
}

void TestDebuggerRequests::deleteAllAsksFromTwentyRows()
{
    // With a running process, deleting or adding would first ask to pause, and that question would
    // use up the answer prepared below.
    QVERIFY(VProcess::current() && VProcess::current()->isPaused());
    // Uses a different line for each breakpoint, since asking again for the same place keeps the
    // one already there. The count confirms this before the limit is tested.
    auto addRows = [this](int count) {
        for (int line = 1; line <= count; ++line)
            m_gui->breakAtLine(line, QStringLiteral("main.c"));
        ModelSession::settle();
        QCOMPARE(m_gui->breakpointModel()->breakpoints().size(), count);
    };
    // One answer for the whole test: a question at 19 rows would take it.
    QStringList titles;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        titles << box->windowTitle();
        pressButton(box, QMessageBox::No);
    });
    // Nineteen rows go without a question. The prepared answer is then still waiting and serves
    // the question at twenty.
    addRows(19);
    m_gui->breakpointView()->deleteVisible();
    ModelSession::settle();
    QVERIFY(titles.isEmpty());
    QVERIFY(m_gui->breakpointModel()->breakpoints().isEmpty());

    addRows(20);
    m_gui->breakpointView()->deleteVisible();
    // "No" keeps all twenty. The title shows the number of rows that would go.
    QCOMPARE(titles, QStringList{QStringLiteral("Deleting 20 breakpoints")});
    QCOMPARE(m_gui->breakpointModel()->breakpoints().size(), 20);
    // The first answer has been used, so a second one is prepared, this time agreeing.
    whenModal<QMessageBox>([](QMessageBox *box) { pressButton(box, QMessageBox::Yes); });
    m_gui->breakpointView()->deleteVisible();
    ModelSession::settle();
    QVERIFY(m_gui->breakpointModel()->breakpoints().isEmpty());
}

void TestDebuggerRequests::tableSaveFailureNamesTheFileAndReason()
{
    m_gui->breakAtLine(12, QStringLiteral("main.c"));
    ModelSession::settle();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A folder where the file should be: the write cannot be made.
    const QString path = dir.filePath(QStringLiteral("taken.kbf"));
    QVERIFY(QDir().mkdir(path));
    QString title;
    QString text;
    // Prepared before the save, because the message box blocks saveBreakpointsTo() until it is
    // answered.
    whenModal<QMessageBox>([&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        pressButton(box, QMessageBox::Ok);
    });
    QVERIFY(!m_gui->breakpointView()->saveBreakpointsTo(path));
    QVERIFY2(title.startsWith(QLatin1String("Could not save")), qPrintable(title));
    // The message is rich text, so the path appears in it escaped and has to be escaped for the
    // search as well.
    QVERIFY2(text.contains(path.toHtmlEscaped()), qPrintable(text));
    // The reason follows the file's name.
    QVERIFY2(text.indexOf(QLatin1String("<p>"), text.indexOf(path.toHtmlEscaped())) > 0, qPrintable(text));
    // An empty last paragraph would mean that the message had a place for the reason but none to
    // put there.
    QVERIFY2(!text.endsWith(QLatin1String("<p></p>")), qPrintable(text));

    // A full disk: the message gives the real reason, and the device stays
    // a device. Run as root, the test writes to its own copy of the node so
    // that a fault replaces nothing outside the test's folder.
    QString full = QStringLiteral("/dev/full");
    if (::geteuid() == 0) {
        full = dir.filePath(QStringLiteral("full"));
        // On Linux the character device with major number 1 and minor number 7 is the one behind
        // /dev/full: it can be opened, but each write fails for lack of space. Making such a node
        // takes root's rights, which this branch has.
        QVERIFY(::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)) == 0);
    }
    // Cleared so that the checks below cannot be met by the first message.
    text.clear();
    whenModal<QMessageBox>([&](QMessageBox *box) {
        text = box->text();
        pressButton(box, QMessageBox::Ok);
    });
    QVERIFY(!m_gui->breakpointView()->saveBreakpointsTo(full));
    QVERIFY2(text.contains(full.toHtmlEscaped()), qPrintable(text));
    // The reason as the file device gives it: Qt's own text, which for
    // some errors stays English in any locale.
    QVERIFY2(text.contains(qt_error_string(ENOSPC)), qPrintable(text));
    // A save that replaced its target would leave an ordinary file here; a device node is not one.
    QVERIFY(!QFileInfo(full).isFile());

    // A good path saves without a message and can be read back.
    const QString good = dir.filePath(QStringLiteral("good.kbf"));
    QVERIFY(m_gui->breakpointView()->saveBreakpointsTo(good));
    QFile written(good);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll().contains("main.c"));
}

// The model has to come out of a failed load as it went in, so it holds a breakpoint before the
// load is tried.
void TestDebuggerRequests::tableLoadRefusesOtherFilesAndKeepsBreakpoints()
{
    m_gui->breakAtLine(12, QStringLiteral("main.c"));
    ModelSession::settle();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("other.kbf"));
    QFile other(path);
    QVERIFY(other.open(QIODevice::WriteOnly));
    // Well-formed XML with a breakpoint element inside, so neither the syntax nor a lack of
    // breakpoints can explain the refusal: the root element is a different one.
    other.write("<?xml version=\"1.0\"?><notes><breakpoint file=\"x.c\" line=\"1\"/></notes>");
    // Closing writes out what is still buffered, so that the load sees the whole file.
    other.close();
    QString title;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        title = box->windowTitle();
        pressButton(box, QMessageBox::Ok);
    });
    QVERIFY(!m_gui->breakpointView()->loadBreakpointsFrom(path));
    QVERIFY2(title.startsWith(QLatin1String("Could not load")), qPrintable(title));
    QCOMPARE(m_gui->breakpointModel()->breakpoints().size(), 1);
    QCOMPARE(m_gui->breakpointModel()->breakpoints().first()->fileName(), QStringLiteral("main.c"));
}

void TestDebuggerRequests::jumpToIdentifierAsksTheDebugger()
{
    QVERIFY(VProcess::current() && VProcess::current()->isPaused());
    m_gui->jumpToIdentifier(QStringLiteral("solve"));
    ModelSession::settle();
    const QString sent = m_session->describeLast();
    // Checks the start and the end of the described command and leaves out the part between them:
    // the command goes to the debugger and its one parameter is the name.
    QVERIFY2(sent.startsWith(QLatin1String("findfunction debugger")) && sent.endsWith(QLatin1String(": function=solve")),
             qPrintable(sent));
}

void TestDebuggerRequests::jumpDestination_data()
{
    QTest::addColumn<int>("answerLine");
    QTest::addColumn<bool>("indexed");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    // Both sources know the name here, and the debugger's answer wins over the index. An answer
    // line of 0 means that the debugger found nothing; the index is then asked. If it has nothing
    // either, the result is an empty file and line -1.
    QTest::newRow("debugger knows it") << 30 << true << "/src/solver.c" << 30;
    QTest::newRow("index knows it") << 0 << true << "/src/defs.c" << 8;
    QTest::newRow("nobody knows it") << 0 << false << "" << -1;
}

void TestDebuggerRequests::jumpDestination()
{
    QFETCH(int, answerLine);
    QFETCH(bool, indexed);
    QFETCH(QString, file);
    QFETCH(int, line);
    ProjectFilesIndex *index = m_gui->projectFilesIndex();
    QVERIFY(index);
    if (indexed) {
        index->addPathMapping(QStringLiteral("/src/defs.c"), QStringLiteral("/src/defs.c"));
        // The index holds "Solve" while the action looks for "solve", so the row "index knows it"
        // also shows that the search ignores case.
        index->addTags(QStringLiteral("/src/defs.c"),
                       {IndexEntry(QStringLiteral("Solve"), QStringLiteral("Solve()"), 8, IndexEntry::Function)});
    }
    JumpToAction action(QStringLiteral("solve"), m_gui);
    PositionResponse answer(QStringLiteral("/src/solver.c"), answerLine, QStringLiteral("solve"));
    // Works out the place without jumping, so the choice between the two sources can be checked on
    // its own.
    const Position place = action.destination(&answer);
    QCOMPARE(place.file.filePath(), file);
    QCOMPARE(place.line, line);
    // Handing the answer over jumps or does nothing, without a report.
    QSignalSpy reported(m_gui, &MainGUI::reportException);
    // Runs the full handling with the same answer. Even when nobody knows the name, this must not
    // turn into an error report.
    action.handleResponse(nullptr, &answer);
    QCOMPARE(reported.count(), 0);
}

void TestDebuggerRequests::dialogCompletesFilesAndFunctions_data()
{
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("completions");
    // Upper-case names sort before lower-case ones by character code: a
    // list sorted that way would hide "beta.c" and "Zeta.c" from a search
    // that ignores case.
    QTest::newRow("file, both cases") << "fileLineEdit" << "MA" << QStringList{"Main.c", "main.c"};
    // Two indexed files in different folders are called "beta.c". The completion offers names
    // without folders and lists this one once.
    QTest::newRow("file after upper case") << "fileLineEdit" << "b" << QStringList{"beta.c"};
    QTest::newRow("file, upper case last") << "fileLineEdit" << "z" << QStringList{"Zeta.c"};
    QTest::newRow("file, none") << "fileLineEdit" << "q" << QStringList{};
    QTest::newRow("function") << "functionLineEdit" << "s" << QStringList{"Solve"};
    QTest::newRow("subroutine") << "functionLineEdit" << "INIT" << QStringList{"init_grid"};
    // "count" is indexed as a variable and is offered all the same: the function field completes
    // any tag's name.
    QTest::newRow("every tag name") << "functionLineEdit" << "cou" << QStringList{"count"};
}

void TestDebuggerRequests::dialogCompletesFilesAndFunctions()
{
    QFETCH(QString, fieldName);
    QFETCH(QString, prefix);
    QFETCH(QStringList, completions);
    ProjectFilesIndex *index = m_gui->projectFilesIndex();
    QVERIFY(index);
    // Deliberately unsorted and in mixed case, so that the order found in the completions is made
    // by the dialog and not taken over from the index.
    const QStringList files{"/src/Zeta.c", "/src/Main.c", "/lib/beta.c", "/other/main.c", "/lib/sub/beta.c"};
    index->addPathMappings(files, files);
    index->addTags(QStringLiteral("/src/Main.c"),
                   {IndexEntry(QStringLiteral("Solve"), QStringLiteral("Solve()"), 8, IndexEntry::Function),
                    IndexEntry(QStringLiteral("count"), QStringLiteral("int count"), 3, IndexEntry::Variable),
                    IndexEntry(QStringLiteral("init_grid"), QStringLiteral("init_grid"), 20,
                               IndexEntry::Subroutine)});
    AddBreakpointDialog dialog(SimpleBreakpoint::BreakpointType, index, m_gui->mainWindow());
    auto *edit = field<QLineEdit>(&dialog, qPrintable(fieldName));
    QCompleter *completer = edit->completer();
    QVERIFY(completer);
    // As a child of its field the completer is deleted together with it.
    QCOMPARE(completer->parent(), edit);
    QCOMPARE(completer->caseSensitivity(), Qt::CaseInsensitive);
    completer->setCompletionPrefix(prefix);
    QStringList found;
    // setCurrentRow() answers false once the row lies past the last match, which ends the loop.
    // For the prefix "q" the very first call does so and the list stays empty.
    for (bool more = completer->setCurrentRow(0); more; more = completer->setCurrentRow(completer->currentRow() + 1))
        found << completer->currentCompletion();
    QCOMPARE(found, completions);

    // Without an index the fields complete nothing.
    AddBreakpointDialog plain(SimpleBreakpoint::BreakpointType, nullptr, m_gui->mainWindow());
    QVERIFY(!field<QLineEdit>(&plain, qPrintable(fieldName))->completer());
}

// The table shows where a file lies on this machine, but a jump asks for the file by the name the
// debugger uses. The first row tells the two apart: "solver.c" is shown with its local path and
// jumped to as "solver.c".
void TestDebuggerRequests::tableShowsLocalPathsAndJumpsByDebuggerPath_data()
{
    // "@" stands for a temporary folder of the test.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("recordedLocal");
    QTest::addColumn<QString>("fullPath");
    QTest::addColumn<QString>("jumpPath");
    QTest::newRow("recorded local copy") << "solver.c" << "@/src/solver.c" << "@/src/solver.c" << "solver.c";
    QTest::newRow("file on this machine") << "@/real.c" << "" << "@/real.c" << "@/real.c";
    // With neither a record nor a local file, the path is just tidied: "/nowhere/./x/../defs.c"
    // becomes "/nowhere/defs.c", for the cell and for the jump.
    QTest::newRow("unknown, cleaned") << "/nowhere/./x/../defs.c" << "" << "/nowhere/defs.c" << "/nowhere/defs.c";
}

void TestDebuggerRequests::tableShowsLocalPathsAndJumpsByDebuggerPath()
{
    QFETCH(QString, file);
    QFETCH(QString, recordedLocal);
    QFETCH(QString, fullPath);
    QFETCH(QString, jumpPath);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Goes over pointers, so the fetched strings themselves are changed. The folder's name is
    // known only now, which is why the rows carry "@" in its place.
    for (QString *text : {&file, &recordedLocal, &fullPath, &jumpPath})
        text->replace(QLatin1Char('@'), dir.path());
    // Has to exist for the row "file on this machine", in which no local path is recorded.
    QFile real(dir.filePath(QStringLiteral("real.c")));
    QVERIFY(real.open(QIODevice::WriteOnly));
    real.close();
    if (!recordedLocal.isEmpty())
        m_gui->projectFilesIndex()->addPathMappings({file}, {recordedLocal});

    Breakpoint *breakpoint = m_gui->breakpointModel()->addBreakpoint(
        Breakpoint::createBreakpoint(file, 17, QString(), 0, false, true));
    QVERIFY(breakpoint);
    KyrBreakpointView *view = m_gui->breakpointView();
    const int row = view->rowOf(breakpoint);
    QVERIFY(row >= 0);
    QCOMPARE(view->item(row, KyrBreakpointView::FullPathColumn)->text(), fullPath);
    QSignalSpy jumps(view, &KyrBreakpointView::jumpTo);
    // The jump starts from the table's current cell, so a row has to be made current first.
    view->setCurrentCell(row, KyrBreakpointView::FileColumn);
    view->jumpToBreakpoint();
    QCOMPARE(jumps.count(), 1);
    // The signal carries the path first and the line second.
    QCOMPARE(jumps.first().value(0).toString(), jumpPath);
    QCOMPARE(jumps.first().value(1).toInt(), 17);
}

// In the rows where nothing runs the answer is No and yet the action is carried out. That can only
// be so if the question was not asked.
void TestDebuggerRequests::tableActionsAskToPauseAll_data()
{
    QTest::addColumn<bool>("load");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("done");
    QTest::newRow("delete, yes") << false << true << int(QMessageBox::Yes) << true;
    QTest::newRow("delete, no") << false << true << int(QMessageBox::No) << false;
    QTest::newRow("delete, cancel") << false << true << int(QMessageBox::Cancel) << false;
    QTest::newRow("delete, nothing runs") << false << false << int(QMessageBox::No) << true;
    QTest::newRow("load, yes") << true << true << int(QMessageBox::Yes) << true;
    QTest::newRow("load, cancel") << true << true << int(QMessageBox::Cancel) << false;
    QTest::newRow("load, nothing runs") << true << false << int(QMessageBox::No) << true;
}

void TestDebuggerRequests::tableActionsAskToPauseAll()
{
    QFETCH(bool, load);
    QFETCH(bool, running);
    QFETCH(int, answer);
    QFETCH(bool, done);
    BreakpointModel *model = m_gui->breakpointModel();
    KyrBreakpointView *view = m_gui->breakpointView();
    m_gui->breakAtLine(12, QStringLiteral("main.c"));
    m_gui->breakAtLine(40, QStringLiteral("main.c"));
    ModelSession::settle();
    QCOMPARE(model->breakpoints().size(), 2);
    // Loading brings back the breakpoint removed after the save.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("two.kbf"));
    if (load) {
        QVERIFY(view->saveBreakpointsTo(path));
        // Leaves one breakpoint in the model and two in the file, so that a load that worked can
        // be told from one that did not: two against one.
        model->removeBreakpoint(model->breakpoints().last(), true, true);
        ModelSession::settle();
    }
    if (running)
        VProcess::fromRank(2)->setRunning(true);

    QStringList asked;
    // Takes the place of the question's message box. It refers to local variables of this test, so
    // it has to be taken out again before the test returns.
    m_gui->setQuestionFunction([&](const QString &title, const QString &text, QMessageBox::StandardButtons buttons) {
        asked << title << text;
        if (buttons != (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel))
            asked << QStringLiteral("unexpected buttons");
        return answer;
    });
    // The file dialog of a load is answered with the saved file; any other
    // box is an unexpected question.
    QStringList others;
    int stopped = 0;
    QTimer modal;
    // Loading opens a file dialog and pausing a progress dialog, and both block the call under
    // test. The timer runs inside their event loops and answers whichever is open.
    connect(&modal, &QTimer::timeout, this, [&] {
        QWidget *widget = QApplication::activeModalWidget();
        if (auto *chooser = qobject_cast<QFileDialog *>(widget)) {
            if (!answerFileDialog(chooser, path))
                others << QStringLiteral("file dialog left open");
        } else if (qobject_cast<QProgressDialog *>(widget)) {
            // The change waits for the paused process to stop: it stops.
            if (stopped++ == 0) {
                // Plays the backend's part once, on the first tick that finds the progress dialog:
                // process 2 stops and the stop is announced. Later ticks raise the counter but do
                // not announce it again.
                VProcess::fromRank(2)->setRunning(false);
                ProcessSet rank;
                rank.add(2);
                emit VSystem2::instance()->stopResponse(rank, nullptr);
            }
        } else if (auto *box = qobject_cast<QMessageBox *>(widget)) {
            others << box->text();
            box->done(QMessageBox::Cancel);
        }
    });
    modal.start(5);
    // The commands of the preparation, among them the deletion before a load, have to stay out of
    // the checks below.
    const int mark = m_session->far->sent.size();
    if (load)
        view->loadBreakpoints();
    else
        view->deleteVisible();
    ModelSession::settle();
    modal.stop();
    m_gui->setQuestionFunction({});

    // Checked first, because an unexpected box was cancelled by the timer and would make the
    // results below misleading.
    QVERIFY2(others.isEmpty(), qPrintable(others.join(QLatin1Char('\n'))));
    const QString product = MorvaneTool::current() ? MorvaneTool::current()->productName() : QString();
    const QStringList question =
        load ? QStringList{QStringLiteral("Load Breakpoints"),
                           QStringLiteral("To load breakpoints, %1 must pause all the processes currently playing. "
                                          "Do you wish to proceed?")
                               .arg(product)}
             : QStringList{QStringLiteral("Delete Visible Breakpoints"),
                           QStringLiteral("To delete the these breakpoints, %1 must pause all the processes "
                                          "currently playing. Is this ok?")
                               .arg(product)};
    // When a process runs, exactly one question is asked, and its title and text are the two
    // entries of the list. The handler's note about unexpected buttons would lengthen the list and
    // fail here.
    QCOMPARE(asked, running ? question : QStringList());
    QCOMPARE(model->breakpoints().size(), load ? (done ? 2 : 1) : (done ? 0 : 2));
    const QStringList sent = m_session->sentNames().mid(mark);
    const bool paused = running && answer == QMessageBox::Yes;
    QCOMPARE(sent.contains(QStringLiteral("pause")), paused);
    // Only a pause that was sent is waited for.
    QCOMPARE(stopped > 0, paused);
    if (paused) {
        const QString change = load ? QStringLiteral("add breakpoint") : QStringLiteral("delete breakpoint");
        // The change must not reach the processes before the pause. If it had not been sent at
        // all, indexOf() would give -1 and the comparison would fail too.
        QVERIFY2(sent.indexOf(QStringLiteral("pause")) < sent.indexOf(change), qPrintable(sent.join(", ")));
    }
}

CORVETH_TEST_SERVICES(TestDebuggerRequests, registerProgramServices();)
CORVETH_TEST_MAIN(TestDebuggerRequests)
#include "tst_debuggerrequests.moc"
