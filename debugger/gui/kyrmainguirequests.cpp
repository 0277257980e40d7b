// The debugger main window's breakpoint, watchpoint and evaluate requests,
// the reports of refused breakpoints and conditions, and the jump to a
// function's definition.

#include "debugger/gui/kyrmaingui.h"

#include "config/kyrconfig.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/breakpoints/views/addbreakpointdialog.h"
#include "debugger/gui/breakpoints/views/breakpointwatcher.h"
#include "debugger/gui/breakpoints/views/kyrbreakpointview.h"
#include "debugger/gui/control/pausequery.h"
#include "debugger/gui/jumptoaction.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/gui/stacks/stackargslistview.h"
#include "debugger/gui/variables/evaluatecontroller.h"
#include "debugger/gui/variables/kyrevaluateview.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/mainwindow.h"
#include "gui/morphable.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/sourceviews/codeeditor.h"
#include "protocol/replies/breakpointaddedresponse.h"
#include "protocol/replies/conditionaddedresponse.h"
#include "protocol/replies/positionresponse.h"

#include <QAction>
#include <QRegularExpression>

namespace {

// The scope of a new breakpoint from the focus: the current group, its
// current process, or that process's current thread.
bool scopeFromFocus(Breakpoint *breakpoint)
{
    // The other scopes are reached through the group, so without a current group there is nothing
    // to attach the breakpoint to.
    VProcessGroup *group = VProcessGroup::current();
    if (!group)
        return false;
    switch (Morphable::focusMode()) {
    case 0:
        breakpoint->setGroup(group);
        return true;
    case 1:
    // Process and thread focus both need the group's current process; thread focus then narrows
    // the scope to that process's current thread.
    case 2: {
        VProcess *process = group->currentProcess();
        if (!process)
            return false;
        breakpoint->setProcess(process);
        if (Morphable::focusMode() == 2)
            breakpoint->setThreadId(process->currentThreadId());
        return true;
    }
    default:
        // qFatal() ends the program, so the return after the switch is there for the compiler
        // rather than for a real case.
        qFatal("Invalid focus mode %d", Morphable::focusMode());
    }
    return false;
}

// The scope from its text: a group name first, then "process R", then
// "thread R.T".
bool scopeFromText(Breakpoint *breakpoint, const QString &text)
{
    // Groups are tried first, so a group that happens to be called "process 3" wins over the
    // process with rank 3.
    if (VProcessGroup *group = VProcessGroup::find(text)) {
        breakpoint->setGroup(group);
        return true;
    }
    // Built once, on the first call, from the translated pattern. It has to accept the translated
    // "Process %1" text of watchpointScopeText(), so the two translations must be changed
    // together.
    static const QRegularExpression processPattern(Breakpoint::tr("[Pp]rocess (\\d+)"));
    const QRegularExpressionMatch process = processPattern.match(text);
    if (process.hasMatch()) {
        bool ok = false;
        // "Process 12" captures "12" and looks up rank 12. A number too large for an int converts
        // to 0 with ok false; the lookup then still runs, for rank 0, but the check below throws
        // its result away.
        VProcess *found = VProcess::fromRank(process.captured(1).toInt(&ok));
        if (!ok || !found)
            return false;
        breakpoint->setProcess(found);
        return true;
    }
    // "Thread 3.12" gives rank 3 and thread 12: the part before the dot is the process, the part
    // after it the thread.
    static const QRegularExpression threadPattern(Breakpoint::tr("[Tt]hread (\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch thread = threadPattern.match(text);
    if (!thread.hasMatch())
        return false;
    bool rankOk = false;
    bool threadOk = false;
    const int rank = thread.captured(1).toInt(&rankOk);
    const int threadId = thread.captured(2).toInt(&threadOk);
    // The process is looked up only if both numbers were converted, and the breakpoint is left
    // untouched until one is found.
    VProcess *found = rankOk && threadOk ? VProcess::fromRank(rank) : nullptr;
    if (!found)
        return false;
    breakpoint->setProcess(found);
    breakpoint->setThreadId(threadId);
    return true;
}

// Whether a breakpoint's scope covers the current group (group focus), the
// current process (process focus) or the current process's current thread
// (thread focus).
bool coversCurrentFocus(const Breakpoint *breakpoint)
{
    VProcessGroup *current = VProcessGroup::current();
    VProcess *process = current ? current->currentProcess() : nullptr;
    // Applies to group focus as well: a current group with no current process counts as not
    // covered.
    if (!process)
        return false;
    const int focus = Morphable::focusMode();
    if (VProcessGroup *group = breakpoint->group()) {
        // One shared process is enough in group focus: a breakpoint on ranks 0 and 1 covers a
        // current group of 1 and 2 because of rank 1. In the other focus modes the group must
        // contain the current process itself.
        if (focus == Morphable::GroupFocus)
            return group->processes().intersects(current->processes());
        return group->containsProcess(process);
    }
    switch (focus) {
    case Morphable::GroupFocus:
        // From here on the breakpoint has no group. It may have no process either, hence the null
        // check before asking the group.
        return breakpoint->process() && current->containsProcess(breakpoint->process());
    case Morphable::ProcessFocus:
        return breakpoint->process() == process;
    case Morphable::ThreadFocus:
        if (breakpoint->process() != process)
            return false;
        // A breakpoint on the whole process covers whichever thread is current; one tied to thread
        // 4 covers the focus only while thread 4 is the current one.
        return !breakpoint->isThreadScoped() || breakpoint->thread() == process->currentThreadId();
    default:
        return false;
    }
}

// The session's own lower-case singular words for a process (1) and a
// thread (2).
QString scopeTerm(int kind)
{
    return kind == 2 ? Nomenclature::threadsTerm(false, false, false, true)
                     : Nomenclature::processesTerm(false, false, false, true);
}

} // namespace

void KyrMainGUI::installBreakpointScopes()
{
    // Breakpoint receives plain functions instead of a window pointer, so the values code needs no
    // knowledge of the GUI. The resolver's pair is ordered: first the scope from the focus, then
    // the one from a text.
    Breakpoint::setScopeResolver({&scopeFromFocus, &scopeFromText});
    Breakpoint::setFocusTest(&coversCurrentFocus);
    Breakpoint::setScopeTermFunction(&scopeTerm);
}

QString KyrMainGUI::watchpointScopeText()
{
    // The texts have the form scopeFromText() can read back: a group's name, "Process 3" or
    // "Thread 3.12".
    switch (Morphable::focusMode()) {
    case 0: {
        VProcessGroup *group = VProcessGroup::current();
        return group ? group->name() : QString();
    }
    case 1:
        return tr("Process %1").arg(currentProcessRank());
    default: {
        VProcess *process = VProcess::current();
        // With no current process the thread number becomes -1, which the digits-only pattern of
        // scopeFromText() does not match.
        return tr("Thread %1.%2").arg(currentProcessRank()).arg(process ? process->currentThreadId() : -1);
    }
    }
}

// --- Requests ---------------------------------------------------------------------------

bool KyrMainGUI::prepareLineAction(const QString &file, QString *path)
{
    *path = file;
    // An empty file name means the file in the current editor; if the current widget is not a code
    // editor there is no file to act on and the request ends. A name that was passed in is used as
    // it is.
    if (path->isEmpty()) {
        auto *editor = qobject_cast<CodeEditor *>(currentCodeEditor());
        if (!editor)
            return false;
        *path = editor->getDebugPath();
    }
    if (!VProcessGroup::current() || !mBreakpointModel)
        return false;
    // Asked last, so that a request with no file, group or model ends without the pause query. A
    // false answer cancels the action.
    PauseQuery query(MainWindow::instance());
    return query.pauseForFocus();
}

void KyrMainGUI::breakAtLine(int line, const QString &file)
{
    QString path;
    // On true, path holds either the given file or the editor's, so the line below must use path
    // and not file.
    if (!prepareLineAction(file, &path))
        return;
    mBreakpointModel->addBreakpoint(Breakpoint::createBreakpoint(path, line, QString(), 0, false, true));
}

void KyrMainGUI::breakAtFunction(const QString &function, int line, const QString &file)
{
    // The place is given in full by the caller, so no editor is consulted; only the pause query
    // stands before the model.
    PauseQuery query(MainWindow::instance());
    if (!query.pauseForFocus())
        return;
    if (BreakpointModel *model = BreakpointModel::instance())
        model->addBreakpoint(Breakpoint::createBreakpoint(file, line, function, 0, false, true));
}

void KyrMainGUI::addWatchpoint(const QString &condition, int type)
{
    // Group focus needs no rank. In process or thread focus a negative rank means there is no
    // process to watch in, and the scope text would come out as "Process -1".
    if (Morphable::focusMode() != 0 && currentProcessRank() < 0)
        return;
    if (!mBreakpointModel)
        return;
    const QString scope = watchpointScopeText();
    // Stays empty when there is no stack view to take the frame from.
    const QString frame = mStackArgsView ? mStackArgsView->currentFrameDescription() : QString();
    Breakpoint *watchpoint = Breakpoint::createWatchpoint(type, condition, scope, frame, 0, true);
    watchpoint->set(true);
    Breakpoint *held = mBreakpointModel->addBreakpoint(watchpoint);
    // The view scrolls to the breakpoint the model returned, which need not be the object passed
    // in; a null return leaves the view where it is.
    if (held && mWatchpointView)
        mWatchpointView->ensureVisible(held);
}

void KyrMainGUI::editBreakpoint(int bpid)
{
    PauseQuery query(mainWindow());
    if (!query.pauseForFocus() || !mBreakpointModel)
        return;
    // Looked up by id after the pause query, not before, so a breakpoint that disappears while the
    // query is open gives null here instead of a stale pointer.
    Breakpoint *breakpoint = mBreakpointModel->breakpointById(bpid);
    if (!breakpoint)
        return;
    auto *dialog = new AddBreakpointDialog(breakpoint->type(), projectFilesIndex(), mainWindow());
    connect(dialog, &AddBreakpointDialog::launchAssistant, this,
            static_cast<void (MainGUI::*)(const QString &)>(&MainGUI::launchAssistant));
    // Only watchpoints are tied to a frame. The current one is set as a starting value before
    // setBreakpoint() hands the dialog the existing watchpoint.
    if (breakpoint->type() == SimpleBreakpoint::WatchpointType)
        dialog->setWatchFunction(mStackArgsView ? mStackArgsView->currentFrameDescription() : QString());
    dialog->setBreakpoint(breakpoint);
    connect(dialog, &QDialog::accepted, dialog, &AddBreakpointDialog::createOrModifyBreakpoint);
    // show() returns at once, so the dialog outlives this method and has to delete itself when it
    // closes. The change is made through the accepted signal, not through a result read here.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void KyrMainGUI::editBreakpoint(bool)
{
    // The form for menu actions: one slot serves them all, and each action carries its
    // breakpoint's id in data(). A direct call has no sender and does nothing.
    if (auto *action = qobject_cast<QAction *>(sender()))
        editBreakpoint(action->data().toInt());
}

void KyrMainGUI::deleteBreakpoint(int bpid)
{
    if (!mBreakpointModel)
        return;
    // An id the model does not know is ignored.
    if (Breakpoint *breakpoint = mBreakpointModel->breakpointById(bpid))
        mBreakpointModel->removeBreakpoint(breakpoint, true, true);
}

void KyrMainGUI::addToEvaluate(const QString &expression)
{
    if (mEvaluateView)
        mEvaluateView->evaluateController()->addExpression(expression);
}

void KyrMainGUI::addCommandLineBreakpoints(int kind)
{
    KyrConfig *config = KyrConfig::instance();
    if (!config || !mBreakpointModel)
        return;
    for (const QString &text : config->commandLineBreakpoints(kind)) {
        // A text that yields no breakpoint is skipped and the remaining ones are still added.
        if (Breakpoint *breakpoint = Breakpoint::createFromString(text, kind))
            mBreakpointModel->addBreakpoint(breakpoint);
    }
}

// --- Refusals -----------------------------------------------------------------------------

void KyrMainGUI::breakpointFailed(Response *added)
{
    for (BreakpointWatcher *watcher : qAsConst(mBreakpointWatchers)) {
        // Watchers are told apart by kind: 0 receives refused breakpoints, and conditionFailed()
        // looks for kind 2. The first match takes the report and the search ends.
        if (watcher->kind() == 0) {
            watcher->breakpointFailed(dynamic_cast<BreakpointAddedResponse *>(added));
            return;
        }
    }
}

void KyrMainGUI::conditionFailed(Response *added)
{
    for (BreakpointWatcher *watcher : qAsConst(mBreakpointWatchers)) {
        if (watcher->kind() == 2) {
            watcher->conditionFailed(dynamic_cast<ConditionAddedResponse *>(added));
            return;
        }
    }
}

// --- Jump to definition ---------------------------------------------------------------

void KyrMainGUI::jumpToIdentifier(const QString &identifier)
{
    VProcess *process = VProcess::current();
    // Only a paused process is asked for the function, and its answer arrives later in
    // JumpToAction::handleResponse(). Otherwise the project files index is searched, and the jump
    // happens before this returns.
    if (process && process->isPaused()) {
        // The system model completes and releases the action.
        process->findFunction(identifier, new JumpToAction(identifier, this));
        return;
    }
    if (!projectFilesIndex())
        return;
    const Position place = projectFilesIndex()->findFunctionDefinition(identifier);
    // Lines count from 1, so a smaller value means that no definition was found and the editor
    // stays put.
    if (place.line >= 1)
        jumpTo(place.file.filePath(), place.line, 0, false);
}

JumpToAction::JumpToAction(const QString &identifier, MainGUI *gui) : m_gui(gui), m_identifier(identifier) {}

JumpToAction::~JumpToAction() = default;

Position JumpToAction::destination(Response *response) const
{
    // An answer of another type, or none at all, gives an empty position, and the index is not
    // consulted.
    auto *answer = dynamic_cast<PositionResponse *>(response);
    if (!answer)
        return Position();
    Position place(answer->function(), answer->file(), answer->line(), -1, 0);
    // -1 stands for "no address"; converted to unsigned it would turn into the largest possible
    // one, so it is left out.
    if (answer->address() != -1)
        place.address = quint64(answer->address());
    if (place.line < 1 && m_gui && m_gui->projectFilesIndex())
        place = m_gui->projectFilesIndex()->findFunctionDefinition(m_identifier);
    return place;
}

void JumpToAction::handleResponse(Command *, Response *response)
{
    const Position place = destination(response);
    // The same test as in jumpToIdentifier(): if neither the process nor the index gave a line,
    // the request ends without moving the view.
    if (place.line >= 1 && m_gui)
        m_gui->jumpTo(place.file.filePath(), place.line, 0, false);
}
