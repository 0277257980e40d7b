// bench-libs: corveth-profiler-categories
//
// The activity categorisation that the merged CPU trees run for every frame
// of every tree, measured on 10^6 frames (MPI, I/O, synchronisation, OpenMP
// and plain application frames, a few hundred distinct names, each with its
// caller's position and category) by an activity family built with all five
// KYR_EXTRA_*_FUNCTIONS patterns set, against the same loop through a family
// built with none set, in the same iteration. The "ratio" counter is our
// time (patterns set) over the baseline's (none set); the reported time is
// ours.

#include "bench/benchsupport.h"
#include "common/position.h"
#include "common/syscalls.h"
#include "profiler/gui/categories/applicationactivitycategoryphylum.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QVector>

#include <memory>

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;

constexpr int kFrames = 1000000;
// Frames of one call chain; the chain's first frame has no caller.
constexpr int kChainLength = 16;

quint64 nextRandom(quint64 &state)
{
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

struct Frame
{
    QString function;
    QString library;
};

const QVector<Frame> &frames()
{
    static const QVector<Frame> all = [] {
        const char *const stems[] = {
            "MPI_Allreduce", "MPI_Send", "PMPI_Recv", "mpi_file_read_all_", "__GI___libc_read", "__write_nocancel",
            "pthread_mutex_lock", "pthread_cond_wait@@GLIBC_2.3.2", "GOMP_parallel", "__kmp_fork_barrier",
            "main._omp_fn.0", "solve_step", "compute_flux", "std::vector<double>::operator[]", "exchange_halo",
            "dgemm_", "update_particles", "read_mesh", "write_checkpoint", "spin_wait", "cudaMemcpy",
        };
        QVector<Frame> distinct;
        for (const char *stem : stems) {
            for (int variant = 0; variant < 20; ++variant) {
                Frame frame;
                frame.function = variant == 0 ? QString::fromLatin1(stem)
                                              : QStringLiteral("%1_%2").arg(QLatin1String(stem)).arg(variant);
                if (variant % 7 == 3)
                    frame.library = QStringLiteral("libapp.so");
                distinct << frame;
            }
        }
        QVector<Frame> out;
        out.reserve(kFrames);
        quint64 state = 88172645463325252ull;
        for (int i = 0; i < kFrames; ++i)
            out << distinct.at(int(nextRandom(state) % quint64(distinct.size())));
        return out;
    }();
    return all;
}

// Categorises the frames as call chains: each frame is called by the one
// before it, with that frame's category.
qint64 categoriseChains(const ApplicationActivityCategoryPhylum &phylum, const QVector<Frame> &all)
{
    qint64 checksum = 0;
    Position caller;
    CategoryRef callerCategory = nullptr;
    for (int i = 0; i < all.size(); ++i) {
        if (i % kChainLength == 0) {
            caller = Position();
            callerCategory = nullptr;
        }
        const Frame &frame = all.at(i);
        const CategoryRef category = phylum.categorise(frame.function, frame.library, caller, callerCategory);
        checksum += qint64(category - phylum.categories().constFirst());
        caller.function = frame.function;
        callerCategory = category;
    }
    return checksum;
}

const struct
{
    const char *name;
    const char *value;
} extraPatterns[] = {
    {"KYR_EXTRA_NONE_FUNCTIONS", "solve_step(_[0-9]+)?|compute_.*"},
    {"KYR_EXTRA_MPI_P2P_MAIN_THREAD_FUNCTIONS", "exchange_halo.*|my_send|my_recv"},
    {"KYR_EXTRA_PTHREAD_SYNC_FUNCTIONS", "spin_wait.*"},
    {"KYR_EXTRA_IO_READ_FUNCTIONS", "read_mesh.*|load_[a-z]+"},
    {"KYR_EXTRA_IO_WRITE_FUNCTIONS", "write_checkpoint.*|dump_[a-z]+"},
};

void BM_Categorise(benchmark::State &state)
{
    const QVector<Frame> &all = frames();
    for (const auto &pattern : extraPatterns)
        sc_unsetenv(pattern.name);
    const auto plain = std::make_unique<ApplicationActivityCategoryPhylum>();
    for (const auto &pattern : extraPatterns)
        sc_setenv(pattern.name, pattern.value, 1);
    const auto extended = std::make_unique<ApplicationActivityCategoryPhylum>();
    for (const auto &pattern : extraPatterns)
        sc_unsetenv(pattern.name);
    // The classifiers' pattern lists are built once, outside the timing.
    categoriseChains(*plain, all.mid(0, 64));

    benchsupport::Ratio ratio;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(categoriseChains(*plain, all));
        ratio.baseline += secondsSince(start);

        start = Clock::now();
        benchmark::DoNotOptimize(categoriseChains(*extended, all));
        const double elapsed = secondsSince(start);
        ratio.ours += elapsed;
        state.SetIterationTime(elapsed);
    }
    ratio.report(state);
    state.counters["ns_per_frame"] = ratio.ours / double(state.iterations()) / kFrames * 1e9;
}

} // namespace

BENCHMARK(BM_Categorise)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return benchsupport::runBenchmarks(argc, argv);
}
