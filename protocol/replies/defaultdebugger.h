#pragma once

#include <QString>

// The debugger program used when none is configured: "gdb".
QString defaultDebuggerName();
