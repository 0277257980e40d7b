/*
 * Keeps one child monitor per watched function and adds or deletes its breakpoint as processes
 * come and settings change. numProcsChanged creates the monitors before it calls the virtual
 * applyStops, which goes through setWatched for each name; a name without a monitor is skipped
 * there. A monitor's hits come back through breakpointHit, since this object is its parent, and
 * leave as processForked.
 */
#include "debugger/gui/breakpoints/monitors/exitmonitor.h"

#include "config/kyrconfig.h"
#include "debugger/gui/breakpoints/monitors/namedbreakpointmonitor.h"
#include "debugger/model/vprocess.h"

ExitMonitor::ExitMonitor(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("ExitMonitor"));
    if (KyrConfig *config = KyrConfig::instance())
        config->connectChanged(QStringLiteral("stops"), this, SLOT(configChanged(QString)));
}

ExitMonitor::~ExitMonitor() = default;

const QStringList &ExitMonitor::functionNames()
{
    // KyrExitMonitor::isWatched picks the setting by position in this list, so inserting, removing
    // or moving a name can change which setting governs the others.
    static const QStringList names{
        QStringLiteral("exit"),         QStringLiteral("_exit"),           QStringLiteral("abort"),
        QStringLiteral("MPIR_Errors_are_fatal"), QStringLiteral("MPID_Abort"), QStringLiteral("MPI_Abort"),
        QStringLiteral("ompi_mpi_abort"), QStringLiteral("__cxa_throw"),  QStringLiteral("__cxa_rethrow"),
        QStringLiteral("__pgCC_throw"), QStringLiteral("__pgCC_rethrow"),  QStringLiteral("__cxa_begin_catch"),
        QStringLiteral("__exception_caught"), QStringLiteral("__DoThrowV6")};
    return names;
}

NamedBreakpointMonitor *ExitMonitor::monitor(const QString &name) const
{
    return m_monitors.value(name).data();
}

void ExitMonitor::createMonitors()
{
    for (const QString &name : functionNames())
        ensureMonitor(name);
}

void ExitMonitor::ensureMonitor(const QString &name)
{
    if (!m_monitors.contains(name))
        m_monitors.insert(name, new NamedBreakpointMonitor(this, name));
}

void ExitMonitor::setWatched(const ProcessSet &processes, const QString &name, bool watched)
{
    NamedBreakpointMonitor *monitor = m_monitors.value(name).data();
    if (!monitor)
        return;
    if (watched) {
        // Refused processes are skipped as well: with 0-3 asked for, 0 and 1 added and 3 refused,
        // only 2 is sent the breakpoint.
        const ProcessSet targets =
            processes.subtracted(monitor->addedProcesses()).subtracted(monitor->failedProcesses());
        VProcess::sendBreakpoint(targets, monitor->breakpoint(), BreakpointMonitor::createAction(monitor));
        return;
    }
    // Taken before removeProcesses, which drops these ranks from the added set and would leave no
    // holder to delete from. That call also forgets refusals, so switching the stop on again
    // retries those processes.
    const ProcessSet holders = processes.intersected(monitor->addedProcesses());
    if (!processes.isEmpty())
        monitor->removeProcesses(processes);
    if (!holders.isEmpty())
        VProcess::deleteBreakpoint(holders, monitor->breakpoint()->id());
}

void ExitMonitor::applyStops(ProcessSet processes)
{
    for (const QString &name : functionNames())
        setWatched(processes, name, false);
    VProcess::setStopOnFork(processes, false);
    VProcess::setStopOnExec(processes, false);
    m_watched = processes;
}

void ExitMonitor::numProcsChanged(int, int)
{
    const ProcessSet live = VProcess::allProcesses().subtracted(VProcess::finishedProcesses());
    createMonitors();
    applyStops(live.subtracted(m_watched));
}

void ExitMonitor::configChanged(QString key)
{
    // Applied to every unfinished process, watched or not, because the setting itself changed.
    if (key == QLatin1String("stops"))
        applyStops(VProcess::allProcesses().subtracted(VProcess::finishedProcesses()));
}

void ExitMonitor::breakpointHit(ProcessSet processes, BreakpointMonitor *hit)
{
    auto *named = qobject_cast<NamedBreakpointMonitor *>(hit);
    if (!named)
        return;
    QString message = tr("Program stopped at %1.").arg(named->name());
    if (named->name() == QLatin1String("abort"))
        message += QLatin1Char('\n') + tr("Check the Input/Output view for error messages.");
    emit processForked(processes, message);
}

QList<int> ExitMonitor::exitBreakpointIds() const
{
    QList<int> ids;
    for (const char *name : {"exit", "_exit"}) {
        // A missing monitor still fills its place with -1, so the first entry stays exit and the
        // second _exit.
        NamedBreakpointMonitor *monitor = m_monitors.value(QLatin1String(name)).data();
        ids << (monitor ? monitor->breakpointId() : -1);
    }
    return ids;
}

void ExitMonitor::mapRanks(const QMap<int, int> &oldToNew)
{
    m_watched.remapRanks(oldToNew);
    for (const QPointer<NamedBreakpointMonitor> &monitor : qAsConst(m_monitors)) {
        if (monitor)
            monitor->mapRanks(oldToNew);
    }
}
