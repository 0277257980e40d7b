// bench-libs: corveth-common
//
// Process maps of jobs of 10^3 to 10^6 ranks (all ranks, every other rank, a
// random half), each measured against a bare version of the same work in the
// same iteration:
//   - BM_MapInsert: an empty map receives the members one rank at a time in
//     ascending order with insertRange(); the value changes every four
//     ranks, so neighbours with equal values merge. Against appending to a
//     std::vector of (start, end, value) entries that extends its last entry
//     when the rank touches it with the same value.
//   - BM_MapInsertSet: a map holding one shape with value 1 receives the
//     same shape shifted by half the job as a ProcessSet with value 2.
//     Against a bare merge of the entry vector with the set's range vector.
//   - BM_MapInsertShuffled: the ranges of a shape inserted one at a time in a
//     random order, then one value read (which lays down the ranges set out
//     of order). Against the same insertions into a std::map keyed by range
//     start and the same read: a run of single insertions in any order stays
//     O(n log n), so the ratio stays flat from 10^3 to 10^6 ranks.
//
// Counters: "ratio" is our time over the bare time (the reported time is
// ours, per iteration); "ns_per_op" and "bare_ns_per_op" are the times of one
// operation; "bytes_per_range" is the heap the map holds per listed range,
// "bare_bytes_per_range" the same for the bare container.

#include "bench/rankshapes.h"
#include "common/processmap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <random>

namespace {

using rankshapes::Ranges;

struct Entry
{
    int start;
    int end;
    int value;
    bool operator==(const Entry &o) const { return start == o.start && end == o.end && value == o.value; }
};
using Entries = std::vector<Entry>;

Entries entriesOf(const IntProcessMap &m)
{
    Entries out;
    for (auto it = m.rangesBegin(); it != m.rangesEnd(); ++it)
        out.push_back({it->first, it->second.end, it->second.value});
    return out;
}

int valueOf(int rank)
{
    return (rank >> 2) % 3;
}

// ------------------------------------------------------ BM_MapInsert

IntProcessMap insertRanks(const std::vector<int> &members)
{
    IntProcessMap m;
    for (int r : members)
        m.insertRange(r, r + 1, valueOf(r));
    return m;
}

Entries appendRanks(const std::vector<int> &members)
{
    Entries out;
    for (int r : members) {
        const int v = valueOf(r);
        if (!out.empty() && out.back().end == r && out.back().value == v)
            ++out.back().end;
        else
            out.push_back({r, r + 1, v});
    }
    return out;
}

void BM_MapInsert(benchmark::State &state)
{
    const int shape = int(state.range(0));
    const int ranks = int(state.range(1));
    const std::vector<int> members = rankshapes::members(shape, ranks, 0, 11);

    const long long before = rankshapes::heapBytesNow();
    const IntProcessMap probe = insertRanks(members);
    const long long oursBytes = rankshapes::heapBytesNow() - before;
    const long long bareBefore = rankshapes::heapBytesNow();
    const Entries expected = appendRanks(members);
    const long long bareBytes = rankshapes::heapBytesNow() - bareBefore;
    if (entriesOf(probe) != expected) {
        state.SkipWithError("the map and the bare vector disagree");
        return;
    }

    const int repeats = rankshapes::repeatsFor([&] { benchmark::DoNotOptimize(insertRanks(members)); });
    rankshapes::StopWatch ours;
    rankshapes::StopWatch bare;
    for (auto _ : state) {
        ours.start();
        for (int i = 0; i < repeats; ++i) {
            IntProcessMap m = insertRanks(members);
            benchmark::DoNotOptimize(m);
        }
        const double seconds = ours.stop();
        bare.start();
        for (int i = 0; i < repeats; ++i) {
            Entries e = appendRanks(members);
            benchmark::DoNotOptimize(e.data());
        }
        bare.stop();
        state.SetIterationTime(seconds);
    }
    rankshapes::report(state, ours, bare, shape, repeats);
    const double listed = double(std::max<size_t>(1, expected.size()));
    state.counters["ranges"] = double(expected.size());
    state.counters["bytes_per_range"] = double(oursBytes) / listed;
    state.counters["bare_bytes_per_range"] = double(bareBytes) / listed;
}
BENCHMARK(BM_MapInsert)->Apply(rankshapes::shapesAndSizes)->UseManualTime()->Unit(benchmark::kMicrosecond);

// --------------------------------------------------- BM_MapInsertSet

// The entries with the set's ranges laid over them at `value`, touching
// neighbours with equal values merged.
Entries bareOverlay(const Entries &map, const Ranges &set, int value)
{
    Entries out;
    out.reserve(map.size() + 2 * set.size());
    auto push = [&out](int s, int e, int v) {
        if (s >= e)
            return;
        if (!out.empty() && out.back().end == s && out.back().value == v)
            out.back().end = e;
        else
            out.push_back({s, e, v});
    };
    // Everything below `done` has been written.
    int done = std::numeric_limits<int>::min();
    size_t i = 0;
    for (const auto &r : set) {
        for (; i < map.size() && map[i].end <= r.first; ++i)
            push(std::max(map[i].start, done), map[i].end, map[i].value);
        if (i < map.size() && map[i].start < r.first)
            push(std::max(map[i].start, done), r.first, map[i].value);
        push(r.first, r.second, value);
        done = r.second;
        while (i < map.size() && map[i].end <= done)
            ++i;
    }
    for (; i < map.size(); ++i)
        push(std::max(map[i].start, done), map[i].end, map[i].value);
    return out;
}

void BM_MapInsertSet(benchmark::State &state)
{
    const int shape = int(state.range(0));
    const int ranks = int(state.range(1));
    const Ranges a = rankshapes::operandA(shape, ranks);
    const Ranges b = rankshapes::operandB(shape, ranks);
    IntProcessMap base;
    Entries bareBase;
    for (const auto &r : a) {
        base.insertRange(r.first, r.second, 1);
        bareBase.push_back({r.first, r.second, 1});
    }
    ProcessSet set;
    for (const auto &r : b)
        set.addRange(r.first, r.second);

    IntProcessMap probe = base;
    const long long before = rankshapes::heapBytesNow();
    probe.insert(set, 2);
    const long long oursBytes = rankshapes::heapBytesNow() - before;
    const long long bareBefore = rankshapes::heapBytesNow();
    const Entries expected = bareOverlay(bareBase, b, 2);
    const long long bareBytes = rankshapes::heapBytesNow() - bareBefore;
    if (entriesOf(probe) != expected) {
        state.SkipWithError("the map and the bare merge disagree");
        return;
    }

    const int repeats = rankshapes::repeatsFor([&] {
        IntProcessMap m = base;
        m.insert(set, 2);
        benchmark::DoNotOptimize(m);
    });
    rankshapes::StopWatch ours;
    rankshapes::StopWatch bare;
    for (auto _ : state) {
        ours.start();
        for (int i = 0; i < repeats; ++i) {
            IntProcessMap m = base;
            m.insert(set, 2);
            benchmark::DoNotOptimize(m);
        }
        const double seconds = ours.stop();
        bare.start();
        for (int i = 0; i < repeats; ++i) {
            Entries e = bareOverlay(bareBase, b, 2);
            benchmark::DoNotOptimize(e.data());
        }
        bare.stop();
        state.SetIterationTime(seconds);
    }
    rankshapes::report(state, ours, bare, shape, repeats);
    const double listed = double(std::max<size_t>(1, expected.size()));
    state.counters["ranges"] = double(expected.size());
    // The copy shares the base's block until the insertion, so the bytes
    // counted are those of the block the map gets for itself.
    state.counters["bytes_per_range"] = double(oursBytes) / listed;
    state.counters["bare_bytes_per_range"] = double(bareBytes) / listed;
}
BENCHMARK(BM_MapInsertSet)->Apply(rankshapes::shapesAndSizes)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ----------------------------------------------- BM_MapInsertShuffled

void BM_MapInsertShuffled(benchmark::State &state)
{
    const int shape = int(state.range(0));
    const int ranks = int(state.range(1));
    Ranges ranges = rankshapes::operandA(shape, ranks);
    std::shuffle(ranges.begin(), ranges.end(), std::mt19937(5));

    rankshapes::StopWatch ours;
    rankshapes::StopWatch bare;
    const int repeats = std::max(1, 20000 / ranks);
    for (auto _ : state) {
        ours.start();
        for (int i = 0; i < repeats; ++i) {
            IntProcessMap m;
            for (const auto &r : ranges)
                m.insertRange(r.first, r.second, valueOf(r.first));
            benchmark::DoNotOptimize(m.value(ranks / 2));
        }
        const double seconds = ours.stop();
        bare.start();
        for (int i = 0; i < repeats; ++i) {
            std::map<int, std::pair<int, int>> m;
            for (const auto &r : ranges)
                m.emplace(r.first, std::make_pair(r.second, valueOf(r.first)));
            auto at = m.upper_bound(ranks / 2);
            benchmark::DoNotOptimize(at == m.begin() ? 0 : std::prev(at)->second.second);
        }
        bare.stop();
        state.SetIterationTime(seconds);
    }
    rankshapes::report(state, ours, bare, shape, repeats);
    state.counters["ranges"] = double(ranges.size());
}
BENCHMARK(BM_MapInsertShuffled)
    ->ArgNames({"shape", "ranks"})
    ->ArgsProduct({{rankshapes::EveryOther, rankshapes::Random}, {1000, 10000, 100000, 1000000}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
