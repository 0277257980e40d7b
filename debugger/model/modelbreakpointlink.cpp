#include "debugger/model/modelbreakpointlink.h"

#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/model/modelhooks.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"

ProcessSet ModelBreakpointLink::groupProcesses(const VProcessGroup *group) const
{
    return group ? group->processes() : ProcessSet();
}

int ModelBreakpointLink::processRank(const VProcess *process) const
{
    return process ? process->rank() : -1;
}

QString ModelBreakpointLink::groupName(const VProcessGroup *group) const
{
    return group ? group->name() : QString();
}

ProcessSet ModelBreakpointLink::finishedProcesses() const
{
    return VProcess::finishedProcesses();
}

void ModelBreakpointLink::sendToSet(const ProcessSet &set, Breakpoint *breakpoint)
{
    if (breakpoint->type() == SimpleBreakpoint::WatchpointType)
        VProcess::sendWatchpoint(set, breakpoint);
    else
        VProcess::sendBreakpoint(set, breakpoint);
}

void ModelBreakpointLink::sendToProcess(VProcess *process, Breakpoint *breakpoint)
{
    if (breakpoint->type() == SimpleBreakpoint::TracepointType)
        process->addTracepoint(breakpoint);
    else
        process->addBreakpoint(breakpoint);
}

void ModelBreakpointLink::deleteInSet(const ProcessSet &set, int id)
{
    VProcess::deleteBreakpoint(set, id);
}

void ModelBreakpointLink::removeFromProcess(VProcess *process, Breakpoint *breakpoint)
{
    process->removeBreakpoint(breakpoint);
}

void ModelBreakpointLink::setConditionInSet(const ProcessSet &set, const Breakpoint &breakpoint)
{
    VProcess::setCondition(set, breakpoint.id(), breakpoint.fileName(), breakpoint.line(), breakpoint.condition());
}

void ModelBreakpointLink::setConditionInProcess(VProcess *process, const Breakpoint &breakpoint)
{
    if (process->master())
        process->setCondition(breakpoint.id(), breakpoint.fileName(), breakpoint.line(), breakpoint.condition());
}

void ModelBreakpointLink::logEvent(int kind, const QString &text, const ProcessSet &ranks)
{
    ModelHooks::instance()->logEvent(kind, text, ranks);
}

void ModelBreakpointLink::installForModel()
{
    static ModelBreakpointLink link;
    BreakpointProcessLink::install(&link);
}
