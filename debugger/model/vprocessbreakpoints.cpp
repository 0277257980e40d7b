// Breakpoints, tracepoints and watchpoints sent to processes: one scoped
// to a thread not yet listed waits for the list, and a synchronisation
// takes the plain breakpoints out and puts them back.

#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessinternal.h"

#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/model/modelhooks.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/vsystem2.h"

#include <utility>

using namespace VProcessInternal;

// A breakpoint with no thread scope takes the set-based path with a set holding just this rank. A
// thread-scoped one is sent to this process alone, with the gid found at the thread's index in the
// list.
void VProcess::addBreakpoint(Breakpoint *breakpoint)
{
    if (!breakpoint)
        return;
    if (!breakpoint->isThreadScoped()) {
        ProcessSet own;
        own.add(rank());
        sendBreakpoint(own, breakpoint);
        return;
    }
    const int index = indexOfThreadId(breakpoint->thread());
    // Without a valid list that shows the thread there is no gid to send, so the breakpoint waits.
    // resendPendingBreakpoints brings it back through here, and it waits again if its thread is
    // still absent.
    if (!hasValidThreads() || index < 0 || index >= threadListCount()) {
        m_pendingBreakpoints.append(breakpoint);
        return;
    }
    Command command = ModelHooks::instance()->breakpointAddCommand(*breakpoint);
    command.setArgument(QStringLiteral("thread id"), gidAt(index));
    command.setProcess(rank());
    sendCommand(command);
}

void VProcess::addTracepoint(Breakpoint *breakpoint)
{
    addBreakpoint(breakpoint);
}

void VProcess::removeBreakpoint(Breakpoint *breakpoint)
{
    if (!breakpoint)
        return;
    if (VSystem2::instance() && m_master)
        m_master->delBreakpoint(breakpoint->id());
    // Runs even when no delete was sent, so that a later thread list cannot set a removed
    // breakpoint.
    m_pendingBreakpoints.removeAll(breakpoint);
}

QList<Breakpoint *> VProcess::pendingBreakpoints() const
{
    QList<Breakpoint *> pending;
    for (const QPointer<Breakpoint> &breakpoint : m_pendingBreakpoints) {
        if (breakpoint)
            pending.append(breakpoint.data());
    }
    return pending;
}

void VProcess::resendPendingBreakpoints()
{
    // The member is emptied before the loop because addBreakpoint may append to it again; looping
    // over the member itself would change the list during iteration.
    const QList<QPointer<Breakpoint>> taken = std::exchange(m_pendingBreakpoints, {});
    for (const QPointer<Breakpoint> &breakpoint : taken) {
        // A breakpoint deleted meanwhile reads as null, and one no longer added to this rank is
        // dropped too.
        if (breakpoint && breakpoint->isAddedTo(rank()))
            addBreakpoint(breakpoint.data());
    }
}

void VProcess::sendBreakpoint(const ProcessSet &set, Breakpoint *breakpoint)
{
    if (!breakpoint)
        return;
    // The set is used as given, with no filtering to paused processes.
    Command command = ModelHooks::instance()->breakpointAddCommand(*breakpoint);
    command.setProcesses(set);
    sendCommand(command);
}

void VProcess::sendBreakpoint(const ProcessSet &set, const SimpleBreakpoint *record, Action *action)
{
    if (!record)
        return;
    Command command = ModelHooks::instance()->breakpointAddCommand(*record, action);
    command.setProcesses(set);
    sendCommand(command);
}

void VProcess::sendWatchpoint(const ProcessSet &set, Breakpoint *watchpoint)
{
    if (!watchpoint)
        return;
    Command command = ModelHooks::instance()->watchAddCommand(*watchpoint);
    command.setProcesses(set);
    sendCommand(command);
}

namespace {

// Takes the plain breakpoints of the groups meeting the set, then those of
// the set's own processes, out of their processes or sends them again.
void switchBreakpointsForSync(const ProcessSet &set, bool enable)
{
    if (!BreakpointModel::hasInstance())
        return;
    // Other types, such as watchpoints, stay untouched during the synchronisation.
    auto apply = [enable](Breakpoint *breakpoint) {
        if (breakpoint->type() != SimpleBreakpoint::BreakpointType)
            return;
        if (enable)
            breakpoint->addToProcesses(false);
        else
            breakpoint->removeFromProcesses(false);
    };
    for (int i = 0; i < VProcessGroup::count(); ++i) {
        VProcessGroup *group = VProcessGroup::at(i);
        // One shared rank is enough: for the set {2, 3}, a group of ranks 0 to 3 has its
        // breakpoints switched, and the call does not pass the set on to narrow that.
        if (group && group->processes().intersects(set)) {
            for (Breakpoint *breakpoint : group->breakpoints())
                apply(breakpoint);
        }
    }
    for (Breakpoint *breakpoint : BreakpointModel::instance()->breakpoints()) {
        if (breakpoint->process() && set.contains(breakpoint->process()->rank()))
            apply(breakpoint);
    }
}

} // namespace

// No record is kept of what was taken out. enableBreakpointsAfterSync selects afresh by the same
// tests, so it needs the same set to reach the same breakpoints.
void VProcess::disableBreakpointsForSync(const ProcessSet &set)
{
    switchBreakpointsForSync(set, false);
}

void VProcess::enableBreakpointsAfterSync(const ProcessSet &set)
{
    switchBreakpointsForSync(set, true);
}
