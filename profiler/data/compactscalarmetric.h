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
class QXmlStreamReader;
class QXmlStreamWriter;

// How two values of one metric combine.
enum MetricMergeMode { MetricMergeSum = 0, MetricMergeMinimum = 1, MetricMergeMaximum = 2 };

class CompactScalarMetric
{
    Q_DECLARE_TR_FUNCTIONS(CompactScalarMetric)

public:
    using MergeMode = MetricMergeMode;
    static constexpr MetricMergeMode Sum = MetricMergeSum;
    static constexpr MetricMergeMode Minimum = MetricMergeMinimum;
    static constexpr MetricMergeMode Maximum = MetricMergeMaximum;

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
    // A sum of integers that would leave the range of the kind the sum takes
    // (unsigned for two unsigned values, else signed) is taken in double.
    // Minimum and maximum take the other value (its kind too) when it
    // compares less or greater; an undefined side compares false. Any other
    // mode changes nothing.
    void merge(const CompactScalarMetric &other, MetricMergeMode mode);

    // The "metric" element with "name" and "value"; nothing for an
    // undefined value. Reading takes the name with blanks as "_" and
    // refuses an element of another name than the one already held.
    bool readXml(QXmlStreamReader &reader, QString *error = nullptr);
    void writeXml(QXmlStreamWriter &writer) const;
    // What writeXml() writes, as text.
    QString toXmlString() const;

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
// One such attribute: `name` is the attribute's name after the prefix.
void readCompactMetricAttribute(CompactScalarMetricMap &map, const QStringRef &name, const QStringRef &value);
void setCompactMetricValue(CompactScalarMetricMap &map, const QString &name, const MetricValue &value);
// Adds the value to the named entry (sum), or inserts (name, value).
void addCompactScalarMetricValue(CompactScalarMetricMap &map, const QString &name, const MetricValue &value);
// A copy of the entry, or (name, defaultValue).
CompactScalarMetric compactMetricValue(const CompactScalarMetricMap &map, const QString &name,
                                       const MetricValue &defaultValue);
// The child-element form: one "metric" element per entry in name order.
// Reading empties the map, then keys each "metric" child by its "name"
// attribute as written and skips other children with a warning; it ends
// at the parent's end element.
void writeCompactMetricElements(const CompactScalarMetricMap &map, QXmlStreamWriter &writer);
bool readCompactMetricElements(CompactScalarMetricMap &map, QXmlStreamReader &reader, QString *error = nullptr);
// A "line-metrics" element holding the metric elements; nothing for an
// empty map.
void writeLineMetricsElement(const CompactScalarMetricMap &map, QXmlStreamWriter &writer);
QString lineMetricsXmlString(const CompactScalarMetricMap &map);
bool containsCompactMetric(const CompactScalarMetricMap &map, const QString &name);
