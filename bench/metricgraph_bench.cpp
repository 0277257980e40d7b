// bench-libs: corveth-profiler-gui
//
// A metric graph rendering a metric of 1,000 sample windows into its cache
// at 1200 x 120 pixels, as after every zoom, scroll or range change: by the
// spread rule (minimum, mean, maximum and deviation, argument 0) and by the
// histogram rule (16 buckets a window, argument 1); against filling a
// QImage of that size and converting it with QPixmap::fromImage, the least
// any rendering into a pixmap costs.
//
// Times are the thread's processor time.

#include "bench/guibenchsupport.h"
#include "profiler/data/metrichistogram.h"
#include "profiler/data/profile/metricmodel.h"
#include "profiler/gui/graphs/metricviewgraph.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPixmap>

#include <cmath>
#include <ctime>
#include <memory>

namespace {

constexpr int Windows = 1000;
constexpr int Buckets = 16;
const QSize GraphSize(1200, 120);

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A metric that wanders between 10 and 90 with a spread of a few units.
std::unique_ptr<MetricModel> makeModel(bool histograms)
{
    MetricModelInfo info;
    info.metricName = QStringLiteral("cpu_time");
    info.displayName = QStringLiteral("CPU time");
    info.units = QStringLiteral("%");
    info.significantFigures = 3;
    info.decimalPlaces = 1;
    MetricModelFlags flags;
    flags.notOnePerNode = true;
    auto model = std::make_unique<MetricModel>(Windows, info, flags, 2);
    for (int w = 0; w < Windows; ++w) {
        const double mean = 50 + 40 * std::sin(w / 37.0);
        const double deviation = 2 + (w % 7);
        const double low = mean - 2 * deviation;
        const double high = mean + 2 * deviation;
        MetricHistogram histogram;
        if (histograms) {
            QVector<MetricHistogramBin> bins(Buckets);
            for (int b = 0; b < Buckets; ++b)
                bins[b].count = (b * 7 + w) % 11;
            histogram.setBins(bins);
            histogram.setRange(MetricValue(low), MetricValue(high));
        }
        model->addRow(true, MetricValue(low), MetricValue(high), w % 64, (w + 5) % 64, MetricValue(mean),
                      MetricValue(deviation), histogram, MetricValue(mean * 64));
    }
    return model;
}

void BM_MetricGraphRender(benchmark::State &state)
{
    const bool histograms = state.range(0) == 1;
    const auto model = makeModel(histograms);
    MetricViewGraph graph;
    graph.setFrameShape(QFrame::NoFrame);
    graph.resize(GraphSize);
    graph.show();
    graph.setModel(model.get());
    if (graph.viewport()->size() != GraphSize) {
        state.SkipWithError("the graph did not get its size");
        return;
    }
    graph.setSelectedRange(0, Windows - 1);
    const QColor background = graph.backgroundColour();

    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        QPixmap cache;
        double t0 = threadSeconds();
        graph.renderGraph(cache);
        const double oursNow = threadSeconds() - t0;
        ours += oursNow;
        state.SetIterationTime(oursNow);
        if (cache.size() != GraphSize) {
            state.SkipWithError("nothing was rendered");
            break;
        }

        t0 = threadSeconds();
        QImage image(GraphSize, QImage::Format_ARGB32);
        image.fill(background);
        const QPixmap plain = QPixmap::fromImage(image);
        baseline += threadSeconds() - t0;
        benchmark::DoNotOptimize(plain.cacheKey());
    }
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
    state.counters["windows"] = Windows;
}
BENCHMARK(BM_MetricGraphRender)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(50)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runGuiBenchmarks(argc, argv);
}
