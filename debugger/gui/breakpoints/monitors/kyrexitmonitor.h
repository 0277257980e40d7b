#pragma once

// The debugger's exit monitor: watches for the debugged program's exit and
// abort functions. The breakpoints it sets come with the breakpoint
// monitors.

#include "debugger/gui/sessionhelpers.h"

class KyrExitMonitor : public ExitMonitor
{
    Q_OBJECT

public:
    explicit KyrExitMonitor(MainGUI *gui);
};
