// bench-libs: kyr-util-gui
//
// The hidden sections of a cell-table header, each measured against a bare
// version of the same work in the same run:
//   - BM_IndexMapping: 10^6 conversions between section index and visual
//     position (half each way, random arguments) over a header with 10^5
//     hidden ranges, against std::upper_bound over the sorted range starts
//     with a prefix-sum vector of the hidden lengths;
//   - BM_HideSpan: hiding a run of 10^7 sections that holds one hidden
//     range (the tree swallows that range), among 10^5 ranges elsewhere,
//     against one insertion into a sorted std::vector of the same ranges.
//
// Counter "ratio" is our time over the bare time; the reported time is ours.
// BM_HideSpan runs a fixed number of iterations: each one also puts the
// tree and the vector back, untimed, which costs far more than the hide.

#include "bench/benchsupport.h"
#include "libs/util-gui/hiddenrangetree.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;

struct BareRange
{
    qint64 start;
    qint64 length;
};

// Disjoint, non-touching ranges: range i starts at i * stride + a jitter
// and is 1 to 64 sections long.
std::vector<BareRange> spacedRanges(int count, qint64 stride, qint64 offset)
{
    std::vector<BareRange> ranges;
    ranges.reserve(size_t(count));
    std::uint32_t s = 7;
    for (int i = 0; i < count; ++i) {
        s = s * 1103515245u + 12345u;
        const qint64 length = 1 + qint64((s >> 8) % 64);
        s = s * 1103515245u + 12345u;
        const qint64 jitter = qint64((s >> 8) % std::uint32_t(stride - 2 * 64));
        ranges.push_back({ offset + qint64(i) * stride + jitter, length });
    }
    return ranges;
}

// The bare conversions: starts, and the hidden sections before each range.
struct PrefixSums
{
    std::vector<qint64> starts;
    std::vector<qint64> visualStarts; // start minus the hidden sections before it
    std::vector<qint64> hiddenBefore; // one more entry: the total

    explicit PrefixSums(const std::vector<BareRange> &ranges)
    {
        hiddenBefore.push_back(0);
        for (const BareRange &r : ranges) {
            visualStarts.push_back(r.start - hiddenBefore.back());
            starts.push_back(r.start);
            hiddenBefore.push_back(hiddenBefore.back() + r.length);
        }
    }

    qint64 visualFromLogical(qint64 x) const
    {
        const size_t i = size_t(std::upper_bound(starts.begin(), starts.end(), x) - starts.begin());
        if (i == 0)
            return x;
        const qint64 end = starts[i - 1] + (hiddenBefore[i] - hiddenBefore[i - 1]);
        return x < end ? starts[i - 1] - hiddenBefore[i - 1] : x - hiddenBefore[i];
    }

    qint64 logicalFromVisual(qint64 v) const
    {
        const size_t i = size_t(std::upper_bound(visualStarts.begin(), visualStarts.end(), v) - visualStarts.begin());
        return v + hiddenBefore[i];
    }
};

void BM_IndexMapping(benchmark::State &state)
{
    constexpr int Ranges = 100000;
    constexpr int Mappings = 1000000;
    constexpr qint64 Stride = 10000;
    const std::vector<BareRange> ranges = spacedRanges(Ranges, Stride, 0);
    HiddenRangeTree tree;
    for (const BareRange &r : ranges)
        tree.hideRange(r.start, r.start + r.length - 1);
    const PrefixSums bare(ranges);
    const qint64 sections = qint64(Ranges) * Stride;
    const qint64 visible = sections - bare.hiddenBefore.back();

    benchsupport::Ratio ratio;
    std::uint32_t seed = 1;
    for (auto _ : state) {
        qint64 oursSum = 0;
        qint64 bareSum = 0;
        std::uint32_t s = seed;
        auto start = Clock::now();
        for (int i = 0; i < Mappings; i += 2) {
            s = s * 1103515245u + 12345u;
            oursSum += tree.visualFromLogical(qint64(s) % sections);
            s = s * 1103515245u + 12345u;
            oursSum += tree.logicalFromVisual(qint64(s) % visible);
        }
        const double seconds = secondsSince(start);
        ratio.ours += seconds;
        s = seed;
        start = Clock::now();
        for (int i = 0; i < Mappings; i += 2) {
            s = s * 1103515245u + 12345u;
            bareSum += bare.visualFromLogical(qint64(s) % sections);
            s = s * 1103515245u + 12345u;
            bareSum += bare.logicalFromVisual(qint64(s) % visible);
        }
        ratio.baseline += secondsSince(start);
        seed = s;
        if (oursSum != bareSum) {
            state.SkipWithError("the tree and the prefix sums disagree");
            break;
        }
        benchmark::DoNotOptimize(oursSum);
        state.SetIterationTime(seconds);
    }
    ratio.report(state);
}
BENCHMARK(BM_IndexMapping)->UseManualTime()->Unit(benchmark::kMillisecond);

bool startsBefore(const BareRange &a, const BareRange &b)
{
    return a.start < b.start;
}

void BM_HideSpan(benchmark::State &state)
{
    constexpr int Ranges = 100000;
    constexpr qint64 Span = 10000000;
    // The other ranges lie after the span; one range sits inside it.
    const BareRange inside{ Span / 2, 10 };
    const std::vector<BareRange> others = spacedRanges(Ranges, 1000, 2 * Span);
    HiddenRangeTree tree;
    for (const BareRange &r : others)
        tree.hideRange(r.start, r.start + r.length - 1);
    std::vector<BareRange> bare = others;
    const BareRange spanRange{ 0, Span };

    benchsupport::Ratio ratio;
    for (auto _ : state) {
        tree.hideRange(inside.start, inside.start + inside.length - 1);
        auto start = Clock::now();
        tree.hideRange(0, Span - 1);
        const double seconds = secondsSince(start);
        ratio.ours += seconds;
        start = Clock::now();
        bare.insert(std::upper_bound(bare.begin(), bare.end(), spanRange, startsBefore), spanRange);
        ratio.baseline += secondsSince(start);
        benchmark::DoNotOptimize(bare.data());
        // Back to the starting state, untimed.
        tree.showRange(0, Span - 1);
        bare.erase(bare.begin());
        state.SetIterationTime(seconds);
    }
    if (tree.ranges().size() != int(others.size()) || !tree.checkInvariants())
        state.SkipWithError("the tree lost its other ranges");
    ratio.report(state);
}
BENCHMARK(BM_HideSpan)->Iterations(2000)->UseManualTime()->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runBenchmarks(argc, argv);
}
