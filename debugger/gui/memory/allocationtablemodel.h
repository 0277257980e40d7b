#pragma once

// The allocation table of the current-memory-usage window as a model over
// the tables the window keeps: one row per process and allocation site,
// referring to the kept site, its texts made only when a view asks for
// them. Sorting is stable (rows that compare equal keep their order), the
// sizes, counts and ranks by their numbers, the other columns by their
// texts, as the table has always sorted.

#include "debugger/gui/memory/allocationtableitem.h"
#include "protocol/replies/memoryusageresponse.h"

#include <QAbstractTableModel>
#include <QString>
#include <QVector>

#include <vector>

class AllocationTableModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY(AllocationTableModel)

public:
    // The sites of one process, shared with the window's kept table.
    struct RankSites
    {
        int rank = 0;
        QVector<MemoryUsageResponse::UsageItem> items;
    };

    explicit AllocationTableModel(QObject *parent = nullptr);
    ~AllocationTableModel() override;

    // Every site of every table becomes a row, table by table, in order.
    void setTables(std::vector<RankSites> tables);
    void appendRow(int rank, const MemoryUsageResponse::UsageItem &item);
    void clear();
    // The view sees at most the first `rows` rows (all of them for -1):
    // while it measures its columns by a sample of rows, it then lays out
    // no more than those.
    void setRowLimit(int rows);

    // 7 columns, or the first 4 when no backtraces are stored.
    void setColumnCount(int columns);
    void setHeaderText(int column, const QString &text);

    AllocationTableItem row(int row) const;
    // The row of the site `key` of process `rank` (the last such site of
    // that process when it lists the key twice), or -1.
    int findRow(int rank, const QString &key) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Retranslates the header texts (the rank column's stays as set).
    void retranslate();

private:
    struct RowRef
    {
        int table = 0;
        int item = 0;
    };

    AllocationTableItem rowOf(const RowRef &ref) const;
    // The rows put in `order` (their current places, in the new order).
    void applyOrder(const std::vector<quint32> &order);
    std::vector<quint32> numericOrder(int column, Qt::SortOrder order) const;
    std::vector<quint32> textOrder(int column, Qt::SortOrder order) const;

    std::vector<RankSites> m_tables;
    std::vector<RowRef> m_rows;
    int m_columns = AllocationTableItem::ColumnCount;
    int m_rowLimit = -1;
    QVector<QString> m_headers;
    QVector<QString> m_toolTips;
};
