#pragma once

// Hits per code position for one kind of hardware-sampled event: for each
// position the statistic, over the profiled processes, of the hits the
// sampling unit recorded there ("num_hits"), and the library that holds the
// position. Read and written as a "metric_bundle" element of type
// "position_metric_table".
//
// A table whose lowest rank is negative holds no data and accepts no
// entries; it takes data by reading or by merging a table that has some.

#include "common/position.h"
#include "profiler/data/scalarmetric.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QString>

class QXmlStreamReader;
class QXmlStreamWriter;

struct PositionMetricTableEntry
{
    ScalarMetric hits;
    QString library;
};

class PositionMetricTable
{
    Q_DECLARE_TR_FUNCTIONS(PositionMetricTable)

public:
    QString displayName() const { return m_displayName; }
    QString name() const { return m_name; }
    QString briefDescription() const { return m_briefDescription; }
    QString fullDescription() const { return m_fullDescription; }
    quint64 numMerged() const { return m_numMerged; }
    qint32 lowestRank() const { return m_lowestRank; }

    // Adds the hits of one position: a new entry, or merged into the
    // existing one with its library added. Refused (silently) while the
    // table holds no data or for a statistic not named "num_hits".
    void addEntry(const Position &position, const QString &library, const ScalarMetric &hits);
    // Merges another table's processes into this one. With fillMissing the
    // statistics of positions that only one side has are completed with
    // zeros for the other side's processes.
    void merge(const PositionMetricTable &other, bool fillMissing);
    // Keeps the n entries with the most hits on average (ties by position),
    // at least one.
    void truncate(int n);

    // The largest mean of the entries; undefined for an empty table.
    MetricValue maxMean() const;
    // A copy of the position's statistic, or an empty unnamed one.
    ScalarMetric metric(const Position &position) const;
    QString library(const Position &position) const;
    QSet<Position> positions() const;
    bool isEmpty() const { return m_entries.isEmpty(); }
    int entryCount() const { return m_entries.size(); }

    bool readXml(QXmlStreamReader &reader, QString *error = nullptr);
    void writeXml(QXmlStreamWriter &writer) const;

private:
    bool readEntry(QXmlStreamReader &reader, QString *error);

    QString m_displayName;
    QString m_name;
    QString m_briefDescription;
    QString m_fullDescription;
    QHash<Position, PositionMetricTableEntry> m_entries;
    quint64 m_numMerged = 0;
    qint32 m_lowestRank = -1;
    // Undefined: to be computed again.
    mutable MetricValue m_maxMean;
};
