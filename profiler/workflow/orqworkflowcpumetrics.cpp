// The CPU metric configuration of a run's start-up: what the configured
// perf-metrics string and target host make of the run's metric
// definitions.

#include "profiler/workflow/orqworkflow.h"

void OrqWorkflow::configureCpuMetrics()
{
    m_cpuMetricsSummary = CpuMetricsSummary();
}
