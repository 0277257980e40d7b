// bench-libs: corveth-profiler-gui corveth-profiler-profile corveth-config
//
// A profile with one wide node: 10 windows over 64 ranks whose CPU trees
// are main, one kernel and below it N leaves sampled by address in code
// without symbols (no function, file or line; every tenth leaf's address
// moves with the window, so the windows differ), N from 10^2 to 10^5. The
// file is written once per size with the profile's own writer.
//
// - BM_OpenWideNode: what opening does with the file, ProfilerData::
//   loadFromFile and the first merged CPU tree of all windows
//   (buildCpuTree), against a bare QXmlStreamReader token pass over the
//   document followed by a plain merge of the same windows' trees into one
//   tree of structs that find their children in a hash.
// - BM_SelectAllWideNode: ProfilerDataSelection::selectAll(true) of the
//   loaded profile, against the same plain merge alone.
//
// "ratio" is our time over the baseline's, both measured in the same
// iteration; "ns_per_node" our time over the nodes of the windows' trees,
// which stays flat when the cost grows linearly with the file whatever the
// width of a node.

#include "bench/benchsupport.h"
#include "bench/plainmerge.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "profiler/data/orqpsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/profilefilewriter.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/data/sample.h"
#include "profiler/gui/profilerdataselection.h"

#include <QApplication>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int Ranks = 64;
constexpr int Windows = 10;

std::unique_ptr<OrqPSVModelItem> frame(const Position &position, int cores)
{
    return std::make_unique<OrqPSVModelItem>(position, cores, 0, cores, 0);
}

void fillWindow(OrqPSVModelItem *root, int window, int leaves)
{
    root->addSampleCounts(OrqPSVModelItem(Position(), leaves, 0, leaves, 0), 1);
    auto main = frame(Position(QStringLiteral("main"), QStringLiteral("/src/app/main.c"), 10, -1, 0), leaves);
    auto kernel = frame(Position(QStringLiteral("kernel"), QStringLiteral("/src/app/kernel.c"), 40, -1, 0), leaves);
    for (int l = 0; l < leaves; ++l) {
        const quint64 address = 0x400000 + 16 * quint64(l) + (l % 10 == 0 ? quint64(window % 5) : 0);
        kernel->appendChild(frame(Position(QString(), QString(), -1, -1, address), 1));
    }
    main->appendChild(std::move(kernel));
    root->appendChild(std::move(main));
}

// The plain merge: nodes keyed by frame in a hash, counts added.
using benchsupport::plainMerge;

struct WideFile
{
    QTemporaryDir dir;
    QString path;
    QByteArray document;
    qint64 nodes = 0;
};

WideFile &wideFile(int leaves)
{
    static std::map<int, std::unique_ptr<WideFile>> made;
    std::unique_ptr<WideFile> &entry = made[leaves];
    if (!entry) {
        entry = std::make_unique<WideFile>();
        ProfilerData::GatheredRun run;
        run.expectedSamples = Windows;
        run.target = QStringLiteral("/home/user/app");
        run.targetProcs = Ranks;
        run.nodes = 1;
        ProfilerData profile(run);
        for (int w = 0; w < Windows; ++w) {
            auto *sample = new Sample();
            fillWindow(sample->cpuTree(), w, leaves);
            profile.addSample(sample);
        }
        entry->path = entry->dir.filePath(QStringLiteral("wide.orq"));
        if (!ProfileFileWriter::save(profile, entry->path))
            std::abort();
        entry->document = ProfileFileWriter::document(profile);
        entry->nodes = qint64(Windows) * (leaves + 3);
    }
    return *entry;
}

void BM_OpenWideNode(benchmark::State &state)
{
    WideFile &file = wideFile(int(state.range(0)));
    benchsupport::Ratio ratio;
    for (auto _ : state) {
        auto start = benchsupport::Clock::now();
        auto profile = ProfilerData::loadFromFile(file.path);
        if (!profile || profile->numSampleWindows() != Windows) {
            state.SkipWithError("loadFromFile failed");
            return;
        }
        std::unique_ptr<MultiSamplePSVModelRootItem> tree(
            profile->buildCpuTree(nullptr, 0, 1, 0, Windows - 1, nullptr, nullptr, nullptr, nullptr));
        const double ours = benchsupport::secondsSince(start);

        start = benchsupport::Clock::now();
        benchmark::DoNotOptimize(benchsupport::xmlTokenPass(QList<QByteArray>{file.document}));
        benchmark::DoNotOptimize(plainMerge(*profile));
        const double baseline = benchsupport::secondsSince(start);

        ratio.ours += ours;
        ratio.baseline += baseline;
        state.SetIterationTime(ours);
    }
    ratio.report(state);
    state.counters["ns_per_node"] = ratio.ours / double(state.iterations()) / double(file.nodes) * 1e9;
}

void BM_SelectAllWideNode(benchmark::State &state)
{
    WideFile &file = wideFile(int(state.range(0)));
    const auto profile = ProfilerData::loadFromFile(file.path);
    if (!profile) {
        state.SkipWithError("loadFromFile failed");
        return;
    }
    ProfilerDataSelection selection(nullptr, nullptr, nullptr);
    selection.setProfilerData(profile.get());
    benchsupport::Ratio ratio;
    for (auto _ : state) {
        auto start = benchsupport::Clock::now();
        selection.selectAll(true);
        const double ours = benchsupport::secondsSince(start);
        if (!selection.psvRootItem() || selection.psvRootItem()->numSamples() != Windows) {
            state.SkipWithError("selectAll did not rebuild every window");
            return;
        }

        start = benchsupport::Clock::now();
        benchmark::DoNotOptimize(plainMerge(*profile));
        const double baseline = benchsupport::secondsSince(start);

        ratio.ours += ours;
        ratio.baseline += baseline;
        state.SetIterationTime(ours);
    }
    ratio.report(state);
    state.counters["ns_per_node"] = ratio.ours / double(state.iterations()) / double(file.nodes) * 1e9;
}

} // namespace

BENCHMARK(BM_OpenWideNode)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAllWideNode)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerPortalServices();
    Portal::localPortal(true);
    ProfileFileWriter::setWarningPresenter([](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    return benchsupport::runBenchmarks(argc, argv);
}
