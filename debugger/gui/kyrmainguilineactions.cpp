// The code editor's line actions, the "Run To Line" dialog, the
// comparisons across processes and threads, and small window slots.

#include "debugger/gui/kyrmaingui.h"

#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/views/kyrbreakpointview.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/breakpoints/views/breakpointwatcher.h"
#include "debugger/gui/control/signaldispositionmodel.h"
#include "debugger/gui/control/pausequery.h"
#include "debugger/gui/control/processsync.h"
#include "debugger/gui/messagequeues/kyrmessagequeuesystem.h"
#include "debugger/gui/messagequeues/messagequeuedialog.h"
#include "debugger/gui/kyrsessionviews.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/processes/kyrprocessdetails.h"
#include "debugger/gui/variables/cpcactor.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/mainwindow.h"
#include "gui/morphable.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/sourceviews/gotoline.h"
#include "protocol/replies/tracepointaddedresponse.h"
#include "protocol/replies/watchaddedresponse.h"

// Opens the dialog preset to the active editor's line, or to 0 when no editor is active. It starts
// no run itself; the overloads below take the line to run to.
void KyrMainGUI::runToLine()
{
    if (!mRunToLineDialog)
        return;
    CodeEditor *editor = mEditorManager ? mEditorManager->getActiveEditor() : nullptr;
    mRunToLineDialog->showAndRaise(editor ? editor->getLine() : 0);
}

// Takes the file from the current editor through its debug path. When the current editor is not a
// CodeEditor the cast gives null and the call does nothing.
void KyrMainGUI::runToLine(int line)
{
    auto *editor = qobject_cast<CodeEditor *>(currentCodeEditor());
    if (editor)
        runToLine(line, editor->getDebugPath());
}

void KyrMainGUI::runToLine(int line, const QString &file)
{
    // Deletes itself when closed.
    auto *sync = new ProcessSync(MainWindow::instance(), file, line);
    connect(sync, &ProcessSync::launchAssistant, this,
            static_cast<void (MainGUI::*)(const QString &)>(&MainGUI::launchAssistant));
    // A start that fails leaves no window for the user to close, so the object is released here.
    // deleteLater() puts that off until control is back in the event loop.
    if (!sync->start())
        sync->deleteLater();
}

void KyrMainGUI::toggleMessageQueueDialog()
{
    KyrMessageQueueSystem *system = messageQueueSystem();
    // The dialog is built on first use and then kept, so its connections and its registration with
    // the queue system are made once, not at each opening.
    if (!mMessageQueueDialog) {
        auto *created = new MessageQueueDialog(mainWindow());
        mMessageQueueDialog = created;
        connect(this, &MainGUI::processChanged, created, &MessageQueueDialog::currentGroupChanged);
        connect(created, &MessageQueueDialog::launchAssistant, this,
                static_cast<void (MainGUI::*)(const QString &)>(&MainGUI::launchAssistant));
        if (system)
            system->addView(created);
    }
    QWidget *window = mMessageQueueDialog;
    // Hiding comes before the pause question, so closing never asks to pause anything.
    // closeMessageQueueDialog() relies on this branch.
    if (window->isVisible()) {
        window->hide();
        return;
    }
    PauseQuery query(mainWindow());
    if (!query.pauseAll(false))
        return;
    // Set again at each opening, since the dialog outlives a single showing and the load result
    // may have changed in between.
    if (auto *dialog = qobject_cast<MessageQueueDialog *>(window))
        dialog->setLibraryLoadFailed(system && system->libraryLoadFailed());
    window->show();
}

void KyrMainGUI::tracepointAtLine(int line, const QString &file, const QStringList &variables)
{
    // prepareLineAction() both decides whether the action may go on and fills in the path that the
    // tracepoint is created with.
    QString path;
    if (!prepareLineAction(file, &path))
        return;
    Breakpoint *tracepoint = Breakpoint::createTracepoint(path, line, QString(), variables, true);
    // Marked pending before the model receives it, so the model sees the flag while adding.
    tracepoint->setPending(true);
    // Refused when its scope does not resolve; held once when it repeats
    // one already set.
    mBreakpointModel->addBreakpoint(tracepoint);
}

// An id that the model does not know is ignored.
void KyrMainGUI::toggleBreakpoint(int bpid)
{
    Breakpoint *breakpoint = mBreakpointModel ? mBreakpointModel->breakpointById(bpid) : nullptr;
    if (breakpoint)
        breakpoint->setEnabled(!breakpoint->isEnabled());
}

// The actor is returned even when no comparison was started, in a single-process session or after
// a declined pause. A non-null result therefore does not mean that a comparison is running.
CPCActor *KyrMainGUI::sendExpressionToCPC(const QString &expression)
{
    CPCActor *actor = cpcActor();
    if (!actor || !Morphable::isMultiProcess())
        return actor;
    PauseQuery query(mainWindow());
    if (!query.pauseCurrentGroup())
        return actor;
    // Mode and expression are set before startComparison(), so that the comparison runs with the
    // new values and not those of the previous one.
    actor->compareAcrossProcs();
    actor->setExpressionText(expression);
    actor->show();
    actor->startComparison();
    return actor;
}

// Unlike sendExpressionToCPC(), this does not require several processes, because one process can
// have several threads to compare.
CPCActor *KyrMainGUI::sendExpressionToCTC(const QString &expression)
{
    CPCActor *actor = cpcActor();
    if (!actor)
        return actor;
    PauseQuery query(mainWindow());
    if (!query.pauseCurrentGroup())
        return actor;
    actor->compareAcrossThreads();
    actor->setExpressionText(expression);
    actor->show();
    actor->startComparison();
    return actor;
}

void KyrMainGUI::toggleCPC()
{
    CPCActor *actor = cpcActor();
    if (!actor)
        return;
    // Both toggles share one actor, and mode 0 is the comparison across processes. If it is
    // visible in mode 1, this test fails and the window is switched to processes instead of being
    // hidden.
    if (actor->isVisible() && actor->mode() == 0) {
        actor->hide();
        return;
    }
    PauseQuery query(mainWindow());
    if (!query.pauseCurrentGroup())
        return;
    actor->compareAcrossProcs();
    actor->show();
}

void KyrMainGUI::toggleCTC()
{
    CPCActor *actor = cpcActor();
    if (!actor)
        return;
    // The mirror of toggleCPC(): a window showing the process comparison, mode 0, is switched to
    // threads and stays open.
    if (actor->isVisible() && actor->mode() == 1) {
        actor->hide();
        return;
    }
    PauseQuery query(mainWindow());
    if (!query.pauseCurrentGroup())
        return;
    actor->compareAcrossThreads();
    actor->show();
}

void KyrMainGUI::toggleProcessDetails()
{
    if (!mProcessDetails)
        return;
    if (mProcessDetails->isVisible())
        mProcessDetails->hide();
    else
        mProcessDetails->show();
}

// Moves to the next higher frame index, the opposite of downFrame(). With 3 top-level entries,
// index 1 moves to 2; from 2 the result 3 is out of range and nothing changes.
void KyrMainGUI::upFrame()
{
    KyrSessionViews *views = sessionViews();
    if (!isSessionActive() || views->stackTopLevelCount() < 1)
        return;
    const int frame = views->currentFrameIndex() + 1;
    if (frame >= views->stackTopLevelCount())
        return;
    // The session's frame is changed first, then the view's selection follows, in the same order
    // as in downFrame() and bottomFrame().
    changeFrame(frame);
    views->setCurrentFrame(frame);
}

void KyrMainGUI::updateGpuControls()
{
    if (mGroupDockWindow)
        mGroupDockWindow->updateCudaKernelStop();
}

void KyrMainGUI::updateOnConnectionStateChanged(RemoteConnectionState::Enum state)
{
    MainGUI::updateOnConnectionStateChanged(state);
    // The known signals are reloaded for this one state, after the base class has handled the
    // change.
    if (state == RemoteConnectionState::Changed)
        SignalDispositionModel::loadKnownSignals();
}

void KyrMainGUI::updateWatchpointView(Breakpoint *watchpoint)
{
    if (mWatchpointView && watchpoint)
        mWatchpointView->refreshBreakpoint(watchpoint);
}

// The first watcher of kind 0 takes the failure and the search ends. Without such a watcher it is
// dropped. A response of another type reaches the watcher as null, because of the dynamic_cast.
void KyrMainGUI::tracepointFailed(Response *added)
{
    for (BreakpointWatcher *watcher : qAsConst(mBreakpointWatchers))
        if (watcher->kind() == 0) {
            watcher->tracepointFailed(dynamic_cast<TracepointAddedResponse *>(added));
            return;
        }
}

// Works as tracepointFailed() does, with kind 1 selecting the watcher for watchpoints.
void KyrMainGUI::watchFailed(Response *added)
{
    for (BreakpointWatcher *watcher : qAsConst(mBreakpointWatchers))
        if (watcher->kind() == 1) {
            watcher->watchpointFailed(dynamic_cast<WatchAddedResponse *>(added));
            return;
        }
}
