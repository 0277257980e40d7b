#include "profiler/data/scalarmetricspsvmodelitem.h"

#include <QXmlStreamReader>

void mergeScalarMetricMaps(ScalarMetricMap &destination, const ScalarMetricMap &source)
{
    for (const ScalarMetric &metric : source) {
        const QString name = metric.name();
        auto found = destination.find(name);
        if (found == destination.end())
            destination.insert(name, metric);
        else
            found->merge(metric);
    }
}

ScalarMetricsPSVModelItem::ScalarMetricsPSVModelItem() = default;

ScalarMetricsPSVModelItem::ScalarMetricsPSVModelItem(PSVModelItem *parent, const Position &position,
                                                     const QString &library)
    : BaseOrqPSVModelItem(parent, position, library)
{
}

ScalarMetricsPSVModelItem::ScalarMetricsPSVModelItem(PSVModelItem *parent, const Position &position,
                                                     const QString &library, const QList<ScalarMetric> &metrics)
    : BaseOrqPSVModelItem(parent, position, library)
{
    for (const ScalarMetric &metric : metrics)
        m_metrics.insert(metric.name(), metric);
}

ScalarMetricsPSVModelItem::ScalarMetricsPSVModelItem(const ScalarMetricsPSVModelItem &other)
    : BaseOrqPSVModelItem(other), m_metrics(other.m_metrics)
{
}

ScalarMetricsPSVModelItem::~ScalarMetricsPSVModelItem() = default;

PSVModelItem *ScalarMetricsPSVModelItem::clone() const
{
    return new ScalarMetricsPSVModelItem(*this);
}

PSVModelItem *ScalarMetricsPSVModelItem::createChild()
{
    return adopt(std::make_unique<ScalarMetricsPSVModelItem>());
}

void ScalarMetricsPSVModelItem::mergeScalarMetrics(const ScalarMetricMap &metrics)
{
    mergeScalarMetricMaps(m_metrics, metrics);
}

void ScalarMetricsPSVModelItem::mergeMetrics(const ScalarMetricsPSVModelItem &other)
{
    mergeScalarMetricMaps(m_metrics, other.m_metrics);
}

void ScalarMetricsPSVModelItem::readXmlAttributes(const QXmlStreamAttributes &attributes)
{
    m_metrics.clear();
    BaseOrqPSVModelItem::readXmlAttributes(attributes);
}

// The metric elements come before the "node" children, which the base
// writes after this.
void ScalarMetricsPSVModelItem::writeXmlAttributes(QXmlStreamWriter &writer) const
{
    BaseOrqPSVModelItem::writeXmlAttributes(writer);
    for (const ScalarMetric &metric : m_metrics)
        metric.writeXml(writer);
}

bool ScalarMetricsPSVModelItem::readXmlElement(QXmlStreamReader &reader, QString *errorText)
{
    if (reader.name() != QLatin1String("metric"))
        return BaseOrqPSVModelItem::readXmlElement(reader, errorText);
    ScalarMetric metric;
    if (!metric.readXml(reader, errorText)) {
        if (errorText && errorText->isNull())
            *errorText = tr("failed to read metric element");
        return false;
    }
    m_metrics.insert(metric.name(), metric);
    return true;
}

void ScalarMetricsPSVModelItem::mergeData(PSVModelItem *other, void *context)
{
    if (auto *that = dynamic_cast<ScalarMetricsPSVModelItem *>(other))
        mergeMetrics(*that);
    BaseOrqPSVModelItem::mergeData(other, context);
}
