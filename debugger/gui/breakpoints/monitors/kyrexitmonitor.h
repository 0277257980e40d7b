#pragma once

// The debugger's exit monitor: the default stops follow the configuration
// (stop at exit, at abort, on throw, on catch, on fork, on exec and on a
// CUDA kernel launch).

#include "debugger/gui/breakpoints/monitors/exitmonitor.h"

class KyrExitMonitor : public ExitMonitor
{
    Q_OBJECT

public:
    explicit KyrExitMonitor(QObject *parent);

    void applyStops(ProcessSet processes) override;

    // Whether the configuration watches the function.
    static bool isWatched(const QString &name);
};
