#include "profiler/data/metricgroup.h"

#include "protocol/replies/saxhandler.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString groupIdKey = QStringLiteral("id");
const QString groupDisplayNameKey = QStringLiteral("displayName");
const QString groupDescriptionKey = QStringLiteral("description");
const QString groupMetricIdsKey = QStringLiteral("metricIds");
const QString groupMetricElement = QStringLiteral("metric");

} // namespace

MetricGroup::MetricGroup(const QString &id, const QString &displayName, const QString &description)
    : m_id(id), m_displayName(displayName), m_description(description)
{
}

MetricGroup MetricGroup::fromVariantMap(const QVariantMap &map)
{
    MetricGroup group(map.value(groupIdKey).toString(), map.value(groupDisplayNameKey).toString(),
                      map.value(groupDescriptionKey).toString());
    group.m_metricIds = map.value(groupMetricIdsKey).toStringList();
    return group;
}

QVariantMap MetricGroup::toVariantMap() const
{
    return {{groupIdKey, m_id},
            {groupDescriptionKey, m_description},
            {groupDisplayNameKey, m_displayName},
            {groupMetricIdsKey, m_metricIds}};
}

bool MetricGroup::readXml(QXmlStreamReader &reader, QString *error)
{
    while (xmlNextChildElement(reader)) {
        const QStringRef name = reader.name();
        if (name == groupDisplayNameKey) {
            m_displayName = reader.readElementText();
        } else if (name == groupDescriptionKey) {
            m_description = reader.readElementText();
        } else if (name == groupMetricElement) {
            const QString ref = reader.attributes().value(QLatin1String("ref")).toString();
            if (!xmlReadEndElement(reader, groupMetricElement, error))
                return false;
            m_metricIds.append(ref);
        } else {
            const QString skipped = name.toString();
            qWarning("Skipping unexpected element: %s", skipped.toLocal8Bit().constData());
            if (!xmlReadEndElement(reader, skipped, error))
                return false;
        }
    }
    return true;
}

void MetricGroup::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("metricGroup"));
    writer.writeAttribute(groupIdKey, m_id);
    writer.writeTextElement(groupDisplayNameKey, m_displayName);
    writer.writeTextElement(groupDescriptionKey, m_description);
    for (const QString &id : m_metricIds) {
        writer.writeEmptyElement(groupMetricElement);
        writer.writeAttribute(QStringLiteral("ref"), id);
    }
    writer.writeEndElement();
}
