// Replies no action took: stops, output, thread lists, refused edits, and
// the answers to added breakpoints, watchpoints and conditions, with the
// questions they may raise.

#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessinternal.h"

#include "common/timinglog.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/model/modelhooks.h"
#include "debugger/model/vprocesslistener.h"
#include "debugger/model/vsystem2.h"
#include "protocol/replies/breakpointaddedresponse.h"
#include "protocol/replies/conditionaddedresponse.h"
#include "protocol/replies/statusresponse.h"
#include "protocol/replies/stopresponse.h"
#include "protocol/replies/successresponse.h"
#include "protocol/replies/watchaddedresponse.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include <functional>

using namespace VProcessInternal;

// ----------------------------------------------------- replies no action took

namespace {

void forgetDeletedWatches(const StopResponse *stop);

void receiveStop(StopResponse *stop)
{
    ProcessModel &state = model();
    const ProcessSet processes = stop->processes();
    VProcess::setLanguage(stop->language());
    VProcess::setProcessesRunning(processes, false);
    if (StatusResponse *status = stop->status()) {
        if (status->state() == 3 && status->signal().contains(QLatin1String("SIGINT"))) {
            state.interrupted.unite(processes);
        } else if (status->state() == 1) {
            state.finished.unite(processes);
            state.failed.subtract(processes);
        }
    }
    listenerOrNone().receiveStop(stop);
    forgetDeletedWatches(stop);
}

// A message box shown later from the event loop over the main window, its
// text plain (file names, functions and the backend's words are never
// markup); `wire` connects its answers.
void showQueuedPlainBox(QMessageBox::Icon icon, const QString &title, const QString &text,
                        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                        const QString &objectName, std::function<void(QMessageBox *)> wire = {})
{
    QTimer::singleShot(0, [=] {
        auto *box = new QMessageBox(icon, title, text, buttons, ModelHooks::instance()->mainWindow());
        box->setObjectName(objectName);
        box->setTextFormat(Qt::PlainText);
        box->setDefaultButton(defaultButton);
        box->setAttribute(Qt::WA_DeleteOnClose);
        if (wire)
            wire(box);
        box->show();
    });
}

// A value edit the backend refused: its reason, shown later.
void showRefusedEdit(const SuccessResponse *success)
{
    if (success->command() != QLatin1String("set variable") || success->success()
        || ModelHooks::instance()->isOffline())
        return;
    showQueuedPlainBox(QMessageBox::Warning, VProcess::tr("Edit Value"), success->error(), QMessageBox::Ok,
                       QMessageBox::Ok, QStringLiteral("EditValueMessageBox"));
}

// --- Breakpoint answers -------------------------------------------------------

Breakpoint *modelBreakpoint(int id)
{
    return BreakpointModel::hasInstance() ? BreakpointModel::instance()->breakpointById(id) : nullptr;
}

// Keeps a breakpoint alive while one answer is handled.
class BreakpointAnswerLock
{
public:
    explicit BreakpointAnswerLock(Breakpoint *breakpoint) : m_breakpoint(breakpoint) { m_breakpoint->lock(); }
    ~BreakpointAnswerLock() { m_breakpoint->unlock(); }
    BreakpointAnswerLock(const BreakpointAnswerLock &) = delete;
    BreakpointAnswerLock &operator=(const BreakpointAnswerLock &) = delete;

private:
    Breakpoint *m_breakpoint;
};

QString describeBreakpointRanks(const ProcessSet &set)
{
    return ModelHooks::instance()->describeProcessSet(set, 80);
}

// The condition set with a breakpoint, accepted or put back.
void settleCondition(Breakpoint *breakpoint, ConditionAddedResponse *condition, bool reportUnlessQuiet)
{
    if (condition->conditionSuccess()) {
        breakpoint->commitCondition();
        return;
    }
    if (!reportUnlessQuiet || !breakpoint->isQuiet())
        listenerOrNone().conditionFailed(condition);
    breakpoint->revertCondition();
}

// The question about a breakpoint some processes refused, or in an
// unattended run the same text in the logbook and a retry.
QString refusedBreakpointText(const Breakpoint &breakpoint, bool interactive)
{
    const bool named = !breakpoint.function().isEmpty();
    const QString paragraph = QStringLiteral("\n\n");
    QString text;
    if (breakpoint.isAdded()) {
        const QString failed = describeBreakpointRanks(breakpoint.failedProcesses());
        text = named ? VProcess::tr("The function %1 is not defined for %2.").arg(breakpoint.function(), failed)
                     : VProcess::tr("The source file %1 is not recognised for %2.").arg(breakpoint.fileName(), failed);
        text += QLatin1Char('\n')
            + VProcess::tr("The breakpoint/tracepoint was added for %1.")
                  .arg(describeBreakpointRanks(breakpoint.addedTo()));
        if (interactive)
            text += paragraph + VProcess::tr("Do you want to continue adding the breakpoint/tracepoint anyway?");
    } else {
        text = named ? VProcess::tr("The function %1 is not defined.").arg(breakpoint.function())
                     : VProcess::tr("The source file %1 is not recognised.").arg(breakpoint.fileName());
        if (interactive)
            text += paragraph + VProcess::tr("Do you want to try adding the breakpoint/tracepoint anyway?");
    }
    if (!interactive)
        text += paragraph + VProcess::tr("The breakpoint/tracepoint will be added anyway.");
    if (interactive && named && breakpoint.type() != SimpleBreakpoint::TracepointType)
        text += paragraph + VProcess::tr("If you wish to add a Python function breakpoint, select 'Yes'.");
    text += paragraph + VProcess::tr("Note: It will be applied to any shared objects that are loaded in the future.");
    return text;
}

void askAboutRefusedBreakpoint(Breakpoint *breakpoint)
{
    ModelHooks *hooks = ModelHooks::instance();
    const bool interactive = !hooks->isOffline();
    const QString text = refusedBreakpointText(*breakpoint, interactive);
    if (!interactive) {
        QTimer::singleShot(500, breakpoint, &Breakpoint::retryAsPending);
        hooks->logEvent(27, text, ProcessSet());
        return;
    }
    const QString title = breakpoint->type() == SimpleBreakpoint::TracepointType ? VProcess::tr("Add Tracepoint")
                                                                                 : VProcess::tr("Add Breakpoint");
    const QPointer<Breakpoint> asked(breakpoint);
    showQueuedPlainBox(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
                       QStringLiteral("AddBreakpointMessageBox"), [asked](QMessageBox *box) {
                           if (!asked)
                               return;
                           QObject::connect(box, &QMessageBox::buttonClicked, asked.data(),
                                            [box, asked](QAbstractButton *button) {
                                                if (box->standardButton(button) == QMessageBox::Yes)
                                                    asked->retryAsPending();
                                                else
                                                    asked->removeFromModel();
                                            });
                       });
}

void recordBreakpointPlacement(Breakpoint *breakpoint, const BreakpointAddedResponse &added)
{
    if (added.line() >= 1 && !added.fileName().isEmpty()) {
        const QString local = listenerOrNone().localPathFor(added.fileName());
        if (!local.isNull())
            breakpoint->setActualLocation(local, added.line());
    }
    if (!added.function().isEmpty())
        breakpoint->setResolvedFunction(added.function());
    if (ConditionAddedResponse *condition = added.condition())
        settleCondition(breakpoint, condition, true);
}

void recordBreakpointRefusal(Breakpoint *breakpoint, BreakpointAddedResponse *added)
{
    breakpoint->markFailed(added->processes());
    const bool plainBreakpoint = added->name() == QLatin1String("breakpoint added");
    const VSystem2 *system = VSystem2::instance();
    const bool mayRetry = plainBreakpoint && !breakpoint->isPending() && system
        && system->hasDebuggerFeature(QStringLiteral("pending breakpoints"))
        && (added->undefined() || breakpoint->tryPending());
    if (mayRetry)
        breakpoint->setTryPending(true);
    else if (!breakpoint->isQuiet() && plainBreakpoint)
        listenerOrNone().breakpointFailed(added);
    else if (!breakpoint->isQuiet())
        listenerOrNone().tracepointFailed(added);
}

// Every process has answered: retry, ask, or give the breakpoint up, and
// retire the one it replaces.
void settleBreakpoint(Breakpoint *breakpoint)
{
    if (TimingLog *timing = TimingLog::instance())
        timing->finish(QStringLiteral("breakpoint_add"));
    if (breakpoint->hasFailed()) {
        if (breakpoint->tryPending()) {
            breakpoint->setTryPending(false);
            const bool retryAtOnce = breakpoint->isQuiet()
                || (!breakpoint->function().isEmpty() && breakpoint->type() != SimpleBreakpoint::TracepointType
                    && listenerOrNone().isPythonFileShown());
            if (retryAtOnce)
                breakpoint->retryAsPending();
            else
                askAboutRefusedBreakpoint(breakpoint);
        } else if (!breakpoint->isAdded()) {
            BreakpointModel::instance()->removeBreakpoint(breakpoint, true, true);
            return;
        }
    }
    if (Breakpoint *replaced = breakpoint->replaces())
        BreakpointModel::instance()->removeBreakpoint(replaced, true, true);
}

void receiveBreakpointAdded(BreakpointAddedResponse *added)
{
    const ProcessSet processes = added->processes();
    Breakpoint *breakpoint = modelBreakpoint(added->id());
    if (!breakpoint) {
        if (added->success()) {
            qWarning("Deleted unrecognised breakpoint %s:%d", qPrintable(added->fileName()), added->line());
            VProcess::deleteBreakpoint(processes, added->id());
        } else {
            listenerOrNone().breakpointFailed(added);
        }
        return;
    }
    const BreakpointAnswerLock lock(breakpoint);
    if (added->success())
        recordBreakpointPlacement(breakpoint, *added);
    else
        recordBreakpointRefusal(breakpoint, added);
    if (breakpoint->responsesReceived(processes.size()) == 0)
        settleBreakpoint(breakpoint);
}

void receiveWatchAdded(WatchAddedResponse *added)
{
    const ProcessSet processes = added->processes();
    Breakpoint *watchpoint = modelBreakpoint(added->id());
    if (!watchpoint) {
        if (added->success()) {
            qWarning("Deleted unrecognised watchpoint %d", added->id());
            VProcess::deleteBreakpoint(processes, added->id());
        } else {
            listenerOrNone().watchFailed(added);
        }
        return;
    }
    const BreakpointAnswerLock lock(watchpoint);
    if (added->success()) {
        watchpoint->setHardware(added->hardware());
        listenerOrNone().updateWatchpointView(watchpoint);
        if (!added->pinAddress().isNull())
            watchpoint->setPinned(true, added->pinAddress(), added->pinType());
    } else {
        watchpoint->markFailed(processes);
        if (!watchpoint->isQuiet())
            listenerOrNone().watchFailed(added);
    }
    if (watchpoint->responsesReceived(processes.size()) > 0)
        return;
    if (TimingLog *timing = TimingLog::instance())
        timing->finish(QStringLiteral("watchpoint_add"));
    Breakpoint *retired = watchpoint->isAdded() ? watchpoint->replaces() : watchpoint;
    if (retired)
        BreakpointModel::instance()->removeBreakpoint(retired, true, true);
}

void receiveConditionAdded(ConditionAddedResponse *condition)
{
    if (Breakpoint *breakpoint = modelBreakpoint(condition->oldBreakpoint()))
        settleCondition(breakpoint, condition, false);
}

// Watchpoints the stopped processes dropped (their scope ended there).
void forgetDeletedWatches(const StopResponse *stop)
{
    const ProcessSet processes = stop->processes();
    for (int id : stop->deletedWatches()) {
        Breakpoint *watchpoint = modelBreakpoint(id);
        if (!watchpoint)
            continue;
        watchpoint->removeProcesses(processes);
        if (!watchpoint->isAdded())
            BreakpointModel::instance()->removeBreakpoint(watchpoint, false, true);
    }
}

} // namespace

void VProcess::receiveResponse(Response *response)
{
    const QString &name = response->name();
    const ProcessSet processes = response->processes();
    VProcessListener &listener = listenerOrNone();
    if (name == QLatin1String("stop")) {
        receiveStop(static_cast<StopResponse *>(response));
    } else if (name == QLatin1String("output")) {
        listener.receiveOutput(response);
    } else if (name == QLatin1String("raw output")) {
        listener.receiveRawResponse(response);
    } else if (name == QLatin1String("files")) {
        listener.receiveFileList(response);
    } else if (name == QLatin1String("threads")) {
        auto *threads = static_cast<ThreadsResponse *>(response);
        for (int r : processes) {
            if (VProcess *process = fromRank(r))
                process->receiveThreads(threads);
        }
    } else if (name == QLatin1String("breakpoint added") || name == QLatin1String("tracepoint added")) {
        if (auto *added = dynamic_cast<BreakpointAddedResponse *>(response))
            receiveBreakpointAdded(added);
    } else if (name == QLatin1String("watch added")) {
        if (auto *added = dynamic_cast<WatchAddedResponse *>(response))
            receiveWatchAdded(added);
    } else if (name == QLatin1String("condition added")) {
        if (auto *condition = dynamic_cast<ConditionAddedResponse *>(response))
            receiveConditionAdded(condition);
    } else if (name == QLatin1String("success")) {
        if (auto *success = dynamic_cast<SuccessResponse *>(response))
            showRefusedEdit(success);
    } else if (name == QLatin1String("tracepoints") || name == QLatin1String("tracepoint")
               || name == QLatin1String("progress") || name == QLatin1String("debug output")) {
        // Passed on already, or nothing for the process model.
    } else {
        qWarning("Unhandled '%s' response from rank(s) %s for '%s' command (uid %d).", qPrintable(name),
                 qPrintable(processes.toString()), qPrintable(response->command()), response->uid());
    }
}
