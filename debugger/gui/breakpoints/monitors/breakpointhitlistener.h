#pragma once

// Told by a breakpoint monitor, whose parent it is, that processes stopped
// at the monitor's breakpoint.

#include "common/processset.h"

class BreakpointMonitor;

class BreakpointHitListener
{
public:
    virtual ~BreakpointHitListener();
    virtual void breakpointHit(ProcessSet processes, BreakpointMonitor *monitor) = 0;
};
