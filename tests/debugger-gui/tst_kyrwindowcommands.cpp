// The debugger window's commands where the user meets them, in the real
// window with its own session views over the scripted launch side: the
// stack-frame actions of the process-control bar move the current frame
// and the Current Stack list, a frame in a Fortran file switches the index
// bracket of expressions, a frame chosen in a GPU kernel moves the other
// processes' GPU threads, a thread chosen in the thread bar is logged in
// the session's words, each refill of the Current Stack list is logged,
// the frame's depth in the stack view reaches the system model, a row of the
// stack view chosen in any of its cells stays chosen across a later stop,
// the margin's Add tracepoint entries add a tracepoint at
// their line, a tracepoint's rows of the logbook jump to it, also read back
// from a saved logbook, a moved breakpoint's mark follows it, the split's
// second pane shows the breakpoints at once and End Session asks once about
// the text edited there, the suppression
// window's Help is wired, a Python file in front is told, the group bar follows a process chosen in the stack view, and
// run to line with threads stepped together runs every thread to the line.

#include "../stackview-kyr/stackviewsession.h"
#include "../variable-ui/viewtesting.h"
#include "debuggerwindow.h"
#include "modalanswers.h"
#include "modelsession.h"
#include "threadsbackend.h"

#include "app/services.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/control/executethreadsdialog.h"
#include "debugger/gui/control/processsync.h"
#include "debugger/gui/kyrmodelhooks.h"
#include "debugger/gui/logbook/logbookview.h"
#include "debugger/gui/logbook/logbookwidget.h"
#include "debugger/gui/logbook/tracepointlogmodel.h"
#include "debugger/gui/memory/memorydebugger.h"
#include "debugger/gui/memory/memoryerrormessagebox.h"
#include "debugger/gui/memory/suppressiondialog.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/processes/kyrparallelstackview.h"
#include "debugger/gui/processes/kyrprocessgroupwidget.h"
#include "debugger/gui/processes/plistrow.h"
#include "debugger/gui/processes/threaddockwindow.h"
#include "debugger/gui/processes/threadgroupwidget.h"
#include "debugger/gui/stacks/stackargslistview.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/morphable.h"
#include "gui/sourceviews/codeviewcontainerproxy.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/sourceviews/kyrcodeeditor.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/sourceviews/breakpointtextmark.h"
#include "protocol/replies/kyrpsvmodelitem.h"
#include "protocol/replies/responsefactory.h"
#include "testmain.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QtTest>

using namespace TestSupport;

namespace {

// The session state that a real session's start sets.
struct WindowAccess : KyrMainGUI {
    static void setSessionRunning(KyrMainGUI *gui, bool on)
    {
        gui->*(&WindowAccess::mSessionStarted) = on;
        gui->*(&WindowAccess::mSessionRunning) = on;
    }
    static void enableDocks(KyrMainGUI *gui) { (gui->*(&WindowAccess::enableSessionDocks))(true); }
};

QAction *controlAction(KyrMainGUI *gui, const char *name)
{
    for (QAction *action : gui->groupDockWindow()->controlActions())
        if (action->objectName() == QLatin1String(name))
            return action;
    return nullptr;
}

// "<frame number>:<function>" of the Current Stack list's current row.
QString currentStackRow(KyrMainGUI *gui)
{
    StackArgsListView *list = gui->stackArgsView();
    const QTreeWidgetItem *row = list ? list->currentItem() : nullptr;
    return row ? QStringLiteral("%1:%2").arg(list->currentFrame()).arg(row->text(1)) : QString();
}

// The Current Stack entries the log kept, in order.
QStringList currentStacks(const EventLog &log)
{
    QStringList stacks;
    for (const auto &event : log.dataEvents)
        if (event.first == LogData::CurrentStack)
            stacks << event.second.toString();
    return stacks;
}

} // namespace

class TestKyrWindowCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The scripted launch side first: its portal carries the replies.
        installScriptedLaunchSide();
        m_home = std::make_unique<TemporaryHome>();
        DebuggerWindow::prepare(m_home->path());
    }
    void init()
    {
        m_gui = DebuggerWindow::start();
        // The configuration a session always has.
        if (!KyrConfig::instance())
            m_config = DebuggerWindow::homeConfig(m_home->path());
        QVERIFY(m_gui && m_gui->groupDockWindow() && m_gui->stackArgsView() && m_gui->parallelStackView());
        Morphable::setFocusMode(Morphable::GroupFocus);
    }
    void cleanup()
    {
        if (ExecuteThreadsDialog *running = ExecuteThreadsDialog::runningDialog())
            delete running;
        Morphable::setStepThreadsTogether(false);
        Morphable::setFocusMode(Morphable::GroupFocus);
        m_backend.reset();
        VProcessGroup::deleteAll();
        DebuggerWindow::stop();
        m_session.reset();
        m_config.reset();
        m_gui = nullptr;
    }

    // Down, Up and Bottom Stack Frame, as the bar's buttons and the Control
    // menu trigger them: the process's frame and the list's current row
    // move together, and a frame in a Fortran file makes '(' the bracket
    // of expressions until a C frame is current again.
    void theFrameActionsMoveTheCurrentFrame()
    {
        startSession(1);
        // An empty Current Stack list: nothing to move to.
        {
            QSignalSpy nothing(m_gui, &MainGUI::stackChanged);
            for (const char *name : {"downstack", "upstack", "bottomstack"})
                controlAction(m_gui, name)->trigger();
            QCOMPARE(nothing.size(), 0);
        }
        VProcess::receiveResponse(ResponseFactory::createResponse(
            ThreadsBackendFixtures::filled(QStringLiteral("threads-mixed-fortran.xml"), 1, QStringLiteral("0"))));
        VProcess *process = VProcess::current();
        QVERIFY(process && process->hasValidThreads());
        m_gui->changeFrame(0);
        QCOMPARE(m_gui->stackArgsView()->topLevelItemCount(), 3);
        QCOMPARE(currentStackRow(m_gui), QStringLiteral("0:kernel"));
        QCOMPARE(VProcess::indexBracket(), QChar('['));

        QAction *down = controlAction(m_gui, "downstack");
        QAction *up = controlAction(m_gui, "upstack");
        QAction *bottom = controlAction(m_gui, "bottomstack");
        QVERIFY(down && up && bottom);
        QCOMPARE(down->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
        QSignalSpy stackChanges(m_gui, &MainGUI::stackChanged);

        struct Step
        {
            QAction *action;
            int frame;
            const char *row;
            QChar bracket;
        };
        const Step steps[] = {
            {down, 0, "0:kernel", '['},   // at the innermost frame already
            {up, 1, "1:solve", '('},      // the Fortran frame
            {up, 2, "2:main", '['},
            {up, 2, "2:main", '['},       // the outermost frame
            {down, 1, "1:solve", '('},
            {bottom, 0, "0:kernel", '['},
        };
        for (const Step &step : steps) {
            step.action->trigger();
            QCOMPARE(process->currentFrame(), step.frame);
            QCOMPARE(currentStackRow(m_gui), QString::fromLatin1(step.row));
            QCOMPARE(VProcess::indexBracket(), step.bracket);
        }
        QCOMPARE(stackChanges.size(), 4);

        // No session: the actions change nothing.
        WindowAccess::setSessionRunning(m_gui, false);
        up->trigger();
        QCOMPARE(process->currentFrame(), 0);
    }

    // A frame chosen in the Current Stack list while the current process
    // stands in a GPU kernel: a process whose GPU thread is in another
    // range is moved to the first GPU thread of the range that stands on
    // the same stack, the matching frame of that range is chosen, and the
    // process, whose CPU thread does not match, switches to its GPU thread.
    // A process whose GPU thread is in that range already is left alone.
    void aFrameInAKernelMovesTheOtherProcessesGpuThreads()
    {
        startSession(3);
        // Each process in threads-gpu-two-ranges.xml: the CPU thread in main
        // or the GPU thread current, the GPU thread in block 0 (saxpy at
        // line 20) or in block 1 (add at line 40 called from saxpy at 14).
        const auto give = [](int rank, int active, int block) {
            QString text = ThreadsBackendFixtures::filled(QStringLiteral("threads-gpu-two-ranges.xml"), 1,
                                                          QString::number(rank));
            text.replace(QLatin1String("{param:active}"), QString::number(active))
                .replace(QLatin1String("{param:bx}"), QString::number(block));
            VProcess::receiveResponse(ResponseFactory::createResponse(text));
        };
        give(0, 1, 1);
        give(1, 0, 0);
        give(2, 0, 1);
        QVERIFY(vprocessAt(0)->hasValidThreads() && vprocessAt(1)->hasValidThreads()
                && vprocessAt(2)->hasValidThreads());
        StackArgsListView *list = m_gui->stackArgsView();
        list->updateStackCombo();
        QCOMPARE(list->topLevelItemCount(), 2);

        const int mark = m_session->far->sent.size();
        QTreeWidgetItem *saxpy = list->topLevelItem(0);
        // A click on saxpy's row: the row becomes current, then the click.
        list->setCurrentItem(saxpy);
        emit list->itemClicked(saxpy, 0);
        QCOMPARE(currentStackRow(m_gui), QStringLiteral("1:saxpy"));
        QStringList others;
        for (int i = mark; i < m_session->far->sent.size(); ++i) {
            const SentText &sent = m_session->far->sent.at(i);
            if (sent.nodes != QLatin1String("0"))
                others << ModelSession::describe(sent.text);
        }
        QCOMPARE(others, (QStringList{
                             QStringLiteral("set frame in thread debugger 1 -: frame index=1; thread id=10000"),
                             QStringLiteral("set gpu thread debugger 1 yes: bx=1; by=0; bz=0; current proc=0; "
                                            "kernel=saxpy; tx=0; ty=0; tz=0"),
                             QStringLiteral("set thread debugger 1 -: thread id=10000"),
                         }));
        // The moved process stands on the range's stack, at saxpy's frame.
        VProcess *moved = vprocessAt(1);
        QCOMPARE(moved->currentThreadIndex(), 1);
        QCOMPARE(moved->currentFrame(), 1);
        QCOMPARE(moved->currentPosition().line, 14);
    }

    // The boxes the session's model shows with the backend's words (the
    // debugger's version warning, a refused value edit) are boxes of the
    // main window, which they open over.
    void theSessionsBoxesBelongToTheMainWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("version warning") << "DebuggerVersionCheckMessageBox";
        QTest::newRow("refused value edit") << "EditValueMessageBox";
    }
    void theSessionsBoxesBelongToTheMainWindow()
    {
        QFETCH(QString, name);
        startSession(2);
        // The window's hooks, as a session's start installs them.
        KyrModelHooks::installFor(m_gui);
        if (name == QLatin1String("DebuggerVersionCheckMessageBox")) {
            m_session->far->answer(QStringLiteral("check version"), QStringLiteral("debugger-version-old.xml"));
            m_session->system->checkDebuggerVersion(VMaster::fromRank(0));
        } else {
            m_session->far->answer(QStringLiteral("set variable"), QStringLiteral("success-refused.xml"));
            VProcess::setVariableForProcesses(ProcessSet(QStringLiteral("0-1")), QStringLiteral("x"),
                                              QStringLiteral("3"));
        }
        const auto shown = [&name]() -> QMessageBox * {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (widget->objectName() == name && widget->isVisible())
                    return qobject_cast<QMessageBox *>(widget);
            return nullptr;
        };
        QTRY_VERIFY2(shown(), qPrintable(m_session->describeLast()));
        QPointer<QMessageBox> box = shown();
        QCOMPARE(box->parentWidget(), m_gui->mainWindow());
        box->close();
        QTRY_VERIFY(box.isNull());
    }

    // A thread chosen in the thread bar is logged under the session's word
    // for a thread.
    void aChosenThreadIsLoggedInTheSessionsWords_data()
    {
        QTest::addColumn<bool>("upc");
        QTest::addColumn<QString>("logged");
        QTest::newRow("MPI") << false << "Select Thread 4";
        QTest::newRow("UPC") << true << "Select Native Thread 4";
    }
    void aChosenThreadIsLoggedInTheSessionsWords()
    {
        QFETCH(bool, upc);
        QFETCH(QString, logged);
        startSession(1);
        m_session->system->setMpiVersionInfo(MPIVersionInfo(
            QStringLiteral("mpi"), QStringLiteral("mpich"), QStringLiteral("MPI"), QString(), QString(), {},
            QString(), QString(), {}, {}, 0, !upc, upc, false, false, false, false, false, false, false, false,
            false, false, false, false, false, false, false, false, false, false, {}, QString()));
        // The backend names a UPC job by the plug-in it loads.
        m_session->system->setUdaPluginLibrary(upc);
        VProcess::receiveResponse(ResponseFactory::createResponse(
            ThreadsBackendFixtures::filled(QStringLiteral("threads-two.xml"), 1, QStringLiteral("0"))));
        EventLog log;
        ThreadGroupWidget *bar = m_gui->threadDock()->threadBar();
        bar->populateWithCurrentThreads();
        bar->updateSelectionNew(bar->getRow(0), 4);
        QCOMPARE(vprocessAt(0)->currentThreadIndex(), 1);
        QVERIFY2(log.messages.contains(logged), qPrintable(log.messages.join(QLatin1Char('|'))));
    }

    // Each refill of the Current Stack list is logged, also one that empties
    // it for a thread without frames.
    void anEmptiedStackListIsLogged()
    {
        startSession(1);
        EventLog log;
        const QString frames =
            ThreadsBackendFixtures::filled(QStringLiteral("threads-mixed-fortran.xml"), 1, QStringLiteral("0"));
        QString empty = frames;
        empty.replace(QRegularExpression(QStringLiteral("<response name=\"stack\" frame=\"0\">.*?</response>\\s*</response>"),
                                         QRegularExpression::DotMatchesEverythingOption),
                      QStringLiteral("<response name=\"stack\" frame=\"0\"/></response>"));
        QVERIFY(empty != frames);
        // The thread lists of two stops: the window refills the list at each.
        for (const QString &threads : {frames, empty})
            VProcess::receiveResponse(ResponseFactory::createResponse(threads));
        QCOMPARE(m_gui->stackArgsView()->topLevelItemCount(), 0);
        const QStringList stacks = currentStacks(log);
        QCOMPARE(stacks.size(), 2);
        QVERIFY2(stacks.first().startsWith(QLatin1String("#2 main ()")), qPrintable(stacks.first()));
        QCOMPARE(stacks.last(), QString());
    }

    // Group stepping asks the system model for the depth of the frame
    // chosen in the stack view: the depth of the view's selected node.
    void theStackViewsSelectionGivesTheStepDepth()
    {
        startSession(4);
        KyrParallelStackView *view = m_gui->parallelStackView();
        QCOMPARE(m_gui->getStackDepthOfCurrentFrame(), -1);
        // The merged tree of a stop: main calling work.
        KyrPSVModelItem root;
        auto *main = new KyrPSVModelItem(&root, Position(QStringLiteral("main"), QStringLiteral("/src/m.c"), 3, -1, 0));
        new KyrPSVModelItem(main, Position(QStringLiteral("work"), QStringLiteral("/src/w.c"), 9, -1, 0));
        view->setPsvData(&root, true);
        QAbstractItemModel *model = view->model();
        const QModelIndex mainRow = model->index(0, 0);
        const QModelIndex workRow = model->index(0, 0, mainRow);
        QVERIFY(workRow.isValid());
        view->selectionModel()->select(workRow, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QCOMPARE(m_gui->getStackDepthOfCurrentFrame(), 1);
        view->selectionModel()->select(mainRow, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QCOMPARE(m_gui->getStackDepthOfCurrentFrame(), 0);
        view->clearStacks();
    }

    // A row of the stack view chosen by a click in any of its cells stays
    // chosen, with the same cell current, when a later stop merges its
    // stacks into the tree. No thread list has come for the current
    // process, so the view's memory of its rows is all that keeps the row.
    void aChosenStackRowOutlivesALaterStop()
    {
        StackViewSession s(2);
        WindowAccess::setSessionRunning(m_gui, true);
        WindowAccess::enableDocks(m_gui);
        KyrParallelStackView *view = m_gui->parallelStackView();
        QVERIFY(showStacks(view));
        view->setMode(AllProcesses, false);
        StackViewSession::pause(QStringLiteral("0-2,8"));
        view->processesJustStopped(ProcessSet(QStringLiteral("0-2,8")));
        QVERIFY(s.answerLast(*view));
        const auto *model = qobject_cast<KyrParallelStackViewModel *>(view->model());
        QVERIFY(model);

        // Each step chooses another row than the one before, or another
        // cell of it.
        struct Step
        {
            int column;
            const char *function;
            const char *stopped;
            const char *processes; // the row's processes after the stop
        };
        const Step steps[] = {
            {0, "MPI_Wait", "3-4,9", "2"},
            {KyrParallelStackViewModel::ProcessesColumn, "compute", "5,10", "6"},
            {KyrParallelStackViewModel::ThreadsColumn, "MPI_Wait", "6,11", "4"},
            {KyrParallelStackViewModel::ProcessesColumn, "MPI_Wait", "7,12", "5"},
        };
        for (const Step &step : steps) {
            const QStringList path{QStringLiteral("main"), QString::fromLatin1(step.function)};
            const QModelIndex chosen = StackViewSession::row(*view, path);
            QVERIFY(chosen.isValid() && !view->isColumnHidden(step.column));
            const QRect cell = view->visualRect(chosen.siblingAtColumn(step.column));
            QVERIFY(!cell.isEmpty());
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            QCOMPARE(view->currentIndex(), chosen.siblingAtColumn(step.column));

            const ProcessSet stopped{QString::fromLatin1(step.stopped)};
            StackViewSession::pause(QString::fromLatin1(step.stopped));
            view->processesJustStopped(stopped);
            QVERIFY(s.answerLast(*view));
            const QModelIndex merged = StackViewSession::row(*view, path);
            QVERIFY(merged.isValid());
            QCOMPARE(model->cellText(merged.siblingAtColumn(KyrParallelStackViewModel::ProcessesColumn)),
                     QString::fromLatin1(step.processes));
            QCOMPARE(view->currentIndex(), merged.siblingAtColumn(step.column));
            QVERIFY(view->selectionModel()->isRowSelected(merged.row(), merged.parent()));
        }
        view->clearStacks();
    }

    // The margin's entries, with and without the variables of the line's
    // control flow: a tracepoint at that line of that file, sent to the
    // group, with the line's variables.
    void addTracepointFromTheMarginAddsItAtTheLine()
    {
        startSession(4);
        const QString path = m_home->path() + QStringLiteral("/main.c");
        QVERIFY(writeFile(path, "int main(int argc, char **argv)\n{\n    int n = argc;\n    int x = n + 1;\n"
                                "    return x;\n}\n"));
        m_gui->jumpTo(path, 3, 0, false);
        auto *editor = qobject_cast<KyrCodeEditor *>(m_gui->editorManager()->editorForPath(path));
        QVERIFY(editor && editor->variablesPerLine());
        // What the variable grabber and the control-flow helper tell of the
        // lines: line 4 depends on line 3.
        QVector<QStringList> &variables = *editor->variablesPerLine();
        variables.resize(8);
        variables[3] = QStringList{QStringLiteral("n")};
        variables[4] = QStringList{QStringLiteral("x")};
        editor->readControlFlowOutput({QStringLiteral("4,3")});

        struct Entry
        {
            int line;
            const char *text;
            QStringList variables;
        };
        const Entry entries[] = {
            {3, "(n)", {QStringLiteral("n")}},
            {4, "(x, n)", {QStringLiteral("x"), QStringLiteral("n")}},
        };
        int count = 0;
        for (const Entry &entry : entries) {
            QMenu menu;
            emit editor->textWidget()->markContextMenuRequested(entry.line, &menu);
            QAction *chosen = nullptr;
            QStringList texts;
            for (QAction *action : menu.actions()) {
                texts << action->text();
                if (action->text().startsWith(QLatin1String("Add tracepoint"))
                    && action->text().endsWith(QLatin1String(entry.text)))
                    chosen = action;
            }
            QVERIFY2(chosen && chosen->isEnabled(), qPrintable(texts.join(QLatin1String(" | "))));
            const int mark = m_session->far->sent.size();
            chosen->trigger();
            ModelSession::settle();
            const QList<Breakpoint *> held = m_gui->breakpointModel()->breakpoints();
            QCOMPARE(held.size(), ++count);
            Breakpoint *tracepoint = held.last();
            QCOMPARE(tracepoint->type(), int(SimpleBreakpoint::TracepointType));
            QCOMPARE(tracepoint->fileName(), path);
            QCOMPARE(tracepoint->line(), entry.line);
            QCOMPARE(tracepoint->variables(), entry.variables);
            QVERIFY2(requestSince(mark, QStringLiteral("add tracepoint")) >= 0,
                     qPrintable(m_session->describeLast()));
            // The new tracepoint is drawn in the margin.
            QVERIFY(editor->breakpointMarkAt(entry.line));
        }
    }

    // A tracepoint's add and edit reach the logbook with its place and id:
    // a double click on either row, or on a row of its hits, shows its
    // line, and a saved logbook read back keeps them.
    void aTracepointsLogbookRowsJumpToIt()
    {
        startSession(4);
        // The window's hooks, as a session's start installs them.
        KyrModelHooks::installFor(m_gui);
        const QString path = m_home->path() + QStringLiteral("/trace.c");
        const QString other = m_home->path() + QStringLiteral("/other.c");
        QVERIFY(writeFile(path, "int main(int argc, char **argv)\n{\n    int i = argc;\n    return i;\n}\n"));
        QVERIFY(writeFile(other, "int other;\n"));
        Breakpoint *tracepoint = m_gui->breakpointModel()->addBreakpoint(
            Breakpoint::createTracepoint(path, 4, QString(), {QStringLiteral("i")}, true));
        QVERIFY(tracepoint);
        ModelSession::settle();
        tracepoint->setVariables({QStringLiteral("i"), QStringLiteral("argc")});
        m_gui->tracepointLogModel()->addTracepoints(
            QStringLiteral("<response name=\"tracepoints\"><tracepoint id=\"%1\" seq=\"1\" nodes=\"0\" "
                           "time_last_updated=\"1700000001000\"><variable name=\"i\"><ranges min=\"3\" "
                           "max=\"3\"/></variable></tracepoint></response>")
                .arg(tracepoint->id()));

        LogbookView *logbook = m_gui->logbookView();
        QTreeWidget *tree = logbook->widget()->tree();
        const auto rowStarting = [](QTreeWidget *in, const QString &start) -> QTreeWidgetItem * {
            for (QTreeWidgetItemIterator it(in); *it; ++it)
                if ((*it)->text(3).startsWith(start))
                    return *it;
            return nullptr;
        };
        QTreeWidgetItem *added = rowStarting(tree, QStringLiteral("Add tracepoint for"));
        QTreeWidgetItem *edited = rowStarting(tree, QStringLiteral("Edit tracepoint for"));
        QTreeWidgetItem *hits = rowStarting(tree, QStringLiteral("Tracepoints"));
        QVERIFY2(added && edited && hits && hits->childCount() == 1, qPrintable(logbook->contentsText()));
        for (QTreeWidgetItem *row : {added, edited, hits->child(0)}) {
            m_gui->jumpTo(other, 1, 0, false);
            emit tree->itemDoubleClicked(row, 0);
            CodeEditor *shown = m_gui->editorManager()->getActiveEditor();
            QVERIFY(shown);
            QCOMPARE(shown->getDebugPath(), path);
            QCOMPARE(shown->getLine(), 4);
        }

        const QString saved = m_home->path() + QStringLiteral("/logbook.xml");
        QVERIFY(logbook->saveXml(saved));
        LogbookView reopened(1, nullptr, nullptr);
        QVERIFY(reopened.loadXml(saved));
        QSignalSpy jumps(&reopened, &LogbookView::jumpToFileLine);
        QTreeWidget *readBack = reopened.widget()->tree();
        for (const char *start : {"Add tracepoint for", "Edit tracepoint for"}) {
            QTreeWidgetItem *row = rowStarting(readBack, QLatin1String(start));
            QVERIFY2(row, start);
            emit readBack->itemDoubleClicked(row, 0);
            QCOMPARE(jumps.size(), 1);
            QCOMPARE(jumps.takeFirst(), (QVariantList{path, 4}));
        }
    }

    // A breakpoint that the backend placed elsewhere (a function's
    // breakpoint found in this file) is drawn where it is.
    void breakpointMarksFollowAMovedBreakpoint()
    {
        startSession(4);
        const QString path = m_home->path() + QStringLiteral("/solve.c");
        QVERIFY(writeFile(path, "int x;\n\nint solve(void)\n{\n    return x;\n}\n"));
        m_gui->jumpTo(path, 1, 0, false);
        auto *editor = qobject_cast<KyrCodeEditor *>(m_gui->editorManager()->editorForPath(path));
        QVERIFY(editor);
        m_gui->breakAtFunction(QStringLiteral("solve"), 0, QString());
        ModelSession::settle();
        QCOMPARE(m_gui->breakpointModel()->breakpoints().size(), 1);
        Breakpoint *breakpoint = m_gui->breakpointModel()->breakpoints().first();
        QVERIFY(!editor->breakpointMarkAt(5));
        breakpoint->setActualLocation(path, 5);
        QVERIFY(editor->breakpointMarkAt(5));
    }

    // Edit > Revert to Saved Source File in the debugger's code viewer with
    // two edited files open: the question names the active file, and Apply
    // reads it again with the cursor on the user's line and the same lines
    // in view; the other file keeps its edit.
    void revertToSavedNamesItsFileAndKeepsTheUsersLine()
    {
        startSession(4);
        const QString path = m_home->path() + QStringLiteral("/long.c");
        const QString other = m_home->path() + QStringLiteral("/other.c");
        QByteArray text = "int main(void)\n{\n";
        for (int line = 3; line < 200; ++line)
            text += "    int v" + QByteArray::number(line) + " = " + QByteArray::number(line) + ";\n";
        QVERIFY(writeFile(path, text + "    return 0;\n}\n"));
        QVERIFY(writeFile(other, "int other(void)\n{\n    return 0;\n}\n"));
        EditorManager *editors = m_gui->editorManager();
        m_gui->jumpTo(other, 3, 0, false);
        CodeEditor *otherEditor = editors->editorForPath(other);
        QVERIFY(otherEditor);
        QTextCursor(otherEditor->textWidget()->document()).insertText(QStringLiteral("/* edited */\n"));
        const int line = 150;
        m_gui->jumpTo(path, line, 0, false);
        CodeEditor *editor = editors->getActiveEditor();
        QVERIFY(editor && editor == editors->editorForPath(path));
        CodeEditorBaseWidget *shown = editor->textWidget();
        QTextCursor end = shown->textCursor();
        end.movePosition(QTextCursor::EndOfBlock);
        shown->setTextCursor(end);
        shown->insertPlainText(QStringLiteral(" /* edited */"));
        QVERIFY(editor->isModified() && otherEditor->isModified());
        const int column = editor->getColumn();
        const int firstShown = shown->verticalScrollBar()->value();
        QVERIFY(firstShown > 0);
        QStringList asked;
        whenModal<QMessageBox>([&asked](QMessageBox *box) {
            asked << box->text();
            pressButton(box, QMessageBox::Apply);
        });
        editors->mRevertAction->trigger();
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().contains(QLatin1String("long.c")) && !asked.first().contains(QLatin1String("other.c")),
                 qPrintable(asked.first()));
        QVERIFY(!editor->isModified());
        QCOMPARE(shown->toPlainText().count(QLatin1String("edited")), 0);
        QCOMPARE(editor->currentLine(), line);
        QCOMPARE(editor->getColumn(), shown->document()->findBlockByNumber(line - 1).length() - 1);
        QVERIFY(column > editor->getColumn());
        QCOMPARE(shown->verticalScrollBar()->value(), firstShown);
        QVERIFY(otherEditor->isModified());
        otherEditor->textWidget()->document()->setModified(false);
    }

    // main.c with a breakpoint added from the margin, then View > Vertical
    // split: the second pane's copy of the file shows the breakpoint at once,
    // as the first pane does. A file opened in the second pane only and
    // edited there is asked about once when File > End Session would close
    // it; Cancel keeps it, its text and the split.
    void theSecondPaneShowsTheBreakpointsAndKeepsItsText()
    {
        startSession(4);
        const QString path = m_home->path() + QStringLiteral("/main.c");
        const QString other = m_home->path() + QStringLiteral("/other.c");
        QVERIFY(writeFile(path, "int main(int argc, char **argv)\n{\n    int n = argc;\n    int x = n + 1;\n"
                                "    return x;\n}\n"));
        QVERIFY(writeFile(other, "int other(void)\n{\n    return 0;\n}\n"));
        m_gui->jumpTo(path, 3, 0, false);
        EditorManager *editors = m_gui->editorManager();
        auto *first = qobject_cast<KyrCodeEditor *>(editors->editorForPath(path));
        QVERIFY(first);
        QMenu menu;
        emit first->textWidget()->markContextMenuRequested(4, &menu);
        QAction *add = nullptr;
        for (QAction *action : menu.actions())
            if (action->text().startsWith(QLatin1String("Add breakpoint")))
                add = action;
        QVERIFY(add);
        add->trigger();
        ModelSession::settle();
        QCOMPARE(m_gui->breakpointModel()->breakpoints().size(), 1);
        QVERIFY(first->breakpointMarkAt(4));

        QVERIFY(editors->mSplitHorizontalAction->isEnabled());
        editors->mSplitHorizontalAction->trigger();
        QVERIFY(editors->isSplit());
        auto *second = qobject_cast<KyrCodeEditor *>(editors->codeViewer2()->currentWidget());
        QVERIFY(second && second != first);
        QCOMPARE(second->textWidget()->document(), first->textWidget()->document());
        QVERIFY(second->breakpointMarkAt(4));
        QVERIFY(first->breakpointMarkAt(4));

        QCOMPARE(editors->activeViewer(), editors->codeViewer2());
        m_gui->jumpTo(other, 1, 0, false);
        QPointer<CodeEditor> edited = editors->codeViewer2()->editorForPath(other);
        QVERIFY(edited && !editors->codeViewer1()->editorForPath(other));
        QTextCursor cursor(edited->textWidget()->document());
        cursor.insertText(QStringLiteral("/* edited */\n"));
        QVERIFY(edited->isModified());
        const QString typed = edited->textWidget()->toPlainText();
        QStringList asked;
        whenModal<QMessageBox>([&asked](QMessageBox *box) {
            asked << box->text();
            pressButton(box, QMessageBox::Cancel);
        });
        QAction *end = nullptr;
        for (QAction *action : m_gui->mainWindow()->findChildren<QAction *>())
            if (action->text() == QLatin1String("&End Session"))
                end = action;
        QVERIFY(end);
        end->trigger();
        ModelSession::settle();
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().contains(QLatin1String("other.c")), qPrintable(asked.first()));
        QVERIFY(edited && edited->isModified());
        QCOMPARE(edited->textWidget()->toPlainText(), typed);
        QVERIFY(editors->isSplit());
        QCOMPARE(editors->codeViewer2()->editorForPath(other), edited.data());
        edited->textWidget()->document()->setModified(false);
    }

    // The Help button of the suppression window opened from a memory
    // error's stop box reaches the window's help.
    void theSuppressionWindowsHelpIsWired()
    {
        startSession(2);
        struct Box : MemoryErrorMessageBox
        {
            bool helpWired = false;
            int runSuppressionDialog(SuppressionDialog *dialog) override
            {
                helpWired = QObject::disconnect(dialog, &SuppressionDialog::launchAssistant, KyrMainGUI::instance(),
                                                nullptr);
                return QDialog::Rejected;
            }
        };
        Box box;
        box.suppressCheckBox()->setChecked(true);
        box.done(1);
        QVERIFY(box.helpWired);
    }

    // Whether the code view in front shows a Python file, as the answers to
    // refused function breakpoints ask.
    void aPythonFileInFrontIsTold()
    {
        startSession(1);
        const QString python = m_home->path() + QStringLiteral("/script.py");
        const QString c = m_home->path() + QStringLiteral("/main.c");
        QVERIFY(writeFile(python, "print(1)\n"));
        QVERIFY(writeFile(c, "int main(void) { return 0; }\n"));
        QVERIFY(!m_gui->isPythonFileShown());
        m_gui->jumpTo(python, 1, 0, false);
        QVERIFY(m_gui->isPythonFileShown());
        m_gui->jumpTo(c, 1, 0, false);
        QVERIFY(!m_gui->isPythonFileShown());
    }

    // A process chosen in the stack view (or by a stop, or by the GPU
    // thread selector) becomes the current one of the bar too.
    void theGroupBarFollowsAProcessChosenInTheStackView()
    {
        startSession(4, false);
        m_gui->createAllGroup();
        KyrProcessGroupWidget *bar = m_gui->groupDockWindow()->processGroupWidget();
        PListRow *all = bar->findRow(QStringLiteral("All"));
        QVERIFY(all);
        for (int index : {2, 3, 0}) {
            emit m_gui->parallelStackView()->changeProcess(QStringLiteral("All"), index);
            QCOMPARE(VProcess::current(), vprocessAt(index));
            QCOMPARE(all->getSelectedList(), ProcessSet(vprocessAt(index)->rank()));
        }
    }

    // Run to line in process focus with threads stepped together: the
    // execute-threads dialog plays each thread in turn, goes on past stops
    // at the line's temporary breakpoint, and the run ends once every
    // thread has been there.
    void runToLineWithThreadsTogetherRunsEveryThread()
    {
        startSession(1);
        VProcess::receiveResponse(ResponseFactory::createResponse(
            ThreadsBackendFixtures::filled(QStringLiteral("threads-two.xml"), 1, QStringLiteral("0"))));
        QCOMPARE(vprocessAt(0)->threadCount(), 2);
        Morphable::setFocusMode(Morphable::ProcessFocus);
        Morphable::setStepThreadsTogether(true);
        const int mark = m_session->far->sent.size();
        m_gui->runToLine(7, QStringLiteral("/src/a.c"));
        auto *sync = m_gui->mainWindow()->findChild<ProcessSync *>();
        QVERIFY(sync && sync->isRunning());
        QPointer<ProcessSync> guard(sync);
        QSignalSpy accepted(sync, &QDialog::accepted);
        ModelSession::settle();
        const int add = requestSince(mark, QStringLiteral("add breakpoint"));
        QVERIFY2(add >= 0, qPrintable(m_session->describeLast()));
        const QString addText = m_session->far->sent.at(add).text;
        m_backend = std::make_unique<ThreadsBackend>(m_session->far);
        m_backend->stopFixture = QStringLiteral("stop-at-breakpoint.xml");
        m_backend->stopBreakpoint = ScriptedLSystem2Impl::parametersOf(addText).value(QStringLiteral("id")).toInt();
        m_session->far->playAnswer(QStringLiteral("breakpoint-added-echoed.xml"), addText, QStringLiteral("0"));

        QTRY_VERIFY2_WITH_TIMEOUT(ExecuteThreadsDialog::runningDialog(), qPrintable(sentSince(mark)), 5000);
        // Its Help reaches the window's help.
        QVERIFY(QObject::disconnect(ExecuteThreadsDialog::runningDialog(), &ExecuteThreadsDialogBase::launchAssistant,
                                    m_gui, nullptr));
        QTRY_VERIFY_WITH_TIMEOUT(!ExecuteThreadsDialog::runningDialog(), 5000);
        QCOMPARE(m_backend->runs, (QList<int>{1, 2}));
        QCOMPARE(accepted.size(), 1);
        QTRY_VERIFY(guard.isNull());
    }

private:
    // The window on screen with its stack view in view.
    static bool showStacks(KyrParallelStackView *view)
    {
        MainWindow::instance()->show();
        if (!QTest::qWaitForWindowExposed(MainWindow::instance()))
            return false;
        QWidget *dock = view;
        while (dock && !qobject_cast<QDockWidget *>(dock))
            dock = dock->parentWidget();
        if (!dock)
            return false;
        dock->show();
        dock->raise();
        return QTest::qWaitForWindowExposed(view->window()) && view->isVisible();
    }
    // The session of `processes` processes, running in the window (with
    // its group of all processes when `allGroup`).
    void startSession(int processes, bool allGroup = true)
    {
        m_session = std::make_unique<ModelSession>(processes, allGroup);
        m_session->system->setProcessesCreated(true);
        WindowAccess::setSessionRunning(m_gui, true);
    }
    QString sentSince(int from) const
    {
        QStringList names;
        for (int i = from; i < m_session->far->sent.size(); ++i)
            names << ModelSession::describe(m_session->far->sent.at(i).text);
        return names.join(QLatin1Char('\n'));
    }
    // The index of the first command of that name sent from `from` on; -1
    // without one.
    int requestSince(int from, const QString &name) const
    {
        for (int i = from; i < m_session->far->sent.size(); ++i)
            if (m_session->far->sent.at(i).name == name)
                return i;
        return -1;
    }

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    std::unique_ptr<ModelSession> m_session;
    std::unique_ptr<ThreadsBackend> m_backend;
    KyrMainGUI *m_gui = nullptr;
};

CORVETH_TEST_MAIN(TestKyrWindowCommands)
CORVETH_TEST_SERVICES(TestKyrWindowCommands, registerProgramServices();)
#include "tst_kyrwindowcommands.moc"
