#pragma once

// The CPU metric configuration of a run's start-up: what the configured
// target host and perf-metrics string make of the run's metric
// definitions. It adds the configured perf events' metrics, disables the
// metrics that would count the same hardware twice, and describes the
// result for the configuration summary. The messages it has for the user
// are handed back; the workflow shows them and aborts the start-up when
// asked to.

#include <QList>
#include <QString>

#include "portal/maybe.h"
#include "profiler/data/pmuproberesult.h"
#include "profiler/workflow/orqworkflow.h"

class MetricDefinitions;

struct CpuMetricsStartup
{
    // A critical message: its text and details.
    struct Message {
        QString text;
        QString details;
    };

    QList<Message> messages;  // in the order they arose
    bool aborted = false;     // the start-up must stop
    CpuMetricsSummary summary;
};

// probes: the far side's probe records (PortalUtils::getPmuProbes).
CpuMetricsStartup configureCpuMetrics(MetricDefinitions &definitions, const QString &targetCpuId,
                                      const QString &targetProbeFile, const QString &perfMetrics,
                                      const Maybe<PmuProbeResult> &probes);
