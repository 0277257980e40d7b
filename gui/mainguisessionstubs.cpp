// LEAST BODIES of the session members of MainGUI that wait for the views
// they serve: the code editor's navigation, the job-submitted dialog, the
// editor information bar of a bad jump-to argument, and the process
// listener's reports that only the debugger's views use. Each does nothing.

#include "gui/maingui.h"


// --- Session start -----------------------------------------------------------


// --- Process events, stops and navigation ----------------------------------------

GpuThreadIdx MainGUI::getGpuKernelDimensions(const QString &) { return GpuThreadIdx(); }
int MainGUI::getStackDepthOfCurrentFrame() { return -1; }
bool MainGUI::isDebuggingInAssemblyMode() { return false; }
void MainGUI::updateWatchpointView(Breakpoint *) {}
void MainGUI::receiveRawResponse(Response *) {}
void MainGUI::receiveThreads(VProcess *, ThreadsResponse *, bool) {}
void MainGUI::breakpointFailed(Response *) {}
void MainGUI::tracepointFailed(Response *) {}
void MainGUI::conditionFailed(Response *) {}
void MainGUI::watchFailed(Response *) {}


