#pragma once

// A named bundle of position metric tables, one per table name: the
// profile's Torsamp tables ("torsamp_position_metric_tables") are one.
// Read and written as the "metric_bundle" element with "bundle_name";
// reading checks that the name is this bundle's own.

#include "profiler/data/positionmetrictable.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class QXmlStreamReader;
class QXmlStreamWriter;

class PositionMetricTables
{
public:
    // An empty name becomes "position_metric_tables".
    explicit PositionMetricTables(const QString &bundleName = QString());

    QString bundleName() const { return m_bundleName; }

    // False, changing nothing, when a table of that name is present.
    bool insert(const PositionMetricTable &table);
    // As insert(), after cutting the table to the number of entries of the
    // switch KYR_TRUNCATE_TORSAMP_TABLES (defaultLimit when unset or not a
    // number, at least 1).
    bool insertTruncated(PositionMetricTable &table, int defaultLimit);
    // Stores a table of a new name; merges one of a known name into the
    // stored table.
    void merge(const PositionMetricTable &table);

    // A copy, or an empty table.
    PositionMetricTable table(const QString &name) const { return m_tables.value(name); }
    bool isEmpty() const { return m_tables.isEmpty(); }
    QStringList tableNames() const { return m_tables.keys(); }
    QSet<QString> tableNameSet() const;
    QStringList sortedTableNames() const;
    // 0 for any name while there is one table; else the place of the name
    // in sortedTableNames(), or -1.
    int indexOfTable(const QString &name) const;
    // Entries over all tables.
    int entryCount() const;

    // Replaces the tables by those read; tables read before a failure stay.
    bool readXml(QXmlStreamReader &reader, QString *error = nullptr);
    void writeXml(QXmlStreamWriter &writer) const;

private:
    QHash<QString, PositionMetricTable> m_tables;
    QString m_bundleName;
};
