#pragma once

// The system model's side of a breakpoint's road to its processes: the
// process link the breakpoint values call, answered with the process
// model's requests. Installed by the system model when it is built.

#include "debugger/gui/breakpoints/values/breakpointprocesslink.h"

class ModelBreakpointLink : public BreakpointProcessLink
{
public:
    ProcessSet groupProcesses(const VProcessGroup *group) const override;
    int processRank(const VProcess *process) const override;
    QString groupName(const VProcessGroup *group) const override;
    ProcessSet finishedProcesses() const override;
    void sendToSet(const ProcessSet &set, Breakpoint *breakpoint) override;
    void sendToProcess(VProcess *process, Breakpoint *breakpoint) override;
    void deleteInSet(const ProcessSet &set, int id) override;
    void removeFromProcess(VProcess *process, Breakpoint *breakpoint) override;
    void setConditionInSet(const ProcessSet &set, const Breakpoint &breakpoint) override;
    void setConditionInProcess(VProcess *process, const Breakpoint &breakpoint) override;
    void setHitCountLimitsInSet(const ProcessSet &set, const Breakpoint &breakpoint) override;
    void setVariablesInSet(const ProcessSet &set, const Breakpoint &breakpoint) override;
    VProcessGroup *allGroup() const override;
    ProcessSet runningProcesses(const ProcessSet &set) const override;
    // "Add Breakpoint": "R must be paused before the breakpoint can be
    // added." with Pause and Ignore; Pause pauses them.
    void askToPause(const ProcessSet &running, int type) override;
    void logEvent(int kind, const QString &text, const ProcessSet &ranks) override;
    void logTracepointEvent(int kind, const QString &text, const ProcessSet &ranks,
                            const Breakpoint &tracepoint) override;

    // The program's one link; installs it.
    static void installForModel();
};
