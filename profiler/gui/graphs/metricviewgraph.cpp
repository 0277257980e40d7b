/*
 * Turns the per-window rank statistics of a MetricModel into an image, hover texts and panel
 * texts. setSelectedRange and setVisibleRows cache figures for their range before they hand it to
 * the base class, and the rendering and the panel texts read that cache later. renderGraph walks
 * the viewport column by column, finds each column's window with indexAtX and draws it by the
 * histogram or the spread rule, depending on histogramNormaliser. verticalRange supplies the scale
 * for drawing, for bucketAt and for the visible value range, so a change to it shifts all three
 * together.
 */
#include "profiler/gui/graphs/metricviewgraph.h"

#include "common/texthelpers.h"
#include "editor/colorscheme.h"
#include "profiler/data/profile/metricmodel.h"

#include <QDebug>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The density of the normal distribution, in single precision; a standard
// deviation of 0 puts all of it on the mean.
float normalDensity(float value, float mean, float deviation)
{
    // Split off because the division below would give NaN or infinity. In renderSpreadColumn the
    // peak is then 1, so the shade ratio is 1 on the mean and 0 elsewhere.
    if (deviation == 0)
        return value == mean ? 1.0f : 0.0f;
    const float z = (value - mean) / deviation;
    return std::exp(-0.5f * z * z) * 0.3989423f / deviation;
}

int clampToByte(int value)
{
    return std::min(std::max(value, 0), 255);
}

// Reads an undefined value as 0 so that the drawing and range arithmetic has a number to work
// with. The texts format the MetricValue itself instead.
double valueOf(const MetricValue &value)
{
    return value.isUndefined() ? 0.0 : value.toDouble();
}

} // namespace

// What every pixel column of one rendering shares.
struct MetricViewGraph::RenderContext
{
    // Borrowed from the buffer in renderGraph: rows from the top down, width entries to a row.
    quint32 *pixels = nullptr;
    int width = 0;
    int height = 0;
    int margin = 0;
    // The row of the vertical origin: viewport height - margin.
    int base = 0;
    double origin = 0;
    double pixelsPerUnit = 1;
    int hue = 0;
    int saturation = 0;
    int value = 0;
    // ARGB of the metric colour's hue at a saturation and value, filled on
    // first use (0 means not yet: every colour is opaque).
    mutable std::vector<quint32> colours;

    // Both parts are clamped before they index the table, which holds 256 saturations for each
    // value: s 20 and v 255 land at 255 * 256 + 20 = 65300. The table must have its 65536 entries
    // before the first call.
    quint32 colour(int s, int v) const
    {
        s = clampToByte(s);
        v = clampToByte(v);
        quint32 &entry = colours[size_t(v) * 256 + size_t(s)];
        if (entry == 0)
            entry = QColor::fromHsv(hue, s, v, 255).rgba();
        return entry;
    }
    // There is no bounds check: callers keep x below width and row within 0 to height - 1, or this
    // writes outside the buffer.
    void set(int x, int row, int s, int v) const { pixels[size_t(row) * size_t(width) + size_t(x)] = colour(s, v); }
    // A distance above base, not a row number: with origin 10 and 2 pixels per unit, value 25
    // gives 30 and is drawn at base - 30. Values below the origin give a negative distance.
    int rowOf(double v) const { return qRound((v - origin) * pixelsPerUnit); }
};

MetricViewGraph::MetricViewGraph(QWidget *parent) : AbstractMetricViewGraph(parent)
{
    // Passes changes of the base class's vertical range on as visibleRangeChanged, which carries
    // formatted texts.
    connect(this, &AbstractMetricViewGraph::verticalRangeChanged, this,
            &MetricViewGraph::notifyVisibleVerticalRangeChanged);
    // Two invalid colours select the defaults, so the background is set before anything is
    // rendered.
    setColors(QColor(), QColor());
}

MetricViewGraph::~MetricViewGraph() = default;

// Null without a model as well as for a model of another class, so callers have to test the
// result. The two column renderers don't, because renderGraph has done it before it calls them.
MetricModel *MetricViewGraph::metricModel() const
{
    return qobject_cast<MetricModel *>(model());
}

// Decided for the model as a whole; a single window can still have a normaliser of 0 and be drawn
// by the spread rule.
bool MetricViewGraph::hasHistograms() const
{
    const MetricModel *metrics = metricModel();
    return metrics && metrics->histogramPeakMax() > 0;
}

int MetricViewGraph::largestHistogramTotal(int first, int last) const
{
    const MetricModel *metrics = metricModel();
    if (!metrics)
        return -1;
    const QVector<int> &totals = metrics->histogramPeaks();
    // Clamping comes before the search so that the iterators stay inside the totals: with 50
    // totals, a request for -5 to 80 searches 0 to 49. The callers raise a result of -1 to 0
    // before storing it.
    first = std::max(first, 0);
    last = std::min(last, int(totals.size()) - 1);
    if (first > last)
        return -1;
    return *std::max_element(totals.cbegin() + first, totals.cbegin() + last + 1);
}

// ---- Model access and mapping

int MetricViewGraph::sampleCount() const
{
    return model() ? model()->rowCount() : 0;
}

bool MetricViewGraph::isEmpty() const
{
    return !model() || sampleCount() == 0;
}

// The model row is the window under x; y plays no part.
QModelIndex MetricViewGraph::indexAt(const QPoint &point) const
{
    if (!model() || model()->rowCount() == 0 || viewport()->width() == 0)
        return QModelIndex();
    return model()->index(indexAtX(point.x()), 0);
}

int MetricViewGraph::xForIndex(int window) const
{
    const int count = visibleWindowCount();
    if (count == 0 || sampleCount() == 0)
        return 0;
    // Left edge of the window: at width 800 with 200 windows visible from 100 on, window 150 gives
    // 800 * 50 / 200 = 200. The result isn't clamped, so a window before the visible start can
    // give a negative x.
    return qRound(double(viewport()->width()) * (window - visibleStart()) / count);
}

int MetricViewGraph::indexAtX(int x) const
{
    const int count = visibleWindowCount();
    const int width = viewport()->width();
    if (count == 0 || width == 0)
        return 0;
    // Inverse of xForIndex up to rounding: in a view 800 wide with 200 windows from 100 on, x 200
    // gives 200 * 200 / 800 + 100 = 150. The clamp sends an x outside the viewport to the first or
    // last visible window. With more windows than pixels, some windows get no column.
    const int window = int(std::floor(double(count) * x / width + visibleStart()));
    return std::min(std::max(window, visibleStart()), visibleEnd());
}

GraphVerticalRange MetricViewGraph::verticalRange() const
{
    GraphVerticalRange range;
    // One pixel row is set aside at the top and one at the bottom, hence the 2 taken off the
    // height.
    range.margin = 1;
    range.usableHeight = viewport()->height() - 2;
    const MetricModel *metrics = metricModel();
    if (!metrics)
        return range;
    range.dataMaximum = valueOf(metrics->overallMaximum());
    // A percentage is scaled to at least 100, so a metric that peaks at 40% fills 40% of the
    // height at zoom 1 instead of all of it.
    if (metrics->units().trimmed() == QLatin1String("%"))
        range.dataMaximum = std::max(range.dataMaximum, 100.0);
    const double minimum = valueOf(metrics->overallMinimum());
    // The scale starts at 0 unless there are negative values: data from 30 to 50 spans 50, not 20.
    range.dataMinimum = minimum < 0 ? minimum : 0;
    range.dataSpan = std::max(range.dataMaximum - range.dataMinimum, 0.0);
    if (metrics->rowCount() > 0) {
        MetricValue selectionMinimum;
        MetricValue selectionMaximum;
        // Asks the model for the current selection rather than reading the m_selection fields, so
        // the result doesn't depend on when setSelectedRange last ran.
        metrics->rangeStatistics(selectionStart(), selectionEnd(), &selectionMinimum, &selectionMaximum, nullptr,
                                 nullptr, nullptr, nullptr, nullptr);
        range.selectionMaximum = valueOf(selectionMaximum);
        range.selectionMinimum = valueOf(selectionMinimum);
    }
    range.selectionSpan = std::max(range.selectionMaximum - range.selectionMinimum, 0.0);
    // At zoom 1, a usable height of 100 and a span of 50 give 2 pixels per unit. Without a span,
    // as when every value is 0, the factor is 1, which avoids a division by zero here and in
    // visibleTopValue.
    range.pixelsPerUnit = range.dataSpan > 0 ? verticalZoom() * range.usableHeight / range.dataSpan : 1;
    return range;
}

// ---- Selection and visible range

void MetricViewGraph::setSelectedRange(int startIndex, int endIndex)
{
    // Everything is reset first, so that without a MetricModel no figures of an earlier selection
    // remain for the panel texts.
    m_selectionLargestHistogramTotal = 0;
    m_selectionMinimum = MetricValue();
    m_selectionMaximum = MetricValue();
    m_selectionMean = MetricValue();
    m_selectionPeakTotal = MetricValue();
    m_selectionCumulativeTotal = MetricValue();
    m_selectionMinimumRank = -1;
    m_selectionMaximumRank = -1;
    if (const MetricModel *metrics = metricModel()) {
        metrics->rangeStatistics(startIndex, endIndex, &m_selectionMinimum, &m_selectionMaximum,
                                 &m_selectionMinimumRank, &m_selectionMaximumRank, &m_selectionMean, nullptr,
                                 &m_selectionPeakTotal);
        // The total over time comes from a second model, which need not exist; without one the
        // value stays undefined and the tooltip leaves the line out.
        if (const MetricModel *cumulative = metrics->integralModel())
            m_selectionCumulativeTotal = cumulative->rangeIncrease(startIndex, endIndex);
        // A selection of a single window keeps the total at 0. Under NormaliseBySelectionLargest
        // with auto zoom on, columns then fall back to the spread rule.
        if (hasHistograms() && startIndex != endIndex) {
            m_selectionLargestHistogramTotal = std::max(largestHistogramTotal(startIndex, endIndex), 0);
            // The visible total is raised to cover the selection as well, and stays raised until
            // setVisibleRows works it out anew.
            m_visibleLargestHistogramTotal =
                std::max(m_visibleLargestHistogramTotal, m_selectionLargestHistogramTotal);
        }
    }
    // Called last, so the statistics already match the new range when the base class takes it
    // over.
    AbstractMetricViewGraph::setSelectedRange(startIndex, endIndex);
}

void MetricViewGraph::setVisibleRows(int startIndex, int endIndex)
{
    // Starts from 0 rather than from the old total, so scrolling away from a high peak lowers the
    // scale again. As in setSelectedRange, the base class gets the range after the figure is
    // ready.
    m_visibleLargestHistogramTotal = 0;
    if (hasHistograms())
        m_visibleLargestHistogramTotal = std::max(largestHistogramTotal(startIndex, endIndex), 0);
    AbstractMetricViewGraph::setVisibleRows(startIndex, endIndex);
}

MetricValue MetricViewGraph::visibleBottomValue() const
{
    return MetricValue(verticalOrigin());
}

MetricValue MetricViewGraph::visibleTopValue() const
{
    const GraphVerticalRange range = verticalRange();
    // Origin 10, a usable height of 100 and 2 pixels per unit reach up to 60; with a data maximum
    // of 50 the result is 50, because there is nothing to show above it.
    return MetricValue(std::min(range.dataMaximum, verticalOrigin() + range.usableHeight / range.pixelsPerUnit));
}

void MetricViewGraph::notifyVisibleVerticalRangeChanged()
{
    const MetricModel *metrics = metricModel();
    // Empty texts are sent too, so that a receiver doesn't keep the range of an earlier model.
    if (!metrics) {
        emit visibleRangeChanged(QString(), QString());
        return;
    }
    emit visibleRangeChanged(metrics->formatValue(visibleBottomValue(), 0),
                             metrics->formatValue(visibleTopValue(), 0));
}

// ---- Colours

void MetricViewGraph::setColors(const QColor &metricColour, const QColor &backgroundColour)
{
    m_metricColour = metricColour.isValid() ? metricColour : QColor::fromHsv(200, 196, 255, 255);
    if (backgroundColour.isValid()) {
        m_backgroundColour = backgroundColour;
    } else {
        // Looked up at the time of the call: a later palette change has no effect on the stored
        // colour until setColors runs again.
        const QPalette palette = viewOptions().palette;
        m_backgroundColour = palette.color(palette.currentColorGroup(), QPalette::Base);
    }
    // The colours are baked into the rendered image, so with a model a plain repaint wouldn't show
    // them.
    if (model())
        redrawGraph();
    else
        viewport()->update();
}

// ---- Rendering

int MetricViewGraph::histogramNormaliser(int window) const
{
    // A result of 0 means there is no intensity scale; renderGraph then picks the spread rule, and
    // renderHistogramColumn can divide by the normaliser without a test.
    const MetricModel *metrics = metricModel();
    if (!metrics)
        return 0;
    switch (m_normalisation) {
    case NormaliseByModelLargest:
        return metrics->histogramPeakMax();
    case NormaliseByWindowTotal:
        return window >= 0 && window < metrics->histogramPeaks().size() ? metrics->histogramPeaks().at(window) : 0;
    case NormaliseByVisibleLargest:
        // The visible total follows scrolling, so the same count can change its shade as the view
        // moves. With auto zoom off the model's peak keeps the shades fixed.
        return isVerticalAutoZoomEnabled() ? m_visibleLargestHistogramTotal : metrics->histogramPeakMax();
    case NormaliseBySelectionLargest:
        return isVerticalAutoZoomEnabled() ? m_selectionLargestHistogramTotal : metrics->histogramPeakMax();
    default:
        return 0;
    }
}

// Leaves the cache untouched when there is nothing to draw. Otherwise it fills a plain pixel
// buffer and converts that once at the end, with no QPainter call per pixel.
void MetricViewGraph::renderGraph(QPixmap &cache)
{
    const QSize size = viewport()->size();
    if (!model() || model()->rowCount() == 0 || size.isEmpty())
        return;
    // Starts as background, which stays visible in skipped columns and outside the drawn spreads.
    std::vector<quint32> pixels(size_t(size.width()) * size_t(size.height()), m_backgroundColour.rgba());

    if (const MetricModel *metrics = metricModel()) {
        const GraphVerticalRange range = verticalRange();
        RenderContext context;
        context.pixels = pixels.data();
        context.width = size.width();
        context.height = size.height();
        context.margin = range.margin;
        context.base = size.height() - range.margin;
        context.origin = verticalOrigin();
        context.pixelsPerUnit = range.pixelsPerUnit;
        m_metricColour.getHsv(&context.hue, &context.saturation, &context.value);
        // One rendering uses one hue, so saturation and value are enough to index the table. It is
        // built anew here because the metric colour may have changed since the last rendering.
        context.colours.assign(256 * 256, 0);

        const bool histograms = metrics->histogramPeakMax() > 0;
        // Tested once ahead of the loop so that the warning appears once per rendering, not once
        // per column.
        if (histograms && (m_normalisation < 0 || m_normalisation > 3))
            qWarning().noquote() << "Normalisation method not recognised.";
        const QVector<MetricModelRow> &rows = metrics->rows();
        for (int x = 0; x < size.width(); ++x) {
            const int window = indexAtX(x);
            // The row may be missing or hold no valid statistics; the column then stays
            // background. The test also guards the column renderers, which index the rows
            // unchecked.
            if (window < 0 || window >= rows.size() || !rows.at(window).valid)
                continue;
            // A window whose normaliser is not positive has no intensity
            // scale: it shows its spread instead.
            if (histograms && histogramNormaliser(window) > 0)
                renderHistogramColumn(context, x, window);
            else
                renderSpreadColumn(context, x, window);
        }
    }

    // The image borrows the buffer without copying it, so pixels must live until fromImage has
    // converted it. QRgb values match Format_ARGB32, with 4 bytes to a pixel.
    const QImage image(reinterpret_cast<const uchar *>(pixels.data()), size.width(), size.height(),
                       size.width() * 4, QImage::Format_ARGB32);
    cache = QPixmap::fromImage(image);
}

// Softens both ends of a column with paler pixels just outside it. With a margin of 1 and
// saturation 196, the one pixel at each end gets qRound(196 * 0.5) / 2 = 49. Since top and bottom
// may lie at or beyond the plot's limits, each pixel is tested against the height first.
void MetricViewGraph::renderHalo(const RenderContext &context, int x, int top, int bottom, int saturation) const
{
    for (int d = 1; d <= context.margin; ++d) {
        const int s = qRound(saturation * (1 - double(d) / (context.margin + 1))) / 2;
        if (top - d >= 0 && top - d < context.height)
            context.set(x, top - d, s, context.value);
        if (bottom + d < context.height && bottom + d >= 0)
            context.set(x, bottom + d, s, context.value);
    }
}

// Draws one column from maximum down to minimum, shaded by how close each row's value is to the
// mean on a normal curve.
void MetricViewGraph::renderSpreadColumn(const RenderContext &context, int x, int window) const
{
    const MetricModelRow &row = metricModel()->rows().at(window);
    const double minimum = valueOf(row.minimum);
    const double mean = valueOf(row.mean);
    const double maximum = valueOf(row.maximum);
    const double deviation = valueOf(row.deviation);
    const int base = context.base;
    // The cap at base keeps the row from going negative when zooming pushes the maximum above the
    // viewport.
    const int top = base - std::min(base, context.rowOf(maximum));
    // A minimum below the origin is cut off at base, so the column runs to the bottom of the plot.
    const int bottom = base - std::min(base, std::max(0, context.rowOf(minimum)));
    // A mean below the origin lands beneath base, where the loop doesn't reach, so no mean row is
    // drawn.
    const int meanRow = base - std::min(base, context.rowOf(mean));

    // The density at the mean is the curve's highest; dividing by it turns densities into ratios
    // from 0 to 1, whatever the deviation.
    const float peak = normalDensity(float(mean), float(mean), float(deviation));
    const int s0 = context.saturation;
    const int v0 = context.value;
    // Together with the 16 added below, the strongest shade is s0 - 32 for s0 of 64 or more, so
    // the body stays paler than the mean and end rows.
    const int shadeScale = std::max(s0 - 48, 16);
    // Rows above the plot area draw nothing.
    for (int k = std::max(top, context.margin); k <= bottom; ++k) {
        if (k + context.margin > context.height)
            break;
        int s = 0;
        int v = v0;
        // The mean is tested first and so wins where it shares a row with an end, as when all
        // ranks have the same value. With v0 200 the mean row gets 120 and the end rows 140, which
        // sets the mean off as the darkest.
        if (k == meanRow) {
            s = s0;
            v = qRound(0.6 * v0);
        } else if (k == top || k == bottom) {
            s = s0;
            v = qRound(0.7 * v0);
        } else {
            // Reverses rowOf: the distance above base, divided by the scale, plus the origin.
            const double rowValue =
                context.pixelsPerUnit != 0 ? (context.height - k - context.margin) / context.pixelsPerUnit + context.origin
                                           : 0;
            // One deviation from the mean the ratio is about 0.607, and its square 0.368. With s0
            // 196 the scale is 148, so the saturation there is 54 + 16 = 70, against 148 + 16 =
            // 164 close to the mean.
            const float ratio = peak != 0 ? normalDensity(float(rowValue), float(mean), float(deviation)) / peak : 0;
            const float shade = shadeScale * ratio * ratio;
            // A shade that isn't finite counts as 0, because qRound has no meaningful result for
            // it. The 16 keeps a faint tint on rows far from the mean.
            s = (std::isfinite(shade) ? qRound(shade) : 0) + 16;
        }
        context.set(x, k, s, v);
    }
    renderHalo(context, x, top, bottom, s0);
}

// Draws one column as a strip of value buckets, highest at the top, in which a bucket's count sets
// its colour. The normaliser must be positive, which renderGraph checks before the call.
void MetricViewGraph::renderHistogramColumn(const RenderContext &context, int x, int window) const
{
    const MetricModelRow &row = metricModel()->rows().at(window);
    const QVector<MetricHistogramBin> &bins = row.histogram.bins();
    const int n = bins.size();
    const double normaliser = histogramNormaliser(window);
    const int s0 = context.saturation;
    const int v0 = context.value;
    const int s = std::max(s0, 20);
    const int edgeValue = qRound(0.7 * v0);
    // In mode 1 the saturation runs from 20 for a count near 0 to 255 at the normaliser: 40 of 100
    // gives 40 * 2.35 + 20 = 114.
    const double saturationSlope = m_saturationMode == 1 ? 235 / normaliser : 0;
    // The slope leads down from 255 towards v0. With v0 155 and a normaliser of 100, mode 1 falls
    // by 1 per rank and reaches 155 at 100; mode 2 falls by 5 and is there at 20. In other modes
    // it stays 0.
    double brightnessSlope = 0;
    if (m_brightnessMode == 1)
        brightnessSlope = (v0 - 255) / normaliser;
    else if (m_brightnessMode == 2)
        brightnessSlope = (v0 - 255) / (0.2 * normaliser);

    const int base = context.base;
    // These two stay unclamped because the buckets are spread over the full extent; the clamped
    // pair below limits what is drawn. Zooming in therefore cuts the strip off instead of
    // squeezing all buckets into the visible part.
    const int top = base - context.rowOf(valueOf(row.maximum));
    const int bottom = base - context.rowOf(valueOf(row.minimum));
    const int drawnTop = std::min(std::max(top, 0), base);
    const int drawnBottom = std::min(std::max(bottom, 0), base);
    // Buckets per pixel row. The 0 for a flat column merely avoids the division, since its single
    // row is drawn as an edge.
    const double ratio = top == bottom ? 0 : double(n) / (bottom - top);

    for (int i = std::max(drawnTop, context.margin); i <= drawnBottom; ++i) {
        if (i + context.margin > context.height)
            break;
        // The ends are drawn in the darker edge shade whatever their buckets hold, so the extent
        // stays visible even where counts are small.
        if (i == drawnTop || i == drawnBottom) {
            context.set(x, i, s, edgeValue);
            continue;
        }
        // Rows count downwards and buckets upwards, hence the reversal. With 10 buckets between
        // top 20 and bottom 120 the ratio is 0.1, so row 45 gives 9 - floor(2.5) = 7.
        const int bucket = n - 1 - int(std::floor((i - top) * ratio));
        const int count = bucket >= 0 && bucket < n ? bins.at(bucket).count : 0;
        // An empty bucket is white, which sets a gap between groups of ranks apart from a bucket
        // with few ranks.
        if (count == 0) {
            context.set(x, i, 0, 255);
            continue;
        }
        const int saturation = m_saturationMode == 1 ? clampToByte(qRound(count * saturationSlope + 20)) : s;
        // Mode 1 follows the slope over the whole range of counts. Other modes use it up to a
        // fifth of the normaliser and v0 above that; with mode 2 the slope meets v0 exactly there,
        // so there is no jump.
        const int value = (m_brightnessMode == 1 || count <= 0.2 * normaliser)
                              ? clampToByte(qRound(count * brightnessSlope + 255))
                              : v0;
        context.set(x, i, saturation, value);
    }
    renderHalo(context, x, drawnTop, drawnBottom, s);
}

// ---- Mouse texts

int MetricViewGraph::bucketAt(int window, int y) const
{
    // The results below 0 are codes: -3 without histograms, -1 for below the lowest bucket and -2
    // for above the highest. histogramDetailsText relies on the last two.
    if (!hasHistograms())
        return -3;
    const MetricHistogram histogram = metricModel()->rowHistogram(window);
    const int n = histogram.bins().size();
    const GraphVerticalRange range = verticalRange();
    const int base = viewport()->height() - range.margin;
    const int top = base - qRound((valueOf(histogram.max()) - verticalOrigin()) * range.pixelsPerUnit);
    const int bottom = base - qRound((valueOf(histogram.min()) - verticalOrigin()) * range.pixelsPerUnit);
    // Same mapping as in renderHistogramColumn, so the text matches the bucket under the mouse;
    // change both together. In a flat column the ratio n makes the one row give bucket n - 1, the
    // row above it -2 and the row below it -1.
    const double ratio = top == bottom ? n : double(n) / (bottom - top);
    const int bucket = n - int(std::floor((y - top) * ratio)) - 1;
    if (bucket < 0)
        return -1;
    if (bucket >= n)
        return -2;
    return bucket;
}

// Goes by the model, not the window: a window drawn by the spread rule for want of a normaliser
// still gets the histogram text.
QString MetricViewGraph::detailsTextAt(int window, int bucket) const
{
    return hasHistograms() ? histogramDetailsText(window, bucket) : windowDetailsText(window);
}

QString MetricViewGraph::windowDetailsText(int window) const
{
    const MetricModel *metrics = metricModel();
    if (!metrics || metrics->rowCount() == 0 || window < 0 || window >= metrics->rows().size())
        return QString();
    const MetricModelRow &row = metrics->rows().at(window);
    const QString minimum = metrics->formatValueScaled(row.minimum, MetricModel::Bold | MetricModel::WithUnits);
    const QString maximum = metrics->formatValueScaled(row.maximum, MetricModel::Bold | MetricModel::WithUnits);
    QString body;
    // Compares the formatted texts, so values that differ by less than the shown precision also
    // count as equal and no range with two identical ends appears.
    if (minimum == maximum)
        body = tr(" %1 (all ranks)").arg(minimum);
    else
        body = tr(" ranged from %1 (rank %2) to %3 (rank %4) with mean %5 and s.d. %6")
                   .arg(minimum, QString::number(row.minimumRank), maximum, QString::number(row.maximumRank),
                        metrics->formatValueScaled(row.mean, MetricModel::Bold | MetricModel::WithUnits),
                        metrics->formatValueScaled(row.deviation, MetricModel::Bold | MetricModel::WithUnits));
    return windowTimeText(window) + QStringLiteral(": ") + htmlEscape(metrics->displayName()) + body;
}

// Takes a bucket as bucketAt returns it, codes included, and adds its count and value range to the
// window's statistics.
QString MetricViewGraph::histogramDetailsText(int window, int bucket) const
{
    const MetricModel *metrics = metricModel();
    if (!metrics || metrics->rowCount() == 0 || window < 0 || window >= metrics->rows().size())
        return QString();
    static constexpr int flags = MetricModel::Bold | MetricModel::WithUnits;
    const auto format = [metrics](const MetricValue &value) { return metrics->formatValueScaled(value, flags); };
    const MetricModelRow &row = metrics->rows().at(window);
    QString text = tr("mean %1, range %2 (rank %3) to %4 (rank %5)")
                       .arg(format(row.mean), format(row.minimum), QString::number(row.minimumRank),
                            format(row.maximum), QString::number(row.maximumRank));
    if (hasHistograms()) {
        const MetricHistogram &histogram = row.histogram;
        const int n = histogram.bins().size();
        QString part;
        if (bucket == -1) {
            // Code -1: the mouse is below the lowest bucket.
            part = tr("<strong>0</strong> ranks less than %1").arg(format(histogram.min()));
        } else if (bucket < 0 || bucket >= n) {
            // Covers code -2 and a bucket past the last one. The division by n further down is
            // therefore reached with at least one bucket.
            part = tr("<strong>0</strong> ranks greater than %1").arg(format(histogram.max()));
        } else {
            // Buckets are equally wide: from 10 to 30 with 10 buckets the width is 2, and bucket 3
            // reads 16 to 18.
            const MetricValue width = (histogram.max() - histogram.min()) / n;
            const QString low = format(histogram.min() + width * bucket);
            const QString high = format(histogram.min() + width * (bucket + 1));
            const int count = histogram.bins().at(bucket).count;
            if (count == 1)
                part = tr("<strong>1</strong> rank from %1 to %2").arg(low, high);
            else
                part = tr("<strong>%1</strong> ranks from %2 to %3").arg(QString::number(count), low, high);
        }
        text += QStringLiteral(" | ") + part;
    }
    return windowTimeText(window) + QStringLiteral(": ") + htmlEscape(metrics->displayName()) + QStringLiteral(": ")
           + text;
}

// ---- Panel texts

QString MetricViewGraph::statisticsToolTip() const
{
    // Builds the tooltip as rich text. The overall figures come from the model, those of the
    // selection from the fields that setSelectedRange filled, so these are undefined, with rank
    // -1, until it has run.
    const MetricModel *metrics = metricModel();
    if (!metrics)
        return QString();
    const QString head = QStringLiteral("<nobr>") + htmlEscape(metrics->description()) + QStringLiteral("</nobr><br/><br/>");
    if (metrics->rowCount() == 0)
        return head + tr("No data is available for this metric.");

    static constexpr int valueFlags = MetricModel::Bold | MetricModel::WithUnits;
    static constexpr int totalFlags = valueFlags | MetricModel::DropPerUnit;
    const auto value = [metrics](const MetricValue &v) { return metrics->formatValueScaled(v, valueFlags); };
    const auto total = [](const MetricModel *model, const MetricValue &v) {
        return model->formatValueScaled(v, totalFlags);
    };
    const QString unitWord = metrics->isOnePerNode() ? tr("nodes") : tr("ranks");
    // A model whose rows already show sums has no further totals to show.
    const bool showTotals = !metrics->units().trimmed().isEmpty() && !metrics->flags().accumulate;
    const MetricModel *cumulative = metrics->integralModel();
    const QString br = QStringLiteral("<br/>");

    QString text = head;
    // With everything selected the two blocks would repeat each other, so the overall block and
    // both headings are left out.
    if (!selectionCoversAll()) {
        text += htmlBold(tr("Overall:")) + br;
        text += tr("Minimum: ") + value(metrics->overallMinimum())
                + tr(" (rank %1)").arg(metrics->overallMinimumRank()) + br;
        text += tr("Maximum: ") + value(metrics->overallMaximum())
                + tr(" (rank %1)").arg(metrics->overallMaximumRank()) + br;
        text += tr("Mean: ") + value(metrics->averageMean()) + br;
        if (showTotals)
            text += tr("Peak total summed over all %1: ").arg(unitWord) + total(metrics, metrics->maximumSum()) + br;
        if (cumulative)
            text += tr("Cumulative total summed over all %1: ").arg(unitWord)
                    + total(cumulative, cumulative->rangeIncrease(0, cumulative->rows().size() - 1)) + br;
        text += br + htmlBold(tr("Selection:")) + br;
    }
    // Without the overall block above, these lines stand directly under the description.
    text += tr("Minimum: ") + value(m_selectionMinimum) + tr(" (rank %1)").arg(m_selectionMinimumRank) + br;
    text += tr("Maximum: ") + value(m_selectionMaximum) + tr(" (rank %1)").arg(m_selectionMaximumRank) + br;
    text += tr("Mean: ") + value(m_selectionMean);
    if (showTotals)
        text += br + tr("Peak total summed over all %1: ").arg(unitWord) + total(metrics, m_selectionPeakTotal);
    if (cumulative)
        text += br + tr("Cumulative total summed over all %1: ").arg(unitWord)
                + total(cumulative, m_selectionCumulativeTotal);
    return text;
}

// Uses the mean cached by setSelectedRange, not a fresh calculation.
QString MetricViewGraph::selectionSummaryText() const
{
    const MetricModel *metrics = metricModel();
    if (!metrics || metrics->rowCount() == 0)
        return QString();
    return QStringLiteral("%1 %2").arg(htmlEscape(metrics->displayName()),
                                       metrics->formatValueScaled(m_selectionMean, MetricModel::Bold | MetricModel::WithUnits));
}

// Returns a bare table row; the caller has to put the table around it. Handing both texts to one
// arg call fills the markers in a single pass, so a % sign in the name can't be taken for a
// marker.
QString MetricViewGraph::selectionDetailsRow() const
{
    const MetricModel *metrics = metricModel();
    if (!metrics || metrics->rowCount() == 0)
        return QString();
    return QStringLiteral("<tr><td align=\"left\">%1 </td><td align=\"right\"> %2</td></tr>")
        .arg(htmlEscape(metrics->displayName()),
             metrics->formatValueScaled(m_selectionMean,
                                        MetricModel::Bold | MetricModel::WithUnits | MetricModel::FixedNotation));
}

// The scheme is asked first, so a name that is both a style and a colour gives the style.
void MetricViewGraph::setColorByName(const Scrivel::ColorScheme &scheme, const QString &name)
{
    // Style 0 stands for a name that isn't a style. A style the scheme doesn't define also goes on
    // to the colour names.
    const Scrivel::TextStyle style = Scrivel::Constants::styleFromName(name.toLatin1().constData());
    if (style != 0 && scheme.contains(style)) {
        const Scrivel::Format format = scheme.formatFor(style);
        setColors(format.foreground(), format.background());
        return;
    }
    // QColor accepts colour names and forms such as "#ff8800"; any other text gives an invalid
    // colour.
    QColor colour(name);
    if (!colour.isValid()) {
        qWarning().noquote() << tr("\"%1\" is not a known colour. Simple colour names such as \"red\" are supported, "
                                   "as are names from the colour scheme XML files in resource/styles/ such as "
                                   "\"SpecialLine5\". Defaulting to blue.")
                                    .arg(name);
        colour = QColor(Qt::blue);
    }
    // A plain colour name brings no background, so a default format supplies it; if that is
    // invalid, setColors takes the palette's Base.
    setColors(colour, Scrivel::Format().background());
}
