#include "profiler/data/profile/glyphs/timeglyphdata.h"

#include "profiler/data/profile/glyphs/cputimeglyphdata.h"
#include "profiler/data/profile/glyphs/gpumemorytransfertimeglyphdata.h"
#include "profiler/data/profile/glyphs/gputimeglyphdata.h"
#include "profiler/data/profile/glyphs/regionstimeglyphdata.h"
#include "config/kyrconfig.h"
#include "config/orqconfig.h"
#include "profiler/gui/categories/categoryphylum.h"
#include "profiler/gui/categories/categoryshares.h"
#include "profiler/gui/categories/timeglyphdatacategoryinfo.h"

#include <algorithm>

namespace {

// Models hand glyphs out in item-data roles and views read them back by
// type; the four kinds are known under their class names from the start.
void registerTimeGlyphMetaTypes()
{
    qRegisterMetaType<CpuTimeGlyphData>("CpuTimeGlyphData");
    qRegisterMetaType<GpuTimeGlyphData>("GpuTimeGlyphData");
    qRegisterMetaType<GpuMemoryTransferTimeGlyphData>("GpuMemoryTransferTimeGlyphData");
    qRegisterMetaType<RegionsTimeGlyphData>("RegionsTimeGlyphData");
    registerCategoryRefMetaType();
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(registerTimeGlyphMetaTypes)

TimeGlyphData::~TimeGlyphData() = default;

bool TimeGlyphData::isEmpty() const
{
    return expectedSamples == 0 || totals.empty || bins.windowCount() == 0;
}

int TimeGlyphData::binCount() const
{
    return bins.windowCount();
}

void TimeGlyphData::updateTotals()
{
    TimeGlyphBin sum = bins.emptyValue();
    for (const TimeGlyphBin &bin : bins)
        sum += bin;
    totals = sum;
}

void TimeGlyphData::add(const TimeGlyphData &other)
{
    if (isEmpty()) {
        expectedSamples = other.expectedSamples;
        totals = other.totals;
        bins = other.bins;
        return;
    }
    if (other.isEmpty())
        return;
    totals.merge(other.totals);
    mergeBins(other.bins);
}

// The other's stored bins are visited in window order. A window that no run
// here holds is created for as many windows as the other's run goes on, up
// to the next run here; the window count stays (windows beyond it, of a
// glyph of a longer range, are left out).
void TimeGlyphData::mergeBins(const Bins &other)
{
    const int windowCount = bins.windowCount();
    for (const auto &run : other.runs()) {
        const int size = run.size();
        for (int i = 0; i < size; ++i) {
            const TimeGlyphBin &bin = run.values[std::size_t(i)];
            const int window = run.firstWindow + i;
            if (bin.empty || window < 0)
                continue;
            if (window >= windowCount)
                break;
            bins.at(window, size - i - 1).merge(bin);
        }
    }
}

int TimeGlyphData::rescaledBinCount() const
{
    int count = 0;
    for (const auto &run : bins.runs())
        for (const TimeGlyphBin &bin : run.values)
            if (bin.rescaled && bin.sumOfValues() > 0)
                ++count;
    return count;
}

bool TimeGlyphData::isInsignificant(double threshold) const
{
    if (totals.empty)
        return true;
    if (expectedSamples == 0)
        return false;
    return double(totals.sumOfValues()) / double(expectedSamples) < std::clamp(threshold, 0.0, 1.0);
}


bool TimeGlyphData::isInsignificant() const
{
    return isInsignificant(OrqConfig::configuredInsignificantNodeThreshold());
}

QString TimeGlyphData::shareSummary(bool, int, int) const
{
    return QString();
}

void accumulateCategoryShares(CategoryShares &shares, const TimeGlyphData &glyph, int firstBin, int lastBin,
                              float *covered)
{
    // A glyph without windows or without category information covers
    // nothing (and the share of its range would be 0 / 0).
    if (glyph.binCount() <= 0 || !glyph.categoryInfo()) {
        if (covered)
            *covered = 0;
        return;
    }
    CategoryShares::accumulate(shares, glyph.bins, glyph.binCount(), glyph.expectedSamples, glyph.categoryInfo(),
                               firstBin, lastBin, covered);
}
