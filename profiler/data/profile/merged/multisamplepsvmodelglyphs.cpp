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

namespace {

using GlyphSumSpace = MultiSamplePSVModelItem::GlyphSumSpace;

// The bins with samples of a node's glyph over windowCount windows, as its
// builder makes them from the counts under the weights (makeBin gives a
// window's bin, false for a null one), each with the windows that the
// builder's run of stored windows holds after it, and their totals; false
// when no bin holds samples. The builder stores a window for every record,
// null bins too, and a window one or two past a run's end extends it.
template<typename MakeBin>
bool nodeBins(const HitCountsRuns &counts, const QVector<HitCountsScaling> &weights, int windowCount,
              GlyphSumSpace &space, MakeBin makeBin)
{
    space.used = 0;
    space.totals.clear();
    int runLast = -3;
    std::size_t runFirstBin = 0;
    const auto endRun = [&space, &runLast, &runFirstBin] {
        for (std::size_t i = runFirstBin; i < space.used; ++i)
            space.bins[i].runAfter = runLast - space.bins[i].window;
        runFirstBin = space.used;
    };
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        const int window = it.window();
        if (window >= weights.size() || window >= windowCount)
            continue;
        if (window > runLast + 2)
            endRun();
        runLast = window;
        if (space.used == space.bins.size())
            space.bins.emplace_back();
        GlyphSumSpace::WindowBin &made = space.bins[space.used];
        if (!makeBin(*it, weights.at(window), made.bin))
            continue;
        made.window = window;
        space.totals.add(made.bin);
        ++space.used;
    }
    endRun();
    return !space.totals.empty;
}

// TimeGlyphData::add() of a glyph with samples given by nodeBins() to a sum
// that holds samples.
void addNodeBins(TimeGlyphData &sum, const GlyphSumSpace &space)
{
    sum.totals.merge(space.totals);
    const int windowCount = sum.bins.windowCount();
    for (std::size_t i = 0; i < space.used; ++i) {
        const GlyphSumSpace::WindowBin &made = space.bins[i];
        if (made.window < windowCount)
            sum.bins.at(made.window, made.runAfter).merge(made.bin);
    }
}

} // namespace

void MultiSamplePSVModelItem::addCpuTimeGlyphTo(CpuTimeGlyphData &sum, int scope, bool inclusive,
                                                GlyphSumSpace &space) const
{
    const MultiSamplePSVModelRootItem *top = root();
    // An empty sum becomes the node's glyph.
    if (sum.isEmpty() || !top) {
        sum.add(cpuTimeGlyphData(scope, inclusive));
        return;
    }
    const int windowCount = windowCounts().windowCount();
    if (expectedSamples(scope) == 0 || windowCount == 0)
        return;
    const bool held = nodeBins(scopeWindowCounts(scope), top->activitySummaries(scope), windowCount, space,
                               [inclusive](const HitCounts &counts, const HitCountsScaling &weights,
                                           FlatTimeGlyphBin &bin) {
                                   return CpuTimeGlyphData::windowBin(counts, weights, inclusive, bin);
                               });
    if (!held)
        return;
    addNodeBins(sum, space);
    if (sum.threadKind != threadKind())
        sum.threadKind = 0;
    const auto [child, self] = summedChildAndSelfTime(scope);
    sum.childSamples += float(child);
    sum.selfSamples += float(self);
}

void MultiSamplePSVModelItem::addRegionsTimeGlyphTo(RegionsTimeGlyphData &sum, int scope,
                                                    GlyphSumSpace &space) const
{
    const MultiSamplePSVModelRootItem *top = root();
    const HitCountsRuns &counts = scopeWindowRegionCounts(scope);
    const bool noRecords = counts.begin() == counts.end();
    if (!top || (sum.isEmpty() && !noRecords)) {
        sum.add(regionsTimeGlyphData(scope));
        return;
    }
    if (!sum.regionsPhylum)
        sum.regionsPhylum = qSharedPointerDynamicCast<RegionsCategoryPhylum>(top->regionsPhylum());
    if (noRecords) {
        // The node's glyph has no bin: an empty sum takes its window count
        // and its expected samples, a sum with samples stays as it is.
        if (sum.isEmpty()) {
            sum.expectedSamples = expectedSamples(scope);
            sum.totals = TimeGlyphBin();
            sum.bins = TimeGlyphData::Bins(windowCount());
        }
        return;
    }
    // The builder merges a window's bin into the empty one it stores.
    const auto intoEmptyBin = [](const HitCounts &regionCounts, const HitCountsScaling &weights,
                                 FlatTimeGlyphBin &bin) {
        if (!regionsWindowBin(regionCounts, weights, bin))
            return false;
        TimeGlyphBin::raiseTotalToSum(bin.sumOfValues(), bin.total, bin.rescaled);
        return true;
    };
    if (expectedSamples(scope) == 0 || windowCount() == 0
        || !nodeBins(counts, top->regionsByMode(scope), windowCount(), space, intoEmptyBin))
        return;
    addNodeBins(sum, space);
}
