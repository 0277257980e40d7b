/*
 * Installs what the enabled plug-ins define in the session's processes. For each breakpoint or
 * tracepoint, setupPlugins creates a monitor, and the set methods attach failure reporting, build
 * a record and send it. Signals are connected before the send, so that no reply can come before
 * its handler. Monitors are children of the manager and records stay in m_records, so both last as
 * long as it does.
 */
#include "debugger/gui/control/pluginmanager.h"

#include "debugger/gui/breakpoints/monitors/breakpointmonitor.h"
#include "debugger/gui/breakpoints/values/simplebreakpoint.h"
#include "debugger/gui/control/interactivebreakpointmonitor.h"
#include "debugger/gui/control/pluginbreakpointfailed.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/model/action.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vsystem2.h"

namespace {

// The job's starter process.
constexpr int StarterRank = -1;

} // namespace

PluginManager::PluginManager(const QList<PluginDefinition> &plugins) : m_plugins(plugins)
{
    setObjectName(QStringLiteral("PluginManager"));
}

PluginManager::~PluginManager() = default;

int PluginManager::extraControlProcessCount(int mode) const
{
    int count = 0;
    for (const PluginDefinition &plugin : m_plugins)
        if (int(plugin.extraControlProcess) == mode)
            ++count;
    return count;
}

// Nothing is cleared first, so a second call would install everything again beside the first set.
void PluginManager::setupPlugins()
{
    for (const PluginDefinition &plugin : m_plugins) {
        // The starter is left out of breakpoints and tracepoints while it is itself being
        // debugged. The variables below still go to the full set.
        ProcessSet processes = VProcess::allProcesses();
        VSystem2 *system = VSystem2::instance();
        if (system && system->isDebugStarterProcess())
            processes.remove(StarterRank);

        for (const PluginBreakpoint &breakpoint : plugin.breakpoints) {
            auto *monitor = new BreakpointMonitor(this);
            m_monitors.append(monitor);
            // As a child of the monitor, the handler goes away together with the signal source it
            // serves.
            auto *interactive = new InteractiveBreakpointMonitor(breakpoint, monitor);
            connect(monitor, &BreakpointMonitor::breakpointHit, interactive,
                    &InteractiveBreakpointMonitor::breakpointHit);
            setBreakpoint(monitor, processes, plugin, breakpoint);
        }
        for (const PluginTracepoint &tracepoint : plugin.tracepoints) {
            // Tracepoints get no interactive handler, so their hits bring up no message from here.
            auto *monitor = new BreakpointMonitor(this);
            m_monitors.append(monitor);
            setTracepoint(monitor, processes, plugin, tracepoint);
        }
        for (const auto &variable : plugin.variables)
            VProcess::setVariableForProcesses(VProcess::allProcesses(), variable.first, variable.second);
    }
}

QString PluginManager::breakpointFailureMessage(const PluginDefinition &plugin, const PluginBreakpoint &breakpoint)
{
    // The strings go in through one arg call, which substitutes them in a single pass: a %2 inside
    // a location is left as it is and not replaced by the condition.
    if (!breakpoint.condition.isEmpty())
        return tr("Couldn't set a breakpoint at %1 with condition %2 for the plugin %3.\nThis plugin may not work "
                  "correctly. Please contact the plugin's author or check the plugin documentation for details.")
            .arg(breakpoint.location, breakpoint.condition, plugin.name);
    return tr("Couldn't set a breakpoint at %1 for the plugin %2.\nThis plugin may not work correctly. Please "
              "contact the plugin's author or check the plugin documentation for details.")
        .arg(breakpoint.location, plugin.name);
}

QString PluginManager::tracepointFailureMessage(const PluginDefinition &plugin, const PluginTracepoint &tracepoint)
{
    // Each half gets its own arg call before they are joined, so a percent sequence in the
    // location cannot take the plug-in's name.
    return tr("Couldn't set a tracepoint at \"%0\"").arg(tracepoint.location)
        + tr(" for the plugin \"%0\".\nThis plugin may not work correctly. Please contact the plugin's author or "
             "check the plugin documentation for details.")
              .arg(plugin.name);
}

void PluginManager::reportFailures(BreakpointMonitor *monitor, const QString &message)
{
    // The message is prepared before any failure is known. The slot takes no argument, so the
    // monitor's own error text is dropped and the user sees this message instead. Without a main
    // window the failure is recorded but not shown.
    auto *failed = new PluginBreakpointFailed(monitor, message);
    connect(monitor, &BreakpointMonitor::error, failed, &PluginBreakpointFailed::breakpointFailed);
    // Direct, so that the report reaches the user's error reporting while
    // the failure is being handled; the reporter keeps the exception for
    // receivers further on that are queued.
    if (KyrMainGUI *gui = KyrMainGUI::instance())
        connect(failed, &PluginBreakpointFailed::reportException, gui, &MainGUI::reportException,
                Qt::DirectConnection);
}

void PluginManager::setBreakpoint(BreakpointMonitor *monitor, const ProcessSet &processes,
                                  const PluginDefinition &plugin, const PluginBreakpoint &breakpoint)
{
    // A breakpoint with optErrors gets no reporter, so its failure raises no message. Tracepoints
    // have no such exemption.
    if (breakpoint.optErrors.isEmpty())
        reportFailures(monitor, breakpointFailureMessage(plugin, breakpoint));
    Action *action = BreakpointMonitor::createAction(monitor);
    // The file and line are left blank because the location string gives the position.
    m_records.push_back(std::make_unique<SimpleBreakpoint>(QString(), 0, breakpoint.location, breakpoint.condition,
                                                           SimpleBreakpoint::BreakpointType));
    // The pointer stays valid when m_records grows: the vector moves the unique_ptr, not the
    // record it owns. Language and pending state are set before the record is sent.
    SimpleBreakpoint *record = m_records.back().get();
    record->setLanguage(int(breakpoint.language));
    record->setPending(false);
    VProcess::sendBreakpoint(processes, record, action);
}

void PluginManager::setTracepoint(BreakpointMonitor *monitor, const ProcessSet &processes,
                                  const PluginDefinition &plugin, const PluginTracepoint &tracepoint)
{
    reportFailures(monitor, tracepointFailureMessage(plugin, tracepoint));
    Action *action = BreakpointMonitor::createAction(monitor);
    m_records.push_back(std::make_unique<SimpleBreakpoint>(QString(), 0, tracepoint.location, tracepoint.condition,
                                                           SimpleBreakpoint::TracepointType));
    SimpleBreakpoint *record = m_records.back().get();
    // Unlike a breakpoint, a tracepoint also carries variables, and its pending state is left as
    // constructed.
    record->setVariables(tracepoint.variables);
    record->setLanguage(int(tracepoint.language));
    VProcess::sendBreakpoint(processes, record, action);
}
