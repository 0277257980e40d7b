#pragma once

// The graph of one sampled metric in the metrics panel; its model is the
// metric's MetricModel, one row per sample window. Every pixel column shows
// the spread of the metric's values over the ranks of its window: either a
// shading from minimum, mean, maximum and standard deviation (the spread
// rule), or, when the model carries per-window histograms, a heat strip of
// how many ranks fall into each value bucket (the histogram rule).
//
// It also supplies the hover texts, the statistics tooltip, the panel's
// summary of the selection, the vertical range with the selection's
// extremes for auto zoom, and the value range its legend shows.
//
// A model of another class gives empty texts and a rendering of background
// only. GUI thread only.

#include "profiler/data/metricvalue.h"
#include "profiler/gui/graphs/abstractmetricviewgraph.h"

#include <QColor>
#include <QString>

class MetricModel;

class MetricViewGraph : public AbstractMetricViewGraph
{
    Q_OBJECT
    Q_DISABLE_COPY(MetricViewGraph)

public:
    // Which histogram total counts as full intensity.
    enum Normalisation {
        NormaliseByModelLargest = 0,
        NormaliseByWindowTotal = 1,
        NormaliseByVisibleLargest = 2, // while auto zoom is on; else as 0
        NormaliseBySelectionLargest = 3 // while auto zoom is on; else as 0
    };

    explicit MetricViewGraph(QWidget *parent = nullptr);
    ~MetricViewGraph() override;

    void setSelectedRange(int startIndex, int endIndex) override;
    QString selectionSummaryText() const override;
    QString selectionDetailsRow() const override;
    QString statisticsToolTip() const override;
    // A style of the scheme, else a colour name, else blue with a warning.
    void setColorByName(const Scrivel::ColorScheme &scheme, const QString &name) override;
    GraphVerticalRange verticalRange() const override;
    int indexAtX(int x) const override;
    int bucketAt(int window, int y) const override;
    int xForIndex(int window) const override;
    int sampleCount() const override;
    bool isEmpty() const override;
    void renderGraph(QPixmap &cache) override;
    QString detailsTextAt(int window, int bucket) const override;
    QModelIndex indexAt(const QPoint &point) const override;

    // Invalid colours take the defaults: HSV (200, 196, 255) for the metric,
    // the palette's Base for the background.
    void setColors(const QColor &metricColour, const QColor &backgroundColour);
    QColor metricColour() const { return m_metricColour; }
    QColor backgroundColour() const { return m_backgroundColour; }
    void setNormalisation(int method) { m_normalisation = method; }
    int normalisation() const { return m_normalisation; }
    void setSaturationMode(int mode) { m_saturationMode = mode; }
    void setBrightnessMode(int mode) { m_brightnessMode = mode; }

    // The values at the bottom and the top of the plot area.
    MetricValue visibleBottomValue() const;
    MetricValue visibleTopValue() const;

    // The hover texts of the two rules.
    QString windowDetailsText(int window) const;
    QString histogramDetailsText(int window, int bucket) const;

    // The selection statistics, as setSelectedRange computed them.
    MetricValue selectionMinimum() const { return m_selectionMinimum; }
    MetricValue selectionMaximum() const { return m_selectionMaximum; }
    MetricValue selectionMean() const { return m_selectionMean; }
    int selectionLargestHistogramTotal() const { return m_selectionLargestHistogramTotal; }
    int visibleLargestHistogramTotal() const { return m_visibleLargestHistogramTotal; }

    // The histogram normaliser of a window under the current settings.
    int histogramNormaliser(int window) const;

public slots:
    void setVisibleRows(int startIndex, int endIndex) override;
    // Emits visibleRangeChanged with the formatted bottom and top values.
    void notifyVisibleVerticalRangeChanged();

signals:
    void visibleRangeChanged(const QString &min, const QString &max);

private:
    MetricModel *metricModel() const;
    bool hasHistograms() const;
    // The largest per-window histogram total over [first, last] (clamped to
    // the totals); -1 when that range is empty.
    int largestHistogramTotal(int first, int last) const;
    struct RenderContext;
    void renderSpreadColumn(const RenderContext &context, int x, int window) const;
    void renderHistogramColumn(const RenderContext &context, int x, int window) const;
    void renderHalo(const RenderContext &context, int x, int top, int bottom, int saturation) const;

    MetricValue m_selectionMinimum;
    MetricValue m_selectionMaximum;
    MetricValue m_selectionMean;
    MetricValue m_selectionPeakTotal;
    MetricValue m_selectionCumulativeTotal;
    int m_selectionMinimumRank = -1;
    int m_selectionMaximumRank = -1;
    int m_selectionLargestHistogramTotal = 0;
    int m_visibleLargestHistogramTotal = 0;
    QColor m_backgroundColour;
    QColor m_metricColour = QColor::fromHsv(200, 196, 255, 255);
    int m_saturationMode = 1;
    int m_brightnessMode = 1;
    int m_normalisation = NormaliseByVisibleLargest;
};
