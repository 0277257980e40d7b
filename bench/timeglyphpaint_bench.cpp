// bench-libs: corveth-profiler-gui corveth-profiler-profile corveth-profiler-categories corveth-profiler-data corveth-config corveth-editor
//
// Painting the time glyph of a stack row as the stack views do: a CPU glyph
// of 100, 1,000 or 10,000 bins (the argument), each holding samples of all
// 23 activity categories, drawn
// by TimeGlyphDelegate::paint into 10,000 cells of 174 x 20 pixels, with the
// share text and margins of the stack models ("ratio") and with the glyph
// filling the whole cell ("ratio_bare"); against QPainter::fillRect of the
// same 10,000 cells. "us_per_cell" is our time per cell in microseconds;
// "us_per_cell_fresh" the same cells from a model that hands out a new
// copy of the glyph on every read, as the stack models build theirs (the
// glyph is then recognised by its bins, read on every paint).
//
// Times are the thread's processor time.

#include "bench/guibenchsupport.h"
#include "profiler/data/profile/glyphs/cputimeglyphdata.h"
#include "profiler/gui/categories/applicationactivitycategoryphylum.h"
#include "profiler/gui/graphs/timeglyphdelegate.h"

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include <ctime>

namespace {

constexpr int Cells = 10000;
constexpr int CellWidth = 174;
constexpr int CellHeight = 20;

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Every bin holds 23 samples' worth spread over all categories, unevenly,
// so that every column stacks many segments of different heights.
CpuTimeGlyphData busyGlyph(int Bins)
{
    const CategoryList categories = ApplicationActivityCategoryPhylum::instance()->categories();
    CpuTimeGlyphData glyph;
    glyph.expectedSamples = qint64(Bins) * 32;
    glyph.bins = TimeGlyphBins(Bins);
    for (int window = 0; window < Bins; ++window) {
        QMap<CategoryRef, float> values;
        float total = 0;
        for (int c = 0; c < categories.size(); ++c) {
            const float value = float(1 + (window + 3 * c) % 5) / 3.0f;
            values.insert(categories.at(c), value);
            total += value;
        }
        glyph.bins.at(window) = TimeGlyphBin(values, total, window % 97 == 0);
    }
    glyph.updateTotals();
    return glyph;
}

// A one-cell model whose display value is a new variant on every read.
class FreshGlyphModel : public QAbstractTableModel
{
public:
    explicit FreshGlyphModel(const CpuTimeGlyphData &glyph) : m_glyph(glyph) {}
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 1; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex &, int role) const override
    {
        return role == Qt::DisplayRole ? CpuTimeGlyphData(m_glyph).toVariant() : QVariant();
    }

private:
    CpuTimeGlyphData m_glyph;
};

void BM_PaintTimeGlyphs(benchmark::State &state)
{
    const CpuTimeGlyphData glyph = busyGlyph(int(state.range(0)));
    if (glyph.phylum()->categories().size() != 23) {
        state.SkipWithError("expected 23 categories");
        return;
    }
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), glyph.toVariant());
    const QModelIndex index = model.index(0, 0);
    TimeGlyphDelegate delegate;
    TimeGlyphDelegate bare;
    bare.setShowShareText(false);
    bare.setMarginEnabled(false);
    QImage image(CellWidth, CellHeight * 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.state = QStyle::State_Enabled;
    const auto cellRect = [](int cell) { return QRect(0, (cell % 10) * CellHeight, CellWidth, CellHeight); };

    FreshGlyphModel fresh(glyph);
    const QModelIndex freshIndex = fresh.index(0, 0);
    double ours = 0;
    double oursFresh = 0;
    double oursBare = 0;
    double baseline = 0;
    for (auto _ : state) {
        QPainter painter(&image);
        double t0 = threadSeconds();
        for (int cell = 0; cell < Cells; ++cell) {
            option.rect = cellRect(cell);
            delegate.paint(&painter, option, index);
        }
        const double now = threadSeconds() - t0;
        ours += now;
        state.SetIterationTime(now);

        t0 = threadSeconds();
        for (int cell = 0; cell < Cells; ++cell) {
            option.rect = cellRect(cell);
            bare.paint(&painter, option, index);
        }
        oursBare += threadSeconds() - t0;

        t0 = threadSeconds();
        for (int cell = 0; cell < Cells / 10; ++cell) {
            option.rect = cellRect(cell);
            delegate.paint(&painter, option, freshIndex);
        }
        oursFresh += (threadSeconds() - t0) * 10;

        t0 = threadSeconds();
        for (int cell = 0; cell < Cells; ++cell)
            painter.fillRect(cellRect(cell), QColor(cell % 256, 128, 64));
        baseline += threadSeconds() - t0;
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
    state.counters["ratio_bare"] = baseline > 0 ? oursBare / baseline : 0;
    state.counters["cells"] = Cells;
    state.counters["us_per_cell"] = ours / double(state.iterations()) / Cells * 1e6;
    state.counters["us_per_cell_fresh"] = oursFresh / double(state.iterations()) / Cells * 1e6;
}
BENCHMARK(BM_PaintTimeGlyphs)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runGuiBenchmarks(argc, argv);
}
