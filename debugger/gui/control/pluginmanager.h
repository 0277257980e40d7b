#pragma once

// The debugger plug-ins enabled for the running session: sets their
// breakpoints (each followed by a monitor that reacts to its hits),
// tracepoints and variables in the processes, and counts the plug-ins that
// add an extra control process to the job. One per session, owned by the
// main window; the monitors are its children.

#include "common/processset.h"
#include "debugger/gui/sessiondialogs/plugindefinition.h"

#include <QList>
#include <QObject>

#include <memory>
#include <vector>

class BreakpointMonitor;
class SimpleBreakpoint;

class PluginManager : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(PluginManager)

public:
    explicit PluginManager(const QList<PluginDefinition> &plugins);
    ~PluginManager() override;

    // Sets every enabled plug-in's breakpoints, tracepoints and variables.
    void setupPlugins();
    // The number of plug-ins whose extra-control-process mode is `mode`.
    int extraControlProcessCount(int mode) const;

    QList<PluginDefinition> plugins() const { return m_plugins; }
    QList<BreakpointMonitor *> monitors() const { return m_monitors; }

    // The failure messages of a plug-in breakpoint and tracepoint.
    static QString breakpointFailureMessage(const PluginDefinition &plugin, const PluginBreakpoint &breakpoint);
    static QString tracepointFailureMessage(const PluginDefinition &plugin, const PluginTracepoint &tracepoint);

private:
    void setBreakpoint(BreakpointMonitor *monitor, const ProcessSet &processes, const PluginDefinition &plugin,
                       const PluginBreakpoint &breakpoint);
    void setTracepoint(BreakpointMonitor *monitor, const ProcessSet &processes, const PluginDefinition &plugin,
                       const PluginTracepoint &tracepoint);
    void reportFailures(BreakpointMonitor *monitor, const QString &message);

    QList<PluginDefinition> m_plugins;
    QList<BreakpointMonitor *> m_monitors;
    // The breakpoint and tracepoint records sent, under their ids.
    std::vector<std::unique_ptr<SimpleBreakpoint>> m_records;
};
