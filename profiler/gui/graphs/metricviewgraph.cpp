#include "profiler/gui/graphs/metricviewgraph.h"

#include "profiler/data/profile/metricmodel.h"

MetricViewGraph::MetricViewGraph(QWidget *parent) : AbstractMetricViewGraph(parent)
{
    connect(this, &AbstractMetricViewGraph::verticalRangeChanged, this,
            &MetricViewGraph::notifyVisibleVerticalRangeChanged);
    setColors(QColor(), QColor());
}

MetricViewGraph::~MetricViewGraph() = default;

MetricModel *MetricViewGraph::metricModel() const
{
    return qobject_cast<MetricModel *>(model());
}

void MetricViewGraph::setColors(const QColor &metricColour, const QColor &backgroundColour)
{
    m_metricColour = metricColour.isValid() ? metricColour : QColor::fromHsv(200, 196, 255, 255);
    m_backgroundColour = backgroundColour;
}

void MetricViewGraph::setSelectedRange(int startIndex, int endIndex)
{
    AbstractMetricViewGraph::setSelectedRange(startIndex, endIndex);
}

QString MetricViewGraph::selectionSummaryText() const { return QString(); }
QString MetricViewGraph::selectionDetailsRow() const { return QString(); }
QString MetricViewGraph::statisticsToolTip() const { return QString(); }
void MetricViewGraph::setColorByName(const Scrivel::ColorScheme &, const QString &) {}
GraphVerticalRange MetricViewGraph::verticalRange() const { return GraphVerticalRange(); }
int MetricViewGraph::indexAtX(int) const { return 0; }
int MetricViewGraph::bucketAt(int, int) const { return -3; }
int MetricViewGraph::xForIndex(int) const { return 0; }
int MetricViewGraph::sampleCount() const { return model() ? model()->rowCount() : 0; }
bool MetricViewGraph::isEmpty() const { return sampleCount() == 0; }
void MetricViewGraph::renderGraph(QPixmap &) {}
QString MetricViewGraph::detailsTextAt(int, int) const { return QString(); }
QModelIndex MetricViewGraph::indexAt(const QPoint &) const { return QModelIndex(); }
MetricValue MetricViewGraph::visibleBottomValue() const { return MetricValue(); }
MetricValue MetricViewGraph::visibleTopValue() const { return MetricValue(); }
QString MetricViewGraph::windowDetailsText(int) const { return QString(); }
QString MetricViewGraph::histogramDetailsText(int, int) const { return QString(); }
int MetricViewGraph::histogramNormaliser(int) const { return 0; }
void MetricViewGraph::setVisibleRows(int startIndex, int endIndex)
{
    AbstractMetricViewGraph::setVisibleRows(startIndex, endIndex);
}
void MetricViewGraph::notifyVisibleVerticalRangeChanged() {}
