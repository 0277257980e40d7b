#pragma once

// The Torsamp model of one table, as a flat list (kind 0) or grouped by
// function (kind 1). So far it holds the table it was made for and whether
// source lines were applied; the rows come with the Torsamp tables dock.

#include "profiler/data/positionmetrictable.h"

#include <QString>

class SourceLinesCache;

class TorsampModelRootItem
{
public:
    TorsampModelRootItem(int tableIndex, const PositionMetricTable &table, bool tree);
    ~TorsampModelRootItem();
    Q_DISABLE_COPY(TorsampModelRootItem)

    int tableIndex() const { return m_tableIndex; }
    QString tableName() const { return m_tableName; }
    int kind() const { return m_kind; }
    int sourceLinesApplied() const { return m_sourceLinesApplied; }
    void setSourceLinesCache(const SourceLinesCache &cache);

private:
    int m_tableIndex = -1;
    QString m_tableName;
    int m_kind = 0;
    int m_sourceLinesApplied = 0;
};
