#pragma once

// Metric values per source line: for every file and line a map from metric
// name to CompactScalarMetric. The profile builds it from the frames of its
// samples (positions of the same line merge), and it travels as the
// "sample-line-metrics" element of one "line-metrics" element per line.

#include "profiler/data/compactscalarmetric.h"

#include <QDebug>
#include <QMap>
#include <QString>
#include <QVariantMap>

class Position;
class QXmlStreamReader;
class QXmlStreamWriter;

// A source line: the file's path text and the line number. Ordered by file
// (plain, case-sensitive) and then line.
class FileLine
{
public:
    FileLine() = default;
    FileLine(const QString &file, int line) : m_file(file), m_line(line) {}
    // Only the position's file and line count.
    explicit FileLine(const Position &position);

    QString file() const { return m_file; }
    int line() const { return m_line; }

    bool operator<(const FileLine &other) const
    {
        return m_file < other.m_file || (m_file == other.m_file && m_line < other.m_line);
    }
    bool operator>(const FileLine &other) const { return other < *this; }
    bool operator==(const FileLine &other) const { return m_file == other.m_file && m_line == other.m_line; }
    bool operator!=(const FileLine &other) const { return !(*this == other); }

    // "file" and "line"; a missing file reads as empty, a missing or
    // non-numeric line as 0.
    QVariantMap toVariantMap() const;
    static FileLine fromVariantMap(const QVariantMap &map);

private:
    QString m_file;
    int m_line = 0;
};

uint qHash(const FileLine &key, uint seed = 0);
// "file:line".
QDebug operator<<(QDebug debug, const FileLine &key);

class LineMetrics
{
    Q_DECLARE_TR_FUNCTIONS(LineMetrics)

public:
    using Entries = QMap<FileLine, CompactScalarMetricMap>;

    // Stored under the position's line, merged (sum) into what is there.
    void addMetrics(const Position &position, const CompactScalarMetricMap &metrics);
    void merge(const LineMetrics &other);

    bool contains(const Position &position) const;
    // A copy, or an empty map.
    CompactScalarMetricMap metrics(const Position &position) const;
    // The named metric of the line, or (name, undefined).
    CompactScalarMetric metric(const Position &position, const QString &name) const;
    void addValue(const Position &position, const QString &name, const MetricValue &value);

    const Entries &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }

    // The reader stands on the element that holds the "line-metrics"
    // elements (its name is not examined). A second element for the same
    // line replaces the first.
    bool readXml(QXmlStreamReader &reader, QString *error = nullptr);
    void writeXml(QXmlStreamWriter &writer) const;
    QString toXmlString() const;

private:
    Entries m_entries;
};
