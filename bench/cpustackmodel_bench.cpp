// bench-libs: corveth-profiler-gui
//
// A merged CPU tree of 10^3, 10^4 and 10^5 frames (20, 200 and 2,000 call
// chains of 50 frames over four sample windows, 2,000 ranks) installed in the profiler's CPU stack
// model and sorted by total core time, descending, as a stack view does
// when the selection changes: OrqParallelStackViewModel::setRootItem then
// sort on the glyph column. The times of a fresh tree are not cached yet,
// so each iteration merges a new tree first (not measured). Against a
// plain recursive count of the same tree's frames; "ratio" is our time
// over the count's. "ratio_plain_sort" is our time over the same count
// with the plain sort a sort by total needs: each top row's total core
// time asked of a second, identical fresh tree and the rows stable-sorted
// by it, descending (the tree's rows below the top are chains of one).
//
// BM_RepaintStackView/W: a tree view of the CPU stack model (40 chains of
// 50 frames over W = 10, 100 and 1,000 sample windows, all expanded,
// 900 x 700 pixels: about 35 rows with their time glyphs) painted again, as
// a scroll or a cursor move repaints it; against the same view over a
// QStandardItemModel holding the same rows' function names ("ratio").
// "ms_per_repaint" is our time a repaint; "ms_per_repaint_fresh" the same
// with every row's glyph made again before each repaint, as the model made
// it on every read before it kept them.

#include "bench/guibenchsupport.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/sample.h"
#include "profiler/gui/stacks/orqparallelstackviewmodel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QStandardItemModel>
#include <QTreeView>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int Depth = 50;
constexpr int Ranks = 2000;
constexpr int Windows = 4;

std::vector<std::unique_ptr<Sample>> makeSamples(int Chains, int windows = Windows)
{
    const QString text = QStringLiteral("<sample new=\"1\" num_hosts=\"1\" active_cores=\"%1\">").arg(Ranks)
        + benchsupport::cpuTreeChains(Chains, Depth, Ranks) + QStringLiteral("</sample>");
    std::vector<std::unique_ptr<Sample>> samples;
    for (int window = 0; window < windows; ++window) {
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

// The plain sort by total of the top rows, the others node last as the
// model's order keeps it; the rows in that order.
std::vector<PSVModelItem *> plainSortByTotal(PSVModelItem *root)
{
    std::vector<std::pair<std::pair<int, double>, PSVModelItem *>> keyed;
    for (int i = 0; i < root->childCount(); ++i) {
        PSVModelItem *row = root->child(i);
        const auto *item = dynamic_cast<const MultiSamplePSVModelItem *>(row);
        keyed.push_back({{item && !item->isOthersNode() ? 1 : 0, item ? item->totalTime(0) : 0.0}, row});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return b.first < a.first; });
    std::vector<PSVModelItem *> rows;
    for (const auto &entry : keyed)
        rows.push_back(entry.second);
    return rows;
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
    double plainSort = 0;
    const auto merged = [&list] {
        auto root = std::make_unique<MultiSamplePSVModelRootItem>(Ranks, list, 0, Windows - 1,
                                                                  QSharedPointer<CategoryPhylum>(),
                                                                  FootprintCategoryPhylumPtr());
        root->categorise(nullptr, nullptr);
        return root;
    };
    for (auto _ : state) {
        // Each side sorts a tree merged just before it, in the same state
        // of the caches.
        auto plain = merged();
        auto start = benchsupport::Clock::now();
        const int plainFrames = countFrames(plain.get());
        const std::vector<PSVModelItem *> rows = plainSortByTotal(plain.get());
        plainSort += benchsupport::secondsSince(start);
        benchmark::DoNotOptimize(plainFrames);

        auto root = merged();

        start = benchsupport::Clock::now();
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
        const PSVModelItem *first = ParallelStackViewModel::itemOf(model.index(0, 0));
        if (int(rows.size()) != Chains || !first || rows.front()->position().function != first->position().function) {
            state.SkipWithError("the plain sort does not lead with the model's first row");
            return;
        }
        model.setRootItem(nullptr, true, metrics);

        ratio.ours += ours;
        ratio.baseline += baseline;
        state.SetIterationTime(ours);
    }
    ratio.report(state);
    state.counters["ratio_plain_sort"] = plainSort > 0 ? ratio.ours / plainSort : 0;
    state.counters["frames"] = Chains * Depth;
}
BENCHMARK(BM_InstallAndSortByTotal)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// The standard model's copy of the view's rows: each frame's function name.
void copyRows(const QAbstractItemModel &from, const QModelIndex &parent, QStandardItem *to)
{
    for (int row = 0; row < from.rowCount(parent); ++row) {
        const QModelIndex index = from.index(row, 0, parent);
        auto *item = new QStandardItem(index.data().toString());
        QList<QStandardItem *> cells{item};
        for (int column = 1; column < from.columnCount(parent); ++column)
            cells << new QStandardItem(from.index(row, column, parent).data(Qt::DisplayRole).toString());
        to->appendRow(cells);
        copyRows(from, index, item);
    }
}

void BM_RepaintStackView(benchmark::State &state)
{
    const int windows = int(state.range(0));
    constexpr int Chains = 40;
    const std::vector<std::unique_ptr<Sample>> samples = makeSamples(Chains, windows);
    QList<Sample *> list;
    for (const auto &sample : samples)
        list << sample.get();
    if (list.size() != windows) {
        state.SkipWithError("the samples did not read");
        return;
    }
    auto root = std::make_unique<MultiSamplePSVModelRootItem>(Ranks, list, 0, windows - 1,
                                                              QSharedPointer<CategoryPhylum>(),
                                                              FootprintCategoryPhylumPtr());
    root->categorise(nullptr, nullptr);
    const QFontMetrics metrics(QApplication::font());
    OrqParallelStackViewModel model(nullptr, nullptr, 0, 0, 1);
    model.setRootItem(root.get(), true, metrics);
    QTreeView view;
    view.resize(900, 700);
    view.setModel(&model);
    for (int column = 0; column < model.columnCount(); ++column) {
        if (QAbstractItemDelegate *delegate = model.columnDelegate(column))
            view.setItemDelegateForColumn(column, delegate);
    }
    view.setColumnWidth(0, 300);
    view.setColumnWidth(1, 174);
    view.expandAll();

    QStandardItemModel plain;
    copyRows(model, QModelIndex(), plain.invisibleRootItem());
    QTreeView plainView;
    plainView.resize(900, 700);
    plainView.setModel(&plain);
    plainView.setColumnWidth(0, 300);
    plainView.setColumnWidth(1, 174);
    plainView.expandAll();

    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    view.render(&image); // the first paint makes and keeps the glyphs' images
    plainView.render(&image);
    double ours = 0;
    double fresh = 0;
    double baseline = 0;
    for (auto _ : state) {
        auto start = benchsupport::Clock::now();
        view.render(&image);
        const double elapsed = benchsupport::secondsSince(start);
        ours += elapsed;
        state.SetIterationTime(elapsed);

        start = benchsupport::Clock::now();
        plainView.render(&image);
        baseline += benchsupport::secondsSince(start);

        // Dropping the kept glyphs makes every row's glyph anew.
        model.setRegionsFocusedTimeGlyphModeEnabled(false);
        start = benchsupport::Clock::now();
        view.render(&image);
        fresh += benchsupport::secondsSince(start);
    }
    const double n = double(state.iterations());
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
    state.counters["ms_per_repaint"] = ours / n * 1e3;
    state.counters["ms_per_repaint_fresh"] = fresh / n * 1e3;
}
BENCHMARK(BM_RepaintStackView)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    benchsupport::keepFreedMemory();
    return benchsupport::runGuiBenchmarks(argc, argv);
}
