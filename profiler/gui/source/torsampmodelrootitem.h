#pragma once

// The Torsamp tree of one table: a flat list of its sampled positions (kind
// 0) or the positions grouped under a row per function and file (kind 1;
// a function sampled at one position only keeps a plain row). Rows come in
// the table's hash order; the views sort them. Owned by the profile
// selection's cache; views and models only show it.

#include "profiler/data/positionmetrictable.h"
#include "profiler/gui/source/torsampmodelitem.h"

#include <QString>

class SourceLinesCache;

class TorsampModelRootItem : public TorsampModelItem
{
public:
    enum Kind { Flat = 0, GroupedByFunction = 1 };

    // Any kind other than 0 and 1 builds no rows.
    TorsampModelRootItem(int tableIndex, const PositionMetricTable &table, int kind);
    ~TorsampModelRootItem();
    Q_DISABLE_COPY(TorsampModelRootItem)

    int tableIndex() const { return m_tableIndex; }
    QString tableName() const { return m_tableName; }
    QString tableDisplayName() const { return m_tableDisplayName; }
    // The table's largest per-position mean; undefined for an empty table.
    MetricValue maximum() const { return m_maximum; }
    int kind() const { return m_kind; }
    // Fills the source lines of every row (the selection's entry).
    void setSourceLinesCache(const SourceLinesCache &cache) { fillSourceLines(cache); }

private:
    void buildFlat(const PositionMetricTable &table);
    void buildGrouped(const PositionMetricTable &table);

    int m_tableIndex = -1;
    QString m_tableName;
    QString m_tableDisplayName;
    MetricValue m_maximum;
    int m_kind = Flat;
};
