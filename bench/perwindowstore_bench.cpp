// bench-libs: corveth-profiler-data
//
// The per-window run store of the merged stack trees, read across 10^4,
// 10^5 and 10^6 sample windows that it holds in runs of 500 windows (a gap
// of 500 windows after each: 10, 100 and 1,000 runs), against a dense
// std::vector of all the values read the same way in the same iteration. The "ratio" counter is our time over
// the baseline's; the reported time is ours.
//
// BM_PerWindowValueAt: valueAt of every window in order (the root's window
//   summaries read their counters this way), against vector[w].
// BM_PerWindowValueAtShuffled: valueAt of every window in a random order,
//   against vector[w] in the same order.
// BM_PerWindowWalk: the store's iterator over its stored values (the time
//   queries walk the stores this way), against a loop over the vector that
//   skips the zero values.

#include "bench/benchsupport.h"
#include "profiler/data/windowruns.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;

constexpr int kRunLength = 500;

// A value for every stored window, never 0; the gaps read 0.
qint64 valueOf(int window) { return (window % 97) + 1; }

bool isStoredWindow(int window) { return window % (2 * kRunLength) < kRunLength; }

WindowRuns<qint64> makeStore(int windows)
{
    WindowRuns<qint64> made(windows);
    for (int first = 0; first < windows; first += 2 * kRunLength) {
        made.at(first, kRunLength - 1);
        for (int window = first; window < first + kRunLength; ++window)
            made.at(window) = valueOf(window);
    }
    return made;
}

std::vector<qint64> makeDense(int windows)
{
    std::vector<qint64> made(std::size_t(windows), 0);
    for (int window = 0; window < windows; ++window)
        made[std::size_t(window)] = isStoredWindow(window) ? valueOf(window) : 0;
    return made;
}

std::vector<int> makeShuffledWindows(int windows)
{
    std::vector<int> made(static_cast<std::size_t>(windows));
    std::iota(made.begin(), made.end(), 0);
    std::shuffle(made.begin(), made.end(), std::mt19937(34));
    return made;
}

template<typename Ours, typename Baseline>
void runAgainstBaseline(benchmark::State &state, Ours ours, Baseline baseline)
{
    const int kWindows = int(state.range(0));
    benchsupport::Ratio ratio;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        const qint64 ourSum = ours();
        const double ourSeconds = secondsSince(start);
        start = Clock::now();
        const qint64 baselineSum = baseline();
        ratio.baseline += secondsSince(start);
        ratio.ours += ourSeconds;
        benchmark::DoNotOptimize(ourSum);
        benchmark::DoNotOptimize(baselineSum);
        if (ourSum != baselineSum) {
            state.SkipWithError("the store and the vector disagree");
            return;
        }
        state.SetIterationTime(ourSeconds);
    }
    ratio.report(state);
    state.SetItemsProcessed(state.iterations() * kWindows);
}

void BM_PerWindowValueAt(benchmark::State &state)
{
    const int kWindows = int(state.range(0));
    const WindowRuns<qint64> runs = makeStore(kWindows);
    const std::vector<qint64> values = makeDense(kWindows);
    runAgainstBaseline(
        state,
        [&runs, kWindows] {
            qint64 sum = 0;
            for (int window = 0; window < kWindows; ++window)
                sum += runs.valueAt(window);
            return sum;
        },
        [&values, kWindows] {
            qint64 sum = 0;
            for (int window = 0; window < kWindows; ++window)
                sum += values[std::size_t(window)];
            return sum;
        });
}
BENCHMARK(BM_PerWindowValueAt)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PerWindowValueAtShuffled(benchmark::State &state)
{
    const int kWindows = int(state.range(0));
    const WindowRuns<qint64> runs = makeStore(kWindows);
    const std::vector<qint64> values = makeDense(kWindows);
    const std::vector<int> order = makeShuffledWindows(kWindows);
    runAgainstBaseline(
        state,
        [&runs, &order] {
            qint64 sum = 0;
            for (int window : order)
                sum += runs.valueAt(window);
            return sum;
        },
        [&values, &order] {
            qint64 sum = 0;
            for (int window : order)
                sum += values[std::size_t(window)];
            return sum;
        });
}
BENCHMARK(BM_PerWindowValueAtShuffled)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PerWindowWalk(benchmark::State &state)
{
    const WindowRuns<qint64> runs = makeStore(int(state.range(0)));
    const std::vector<qint64> values = makeDense(int(state.range(0)));
    runAgainstBaseline(
        state,
        [&runs] {
            qint64 sum = 0;
            for (auto it = runs.begin(); it != runs.end(); ++it)
                sum += *it;
            return sum;
        },
        [&values] {
            qint64 sum = 0;
            for (qint64 value : values) {
                if (value != 0)
                    sum += value;
            }
            return sum;
        });
}
BENCHMARK(BM_PerWindowWalk)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runBenchmarks(argc, argv);
}
