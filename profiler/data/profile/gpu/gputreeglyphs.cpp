// The time glyphs of the merged GPU trees' nodes: the kernel tree's stall
// weights and the memory-transfer tree's hits, one bin per window of the
// range in which the node holds data.

#include "common/envswitches.h"
#include "profiler/data/profile/glyphs/gpumemorytransfertimeglyphdata.h"
#include "profiler/data/profile/glyphs/gputimeglyphdata.h"
#include "profiler/data/profile/gpu/multisamplegpumemorytransferpsvmodelitem.h"
#include "profiler/data/profile/gpu/multisamplegpupsvmodelitem.h"
#include "profiler/gui/categories/gpumemorytransfercategoryphylum.h"

GpuTimeGlyphData MultiSampleGpuPSVModelItem::gpuTimeGlyphData() const
{
    const MultiSampleGpuPSVModelRootItem *tree = root();
    GpuTimeGlyphData glyph(tree->cudaUsed());
    glyph.expectedSamples = qint64(tree->expectedSamples());
    glyph.binCapacity = tree->processCount();
    glyph.bins.resize(m_windowStallCounts.windowCount());
    for (auto cell = m_windowStallCounts.begin(); cell != m_windowStallCounts.end(); ++cell) {
        if (cell->isZero())
            continue;
        QMap<GpuProfilerStallReason, double> weights;
        for (auto it = cell->weights().cbegin(); it != cell->weights().cend(); ++it)
            weights.insert(GpuProfilerStallReason(it.key()), it.value());
        glyph.bins.at(cell.window(), -1) = glyph.windowBin(weights);
    }
    glyph.updateTotals();
    return glyph;
}

GpuMemoryTransferTimeGlyphData MultiSampleGpuMemoryTransferPSVModelItem::timeGlyphData() const
{
    const MultiSampleGpuMemoryTransferPSVModelRootItem *tree = root();
    GpuMemoryTransferTimeGlyphData glyph;
    glyph.expectedSamples = qint64(tree->selectionCapacity());
    glyph.bins.resize(tree->windowCount());
    const float capacity = float(tree->windowCapacity());
    // Scales small amounts of transfer up to where they show; read on every
    // call so that a change takes effect at the next paint.
    const float zoom = float(envInt(envSwitchName("ZOOM_GPU_MEMORY_TRANSFER_GLYPHS"), 1));
    const CategoryRef transfer = GpuMemoryTransferCategoryPhylum::instance()->memoryTransfer;
    const QString hitsName = QLatin1String(kGpuMemHitsMetric);
    for (auto cell = m_windowMetrics.begin(); cell != m_windowMetrics.end(); ++cell) {
        if (cell->isEmpty())
            continue;
        const MetricValue hits = cell->value(hitsName).sum();
        const float zoomed = float(hits.isUndefined() ? 0 : hits.toUInt64()) * zoom;
        QMap<CategoryRef, float> values;
        values.insert(transfer, capacity > zoomed ? zoomed : capacity);
        glyph.bins.at(cell.window(), -1) = TimeGlyphBin(values, capacity, false);
    }
    glyph.updateTotals();
    return glyph;
}
