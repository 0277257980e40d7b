/*
 * Holds two global tool pointers, null until set stores both; nothing here deletes the objects.
 */
#include "gui/toolobjects.h"

namespace toolObjects {

MorvaneToolWithLogic *debuggerTool = nullptr;
MorvaneToolWithLogic *profilerTool = nullptr;

void set(MorvaneToolWithLogic *debugger, MorvaneToolWithLogic *profiler)
{
    debuggerTool = debugger;
    profilerTool = profiler;
}

} // namespace toolObjects
