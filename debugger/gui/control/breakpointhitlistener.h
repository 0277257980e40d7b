#pragma once

// Told by a breakpoint monitor, whose parent it is, that processes stopped
// at the monitor's breakpoint; the monitor then emits no breakpointHit of
// its own.

#include "common/processset.h"

class BreakpointMonitor;

class BreakpointHitListener
{
public:
    virtual ~BreakpointHitListener();
    // The processes in `ranks` have hit the breakpoint `monitor` watches.
    virtual void breakpointHit(ProcessSet ranks, BreakpointMonitor *monitor) = 0;
};
