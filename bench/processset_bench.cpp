// bench-libs: corveth-common
//
// Process sets of large jobs: membership tests on a set of 100000 ranges and
// reading the machine form of such a set, each measured against a bare
// version of the same work in the same iteration (an ordered-map lookup; the
// text split into items whose numbers are read). The "ratio" counter is our
// time over the bare time; the reported time is ours.

#include "common/processset.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

namespace {

constexpr int RangeCount = 100000;

const ProcessSet &sparseSet()
{
    static const ProcessSet set = [] {
        ProcessSet s;
        for (int i = 0; i < RangeCount; ++i)
            s.addRange(i * 4, i * 4 + 2);
        return s;
    }();
    return set;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Contains(benchmark::State &state)
{
    const ProcessSet &set = sparseSet();
    std::map<int, int> bare;
    for (auto it = set.rangesBegin(); it != set.rangesEnd(); ++it)
        bare.emplace(it->first, it->second);
    double ours = 0;
    double baseline = 0;
    unsigned seed = 1;
    for (auto _ : state) {
        int hits = 0;
        auto t0 = std::chrono::steady_clock::now();
        unsigned s = seed;
        for (int i = 0; i < 10000; ++i) {
            s = s * 1103515245u + 12345u;
            hits += set.contains(int((s >> 8) % (RangeCount * 4)));
        }
        ours += secondsSince(t0);
        t0 = std::chrono::steady_clock::now();
        s = seed;
        for (int i = 0; i < 10000; ++i) {
            s = s * 1103515245u + 12345u;
            const int rank = int((s >> 8) % (RangeCount * 4));
            auto it = bare.upper_bound(rank);
            hits += it != bare.begin() && std::prev(it)->second > rank;
        }
        baseline += secondsSince(t0);
        seed = s;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
}
BENCHMARK(BM_Contains)->Unit(benchmark::kMicrosecond);

void BM_ParseString(benchmark::State &state)
{
    const QString text = sparseSet().toString();
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        ProcessSet read(text);
        ours += secondsSince(t0);
        benchmark::DoNotOptimize(read.count());

        t0 = std::chrono::steady_clock::now();
        qint64 sum = 0;
        const QVector<QStringRef> items = text.splitRef(QLatin1Char(','));
        for (const QStringRef &item : items) {
            const int dash = item.indexOf(QLatin1Char('-'), 1);
            sum += item.left(dash).toInt() + item.mid(dash + 1).toInt();
        }
        baseline += secondsSince(t0);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
}
BENCHMARK(BM_ParseString)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
