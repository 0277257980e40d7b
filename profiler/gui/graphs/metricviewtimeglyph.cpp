#include "profiler/gui/graphs/metricviewtimeglyph.h"

#include "profiler/data/profile/glyphs/cputimeglyphdata.h"

MetricViewTimeGlyph::MetricViewTimeGlyph(OrqNomenclature *nomenclature, QWidget *parent)
    : AbstractMetricViewGraph(parent), m_glyphData(std::make_unique<CpuTimeGlyphData>()), m_nomenclature(nomenclature)
{
}

MetricViewTimeGlyph::~MetricViewTimeGlyph() = default;

void MetricViewTimeGlyph::setGlyphData(const TimeGlyphData &data)
{
    dropCache();
    m_glyphData.reset(data.clone());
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

QString MetricViewTimeGlyph::selectionSummaryText() const
{
    return QString();
}

QString MetricViewTimeGlyph::selectionDetailsRow() const
{
    return QString();
}

QString MetricViewTimeGlyph::statisticsToolTip() const
{
    return m_toolTipText;
}

void MetricViewTimeGlyph::setColorByName(const Scrivel::ColorScheme &scheme, const QString &name)
{
    Q_UNUSED(scheme);
    Q_UNUSED(name);
}

GraphVerticalRange MetricViewTimeGlyph::verticalRange() const
{
    return GraphVerticalRange();
}

int MetricViewTimeGlyph::indexAtX(int x) const
{
    Q_UNUSED(x);
    return 0;
}

int MetricViewTimeGlyph::bucketAt(int window, int y) const
{
    Q_UNUSED(window);
    Q_UNUSED(y);
    return -3;
}

int MetricViewTimeGlyph::xForIndex(int window) const
{
    Q_UNUSED(window);
    return 0;
}

int MetricViewTimeGlyph::sampleCount() const
{
    return m_glyphData->binCount();
}

bool MetricViewTimeGlyph::isEmpty() const
{
    return m_glyphData->isEmpty();
}

void MetricViewTimeGlyph::renderGraph(QPixmap &cache)
{
    Q_UNUSED(cache);
}

QString MetricViewTimeGlyph::detailsTextAt(int window, int bucket) const
{
    Q_UNUSED(window);
    Q_UNUSED(bucket);
    return QString();
}

QModelIndex MetricViewTimeGlyph::indexAt(const QPoint &point) const
{
    Q_UNUSED(point);
    return QModelIndex();
}

double MetricViewTimeGlyph::binValue(int bin) const
{
    Q_UNUSED(bin);
    return 0;
}
