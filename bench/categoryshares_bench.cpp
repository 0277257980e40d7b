// bench-libs: corveth-profiler-categories
//
// The glyph column summaries: a CPU time glyph of 1,000 bins, each holding a
// value for every one of the 23 activity categories, painted into 170 pixel
// columns; for each column CategoryShares::accumulate sums the column's bins
// per category and colourStops turns the sums into the column's coloured
// segments. Against a plain loop summing the same bins per category into a
// float array (the bins' values read in map order, no lookup), in the same
// iteration. The "ratio" counter is our time over the baseline's; the
// reported time is ours.

#include "bench/benchsupport.h"
#include "profiler/gui/categories/applicationactivitycategoryphylum.h"
#include "profiler/gui/categories/categoryshares.h"
#include "profiler/gui/categories/timeglyphdatacategoryinfo.h"

#include <benchmark/benchmark.h>

#include <QVector>

#include <array>

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;

constexpr int kBins = 1000;
constexpr int kCategories = 23;
constexpr int kColumns = 170;
constexpr int kColumnHeight = 18;
// Rounds of painting the glyph a timed pass makes.
constexpr int kRounds = 200;

quint64 nextRandom(quint64 &state)
{
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

const TimeGlyphBins &glyphBins()
{
    static const TimeGlyphBins bins = [] {
        const CategoryList &categories = ApplicationActivityCategoryPhylum::instance()->categories();
        TimeGlyphBins made(kBins);
        quint64 state = 2463534242ull;
        for (int b = 0; b < kBins; ++b) {
            QMap<CategoryRef, float> values;
            for (CategoryRef category : categories)
                values.insert(category, float(nextRandom(state) % 1000) / 250.0f);
            made.at(b) = TimeGlyphBin(values, 64, b % 50 == 7);
        }
        return made;
    }();
    return bins;
}

// The bins of a column, as the glyph painter splits them.
void columnBins(int column, int &first, int &last)
{
    first = column * kBins / kColumns;
    last = (column + 1) * kBins / kColumns - 1;
}

qint64 paintOurs(const TimeGlyphBins &bins, const TimeGlyphDataCategoryInfo *info,
                 QVector<GlyphColourStop> &stops)
{
    qint64 checksum = 0;
    for (int column = 0; column < kColumns; ++column) {
        int first = 0;
        int last = 0;
        columnBins(column, first, last);
        CategoryShares shares;
        float covered = 0;
        CategoryShares::accumulate(shares, bins, kBins, 64 * kBins, info, first, last, &covered);
        shares.colourStops(stops, kColumnHeight, covered, info);
        checksum += stops.constLast().height;
    }
    return checksum;
}

qint64 paintBaseline(const TimeGlyphBins &bins)
{
    qint64 checksum = 0;
    for (int column = 0; column < kColumns; ++column) {
        int first = 0;
        int last = 0;
        columnBins(column, first, last);
        std::array<float, kCategories> sums{};
        for (auto it = bins.lowerBound(first); it != bins.end() && it.window() <= last; ++it) {
            int k = 0;
            for (float value : it->values)
                sums[std::size_t(k++)] += value;
        }
        float total = 0;
        for (float sum : sums)
            total += sum;
        checksum += qint64(total);
    }
    return checksum;
}

void BM_CategorySharesColumns(benchmark::State &state)
{
    const TimeGlyphBins &bins = glyphBins();
    const TimeGlyphDataCategoryInfo *info = CpuTimeGlyphDataCategoryInfo::instance();
    QVector<GlyphColourStop> stops;
    benchsupport::Ratio ratio;
    for (auto _ : state) {
        auto start = Clock::now();
        for (int round = 0; round < kRounds; ++round)
            benchmark::DoNotOptimize(paintBaseline(bins));
        ratio.baseline += secondsSince(start);

        start = Clock::now();
        for (int round = 0; round < kRounds; ++round)
            benchmark::DoNotOptimize(paintOurs(bins, info, stops));
        const double elapsed = secondsSince(start);
        ratio.ours += elapsed;
        state.SetIterationTime(elapsed);
    }
    ratio.report(state);
    state.counters["us_per_glyph"] = ratio.ours / double(state.iterations()) / kRounds * 1e6;
}

} // namespace

BENCHMARK(BM_CategorySharesColumns)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return benchsupport::runBenchmarks(argc, argv);
}
