/*
 * Sorts the answers to a breakpoint's add requests into added and failed rank sets, and matches
 * later stops against the added set. createAction wires each request's answers to
 * breakpointAddedResponse and its end to addCompleted; checkResponse then uses the id an answer
 * stored to pass stops on through hit.
 */
#include "debugger/gui/breakpoints/monitors/breakpointmonitor.h"

#include "debugger/gui/control/breakpointhitlistener.h"
#include "debugger/model/action.h"
#include "debugger/model/vsystem2.h"
#include "protocol/replies/breakpointaddedresponse.h"
#include "protocol/replies/statusresponse.h"
#include "protocol/replies/stopresponse.h"


BreakpointMonitor::BreakpointMonitor(QObject *parent) : QObject(parent)
{
    // The direct connection runs checkResponse inside the emission, before the code that emits the
    // stop goes on.
    if (VSystem2 *system = VSystem2::instance())
        connect(system, &VSystem2::stopResponse, this, &BreakpointMonitor::checkResponse, Qt::DirectConnection);
}

BreakpointMonitor::~BreakpointMonitor()
{
    for (Action *action : findChildren<Action *>())
        action->cancel();
}

Action *BreakpointMonitor::createAction(BreakpointMonitor *monitor)
{
    auto *action = new Action(monitor);
    connect(action, &Action::newResponse, monitor, &BreakpointMonitor::breakpointAddedResponse);
    connect(action, &Action::actionCompleted, monitor, &BreakpointMonitor::addCompleted);
    return action;
}

void BreakpointMonitor::removeProcesses(const ProcessSet &processes)
{
    m_failed.subtract(processes);
    m_added.subtract(processes);
}

void BreakpointMonitor::mapRanks(const QMap<int, int> &oldToNew)
{
    m_added.remapRanks(oldToNew);
    m_failed.remapRanks(oldToNew);
}

void BreakpointMonitor::hit(ProcessSet processes)
{
    // A listening parent gets the call instead of the signal, never both.
    if (auto *listener = dynamic_cast<BreakpointHitListener *>(parent())) {
        listener->breakpointHit(processes, this);
        return;
    }
    emit breakpointHit(processes);
}

void BreakpointMonitor::breakpointAddedResponse(Command *, Response *response)
{
    if (!response)
        return;
    const ProcessSet processes = response->processes();
    auto *added = dynamic_cast<BreakpointAddedResponse *>(response);
    if (added && added->success()) {
        m_added.unite(processes);
        m_breakpointId = added->id();
        return;
    }
    // An answer of another type counts as a refusal too, with an empty error text.
    m_failed.unite(processes);
    m_error = added ? added->error() : QString();
}

void BreakpointMonitor::addCompleted()
{
    // Some processes may refuse while others accept, so one request can emit both error and
    // complete.
    if (!m_failed.isEmpty())
        emit error(m_error);
    if (!m_added.isEmpty())
        emit complete();
}

void BreakpointMonitor::checkResponse(ProcessSet processes, StopResponse *response)
{
    StatusResponse *status = response ? response->status() : nullptr;
    if (!status || (status->state() != 2 && status->state() != 5))
        return;
    // Stopped ranks 0-3 with the breakpoint added on 2-5 report a hit for 2 and 3.
    if (status->breakpoints().contains(m_breakpointId))
        hit(m_added.intersected(processes));
}
