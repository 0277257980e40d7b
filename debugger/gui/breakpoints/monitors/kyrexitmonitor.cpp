#include "debugger/gui/breakpoints/monitors/kyrexitmonitor.h"

KyrExitMonitor::KyrExitMonitor(MainGUI *gui) : ExitMonitor(gui) {}
