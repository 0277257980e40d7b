// The time glyphs of a merged-tree node: one bin per window that holds
// samples, from the node's counts under the root's weights of the window.

#include "profiler/data/profile/glyphs/cputimeglyphdata.h"
#include "profiler/data/profile/glyphs/regionstimeglyphdata.h"
#include "profiler/data/profile/merged/multisamplepsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/gui/categories/hitcountsscaling.h"
#include "profiler/gui/categories/regionscategoryphylum.h"

CpuTimeGlyphData MultiSamplePSVModelItem::cpuTimeGlyphData(int scope, bool inclusive) const
{
    CpuTimeGlyphData glyph;
    glyph.bins = TimeGlyphData::Bins(windowCounts().windowCount());
    glyph.expectedSamples = expectedSamples(scope);
    glyph.scope = quint32(scope);
    glyph.threadKind = threadKind();
    if (const MultiSamplePSVModelRootItem *top = root()) {
        const QVector<HitCountsScaling> &weights = top->activitySummaries(scope);
        const HitCountsRuns &counts = scopeWindowCounts(scope);
        for (auto it = counts.begin(); it != counts.end(); ++it) {
            if (it.window() >= weights.size() || it.window() >= glyph.bins.windowCount())
                continue;
            glyph.bins.at(it.window()) = CpuTimeGlyphData::windowBin(*it, weights.at(it.window()), inclusive);
        }
    }
    glyph.updateTotals();
    // Asked of every node at a line of a file: summed, not kept.
    const auto [child, self] = summedChildAndSelfTime(scope);
    glyph.childSamples = float(child);
    glyph.selfSamples = float(self);
    return glyph;
}

RegionsTimeGlyphData MultiSamplePSVModelItem::regionsTimeGlyphData(int scope) const
{
    const MultiSamplePSVModelRootItem *top = root();
    RegionsTimeGlyphData glyph(top ? qSharedPointerDynamicCast<RegionsCategoryPhylum>(top->regionsPhylum())
                                   : QSharedPointer<RegionsCategoryPhylum>());
    glyph.bins = TimeGlyphData::Bins(windowCount());
    glyph.expectedSamples = expectedSamples(scope);
    glyph.scope = quint32(scope);
    if (top) {
        const QVector<HitCountsScaling> &weights = top->regionsByMode(scope);
        const HitCountsRuns &counts = scopeWindowRegionCounts(scope);
        for (auto it = counts.begin(); it != counts.end(); ++it) {
            if (it.window() >= weights.size() || it.window() >= glyph.bins.windowCount())
                continue;
            regionsWindowFiller(glyph.bins.at(it.window()), *it, weights.at(it.window()));
        }
    }
    glyph.updateTotals();
    return glyph;
}
