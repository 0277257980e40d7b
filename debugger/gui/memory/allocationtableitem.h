#pragma once

// One row of the current-memory-usage table: one allocation site of one
// process, read from the table the window keeps for that process. The row
// gives its raw counts beside the texts it shows, so that sorting by a count
// or a byte size orders by the number, not by the text ("4.29 GB" above
// "10 B").

#include "protocol/replies/memoryusageresponse.h"

#include <QString>

class AllocationTableItem
{
public:
    enum Column {
        RankColumn = 0,
        LocationColumn = 1,
        CountColumn = 2,
        SizeColumn = 3,
        CumulativeCountColumn = 4,
        CumulativeSizeColumn = 5,
        MemoryKindColumn = 6,
        ColumnCount = 7
    };

    AllocationTableItem() = default;
    // `item` stays owned by the kept table and must outlive the row.
    AllocationTableItem(int rank, const MemoryUsageResponse::UsageItem *item)
        : m_rank(rank)
        , m_item(item)
    {
    }

    bool isNull() const { return !m_item; }
    const QString &key() const;
    const QString &prettyAddress() const;
    int rank() const { return m_rank; }
    quint64 size() const { return m_item ? m_item->size : 0; }
    quint32 numPointers() const { return m_item ? m_item->count : 0; }
    quint64 cumulativeSize() const { return m_item ? m_item->cumulativeSize : 0; }
    quint32 cumulativeNumPointers() const { return m_item ? m_item->cumulativeCount : 0; }
    const QString &memkindName() const;

    // The text the table shows in `column`: the rank and the counts in
    // decimal, the sizes with decimal prefixes, "Other allocations" for a
    // site without a location text, "Default" for the default memory kind.
    QString text(int column) const;
    // Whether `column` sorts by its number rather than by its text.
    static bool isNumericColumn(int column);
    // The number that a numeric column sorts by.
    quint64 sortNumber(int column) const;

    static QString otherAllocationsText();
    static QString defaultKindText();

private:
    int m_rank = -1;
    const MemoryUsageResponse::UsageItem *m_item = nullptr;
};
