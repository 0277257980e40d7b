/*
 * Combines, reads and writes named metric values, singly and as maps keyed by name. Merging walks
 * one map and hands matching entries to merge(), which checks the names and picks integer or
 * double arithmetic. XML comes in two forms: prefixed attributes, which go through
 * setCompactMetricValue(), and "metric" child elements, which go through readXml() and writeXml().
 * A map key and the name held in its entry are separate strings and can differ, since readXml()
 * turns blanks into underscores while the key keeps them.
 */
#include "profiler/data/compactscalarmetric.h"

#include "libs/util/pathstring.h"
#include "protocol/replies/exception.h"
#include "protocol/replies/saxhandler.h"

#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <limits>

namespace {

// Whether two values can be summed exactly in the kind their integer sum
// takes: unsigned for two unsigned values, signed otherwise. An undefined
// side takes the other side, which always fits; a double never does.
bool sumFitsInteger(const MetricValue &a, const MetricValue &b)
{
    if (a.isUndefined() || b.isUndefined())
        return true;
    if (a.isDouble() || b.isDouble())
        return false;
    // Two unsigned values have the full 64 bits: 2^63 + (2^63 - 1) fits, while 2^63 + 2^63
    // overflows and sends the sum to double.
    if (a.type() == MetricValue::UInt64 && b.type() == MetricValue::UInt64) {
        quint64 sum = 0;
        return !__builtin_add_overflow(a.toUInt64(), b.toUInt64(), &sum);
    }
    // At least one signed side: the exact sum must stay in the signed range
    // (an unsigned side above it may still be brought back by a negative one).
    const auto exact = [](const MetricValue &value) -> __int128 {
        return value.type() == MetricValue::UInt64 ? __int128(value.toUInt64()) : __int128(value.toInt64());
    };
    // 128 bits hold the sum of any two 64-bit values, so the range test sees the true result: 2^63
    // unsigned plus -5 gives 2^63 - 5, which fits, while 2^63 plus 0 is one too high.
    const __int128 sum = exact(a) + exact(b);
    return sum >= __int128(std::numeric_limits<qint64>::min()) && sum <= __int128(std::numeric_limits<qint64>::max());
}

void mergeMaps(CompactScalarMetricMap &into, const CompactScalarMetricMap &from, MetricMergeMode mode)
{
    for (auto it = from.cbegin(); it != from.cend(); ++it) {
        // Looks up by key, while merge() compares the names inside the entries. If it throws on a
        // mismatch, the entries handled before it stay merged.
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

void CompactScalarMetric::merge(const CompactScalarMetric &other, MetricMergeMode mode)
{
    // Raised as a pointer, so a handler has to catch Exception * and not a reference.
    if (other.m_name != m_name)
        throw new Exception(21003, tr("Metric names do not match in merge: %1 != %2").arg(m_name, other.m_name));
    switch (mode) {
    case MetricMergeSum:
        // Has to come before the addition: with the left side already a double, the sum is no
        // longer taken in integers that would wrap. An undefined side skips this, so an integer
        // added to nothing keeps its kind.
        if (!sumFitsInteger(m_value, other.m_value))
            m_value = MetricValue(m_value.toDouble());
        m_value += other.m_value;
        break;
    case MetricMergeMinimum:
        if (other.m_value < m_value)
            m_value = other.m_value;
        break;
    case MetricMergeMaximum:
        if (other.m_value > m_value)
            m_value = other.m_value;
        break;
    default:
        break;
    }
}

bool CompactScalarMetric::readXml(QXmlStreamReader &reader, QString *error)
{
    const QString element = reader.name().toString();
    if (element != QLatin1String("metric")) {
        if (error)
            *error = tr("Not in a CompactScalarMetric XML element: \"%1\"").arg(element);
        return false;
    }
    const QXmlStreamAttributes attributes = reader.attributes();
    const QString readName = attributes.value(QLatin1String("name")).toString().replace(QLatin1Char(' '), QLatin1Char('_'));
    // An entry without a name accepts the first one it meets, which readCompactMetricElements()
    // relies on when it inserts an empty entry. The comparison uses the name after the blanks are
    // replaced, so "l1 misses" matches a held "l1_misses".
    if (!m_name.isEmpty() && m_name != readName) {
        if (error)
            *error = tr("Metric names do not match in readXml: %1 != %2").arg(m_name, readName);
        return false;
    }
    // From here on the entry is changed, even when reading the end element then fails and false is
    // returned. A missing "value" attribute gives an undefined value, which replaces an earlier
    // one.
    m_name = readName;
    m_value = attributes.hasAttribute(QLatin1String("value"))
        ? MetricValue::fromString(attributes.value(QLatin1String("value")).toString())
        : MetricValue();
    return xmlReadEndElement(reader, element, error);
}

void CompactScalarMetric::writeXml(QXmlStreamWriter &writer) const
{
    if (m_value.isUndefined())
        return;
    writer.writeEmptyElement(QStringLiteral("metric"));
    writer.writeAttribute(QStringLiteral("name"), m_name);
    writer.writeAttribute(QStringLiteral("value"), m_value.toString());
}

QString CompactScalarMetric::toXmlString() const
{
    QString text;
    if (m_value.isUndefined())
        return text;
    QXmlStreamWriter writer(&text);
    writeXml(writer);
    // Closes the empty element (and adds a line feed, which goes).
    writer.writeEndDocument();
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

void mergeCompactScalarMetrics(CompactScalarMetricMap &into, const CompactScalarMetricMap &from)
{
    mergeMaps(into, from, MetricMergeSum);
}

void mergeCompactScalarMetricsMax(CompactScalarMetricMap &into, const CompactScalarMetricMap &from)
{
    mergeMaps(into, from, MetricMergeMaximum);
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
        // The length test comes first, as std::equal would otherwise read past the end of a
        // shorter name. With prefix "ac_", "ac_cycles" is stored as "cycles"; an empty prefix
        // takes every attribute.
        if (name.size() >= prefix.size() && std::equal(prefix.cbegin(), prefix.cend(), name.unicode()))
            readCompactMetricAttribute(map, name.mid(prefix.size()), attribute.value());
    }
}

void readCompactMetricAttribute(CompactScalarMetricMap &map, const QStringRef &name, const QStringRef &value)
{
    // Plain digits read as MetricValue::fromString reads them, without a
    // string made of the text.
    quint64 number = 0;
    setCompactMetricValue(map, InternStringCache::intern(name),
                          xmlPlainDecimal(value, &number) ? MetricValue(number)
                                                          : MetricValue::fromString(value));
}

void setCompactMetricValue(CompactScalarMetricMap &map, const QString &name, const MetricValue &value)
{
    auto found = map.find(name);
    if (found == map.end())
        map.insert(name, CompactScalarMetric(name, value));
    else
        found->setValue(value);
}

void addCompactScalarMetricValue(CompactScalarMetricMap &map, const QString &name, const MetricValue &value)
{
    // The temporary metric borrows the found entry's own name, so merge() can't raise 21003 here
    // even where that name differs from the key.
    auto found = map.find(name);
    if (found == map.end())
        map.insert(name, CompactScalarMetric(name, value));
    else
        found->merge(CompactScalarMetric(found->name(), value), MetricMergeSum);
}

CompactScalarMetric compactMetricValue(const CompactScalarMetricMap &map, const QString &name,
                                       const MetricValue &defaultValue)
{
    auto found = map.constFind(name);
    return found == map.cend() ? CompactScalarMetric(name, defaultValue) : found.value();
}

void writeCompactMetricElements(const CompactScalarMetricMap &map, QXmlStreamWriter &writer)
{
    for (const CompactScalarMetric &metric : map)
        metric.writeXml(writer);
}

bool readCompactMetricElements(CompactScalarMetricMap &map, QXmlStreamReader &reader, QString *error)
{
    map.clear();
    while (xmlNextChildElement(reader)) {
        const QString element = reader.name().toString();
        if (element == QLatin1String("metric")) {
            // The key is the raw attribute text. A second element with the same name finds the
            // entry of the first, passes the name check and overwrites its value.
            const QString key = reader.attributes().value(QLatin1String("name")).toString();
            auto entry = map.find(key);
            if (entry == map.end())
                entry = map.insert(key, CompactScalarMetric());
            // On failure the map keeps what was read so far, including the entry just inserted.
            // The general message is filled in only when the error text is still null.
            if (!entry->readXml(reader, error)) {
                if (error && error->isNull())
                    *error = CompactScalarMetric::tr("failed to read metric element");
                return false;
            }
            continue;
        }
        qWarning("Skipping unexpected element: %s", qPrintable(element));
        if (!xmlSkipToEndElement(reader)) {
            if (error)
                *error = XmlReadingTexts::tr("failed to read %1 end element").arg(element);
            return false;
        }
    }
    // Only the parent's end element ends the list well.
    return reader.isEndElement() && !reader.hasError();
}

void writeLineMetricsElement(const CompactScalarMetricMap &map, QXmlStreamWriter &writer)
{
    if (map.isEmpty())
        return;
    writer.writeStartElement(QStringLiteral("line-metrics"));
    writeCompactMetricElements(map, writer);
    writer.writeEndElement();
}

QString lineMetricsXmlString(const CompactScalarMetricMap &map)
{
    QString text;
    if (map.isEmpty())
        return text;
    QXmlStreamWriter writer(&text);
    // Ending the element closes the outermost tag, so no writeEndDocument() is needed here and no
    // line feed has to be cut off.
    writeLineMetricsElement(map, writer);
    return text;
}

bool containsCompactMetric(const CompactScalarMetricMap &map, const QString &name)
{
    return map.contains(name);
}
