/*
 * Derives the catalogue directory; the leading :: reaches the free function that the member's name
 * hides.
 */
#include "profiler/cpumetrics/cpumetricconfiguration.h"

#include "profiler/data/pmueventcatalogue.h"

CpuMetricConfiguration::CpuMetricConfiguration(const QString &metricsDirectory)
    : pmuEventsDirectory(::pmuEventsDirectory(metricsDirectory))
{
}
