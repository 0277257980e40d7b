// bench-libs: corveth-profiler-data
//
// The profiler's per-frame and per-metric work, each measured against the
// bare baseline a user would pick, in the same iteration. The "ratio"
// counter is our time over the baseline's; the reported time is ours.
//
// Each at 10^4, 10^5 and 10^6 names or values, to show the growth.
//
// BM_Classifiers: 10^6 frame names (MPI, I/O, synchronisation, OpenMP and
//   plain application frames, a few hundred distinct names) through the
//   four classifiers the activity categories call per frame
//   (isMPIFunction, isIOFunction, isPthreadSyncFunction,
//   isOpenMPRuntimeFunction); against one QHash<QString,int> lookup per
//   name.
// BM_ScalarMetricMerge: 10^6 single-value metrics (integers) merged into one;
//   against a running mean-and-variance update on doubles over the same
//   values.

#include "bench/benchsupport.h"
#include "profiler/data/functionclassifiers.h"
#include "profiler/data/scalarmetric.h"

#include <benchmark/benchmark.h>

#include <QHash>
#include <QString>
#include <QVector>

#include <vector>

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;

constexpr int kCount = 1000000;

quint64 nextRandom(quint64 &state)
{
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

const QVector<QString> &frameNames()
{
    static const QVector<QString> names = [] {
        const char *const stems[] = {
            "MPI_Allreduce", "MPI_Send", "PMPI_Recv", "mpi_file_read_all_", "__GI___libc_read", "__write_nocancel",
            "pthread_mutex_lock", "pthread_cond_wait@@GLIBC_2.3.2", "GOMP_parallel", "__kmp_fork_barrier",
            "main._omp_fn.0", "solve_step", "compute_flux", "std::vector<double>::operator[]", "exchange_halo",
            "dgemm_", "update_particles", "<unknown> in libgomp.so.1",
        };
        QVector<QString> distinct;
        for (const char *stem : stems)
            for (int variant = 0; variant < 20; ++variant)
                distinct << (variant == 0 ? QString::fromLatin1(stem)
                                          : QStringLiteral("%1_%2").arg(QLatin1String(stem)).arg(variant));
        QVector<QString> out;
        out.reserve(kCount);
        quint64 state = 88172645463325252ull;
        for (int i = 0; i < kCount; ++i)
            out << distinct.at(int(nextRandom(state) % quint64(distinct.size())));
        return out;
    }();
    return names;
}

qint64 classifyOurs(const QVector<QString> &names)
{
    qint64 hits = 0;
    for (const QString &name : names) {
        bool isRead = false;
        hits += isMPIFunction(name) + isIOFunction(name, isRead) + isPthreadSyncFunction(name)
            + isOpenMPRuntimeFunction(name);
    }
    return hits;
}

qint64 classifyBaseline(const QVector<QString> &names, const QHash<QString, int> &categories)
{
    qint64 hits = 0;
    for (const QString &name : names)
        hits += categories.value(name, 0);
    return hits;
}

void BM_Classifiers(benchmark::State &state)
{
    const QVector<QString> names = frameNames().mid(0, int(state.range(0)));
    QHash<QString, int> categories;
    for (const QString &name : names)
        categories.insert(name, name.size() % 5);
    classifyOurs(names.mid(0, 16)); // the pattern lists are built once, outside the timing
    benchsupport::Ratio ratio;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(classifyBaseline(names, categories));
        ratio.baseline += secondsSince(start);

        start = Clock::now();
        benchmark::DoNotOptimize(classifyOurs(names));
        const double elapsed = secondsSince(start);
        ratio.ours += elapsed;
        state.SetIterationTime(elapsed);
    }
    ratio.report(state);
}

const std::vector<quint64> &metricValues()
{
    static const std::vector<quint64> values = [] {
        std::vector<quint64> out;
        out.reserve(kCount);
        quint64 state = 2463534242ull;
        for (int i = 0; i < kCount; ++i)
            out.push_back(nextRandom(state) % 1000000);
        return out;
    }();
    return values;
}

double mergeOurs(const std::vector<quint64> &values, const QString &name)
{
    ScalarMetric total(0, name, MetricValue(values.front()));
    for (size_t i = 1; i < values.size(); ++i)
        total.merge(ScalarMetric(int(i), name, MetricValue(values[i])));
    return total.variance().toDouble();
}

// Welford's update, the textbook running mean and variance.
double mergeBaseline(const std::vector<quint64> &values)
{
    double mean = 0;
    double m2 = 0;
    double count = 0;
    for (quint64 value : values) {
        count += 1;
        const double x = double(value);
        const double delta = x - mean;
        mean += delta / count;
        m2 += delta * (x - mean);
    }
    return m2 / count;
}

void BM_ScalarMetricMerge(benchmark::State &state)
{
    const std::vector<quint64> values(metricValues().begin(), metricValues().begin() + state.range(0));
    const QString name = QStringLiteral("cycles");
    benchsupport::Ratio ratio;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(mergeBaseline(values));
        ratio.baseline += secondsSince(start);

        start = Clock::now();
        benchmark::DoNotOptimize(mergeOurs(values, name));
        const double elapsed = secondsSince(start);
        ratio.ours += elapsed;
        state.SetIterationTime(elapsed);
    }
    ratio.report(state);
}

} // namespace

BENCHMARK(BM_Classifiers)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ScalarMetricMerge)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return benchsupport::runBenchmarks(argc, argv);
}
