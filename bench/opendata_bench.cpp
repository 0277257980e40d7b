// bench-libs: corveth-profiler-profile corveth-config ZLIB::ZLIB
//
// The data side of opening a large profile, without the window: the same
// files as openprofile_bench (100, 300 and 1,000 windows sampled from 10^5
// processes, each window's CPU tree 41 frames), written once per run with
// the profile's own writer.
//
// - BM_OpenProfileData/W: ProfilerData::loadFromFile with a progress
//   object, then the first buildCpuTree over all windows with the derived
//   trees and a progress object of its own, as the window asks for them;
//   against the floor of reading the file at all, one zlib inflate of its
//   bytes and a bare QXmlStreamReader token pass over the XML
//   ("ratio_floor"; "ratio_load_floor" for the load alone). "load_s",
//   "build_s" and "floor_s" are the parts' times.
//
// All measured in the same iteration.

#include "bench/benchsupport.h"
#include "bench/smallprofile.h"
#include "common/tasks/progressobject.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/profilerdata.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using smallprofile::BenchFiles;
using smallprofile::files;
using smallprofile::readingFloor;

struct Trees
{
    std::unique_ptr<MultiSamplePSVModelRootItem> cpu;
    std::unique_ptr<MultiSamplePSVModelRootItem> ompRegions;
    std::unique_ptr<MultiSamplePSVModelRootItem> functions;
};

Trees firstBuild(const ProfilerData &profile)
{
    MultiSamplePSVModelProgress progress;
    MultiSamplePSVModelRootItem *ompRegions = nullptr;
    MultiSamplePSVModelRootItem *functions = nullptr;
    Trees trees;
    trees.cpu.reset(profile.buildCpuTree(nullptr, 0, 1, 0, profile.numSampleWindows() - 1, &ompRegions, &functions,
                                         nullptr, &progress));
    trees.ompRegions.reset(ompRegions);
    trees.functions.reset(functions);
    return trees;
}

void BM_OpenProfileData(benchmark::State &state)
{
    const int windows = int(state.range(0));
    BenchFiles &made = files(windows);
    double load = 0;
    double build = 0;
    double floor = 0;
    for (auto _ : state) {
        auto start = benchsupport::Clock::now();
        ProgressObject loading(QStringLiteral("Loading"), QStringLiteral("Loading..."));
        const auto profile = ProfilerData::loadFromFile(made.profile, &loading);
        const double loaded = benchsupport::secondsSince(start);
        if (!profile || profile->numSampleWindows() != windows) {
            state.SkipWithError("loadFromFile failed");
            return;
        }
        start = benchsupport::Clock::now();
        Trees trees = firstBuild(*profile);
        const double built = benchsupport::secondsSince(start);
        if (!trees.cpu || !trees.functions) {
            state.SkipWithError("buildCpuTree gave no tree");
            return;
        }

        start = benchsupport::Clock::now();
        benchmark::DoNotOptimize(readingFloor(made.profile));
        floor += benchsupport::secondsSince(start);
        load += loaded;
        build += built;
        state.SetIterationTime(loaded + built);
    }
    const double n = double(state.iterations());
    state.counters["ratio_floor"] = floor > 0 ? (load + build) / floor : 0;
    state.counters["ratio_load_floor"] = floor > 0 ? load / floor : 0;
    state.counters["load_s"] = load / n;
    state.counters["build_s"] = build / n;
    state.counters["floor_s"] = floor / n;
}

} // namespace

BENCHMARK(BM_OpenProfileData)->Arg(100)->Arg(300)->Arg(1000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
