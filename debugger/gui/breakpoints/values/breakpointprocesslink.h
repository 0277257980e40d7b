#pragma once

// How a breakpoint reaches the processes of its scope. The processes, the
// groups and the commands that set and delete breakpoints belong to the
// system model, which stands above this folder: it implements this
// interface and installs it when a debugging session's model is built.
// Until then no link is installed and a breakpoint sends nothing.

#include "common/processset.h"

#include <QString>

class Breakpoint;
class VProcess;
class VProcessGroup;

class BreakpointProcessLink
{
public:
    virtual ~BreakpointProcessLink();

    // The ranks of the group's processes; the rank of one process.
    virtual ProcessSet groupProcesses(const VProcessGroup *group) const = 0;
    virtual int processRank(const VProcess *process) const = 0;
    // The group's name, as breakpoint scopes show it.
    virtual QString groupName(const VProcessGroup *group) const { return QString(); }
    // The group of all processes, null without a session.
    virtual VProcessGroup *allGroup() const { return nullptr; }
    // The processes that have finished: never a target.
    virtual ProcessSet finishedProcesses() const = 0;

    // "add breakpoint", "add tracepoint" or "add watch" to the set.
    virtual void sendToSet(const ProcessSet &set, Breakpoint *breakpoint) = 0;
    // A breakpoint or tracepoint for one process (a thread-scoped one waits
    // there for its thread).
    virtual void sendToProcess(VProcess *process, Breakpoint *breakpoint) = 0;
    // "delete breakpoint" for the id in the set.
    virtual void deleteInSet(const ProcessSet &set, int id) = 0;
    // Deletes the breakpoint in one process and forgets it if it waits.
    virtual void removeFromProcess(VProcess *process, Breakpoint *breakpoint) = 0;
    // "set condition" with the breakpoint's id, file, line and condition.
    virtual void setConditionInSet(const ProcessSet &set, const Breakpoint &breakpoint) = 0;
    virtual void setConditionInProcess(VProcess *process, const Breakpoint &breakpoint) = 0;
    // "set hit count limits" and "set variables" with the breakpoint's id.
    virtual void setHitCountLimitsInSet(const ProcessSet &set, const Breakpoint &breakpoint) = 0;
    virtual void setVariablesInSet(const ProcessSet &set, const Breakpoint &breakpoint) = 0;

    // The running processes of the set; the model asks to pause them before
    // a breakpoint can be set there.
    virtual ProcessSet runningProcesses(const ProcessSet &set) const { return ProcessSet(); }
    // Asks whether the running processes are to be paused for a new
    // breakpoint of the kind, and pauses them when told to.
    virtual void askToPause(const ProcessSet &running, int type) {}

    // A logbook message event of the kind (14 add breakpoint, 15 remove
    // breakpoint, 16 add tracepoint, 17 edit tracepoint, 18 remove
    // tracepoint, 19 add watchpoint, 20 edit watchpoint, 21 remove
    // watchpoint).
    virtual void logEvent(int kind, const QString &text, const ProcessSet &ranks) = 0;
    // A logbook event of a tracepoint added (kind 16) or edited (kind 17):
    // the message with the tracepoint's function, file, line and id, which
    // the logbook jumps to.
    virtual void logTracepointEvent(int kind, const QString &text, const ProcessSet &ranks,
                                    const Breakpoint &tracepoint) = 0;

    // The installed link, or null.
    static BreakpointProcessLink *instance();
    // Installs `link` (not owned; null removes it).
    static void install(BreakpointProcessLink *link);
};
