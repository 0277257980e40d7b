#pragma once

// Fixtures of the metric-graph tests: a graph over a fixed number of
// windows with a vertical range the test sets, metric models built row by
// row, mouse moves with buttons held (Qt Test's own moves carry none), and
// a shown graph of an exact viewport size.

#include "profiler/data/metrichistogram.h"
#include "profiler/data/profile/metricmodel.h"
#include "profiler/gui/graphs/abstractmetricviewgraph.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPixmap>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <memory>
#include <vector>

namespace GraphTesting {

// Windows of equal width over the visible range, as the metric graph maps
// them; the data range is whatever the test puts in `range`.
class FixedGraph : public AbstractMetricViewGraph
{
public:
    explicit FixedGraph(int windows) : m_windows(windows) {}

    GraphVerticalRange range;
    int renderCount = 0;

    QString selectionSummaryText() const override { return QString(); }
    QString selectionDetailsRow() const override { return QString(); }
    QString statisticsToolTip() const override { return QString(); }
    void setColorByName(const Scrivel::ColorScheme &, const QString &) override {}
    GraphVerticalRange verticalRange() const override
    {
        GraphVerticalRange r = range;
        r.usableHeight = viewport()->height() - 2 * r.margin;
        r.dataSpan = std::max(r.dataMaximum - r.dataMinimum, 0.0);
        r.selectionSpan = std::max(r.selectionMaximum - r.selectionMinimum, 0.0);
        r.pixelsPerUnit = r.dataSpan > 0 ? verticalZoom() * r.usableHeight / r.dataSpan : 1;
        return r;
    }
    int indexAtX(int x) const override
    {
        const int count = visibleWindowCount();
        if (count == 0 || viewport()->width() == 0)
            return 0;
        const int w = int(std::floor(double(count) * x / viewport()->width() + visibleStart()));
        return std::min(std::max(w, visibleStart()), visibleEnd());
    }
    int bucketAt(int, int) const override { return -3; }
    int xForIndex(int window) const override
    {
        const int count = visibleWindowCount();
        if (count == 0 || m_windows == 0)
            return 0;
        return qRound(double(viewport()->width()) * (window - visibleStart()) / count);
    }
    int sampleCount() const override { return m_windows; }
    bool isEmpty() const override { return m_windows == 0; }
    void renderGraph(QPixmap &cache) override
    {
        ++renderCount;
        cache = QPixmap(viewport()->size());
        cache.fill(Qt::white);
    }
    QString detailsTextAt(int window, int bucket) const override
    {
        return QStringLiteral("window %1 bucket %2").arg(window).arg(bucket);
    }
    QModelIndex indexAt(const QPoint &) const override { return QModelIndex(); }

    // The protected gestures, for the tests.
    using AbstractMetricViewGraph::scrollVertically;
    using AbstractMetricViewGraph::setVerticalZoom;
    using AbstractMetricViewGraph::zoomToSelection;
    using AbstractMetricViewGraph::zoomVertically;

private:
    int m_windows = 0;
};

// Shows a graph with a viewport of exactly `size`, away from the pointer.
// The visible range is applied as the panel's first model would.
inline bool showGraph(AbstractMetricViewGraph &graph, const QSize &size)
{
    QCursor::setPos(QPoint(0, 0));
    graph.setFrameShape(QFrame::NoFrame);
    graph.move(400, 400);
    graph.resize(size);
    graph.show();
    const bool shown = QTest::qWaitForWindowExposed(&graph) && graph.viewport()->size() == size;
    graph.updateVisibleRange();
    return shown;
}

inline void sendMove(QWidget *widget, const QPoint &pos, Qt::MouseButtons buttons,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

inline void sendWheel(QWidget *widget, const QPoint &pos, int delta, Qt::KeyboardModifiers modifiers)
{
    QWheelEvent event(QPointF(pos), QPointF(widget->mapToGlobal(pos)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// One window of a metric: minimum, mean, maximum and deviation, with a
// histogram when bucket counts are given (over [low, high]).
struct Window
{
    double minimum = 0;
    double mean = 0;
    double maximum = 0;
    double deviation = 0;
    bool valid = true;
    std::vector<int> buckets{};
    double low = 0;
    double high = 0;
};

inline MetricHistogram histogramOf(const Window &window)
{
    MetricHistogram histogram;
    if (window.buckets.empty())
        return histogram;
    QVector<MetricHistogramBin> bins;
    for (int count : window.buckets) {
        MetricHistogramBin bin;
        bin.count = count;
        bins.append(bin);
    }
    histogram.setBins(bins);
    histogram.setRange(MetricValue(window.low), MetricValue(window.high));
    return histogram;
}

inline std::unique_ptr<MetricModel> metricModel(const std::vector<Window> &windows,
                                                const QString &units = QStringLiteral("s"),
                                                const QString &displayName = QStringLiteral("Time"),
                                                const QString &description = QStringLiteral("Time spent"))
{
    MetricModelInfo info;
    info.metricName = QStringLiteral("metric");
    info.displayName = displayName;
    info.displayNameCopy = displayName;
    info.description = description;
    info.units = units;
    info.significantFigures = 3;
    info.decimalPlaces = 2;
    MetricModelFlags flags;
    flags.notOnePerNode = true;
    auto model = std::make_unique<MetricModel>(int(windows.size()), info, flags, 2);
    int rank = 0;
    for (const Window &w : windows) {
        model->addRow(w.valid, MetricValue(w.minimum), MetricValue(w.maximum), rank, rank + 1, MetricValue(w.mean),
                      MetricValue(w.deviation), histogramOf(w), MetricValue(w.mean * 4));
        rank += 2;
    }
    return model;
}

} // namespace GraphTesting
