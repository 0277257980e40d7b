#pragma once

// One named metric value kept per stack-tree node: a name and a
// MetricValue, without the statistics of a ScalarMetric. The stack-tree
// nodes keep maps of them, ordered by name, written as prefixed attributes
// ("ac_cycles=12").

#include "profiler/data/metricvalue.h"

#include <QCoreApplication>
#include <QMap>
#include <QString>

class QXmlStreamAttributes;
class QXmlStreamWriter;

class CompactScalarMetric
{
    Q_DECLARE_TR_FUNCTIONS(CompactScalarMetric)

public:
    enum MergeMode { Sum = 0, Minimum = 1, Maximum = 2 };

    CompactScalarMetric() = default;
    explicit CompactScalarMetric(const MetricValue &value) : m_value(value) {}
    CompactScalarMetric(const QString &name, const MetricValue &value) : m_name(name), m_value(value) {}

    QString name() const { return m_name; }
    MetricValue value() const { return m_value; }
    void setValue(const MetricValue &value) { m_value = value; }
    bool hasName() const { return !m_name.isEmpty(); }
    bool isValid() const { return hasName() && !m_value.isUndefined(); }
    // The name, or "---unnamed---".
    QString displayName() const;

    // Raises Exception 21003 when the names differ (nothing changes then).
    // A sum that would leave the signed 64-bit range is taken in double.
    void merge(const CompactScalarMetric &other, MergeMode mode);

private:
    QString m_name;
    MetricValue m_value;
};

using CompactScalarMetricMap = QMap<QString, CompactScalarMetric>;

// Merges every entry of `from` into the entry of the same key (sum or
// maximum); absent keys get a copy. Different names raise there.
void mergeCompactScalarMetrics(CompactScalarMetricMap &into, const CompactScalarMetricMap &from);
void mergeCompactScalarMetricsMax(CompactScalarMetricMap &into, const CompactScalarMetricMap &from);
// The attribute form: "<prefix><name>" = value text, for valid entries.
void writeCompactMetricAttributes(const CompactScalarMetricMap &map, const QString &prefix, QXmlStreamWriter &writer);
// Empties the map, then takes every attribute whose name starts with the
// prefix.
void readCompactMetricAttributes(CompactScalarMetricMap &map, const QString &prefix,
                                 const QXmlStreamAttributes &attributes);
void setCompactMetricValue(CompactScalarMetricMap &map, const QString &name, const MetricValue &value);
