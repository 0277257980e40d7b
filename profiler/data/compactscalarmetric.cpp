#include "profiler/data/compactscalarmetric.h"

#include "libs/util/pathstring.h"
#include "protocol/replies/exception.h"

#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

// An integer value taken as a signed 64-bit number (an unsigned one above
// the signed range wraps, as the rule below takes it).
qint64 asSigned64(const MetricValue &value)
{
    const QString text = value.toString();
    if (value.type() == MetricValue::UInt64)
        return qint64(text.toULongLong(nullptr, 10));
    return text.toLongLong(nullptr, 10);
}

// Whether two values can be summed as integers: both are integers (or one
// is undefined) and their sum, taken in signed 64-bit numbers, does not
// leave that range.
bool sumFitsInteger(const MetricValue &a, const MetricValue &b)
{
    if (a.isUndefined() || b.isUndefined())
        return true;
    if (a.isDouble() || b.isDouble())
        return false;
    // Well inside the range the doubles tell; near its ends the exact
    // values do.
    constexpr double Safe = 4611686018427387904.0; // 2^62
    if (std::fabs(a.toDouble()) < Safe && std::fabs(b.toDouble()) < Safe)
        return true;
    qint64 sum = 0;
    return !__builtin_add_overflow(asSigned64(a), asSigned64(b), &sum);
}

void mergeMaps(CompactScalarMetricMap &into, const CompactScalarMetricMap &from, CompactScalarMetric::MergeMode mode)
{
    for (auto it = from.cbegin(); it != from.cend(); ++it) {
        auto found = into.find(it.key());
        if (found == into.end())
            into.insert(it.key(), it.value());
        else
            found->merge(it.value(), mode);
    }
}

} // namespace

QString CompactScalarMetric::displayName() const
{
    return m_name.isEmpty() ? QStringLiteral("---unnamed---") : m_name;
}

void CompactScalarMetric::merge(const CompactScalarMetric &other, MergeMode mode)
{
    if (other.m_name != m_name)
        throw new Exception(21003, tr("Metric names do not match in merge: %1 != %2").arg(m_name, other.m_name));
    switch (mode) {
    case Sum:
        if (!sumFitsInteger(m_value, other.m_value))
            m_value = MetricValue(m_value.toDouble());
        m_value += other.m_value;
        break;
    case Minimum:
        if (other.m_value < m_value)
            m_value = other.m_value;
        break;
    case Maximum:
        if (other.m_value > m_value)
            m_value = other.m_value;
        break;
    }
}

void mergeCompactScalarMetrics(CompactScalarMetricMap &into, const CompactScalarMetricMap &from)
{
    mergeMaps(into, from, CompactScalarMetric::Sum);
}

void mergeCompactScalarMetricsMax(CompactScalarMetricMap &into, const CompactScalarMetricMap &from)
{
    mergeMaps(into, from, CompactScalarMetric::Maximum);
}

void writeCompactMetricAttributes(const CompactScalarMetricMap &map, const QString &prefix, QXmlStreamWriter &writer)
{
    for (const CompactScalarMetric &metric : map) {
        if (metric.isValid())
            writer.writeAttribute(prefix + metric.displayName(), metric.value().toString());
    }
}

void readCompactMetricAttributes(CompactScalarMetricMap &map, const QString &prefix,
                                 const QXmlStreamAttributes &attributes)
{
    map.clear();
    for (const QXmlStreamAttribute &attribute : attributes) {
        const QStringRef name = attribute.name();
        if (!name.startsWith(prefix))
            continue;
        const QString key = InternStringCache::intern(name.mid(prefix.size()));
        setCompactMetricValue(map, key, MetricValue::fromString(attribute.value().toString()));
    }
}

void setCompactMetricValue(CompactScalarMetricMap &map, const QString &name, const MetricValue &value)
{
    auto found = map.find(name);
    if (found == map.end())
        map.insert(name, CompactScalarMetric(name, value));
    else
        found->setValue(value);
}
