#pragma once

// The monitor of a breakpoint at the entry of one named function (exit,
// abort, a throw or catch function), with the breakpoint's record.

#include "debugger/gui/breakpoints/monitors/breakpointmonitor.h"
#include "debugger/gui/breakpoints/values/simplebreakpoint.h"

#include <memory>

class NamedBreakpointMonitor : public BreakpointMonitor
{
    Q_OBJECT

public:
    NamedBreakpointMonitor(QObject *parent, const QString &name);

    QString name() const { return m_name; }
    SimpleBreakpoint *breakpoint() const { return m_breakpoint.get(); }

    // "*(&name)", the function's entry address, unless the connected host
    // takes plain function names (or no host description is at hand).
    static QString functionEntryExpression(const QString &name);

private:
    QString m_name;
    std::unique_ptr<SimpleBreakpoint> m_breakpoint;
};
