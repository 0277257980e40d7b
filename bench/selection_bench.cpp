// bench-libs: corveth-profiler-gui corveth-profiler-profile corveth-config
//
// Rebuilding the profiler selection's trees over a long run: 1,000 sample
// windows from 10^5 processes, each window's CPU tree 5,211 frames (main,
// 10 phases of 20 kernels of 25 leaf lines, 20 processes on each leaf line;
// every tenth leaf line of a window moves, so the windows differ).
//
// - BM_SelectAll: ProfilerDataSelection::selectAll(true), which rebuilds
//   every tree of all windows (CPU with its OpenMP-region and functions
//   trees, GPU kernels, GPU memory transfers) and announces them, against
//   one QXmlStreamReader token pass over the profile's document as the
//   profile's writer writes it.
// - BM_SelectTenWindows: select() of ten windows (alternating between two
//   ranges, so that each call rebuilds), against the same token pass over
//   those ten windows' sample elements. Its ratio stays near BM_SelectAll's
//   when the cost follows the windows selected; "share_of_select_all" is
//   its time over BM_SelectAll's (about 0.01 then).
//
// The "ratio" counter is our time over the baseline's, both measured in the
// same iteration.

#include "bench/benchsupport.h"
#include "profiler/data/orqpsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/profilefilewriter.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/data/sample.h"
#include "profiler/gui/profilerdataselection.h"

#include <QCoreApplication>
#include <QXmlStreamWriter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Processes = 100000;
constexpr int Windows = 1000;
constexpr int Phases = 10;
constexpr int Kernels = 20;
constexpr int Leaves = 25;
constexpr int LeafProcesses = Processes / (Phases * Kernels * Leaves);
constexpr int Selected = 10;

std::unique_ptr<OrqPSVModelItem> frame(const QString &function, const QString &file, int line, int cores)
{
    return std::make_unique<OrqPSVModelItem>(Position(function, file, line, -1, 0), cores, 0, cores, 0);
}

void fillWindow(OrqPSVModelItem *root, int window)
{
    const int kernelCores = Leaves * LeafProcesses;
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
                call->appendChild(frame(kernel, file, line, LeafProcesses));
            }
            phase->appendChild(std::move(call));
        }
        main->appendChild(std::move(phase));
    }
    root->appendChild(std::move(main));
}

struct Run
{
    std::unique_ptr<ProfilerData> profile;
    QByteArray document;
    std::unique_ptr<ProfilerDataSelection> selection;
};

Run &run()
{
    static Run *made = [] {
        auto *result = new Run;
        ProfilerData::GatheredRun gathered;
        gathered.expectedSamples = Windows;
        gathered.target = QStringLiteral("/home/user/app");
        gathered.targetProcs = Processes;
        gathered.nodes = Processes / 64;
        result->profile = std::make_unique<ProfilerData>(gathered);
        for (int w = 0; w < Windows; ++w) {
            auto *sample = new Sample();
            fillWindow(sample->cpuTree(), w);
            result->profile->addSample(sample);
        }
        result->document = ProfileFileWriter::document(*result->profile);
        result->selection = std::make_unique<ProfilerDataSelection>(nullptr, nullptr, nullptr);
        result->selection->setProfilerData(result->profile.get());
        return result;
    }();
    return *made;
}

// The sample elements of windows first..first + count - 1.
QByteArray samplesText(const ProfilerData &profile, int first, int count)
{
    QByteArray text;
    QXmlStreamWriter writer(&text);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("samples"));
    for (int w = first; w < first + count; ++w)
        profile.samples().at(w)->writeXml(writer);
    writer.writeEndElement();
    writer.writeEndDocument();
    return text;
}

double selectAllSeconds = 0;

void BM_SelectAll(benchmark::State &state)
{
    Run &r = run();
    benchsupport::Ratio ratio;
    for (auto _ : state) {
        auto start = benchsupport::Clock::now();
        r.selection->selectAll(true);
        const double ours = benchsupport::secondsSince(start);
        if (r.selection->psvRootItem()->numSamples() != Windows) {
            state.SkipWithError("selectAll did not rebuild every window");
            return;
        }

        start = benchsupport::Clock::now();
        benchmark::DoNotOptimize(benchsupport::xmlTokenPass(QList<QByteArray>{r.document}));
        const double baseline = benchsupport::secondsSince(start);

        ratio.ours += ours;
        ratio.baseline += baseline;
        state.SetIterationTime(ours);
    }
    selectAllSeconds = ratio.ours / double(state.iterations());
    ratio.report(state);
    state.counters["document_mb"] = double(r.document.size()) / (1 << 20);
}

void BM_SelectTenWindows(benchmark::State &state)
{
    Run &r = run();
    const int firsts[2] = {100, 500};
    const QList<QByteArray> texts[2] = {{samplesText(*r.profile, firsts[0], Selected)},
                                        {samplesText(*r.profile, firsts[1], Selected)}};
    benchsupport::Ratio ratio;
    int turn = 0;
    for (auto _ : state) {
        const int first = firsts[turn];
        auto start = benchsupport::Clock::now();
        r.selection->select(first, first + Selected - 1);
        const double ours = benchsupport::secondsSince(start);
        if (r.selection->psvRootItem()->numSamples() != Selected || r.selection->startIndex() != first) {
            state.SkipWithError("select did not rebuild the ten windows");
            return;
        }

        start = benchsupport::Clock::now();
        benchmark::DoNotOptimize(benchsupport::xmlTokenPass(texts[turn]));
        const double baseline = benchsupport::secondsSince(start);

        ratio.ours += ours;
        ratio.baseline += baseline;
        state.SetIterationTime(ours);
        turn = 1 - turn;
    }
    ratio.report(state);
    if (selectAllSeconds > 0)
        state.counters["share_of_select_all"] = ratio.ours / double(state.iterations()) / selectAllSeconds;
}

} // namespace

BENCHMARK(BM_SelectAll)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectTenWindows)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
