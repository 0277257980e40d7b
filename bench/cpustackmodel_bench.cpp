// bench-libs: corveth-profiler-gui
//
// A merged CPU tree of 10^3, 10^4 and 10^5 frames (20, 200 and 2,000 call
// chains of 50 frames over four sample windows, 2,000 ranks) installed in the profiler's CPU stack
// model and sorted by total core time, descending, as a stack view does
// when the selection changes: OrqParallelStackViewModel::setRootItem then
// sort on the glyph column. The times of a fresh tree are not cached yet,
// so each iteration merges a new tree first (not measured). Against a
// plain recursive count of the same tree's frames; "ratio" is our time
// over the count's.

#include "bench/guibenchsupport.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/sample.h"
#include "profiler/gui/stacks/orqparallelstackviewmodel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontMetrics>
#include <QXmlStreamReader>

#include <memory>
#include <vector>

namespace {

constexpr int Depth = 50;
constexpr int Ranks = 2000;
constexpr int Windows = 4;

std::vector<std::unique_ptr<Sample>> makeSamples(int Chains)
{
    const QString text = QStringLiteral("<sample new=\"1\" num_hosts=\"1\" active_cores=\"%1\">").arg(Ranks)
        + benchsupport::cpuTreeChains(Chains, Depth, Ranks) + QStringLiteral("</sample>");
    std::vector<std::unique_ptr<Sample>> samples;
    for (int window = 0; window < Windows; ++window) {
        QXmlStreamReader reader(text);
        reader.readNextStartElement();
        auto sample = std::make_unique<Sample>();
        QString error;
        if (!sample->readXml(reader, &error))
            return {};
        samples.push_back(std::move(sample));
    }
    return samples;
}

int countFrames(const PSVModelItem *item)
{
    int frames = 0;
    for (int i = 0; i < item->childCount(); ++i)
        frames += 1 + countFrames(item->child(i));
    return frames;
}

void BM_InstallAndSortByTotal(benchmark::State &state)
{
    const int Chains = int(state.range(0));
    const std::vector<std::unique_ptr<Sample>> samples = makeSamples(Chains);
    QList<Sample *> list;
    for (const auto &sample : samples)
        list << sample.get();
    if (list.size() != Windows) {
        state.SkipWithError("the samples did not read");
        return;
    }
    const QFontMetrics metrics(QApplication::font());
    OrqParallelStackViewModel model(nullptr, nullptr, 0, 0, 1);
    benchsupport::Ratio ratio;
    for (auto _ : state) {
        auto root = std::make_unique<MultiSamplePSVModelRootItem>(Ranks, list, 0, Windows - 1,
                                                                  QSharedPointer<CategoryPhylum>(),
                                                                  FootprintCategoryPhylumPtr());
        root->categorise(nullptr, nullptr);

        auto start = benchsupport::Clock::now();
        model.setRootItem(root.get(), true, metrics);
        model.sort(OrqParallelStackViewModel::GlyphColumn, Qt::DescendingOrder);
        const double ours = benchsupport::secondsSince(start);
        if (model.rowCount() != Chains) {
            state.SkipWithError("the tree was not installed");
            return;
        }

        start = benchsupport::Clock::now();
        const int frames = countFrames(root.get());
        const double baseline = benchsupport::secondsSince(start);
        benchmark::DoNotOptimize(frames);
        if (frames != Chains * Depth) {
            state.SkipWithError("the tree has the wrong size");
            return;
        }
        model.setRootItem(nullptr, true, metrics);

        ratio.ours += ours;
        ratio.baseline += baseline;
        state.SetIterationTime(ours);
    }
    ratio.report(state);
    state.counters["frames"] = Chains * Depth;
}
BENCHMARK(BM_InstallAndSortByTotal)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    benchsupport::keepFreedMemory();
    return benchsupport::runGuiBenchmarks(argc, argv);
}
