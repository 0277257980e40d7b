// bench-libs: corveth-profiler-data
//
// BM_MpiCallMetricsMerge/N: the end-of-run MPI call metrics of N processes (10^3 to 10^5)
//   (50 MPI functions each; every function with its four statistics and a
//   message-size and a call-time histogram of 8 bins) merged into one
//   bundle, one process's bundle after another; against adding the same
//   numbers (4 statistics, 8 counts and 8 totals per histogram: 36 a
//   function) into a QHash<QString, double> keyed by function and figure.
//   The parts cycle through a pool of prebuilt one-process bundles (all N
//   would not fit in memory at 10^5); each merge does the full work of a
//   new part.
//   "ratio_plain" is against the floor of the statistics themselves: the
//   same numbers folded into a flat array of running statistics (count,
//   minimum and maximum with their ranks, sum, mean and M2, updated as the
//   merge updates them, two divisions each), indexed by function and
//   figure. "seconds_cpu" is our thread's processor time, which a loaded
//   machine inflates less than the wall time.

#include "bench/benchsupport.h"
#include "profiler/data/mpicallmetricbundle.h"

#include <benchmark/benchmark.h>

#include <QHash>
#include <QString>
#include <QStringList>

#include <time.h>
#include <vector>

namespace {

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

using benchsupport::Clock;
using benchsupport::secondsSince;

constexpr int kFunctions = 50;
constexpr int kBins = 8;
constexpr int kPool = 64;

struct Part
{
    MpiCallMetricBundle bundle;
    // The same numbers as (key index, value), in the baseline's order.
    std::vector<std::pair<int, double>> numbers;
};

const QStringList &functionNames()
{
    static const QStringList names = [] {
        QStringList out;
        for (int i = 0; i < kFunctions; ++i)
            out << QStringLiteral("MPI_Function_%1").arg(i);
        return out;
    }();
    return names;
}

const QStringList &baselineKeys()
{
    static const QStringList keys = [] {
        QStringList out;
        for (const QString &function : functionNames()) {
            for (const char *figure : {"num_calls", "bytes_sent", "bytes_recv", "time_secs"})
                out << function + QLatin1Char('/') + QLatin1String(figure);
            for (const char *histogram : {"size", "time"})
                for (const char *side : {"count", "total"})
                    for (int bin = 0; bin < kBins; ++bin)
                        out << QStringLiteral("%1/%2/%3/%4").arg(function, QLatin1String(histogram), QLatin1String(side)).arg(bin);
        }
        return out;
    }();
    return keys;
}

Part makePart(int rank)
{
    Part part{MpiCallMetricBundle(rank), {}};
    std::vector<quint64> sizeLimits;
    std::vector<double> timeLimits;
    for (int bin = 1; bin < kBins; ++bin) {
        sizeLimits.push_back(quint64(1) << (bin * 3));
        timeLimits.push_back(1e-6 * double(1 << (bin * 2)));
    }
    int key = 0;
    for (int f = 0; f < kFunctions; ++f) {
        const quint64 calls = quint64(rank % 97 + f + 1);
        const quint64 sent = calls * 512;
        const quint64 received = calls * 256;
        const double seconds = 1e-4 * double(calls);
        std::vector<quint64> sizeCounts(kBins), sizeTotals(kBins), timeCounts(kBins);
        std::vector<double> timeTotals(kBins);
        for (int bin = 0; bin < kBins; ++bin) {
            sizeCounts[bin] = calls / kBins + (bin == 0 ? calls % kBins : 0);
            sizeTotals[bin] = sizeCounts[bin] * (quint64(1) << (bin * 3));
            timeCounts[bin] = sizeCounts[bin];
            timeTotals[bin] = seconds / kBins;
        }
        part.bundle.add(MpiCallMetric(rank, functionNames().at(f), MetricValue(calls), MetricValue(sent),
                                      MetricValue(received), MetricValue(seconds), sizeLimits, sizeCounts, sizeTotals,
                                      timeLimits, timeCounts, timeTotals));
        for (double value : {double(calls), double(sent), double(received), seconds})
            part.numbers.emplace_back(key++, value);
        for (const auto *list : {&sizeCounts, &sizeTotals})
            for (quint64 value : *list)
                part.numbers.emplace_back(key++, double(value));
        for (quint64 value : timeCounts)
            part.numbers.emplace_back(key++, double(value));
        for (double value : timeTotals)
            part.numbers.emplace_back(key++, value);
    }
    return part;
}

const std::vector<Part> &parts()
{
    static const std::vector<Part> pool = [] {
        std::vector<Part> out;
        for (int i = 0; i < kPool; ++i)
            out.push_back(makePart(i));
        return out;
    }();
    return pool;
}

quint64 mergeOurs(int processes)
{
    const std::vector<Part> &pool = parts();
    MpiCallMetricBundle merged;
    for (int i = 0; i < processes; ++i)
        merged.merge(pool[std::size_t(i % kPool)].bundle);
    return merged.numMerged() + quint64(merged.size());
}

double mergeBaseline(int processes)
{
    const std::vector<Part> &pool = parts();
    const QStringList &keys = baselineKeys();
    QHash<QString, double> sums;
    for (int i = 0; i < processes; ++i)
        for (const auto &number : pool[std::size_t(i % kPool)].numbers)
            sums[keys.at(number.first)] += number.second;
    return sums.value(keys.front());
}

// One figure's running statistics, as a merge of one more process's value
// updates them.
struct Running
{
    quint64 count = 0;
    double min = 0;
    double max = 0;
    int minRank = -1;
    int maxRank = -1;
    double sum = 0;
    double mean = 0;
    double m2 = 0;

    void add(int rank, double x)
    {
        if (count == 0 || x < min) {
            min = x;
            minRank = rank;
        }
        if (count == 0 || x > max) {
            max = x;
            maxRank = rank;
        }
        const double na = double(count);
        const double n = na + 1;
        const double delta = x - mean;
        sum += x;
        m2 += delta * delta * na / n;
        mean = sum / n;
        ++count;
    }
};

double mergePlainFloor(int processes)
{
    const std::vector<Part> &pool = parts();
    std::vector<Running> figures(std::size_t(baselineKeys().size()));
    for (int i = 0; i < processes; ++i)
        for (const auto &number : pool[std::size_t(i % kPool)].numbers)
            figures[std::size_t(number.first)].add(i, number.second);
    return figures.front().m2;
}

void BM_MpiCallMetricsMerge(benchmark::State &state)
{
    const int processes = int(state.range(0));
    parts();
    baselineKeys();
    benchsupport::Ratio ratio;
    double plain = 0;
    double cpu = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(mergeBaseline(processes));
        ratio.baseline += secondsSince(start);

        start = Clock::now();
        benchmark::DoNotOptimize(mergePlainFloor(processes));
        plain += secondsSince(start);

        start = Clock::now();
        const double cpuStart = threadSeconds();
        benchmark::DoNotOptimize(mergeOurs(processes));
        cpu += threadSeconds() - cpuStart;
        const double elapsed = secondsSince(start);
        ratio.ours += elapsed;
        state.SetIterationTime(elapsed);
    }
    ratio.report(state);
    state.counters["ratio_plain"] = plain > 0 ? ratio.ours / plain : 0;
    state.counters["seconds_cpu"] = cpu / double(state.iterations());
    state.counters["processes"] = processes;
}

} // namespace

BENCHMARK(BM_MpiCallMetricsMerge)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    return benchsupport::runBenchmarks(argc, argv);
}
