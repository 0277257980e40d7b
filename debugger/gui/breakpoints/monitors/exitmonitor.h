#pragma once

// Turns the configuration's default stops into breakpoints at fixed
// functions (exit, abort, the MPI abort functions, exception throw and
// catch), one named monitor each, and into the backend's stop-on-fork,
// stop-on-exec and stop-on-kernel-launch switches. A stop at one of its
// breakpoints is reported as processForked with a message. This base
// switches everything off; the debugger's KyrExitMonitor follows the
// configuration.

#include "common/processset.h"
#include "debugger/gui/control/breakpointhitlistener.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>

class NamedBreakpointMonitor;

class ExitMonitor : public QObject, public BreakpointHitListener
{
    Q_OBJECT

public:
    explicit ExitMonitor(QObject *parent);
    ~ExitMonitor() override;

    // The watched functions in the order the stops visit them.
    static const QStringList &functionNames();

    // Brings the processes into line with the settings.
    virtual void applyStops(ProcessSet processes);
    void breakpointHit(ProcessSet processes, BreakpointMonitor *monitor) override;

    // The ids of the "exit" and "_exit" breakpoints (-1 without a monitor).
    virtual QList<int> exitBreakpointIds() const;
    // Ranks renumbered: the watched processes and every monitor's sets.
    Q_INVOKABLE void mapRanks(const QMap<int, int> &oldToNew);

    ProcessSet watchedProcesses() const { return m_watched; }
    NamedBreakpointMonitor *monitor(const QString &name) const;

signals:
    void processForked(ProcessSet pset, QString message);

public slots:
    // Creates the monitors when missing and applies the stops to the live
    // processes not yet watched.
    void numProcsChanged(int oldTotal, int newTotal);

protected slots:
    void configChanged(QString key);

protected:
    void createMonitors();
    void ensureMonitor(const QString &name);
    // Adds the name's breakpoint where it is missing (and was not refused),
    // or deletes it where it is held.
    void setWatched(const ProcessSet &processes, const QString &name, bool watched);
    void setWatchedProcesses(const ProcessSet &processes) { m_watched = processes; }

private:
    ProcessSet m_watched;
    QMap<QString, QPointer<NamedBreakpointMonitor>> m_monitors;
};
