#pragma once

// What the perf-metrics dialog is given and what it hands back: the probed
// target hosts, the event catalogue directory, the current host and one
// perf-metrics string per host, keyed by the host's probe file.

#include "profiler/data/pmuproberesult.h"

#include <QDir>
#include <QList>
#include <QMap>
#include <QString>

class CpuMetricConfiguration
{
public:
    CpuMetricConfiguration() = default;
    // Starts empty, with the catalogue under the installation's metrics
    // directory ("<metricsDirectory>/pmu-events").
    explicit CpuMetricConfiguration(const QString &metricsDirectory);

    QList<PmuTargetCpu> targetHosts;        // in the probe result's order
    QString probeText;                      // carried unchanged, never shown
    QDir pmuEventsDirectory{QString()};
    QString selectedHost;                   // probe file of the current host; empty: none
    QMap<QString, QString> perfMetricsByHost;
    QString cpuNameOverride;                // shown for every host instead of the catalogue's name
};
