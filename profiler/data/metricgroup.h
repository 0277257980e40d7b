#pragma once

// One group of the metric definitions: an id, the name shown, a
// description and the ids of its metrics in order. Read and written as the
// "metricGroup" element of the metric definition files, and carried as a
// variant map with the definitions.

#include <QString>
#include <QStringList>
#include <QVariantMap>

class QXmlStreamReader;
class QXmlStreamWriter;

class MetricGroup
{
public:
    MetricGroup() = default;
    MetricGroup(const QString &id, const QString &displayName, const QString &description);

    // Appends, also an id already listed.
    void addMetricId(const QString &id) { m_metricIds.append(id); }

    QString id() const { return m_id; }
    QString name() const { return m_displayName; }
    QString description() const { return m_description; }
    QStringList metricIds() const { return m_metricIds; }
    void setDisplayName(const QString &name) { m_displayName = name; }
    void setDescription(const QString &description) { m_description = description; }

    // Missing entries give empty values.
    static MetricGroup fromVariantMap(const QVariantMap &map);
    QVariantMap toVariantMap() const;

    // Reads the children of the group element the reader stands on (the
    // caller has used its "id"). Unknown children are skipped with a
    // warning; only an end element that does not match fails.
    bool readXml(QXmlStreamReader &reader, QString *error = nullptr);
    void writeXml(QXmlStreamWriter &writer) const;

private:
    QString m_id;
    QString m_displayName;
    QString m_description;
    QStringList m_metricIds;
};
