// The merged trees and metric models of a window range: a placeholder
// until the merged trees land. Every builder gives null.

#include "profiler/data/profile/profilerdata.h"

void ProfilerData::clampWindowRange(int &first, int &last) const
{
    const int n = numSampleWindows();
    if (first < 0 || first >= n)
        first = 0;
    if (last < 0 || last >= n)
        last = n - 1;
}

MultiSamplePSVModelRootItem *ProfilerData::buildCpuTree(ProjectFilesIndex *, int, int, int, int,
                                                       MultiSamplePSVModelRootItem **, MultiSamplePSVModelRootItem **,
                                                       RegionsCategorisationPolicy *,
                                                       MultiSamplePSVModelProgress *) const
{
    return nullptr;
}

MultiSampleGpuPSVModelRootItem *ProfilerData::buildGpuTree(int, int, MultiSamplePSVModelProgress *) const
{
    return nullptr;
}

MultiSampleGpuMemoryTransferPSVModelRootItem *ProfilerData::buildGpuMemoryTransferTree(int, int,
                                                                                       MultiSamplePSVModelProgress *) const
{
    return nullptr;
}

MetricModel *ProfilerData::metricModel(const QString &, QObject *, int, int) const
{
    return nullptr;
}
