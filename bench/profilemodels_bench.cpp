// bench-libs: corveth-profiler-profile corveth-config
//
// The merged CPU tree of a long selection: 1,000 sample windows over 64
// ranks, each window's CPU tree 5,000 frames (main, 10 phases of 20
// kernels of 25 leaf lines; every tenth leaf line of a window moves, so
// the windows differ).
//
// BM_BuildCpuTree: ProfilerData::buildCpuTree over all windows (merging
// them with per-window counts, categorising, frame identification and
// folding), against merging the same trees into one plain tree with
// OrqPSVModelItem::merge. The "ratio" counter is our time over the
// baseline's, both measured in the same iteration; "teardown_s" is the time
// the merged tree takes to free.

#include "benchsupport.h"
#include "profiler/data/orqpsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/data/sample.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Ranks = 64;
constexpr int Windows = 1000;
constexpr int Phases = 10;
constexpr int Kernels = 20;
constexpr int Leaves = 25;

std::unique_ptr<OrqPSVModelItem> frame(const QString &function, const QString &file, int line, int cores)
{
    return std::make_unique<OrqPSVModelItem>(Position(function, file, line, -1, 0), cores, 0, cores, 0);
}

// One window's tree below the sample's root.
void fillWindow(OrqPSVModelItem *root, int window)
{
    const int leafCores = 1;
    const int kernelCores = Leaves * leafCores;
    const int phaseCores = Kernels * kernelCores;
    root->addSampleCounts(OrqPSVModelItem(Position(), Phases * phaseCores, 0, Phases * phaseCores, 0), 1);
    auto main = frame(QStringLiteral("main"), QStringLiteral("/src/app/main.c"), 10, Phases * phaseCores);
    for (int p = 0; p < Phases; ++p) {
        auto phase = frame(QStringLiteral("phase_%1").arg(p), QStringLiteral("/src/app/phase.c"), 20 + p, phaseCores);
        for (int k = 0; k < Kernels; ++k) {
            const QString kernel = QStringLiteral("kernel_%1_%2").arg(p).arg(k);
            const QString file = QStringLiteral("/src/app/kernel%1.c").arg(k);
            auto call = frame(kernel, file, 100 + k, kernelCores);
            for (int l = 0; l < Leaves; ++l) {
                const int line = 200 + l + (l % 10 == 0 ? window % 5 : 0);
                call->appendChild(frame(kernel, file, line, leafCores));
            }
            phase->appendChild(std::move(call));
        }
        main->appendChild(std::move(phase));
    }
    root->appendChild(std::move(main));
}

std::unique_ptr<ProfilerData> makeProfile()
{
    ProfilerData::GatheredRun run;
    run.expectedSamples = Windows;
    run.target = QStringLiteral("/home/user/app");
    run.targetProcs = Ranks;
    run.nodes = 1;
    auto profile = std::make_unique<ProfilerData>(run);
    for (int w = 0; w < Windows; ++w) {
        auto *sample = new Sample();
        fillWindow(sample->cpuTree(), w);
        profile->addSample(sample);
    }
    return profile;
}

void BM_BuildCpuTree(benchmark::State &state)
{
    static const std::unique_ptr<ProfilerData> profile = makeProfile();
    benchsupport::Ratio ratio;
    double teardown = 0;
    for (auto _ : state) {
        auto start = benchsupport::Clock::now();
        std::unique_ptr<MultiSamplePSVModelRootItem> root(
            profile->buildCpuTree(nullptr, 0, 1, 0, Windows - 1, nullptr, nullptr, nullptr, nullptr));
        const double ours = benchsupport::secondsSince(start);
        if (!root) {
            state.SkipWithError("buildCpuTree gave no tree");
            return;
        }

        start = benchsupport::Clock::now();
        OrqPSVModelItem plain;
        for (Sample *sample : profile->samples())
            plain.merge(sample->cpuTree(), nullptr);
        const double baseline = benchsupport::secondsSince(start);
        benchmark::DoNotOptimize(plain.childCount());

        start = benchsupport::Clock::now();
        root.reset();
        teardown += benchsupport::secondsSince(start);

        ratio.ours += ours;
        ratio.baseline += baseline;
        state.SetIterationTime(ours);
    }
    ratio.report(state);
    state.counters["teardown_s"] = teardown / double(state.iterations());
}

} // namespace

BENCHMARK(BM_BuildCpuTree)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchsupport::keepFreedMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
