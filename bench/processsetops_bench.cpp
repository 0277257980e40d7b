// bench-libs: corveth-common
//
// Union, intersection and difference of two process sets of jobs of 10^3 to
// 10^6 ranks (all ranks, every other rank, a random half), each against a
// bare merge of the same ranges held in sorted std::vectors, run in the same
// iteration. The second operand is the same shape shifted by half the job, so
// that half of each set overlaps the other.
//
// Counters: "ratio" is our time over the bare time (the reported time is
// ours, per iteration); "ns_per_op" and "bare_ns_per_op" are the times of one
// operation; "bytes_per_range" is the heap our result holds per listed range, and
// "bare_bytes_per_range" the same for the bare result vector.

#include "bench/rankshapes.h"
#include "common/processset.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using rankshapes::Ranges;

ProcessSet setOf(const Ranges &ranges)
{
    ProcessSet s;
    for (const auto &r : ranges)
        s.addRange(r.first, r.second);
    return s;
}

Ranges rangesOf(const ProcessSet &s)
{
    return Ranges(s.rangesBegin(), s.rangesEnd());
}

// ------------------------------------------------ bare merges of vectors

Ranges bareUnion(const Ranges &a, const Ranges &b)
{
    Ranges out;
    out.reserve(a.size() + b.size());
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() || j != b.end()) {
        const bool fromA = j == b.end() || (i != a.end() && i->first <= j->first);
        const auto &r = fromA ? *i++ : *j++;
        if (!out.empty() && r.first <= out.back().second)
            out.back().second = std::max(out.back().second, r.second);
        else
            out.push_back(r);
    }
    return out;
}

Ranges bareIntersection(const Ranges &a, const Ranges &b)
{
    Ranges out;
    out.reserve(a.size() + b.size());
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        const int lo = std::max(i->first, j->first);
        const int hi = std::min(i->second, j->second);
        if (lo < hi)
            out.emplace_back(lo, hi);
        if (i->second < j->second)
            ++i;
        else
            ++j;
    }
    return out;
}

Ranges bareDifference(const Ranges &a, const Ranges &b)
{
    Ranges out;
    out.reserve(a.size() + b.size());
    auto j = b.begin();
    for (const auto &r : a) {
        int from = r.first;
        while (j != b.end() && j->second <= from)
            ++j;
        for (auto k = j; k != b.end() && k->first < r.second; ++k) {
            if (k->first > from)
                out.emplace_back(from, k->first);
            from = std::max(from, k->second);
        }
        if (from < r.second)
            out.emplace_back(from, r.second);
    }
    return out;
}

// ------------------------------------------------------------ the runs

enum Operation { Union, Intersection, Difference };

ProcessSet ours(Operation op, const ProcessSet &a, const ProcessSet &b)
{
    switch (op) {
    case Union:
        return a.united(b);
    case Intersection:
        return a.intersected(b);
    default:
        return a.subtracted(b);
    }
}

Ranges bare(Operation op, const Ranges &a, const Ranges &b)
{
    switch (op) {
    case Union:
        return bareUnion(a, b);
    case Intersection:
        return bareIntersection(a, b);
    default:
        return bareDifference(a, b);
    }
}

void runOperation(benchmark::State &state, Operation op)
{
    const int shape = int(state.range(0));
    const int ranks = int(state.range(1));
    const Ranges a = rankshapes::operandA(shape, ranks);
    const Ranges b = rankshapes::operandB(shape, ranks);
    const ProcessSet sa = setOf(a);
    const ProcessSet sb = setOf(b);

    // Both roads must give the same ranges, and each result's heap is
    // measured while it is the only thing allocated.
    const long long before = rankshapes::heapBytesNow();
    const ProcessSet probe = ours(op, sa, sb);
    const long long oursBytes = rankshapes::heapBytesNow() - before;
    const Ranges expected = bare(op, a, b);
    if (rangesOf(probe) != expected) {
        state.SkipWithError("the set operation and the bare merge disagree");
        return;
    }
    const long long bareBefore = rankshapes::heapBytesNow();
    const Ranges bareProbe = bare(op, a, b);
    const long long bareBytes = rankshapes::heapBytesNow() - bareBefore;

    const int repeats = rankshapes::repeatsFor([&] { benchmark::DoNotOptimize(ours(op, sa, sb)); });
    rankshapes::StopWatch oursTime;
    rankshapes::StopWatch bareTime;
    for (auto _ : state) {
        oursTime.start();
        for (int i = 0; i < repeats; ++i) {
            ProcessSet result = ours(op, sa, sb);
            benchmark::DoNotOptimize(result);
        }
        const double seconds = oursTime.stop();
        bareTime.start();
        for (int i = 0; i < repeats; ++i) {
            Ranges result = bare(op, a, b);
            benchmark::DoNotOptimize(result.data());
        }
        bareTime.stop();
        state.SetIterationTime(seconds);
    }
    rankshapes::report(state, oursTime, bareTime, shape, repeats);
    const double listed = double(std::max<size_t>(1, expected.size()));
    state.counters["ranges"] = double(expected.size());
    state.counters["bytes_per_range"] = double(oursBytes) / listed;
    state.counters["bare_bytes_per_range"] = double(bareBytes) / listed;
}

void BM_Union(benchmark::State &state)
{
    runOperation(state, Union);
}
BENCHMARK(BM_Union)->Apply(rankshapes::shapesAndSizes)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Intersection(benchmark::State &state)
{
    runOperation(state, Intersection);
}
BENCHMARK(BM_Intersection)->Apply(rankshapes::shapesAndSizes)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Difference(benchmark::State &state)
{
    runOperation(state, Difference);
}
BENCHMARK(BM_Difference)->Apply(rankshapes::shapesAndSizes)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
