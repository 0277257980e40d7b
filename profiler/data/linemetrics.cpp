/*
 * Collects metric maps under a file and line key and moves them to and from XML. Positions are
 * reduced to a FileLine first, so frames that differ only in function, column or address share an
 * entry. Adding and merging sum into an existing entry or copy in a new one, while the lookups
 * leave the map untouched. Since the map is sorted, XML is written in file and line order.
 */
#include "profiler/data/linemetrics.h"

#include "common/position.h"
#include "protocol/replies/saxhandler.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString lineMetricsElement = QStringLiteral("line-metrics");

} // namespace

FileLine::FileLine(const Position &position) : m_file(position.file.filePath()), m_line(position.line) {}

QVariantMap FileLine::toVariantMap() const
{
    return {{QStringLiteral("file"), m_file}, {QStringLiteral("line"), m_line}};
}

FileLine FileLine::fromVariantMap(const QVariantMap &map)
{
    bool ok = false;
    const int line = map.value(QStringLiteral("line")).toInt(&ok);
    return FileLine(map.value(QStringLiteral("file")).toString(), ok ? line : 0);
}

// Built from the two fields that operator== compares, so equal keys hash alike. The seed has no
// influence on the result.
uint qHash(const FileLine &key, uint seed)
{
    Q_UNUSED(seed);
    return uint(key.line()) ^ qHash(key.file(), 0);
}

QDebug operator<<(QDebug debug, const FileLine &key)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << QStringLiteral("%1:%2").arg(key.file()).arg(key.line());
    return debug;
}

void LineMetrics::addMetrics(const Position &position, const CompactScalarMetricMap &metrics)
{
    const FileLine key(position);
    auto found = m_entries.find(key);
    if (found == m_entries.end())
        m_entries.insert(key, metrics);
    else
        mergeCompactScalarMetrics(found.value(), metrics);
}

// Lines found only in the other object are copied; lines in both are summed, and the rest stay as
// they are.
void LineMetrics::merge(const LineMetrics &other)
{
    for (auto it = other.m_entries.cbegin(); it != other.m_entries.cend(); ++it) {
        auto found = m_entries.find(it.key());
        if (found == m_entries.end())
            m_entries.insert(it.key(), it.value());
        else
            mergeCompactScalarMetrics(found.value(), it.value());
    }
}

bool LineMetrics::contains(const Position &position) const
{
    return m_entries.contains(FileLine(position));
}

// value() returns an empty map for an unknown line without inserting it, so asking does not make
// contains() true.
CompactScalarMetricMap LineMetrics::metrics(const Position &position) const
{
    return m_entries.value(FileLine(position));
}

CompactScalarMetric LineMetrics::metric(const Position &position, const QString &name) const
{
    return compactMetricValue(m_entries.value(FileLine(position)), name, MetricValue());
}

// Here operator[] is wanted: it creates the line's empty map when the first value arrives.
void LineMetrics::addValue(const Position &position, const QString &name, const MetricValue &value)
{
    addCompactScalarMetricValue(m_entries[FileLine(position)], name, value);
}

// Earlier entries are dropped at the start. On failure those read so far remain, so a caller must
// not take the content as complete after false.
bool LineMetrics::readXml(QXmlStreamReader &reader, QString *error)
{
    m_entries.clear();
    while (xmlNextChildElement(reader)) {
        // Copied as text because the reader has moved on by the time the error message below needs
        // the name.
        const QString element = reader.name().toString();
        if (element == lineMetricsElement) {
            const QXmlStreamAttributes attributes = reader.attributes();
            const FileLine key(attributes.value(QLatin1String("file")).toString(),
                               attributes.value(QLatin1String("line")).toInt());
            if (!readCompactMetricElements(m_entries[key], reader, error)) {
                // The general message is used only if the nested reader left none, so a more exact
                // one survives.
                if (error && error->isEmpty())
                    *error = tr("failed to read line-metrics element");
                return false;
            }
            continue;
        }
        // An unknown element is skipped with its content and does not fail the read; only a
        // missing end does.
        qWarning("Skipping unexpected element: %s", element.toLocal8Bit().constData());
        if (!xmlSkipToEndElement(reader)) {
            if (error)
                *error = tr("failed to read %1 end element").arg(element);
            return false;
        }
    }
    // The holding element's end, not broken input, ends the list.
    if (reader.hasError() || !reader.isEndElement()) {
        if (error && error->isEmpty())
            *error = tr("failed to read line-metrics element");
        return false;
    }
    return true;
}

// Writes the enclosing element even when there are no entries, so an empty object still yields an
// element that readXml() can stand on.
void LineMetrics::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("sample-line-metrics"));
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        writer.writeStartElement(lineMetricsElement);
        writer.writeAttribute(QStringLiteral("file"), it.key().file());
        writer.writeAttribute(QStringLiteral("line"), QString::number(it.key().line()));
        writeCompactMetricElements(it.value(), writer);
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

QString LineMetrics::toXmlString() const
{
    QString text;
    QXmlStreamWriter writer(&text);
    writeXml(writer);
    return text;
}
