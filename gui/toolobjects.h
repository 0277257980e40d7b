#pragma once

// The two tool objects of the GUI shell, set by the start-up to the
// debugger's and the profiler's descriptors (null before).

class MorvaneToolWithLogic;

namespace toolObjects {

extern MorvaneToolWithLogic *debuggerTool;
extern MorvaneToolWithLogic *profilerTool;

void set(MorvaneToolWithLogic *debugger, MorvaneToolWithLogic *profiler);

} // namespace toolObjects
