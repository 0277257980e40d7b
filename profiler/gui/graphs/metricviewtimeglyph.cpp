/*
 * Shows one activity glyph across the whole viewport and supplies its texts, positions and
 * vertical scale. The graph owns a clone of the glyph data, and the delegate both paints it and
 * maps between pixels and bins. The delegate keeps its own bin range, so the graph's visible range
 * is pushed into it before each mapping or drawing. Replacing the data drops the cached picture
 * and applies the visible range again.
 */
#include "profiler/gui/graphs/metricviewtimeglyph.h"

#include "profiler/data/profile/glyphs/cputimeglyphdata.h"
#include "profiler/gui/graphs/timeglyphdelegate.h"

#include <QPainter>
#include <QStyleOptionViewItem>

#include <algorithm>

MetricViewTimeGlyph::MetricViewTimeGlyph(OrqNomenclature *nomenclature, QWidget *parent)
    : AbstractMetricViewGraph(parent), m_glyphData(std::make_unique<CpuTimeGlyphData>()),
      m_delegate(new TimeGlyphDelegate(nomenclature, this)), m_nomenclature(nomenclature)
{
    m_delegate->setObjectName(QStringLiteral("MetricViewTimeGlyph::mDelegate"));
    m_delegate->setShowShareText(false);
    m_delegate->setMarginEnabled(false);
    m_delegate->setPaintInsignificant(true);
}

MetricViewTimeGlyph::~MetricViewTimeGlyph() = default;

void MetricViewTimeGlyph::setGlyphData(const TimeGlyphData &data)
{
    dropCache();
    // The clone is made before reset deletes the old glyph, so passing this graph's own
    // glyphData() works. References obtained earlier from glyphData() dangle afterwards.
    m_glyphData.reset(data.clone());
    // Must follow the reset, because sampleCount() reads the new glyph from here on.
    updateVisibleRange();
}

void MetricViewTimeGlyph::setToolTipText(const QString &text)
{
    m_toolTipText = text;
}

void MetricViewTimeGlyph::refresh()
{
    dropCache();
    updateVisibleRange();
}

bool MetricViewTimeGlyph::isTimeGlyph() const
{
    return true;
}

int MetricViewTimeGlyph::sampleCount() const
{
    return m_glyphData->binCount();
}

bool MetricViewTimeGlyph::isEmpty() const
{
    return m_glyphData->isEmpty();
}

QModelIndex MetricViewTimeGlyph::indexAt(const QPoint &point) const
{
    Q_UNUSED(point);
    return QModelIndex();
}

int MetricViewTimeGlyph::bucketAt(int window, int y) const
{
    Q_UNUSED(window);
    Q_UNUSED(y);
    return -3;
}

void MetricViewTimeGlyph::setColorByName(const Scrivel::ColorScheme &scheme, const QString &name)
{
    Q_UNUSED(scheme);
    Q_UNUSED(name);
}

QString MetricViewTimeGlyph::statisticsToolTip() const
{
    return m_toolTipText;
}

void MetricViewTimeGlyph::syncPainterRange() const
{
    m_delegate->setBinRange(true, visibleStart(), visibleEnd());
}

int MetricViewTimeGlyph::xForIndex(int window) const
{
    syncPainterRange();
    return m_delegate->xForBin(QRect(QPoint(0, 0), viewport()->size()), sampleCount(), window);
}

int MetricViewTimeGlyph::indexAtX(int x) const
{
    syncPainterRange();
    const int bin = m_delegate->binAtX(QRect(QPoint(0, 0), viewport()->size()), sampleCount(), x);
    // Positions outside the visible bins snap to the nearest end: with bins 10 to 20 visible, 7
    // becomes 10 and 25 becomes 20.
    return std::min(std::max(bin, visibleStart()), visibleEnd());
}

QString MetricViewTimeGlyph::selectionSummaryText() const
{
    // Both ends are inclusive: with 100 bins an end of 99 is accepted, while 100, a negative start
    // or a reversed selection gives an empty text.
    if (selectionStart() < 0 || selectionStart() > selectionEnd() || selectionEnd() >= sampleCount())
        return QString();
    return m_glyphData->shareSummary(false, selectionStart(), selectionEnd());
}

QString MetricViewTimeGlyph::selectionDetailsRow() const
{
    if (selectionStart() < 0 || selectionStart() > selectionEnd() || selectionEnd() >= sampleCount())
        return QString();
    return m_glyphData->shareSummary(true, selectionStart(), selectionEnd());
}

QString MetricViewTimeGlyph::detailsTextAt(int window, int bucket) const
{
    Q_UNUSED(bucket);
    const QString time = windowTimeText(window);
    if (window >= 0 && window < sampleCount())
        return time + QStringLiteral(": ") + m_glyphData->shareSummary(false, window, window);
    return time;
}

double MetricViewTimeGlyph::dataMaximum() const
{
    const int bins = sampleCount();
    return bins > 0 ? double(m_glyphData->expectedSamples / bins) : 0.0;
}

// With a data maximum of 50, a bin whose values sum to 20 out of a total of 40 yields 20 * 50 / 40
// = 25, half the full height. A zero total leaves the sum unscaled.
double MetricViewTimeGlyph::binValue(const TimeGlyphBin &value) const
{
    if (value.empty)
        return 0;
    double sum = value.sumOfValues();
    // The painter draws a bin in proportion to its own total; measured the
    // same way, a full bin reaches the data maximum.
    if (value.total != 0)
        sum *= dataMaximum() / value.total;
    return sum;
}

GraphVerticalRange MetricViewTimeGlyph::verticalRange() const
{
    GraphVerticalRange range;
    range.margin = 0;
    range.usableHeight = viewport()->height();
    range.dataMaximum = dataMaximum();
    range.dataMinimum = 0;
    range.dataSpan = std::max(range.dataMaximum, 0.0);
    range.selectionMinimum = 0;
    double largest = 0;
    // One past the last selected bin, capped at the bin count: a selection of 3 to 5 visits
    // windows 3, 4 and 5.
    const int last = std::min(selectionEnd() + 1, sampleCount());
    const TimeGlyphBins &bins = m_glyphData->bins;
    for (auto it = bins.lowerBound(std::max(selectionStart(), 0)); it != bins.end() && it.window() < last; ++it)
        largest = std::max(largest, binValue(*it));
    range.selectionMaximum = largest;
    range.selectionSpan = std::max(largest, 0.0);
    // A zoom of 2, a height of 100 and a span of 50 give 4 pixels per sample. The fallback of 1
    // avoids dividing by a zero span.
    range.pixelsPerUnit = range.dataSpan > 0 ? verticalZoom() * range.usableHeight / range.dataSpan : 1;
    return range;
}

void MetricViewTimeGlyph::renderGraph(QPixmap &cache)
{
    const QSize size = viewport()->size();
    if (isEmpty() || size.isEmpty())
        return;
    const GraphVerticalRange range = verticalRange();
    // A new pixmap's contents are uninitialised, so the background is drawn before the glyph.
    cache = QPixmap(size);
    QPainter painter(&cache);
    const QStyleOptionViewItem option;
    const QPalette colours = palette();
    // The origin is scaled to pixels here: 5 at 4 pixels per unit becomes an offset of 20.
    m_delegate->setVerticalOffset(qRound(verticalOrigin() * range.pixelsPerUnit));
    m_delegate->setZoom(true, verticalZoom());
    syncPainterRange();
    const QRect area = cache.rect();
    m_delegate->drawBackground(&painter, option, QModelIndex(), area, colours, false);
    m_delegate->drawGlyphCell(&painter, option, *m_glyphData, area, colours, false);
}
