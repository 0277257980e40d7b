// bench-libs: corveth-profiler-data
//
// The per-window run store of the merged stack trees, read across 10^6
// sample windows that it holds in 1,000 runs of 500 windows (a gap of 500
// windows after each), against a dense std::vector of all 10^6 values read
// the same way in the same iteration. The "ratio" counter is our time over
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

constexpr int kWindows = 1000000;
constexpr int kRuns = 1000;
constexpr int kRunLength = kWindows / kRuns / 2;

// A value for every stored window, never 0; the gaps read 0.
qint64 valueOf(int window) { return (window % 97) + 1; }

bool isStoredWindow(int window) { return window % (2 * kRunLength) < kRunLength; }

const WindowRuns<qint64> &store()
{
    static const WindowRuns<qint64> runs = [] {
        WindowRuns<qint64> made(kWindows);
        for (int run = 0; run < kRuns; ++run) {
            const int first = run * 2 * kRunLength;
            made.at(first, kRunLength - 1);
            for (int window = first; window < first + kRunLength; ++window)
                made.at(window) = valueOf(window);
        }
        return made;
    }();
    return runs;
}

const std::vector<qint64> &dense()
{
    static const std::vector<qint64> values = [] {
        std::vector<qint64> made(kWindows, 0);
        for (int window = 0; window < kWindows; ++window)
            made[std::size_t(window)] = isStoredWindow(window) ? valueOf(window) : 0;
        return made;
    }();
    return values;
}

const std::vector<int> &shuffledWindows()
{
    static const std::vector<int> windows = [] {
        std::vector<int> made(kWindows);
        std::iota(made.begin(), made.end(), 0);
        std::shuffle(made.begin(), made.end(), std::mt19937(34));
        return made;
    }();
    return windows;
}

template<typename Ours, typename Baseline>
void runAgainstBaseline(benchmark::State &state, Ours ours, Baseline baseline)
{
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
    const WindowRuns<qint64> &runs = store();
    const std::vector<qint64> &values = dense();
    runAgainstBaseline(
        state,
        [&runs] {
            qint64 sum = 0;
            for (int window = 0; window < kWindows; ++window)
                sum += runs.valueAt(window);
            return sum;
        },
        [&values] {
            qint64 sum = 0;
            for (int window = 0; window < kWindows; ++window)
                sum += values[std::size_t(window)];
            return sum;
        });
}
BENCHMARK(BM_PerWindowValueAt)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PerWindowValueAtShuffled(benchmark::State &state)
{
    const WindowRuns<qint64> &runs = store();
    const std::vector<qint64> &values = dense();
    const std::vector<int> &order = shuffledWindows();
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
BENCHMARK(BM_PerWindowValueAtShuffled)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PerWindowWalk(benchmark::State &state)
{
    const WindowRuns<qint64> &runs = store();
    const std::vector<qint64> &values = dense();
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
BENCHMARK(BM_PerWindowWalk)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runBenchmarks(argc, argv);
}
