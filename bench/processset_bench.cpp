// bench-libs: corveth-common
//
// Process sets of jobs of 10^3 to 10^6 ranks (all ranks, every other rank, a
// random half), each measured against a bare version of the same work in
// the same iteration:
//   - BM_Contains: 10000 membership tests of random ranks, against
//     std::lower_bound over a sorted std::vector of the members;
//   - BM_ParseString: reading the machine form of the set, against one pass
//     over the same text that reads the numbers and pushes the ranges into a
//     std::vector (the bare road trusts the text and checks nothing);
//   - BM_BuildByAdd: adding the ranges one at a time in ascending order,
//     against push_back into a std::vector.
//
// Counters: "ratio" is our time over the bare time (the reported time is
// ours, per iteration); "ns_per_op" and "bare_ns_per_op" are the times of one
// operation; "bytes_per_range" is the heap the set holds per listed range,
// "bare_bytes_per_range" the same for the bare vector.

#include "bench/rankshapes.h"
#include "common/processset.h"

#include <benchmark/benchmark.h>

#include <QString>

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

void BM_Contains(benchmark::State &state)
{
    const int shape = int(state.range(0));
    const int ranks = int(state.range(1));
    const std::vector<int> members = rankshapes::members(shape, ranks, 0, 11);
    const ProcessSet set = setOf(rankshapes::rangesOf(members));
    constexpr int Probes = 10000;

    rankshapes::StopWatch ours;
    rankshapes::StopWatch bare;
    unsigned seed = 1;
    for (auto _ : state) {
        int oursHits = 0;
        int bareHits = 0;
        unsigned s = seed;
        ours.start();
        for (int i = 0; i < Probes; ++i) {
            s = s * 1103515245u + 12345u;
            oursHits += set.contains(int((s >> 8) % unsigned(ranks)));
        }
        const double seconds = ours.stop();
        s = seed;
        bare.start();
        for (int i = 0; i < Probes; ++i) {
            s = s * 1103515245u + 12345u;
            const int rank = int((s >> 8) % unsigned(ranks));
            const auto it = std::lower_bound(members.begin(), members.end(), rank);
            bareHits += it != members.end() && *it == rank;
        }
        bare.stop();
        seed = s;
        if (oursHits != bareHits) {
            state.SkipWithError("contains() and the sorted vector disagree");
            break;
        }
        benchmark::DoNotOptimize(oursHits);
        state.SetIterationTime(seconds);
    }
    rankshapes::report(state, ours, bare, shape, Probes);
}
BENCHMARK(BM_Contains)->Apply(rankshapes::shapesAndSizes)->UseManualTime()->Unit(benchmark::kNanosecond);

// Reads "a" and "a-b" items of a well-formed text into ranges, the way a
// program that trusts its input would.
Ranges bareParse(const QString &text)
{
    Ranges out;
    const QChar *p = text.constData();
    const QChar *const end = p + text.size();
    auto number = [&p, end] {
        const bool negative = p != end && *p == QLatin1Char('-');
        if (negative)
            ++p;
        int n = 0;
        for (; p != end && p->unicode() >= '0' && p->unicode() <= '9'; ++p)
            n = n * 10 + (p->unicode() - '0');
        return negative ? -n : n;
    };
    while (p != end) {
        const int first = number();
        int last = first;
        if (p != end && *p == QLatin1Char('-')) {
            ++p;
            last = number();
        }
        out.emplace_back(first, last + 1);
        if (p != end)
            ++p;  // the comma
    }
    return out;
}

void BM_ParseString(benchmark::State &state)
{
    const int shape = int(state.range(0));
    const int ranks = int(state.range(1));
    const Ranges ranges = rankshapes::operandA(shape, ranks);
    const QString text = setOf(ranges).toString();

    const long long before = rankshapes::heapBytesNow();
    const ProcessSet probe(text);
    const long long oursBytes = rankshapes::heapBytesNow() - before;
    if (Ranges(probe.rangesBegin(), probe.rangesEnd()) != ranges || bareParse(text) != ranges) {
        state.SkipWithError("the set read back differs");
        return;
    }
    const long long bareBefore = rankshapes::heapBytesNow();
    const Ranges bareProbe = bareParse(text);
    const long long bareBytes = rankshapes::heapBytesNow() - bareBefore;

    const int repeats = rankshapes::repeatsFor([&] { benchmark::DoNotOptimize(ProcessSet(text)); });
    rankshapes::StopWatch ours;
    rankshapes::StopWatch bare;
    for (auto _ : state) {
        ours.start();
        for (int i = 0; i < repeats; ++i) {
            ProcessSet read(text);
            benchmark::DoNotOptimize(read);
        }
        const double seconds = ours.stop();
        bare.start();
        for (int i = 0; i < repeats; ++i) {
            Ranges read = bareParse(text);
            benchmark::DoNotOptimize(read.data());
        }
        bare.stop();
        state.SetIterationTime(seconds);
    }
    rankshapes::report(state, ours, bare, shape, repeats);
    const double listed = double(std::max<size_t>(1, ranges.size()));
    state.counters["ranges"] = double(ranges.size());
    state.counters["bytes_per_range"] = double(oursBytes) / listed;
    state.counters["bare_bytes_per_range"] = double(bareBytes) / listed;
}
BENCHMARK(BM_ParseString)->Apply(rankshapes::shapesAndSizes)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BuildByAdd(benchmark::State &state)
{
    const int shape = int(state.range(0));
    const int ranks = int(state.range(1));
    const Ranges ranges = rankshapes::operandA(shape, ranks);

    const long long before = rankshapes::heapBytesNow();
    const ProcessSet probe = setOf(ranges);
    const long long oursBytes = rankshapes::heapBytesNow() - before;
    if (Ranges(probe.rangesBegin(), probe.rangesEnd()) != ranges) {
        state.SkipWithError("the set built differs");
        return;
    }
    const long long bareBefore = rankshapes::heapBytesNow();
    Ranges bareProbe;
    for (const auto &r : ranges)
        bareProbe.push_back(r);
    const long long bareBytes = rankshapes::heapBytesNow() - bareBefore;

    const int repeats = rankshapes::repeatsFor([&] { benchmark::DoNotOptimize(setOf(ranges)); });
    rankshapes::StopWatch ours;
    rankshapes::StopWatch bare;
    for (auto _ : state) {
        ours.start();
        for (int i = 0; i < repeats; ++i) {
            ProcessSet built = setOf(ranges);
            benchmark::DoNotOptimize(built);
        }
        const double seconds = ours.stop();
        bare.start();
        for (int i = 0; i < repeats; ++i) {
            Ranges built;
            for (const auto &r : ranges)
                built.push_back(r);
            benchmark::DoNotOptimize(built.data());
        }
        bare.stop();
        state.SetIterationTime(seconds);
    }
    rankshapes::report(state, ours, bare, shape, repeats);
    const double listed = double(std::max<size_t>(1, ranges.size()));
    state.counters["ranges"] = double(ranges.size());
    state.counters["bytes_per_range"] = double(oursBytes) / listed;
    state.counters["bare_bytes_per_range"] = double(bareBytes) / listed;
}
BENCHMARK(BM_BuildByAdd)->Apply(rankshapes::shapesAndSizes)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
