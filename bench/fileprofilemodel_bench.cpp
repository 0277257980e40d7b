// bench-libs: corveth-profiler-gui
//
// The per-line model of one source file over a merged CPU tree of 10^6
// frames (20,000 call chains of 50 frames over two sample windows), as the
// code editor asks for it when a file is opened: FileProfileModel walks the
// tree, keeps the lines counted on each call path, and merges the glyphs
// of the frames of the file (one frame in five; every chain comes back to
// a line it has already counted). Against a plain recursive walk of the
// same tree that counts its frames; "ratio" is our time over the walk's.
//
// BM_FileProfileModelLines: the figures of lines chosen together, each
// sample once, over the same kind of tree of 10^3, 10^4 and 2 x 10^4
// chains: the whole file's CPU time (Select All in the code editor) and
// the glyph of a folded block that holds every line, as the line panel and
// the code editor ask for them. Against the same plain walk. The model
// walks the tree for its frames the first time lines are chosen together:
// "ratio_first" is that first Select All's time over the plain walk's.

#include "bench/guibenchsupport.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/sample.h"
#include "profiler/gui/source/fileprofilemodel.h"

#include <benchmark/benchmark.h>

#include <QXmlStreamReader>

#include <memory>
#include <vector>

namespace {

constexpr int Chains = 20000;
constexpr int Depth = 50;
constexpr int Ranks = 20000;
constexpr int Windows = 2;
constexpr int Files = 5;

// Chain c, level l: file l mod 5, a line that repeats along the chain.
QString chainsText(int chains)
{
    QString text;
    text.reserve(chains * Depth * 110);
    for (int chain = 0; chain < chains; ++chain) {
        for (int level = 0; level < Depth; ++level)
            text += QStringLiteral("<node function=\"f%1_%2\" file=\"/src/app/part%3.c\" line=\"%4\" "
                                   "active_cores=\"1\">")
                        .arg(chain)
                        .arg(level)
                        .arg(level % Files)
                        .arg(10 + (level / Files) % 4 + (chain % 50) * 4);
        for (int level = 0; level < Depth; ++level)
            text += QStringLiteral("</node>");
    }
    return text;
}

std::vector<std::unique_ptr<Sample>> makeSamples(int chains = Chains)
{
    const QString text = QStringLiteral("<sample new=\"1\" num_hosts=\"1\" active_cores=\"%1\">").arg(Ranks)
        + chainsText(chains) + QStringLiteral("</sample>");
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

void BM_FileProfileModel(benchmark::State &state)
{
    const std::vector<std::unique_ptr<Sample>> samples = makeSamples();
    QList<Sample *> list;
    for (const auto &sample : samples)
        list << sample.get();
    if (list.size() != Windows) {
        state.SkipWithError("the samples did not read");
        return;
    }
    auto root = std::make_unique<MultiSamplePSVModelRootItem>(Ranks, list, 0, Windows - 1,
                                                              QSharedPointer<CategoryPhylum>(),
                                                              FootprintCategoryPhylumPtr());
    root->categorise(nullptr, nullptr);
    benchsupport::Ratio ratio;
    for (auto _ : state) {
        auto start = benchsupport::Clock::now();
        FileProfileModel model(nullptr, QStringLiteral("/src/app/part0.c"), root.get(), nullptr, nullptr, nullptr,
                               DataScope::AllThreads);
        const double ours = benchsupport::secondsSince(start);
        if (model.rowCount() != 10 + 49 * 4 + 4) {
            state.SkipWithError("the lines were not collected");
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
        ratio.ours += ours;
        ratio.baseline += baseline;
        state.SetIterationTime(ours);
    }
    ratio.report(state);
    state.counters["frames"] = Chains * Depth;
}
BENCHMARK(BM_FileProfileModel)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_FileProfileModelLines(benchmark::State &state)
{
    const int chains = int(state.range(0));
    const std::vector<std::unique_ptr<Sample>> samples = makeSamples(chains);
    QList<Sample *> list;
    for (const auto &sample : samples)
        list << sample.get();
    if (list.size() != Windows) {
        state.SkipWithError("the samples did not read");
        return;
    }
    auto root = std::make_unique<MultiSamplePSVModelRootItem>(Ranks, list, 0, Windows - 1,
                                                              QSharedPointer<CategoryPhylum>(),
                                                              FootprintCategoryPhylumPtr());
    root->categorise(nullptr, nullptr);
    FileProfileModel model(nullptr, QStringLiteral("/src/app/part0.c"), root.get(), nullptr, nullptr, nullptr,
                           DataScope::AllThreads);
    const int last = model.rowCount() - 1;
    // Every sample passes the frame of the file at the top of its chain.
    double everySample = 0;
    for (int i = 0; i < root->childCount(); ++i)
        everySample += static_cast<const MultiSamplePSVModelItem *>(root->child(i))->totalTime(0);
    auto start = benchsupport::Clock::now();
    model.cpuTime(1, last);
    const double first = benchsupport::secondsSince(start);
    start = benchsupport::Clock::now();
    benchmark::DoNotOptimize(countFrames(root.get()));
    const double firstWalk = benchsupport::secondsSince(start);
    benchsupport::Ratio ratio;
    int block = 0;
    for (auto _ : state) {
        start = benchsupport::Clock::now();
        const FileProfileModel::LinesTime time = model.cpuTime(1, last);
        // A new block each time: the model keeps the glyphs it made.
        QVariant glyph;
        model.runGlyph(1, last - block++, glyph);
        const double ours = benchsupport::secondsSince(start);
        const double shown = time.executing + time.calling;
        if (everySample <= 0 || qAbs(shown - everySample) > everySample * 1e-3 || !glyph.isValid()) {
            state.SkipWithError("the lines' time is not every sample once");
            return;
        }

        start = benchsupport::Clock::now();
        const int frames = countFrames(root.get());
        const double baseline = benchsupport::secondsSince(start);
        benchmark::DoNotOptimize(frames);
        ratio.ours += ours;
        ratio.baseline += baseline;
        state.SetIterationTime(ours);
    }
    ratio.report(state);
    state.counters["frames"] = double(chains) * Depth;
    state.counters["first_s"] = first;
    state.counters["ratio_first"] = firstWalk > 0 ? first / firstWalk : 0;
}
BENCHMARK(BM_FileProfileModelLines)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    benchsupport::keepFreedMemory();
    return benchsupport::runGuiBenchmarks(argc, argv);
}
