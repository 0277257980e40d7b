#pragma once

// One row of the current-memory-usage table: one allocation site of one
// process. The row keeps its raw counts beside the texts it shows, so that
// sorting by a count or a byte size orders by the number, not by the text
// ("4.29 GB" above "10 B").

#include <QString>
#include <QTreeWidgetItem>

class QTreeWidget;

class AllocationTableItem : public QTreeWidgetItem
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

    AllocationTableItem(QTreeWidget *table, int rank, const QString &key, const QString &prettyAddress,
                        quint32 numPointers, quint64 size, quint32 cumulativeNumPointers, quint64 cumulativeSize,
                        const QString &memkindName);
    ~AllocationTableItem() override;

    const QString &key() const { return m_key; }
    const QString &prettyAddress() const { return m_prettyAddress; }
    int rank() const { return m_rank; }
    quint64 size() const { return m_size; }
    quint32 numPointers() const { return m_numPointers; }
    quint64 cumulativeSize() const { return m_cumulativeSize; }
    quint32 cumulativeNumPointers() const { return m_cumulativeNumPointers; }
    const QString &memkindName() const { return m_memkindName; }

    // "Other allocations" for a site without a location text; "Default"
    // for the default memory kind.
    static QString otherAllocationsText();
    static QString defaultKindText();

    // On the table's sort column: the process and the four counts by
    // number, every other column by its text (case-sensitive).
    bool operator<(const QTreeWidgetItem &other) const override;

private:
    QString m_key;
    QString m_prettyAddress;
    int m_rank = -1;
    quint64 m_size = 0;
    quint32 m_numPointers = 0;
    quint64 m_cumulativeSize = 0;
    quint32 m_cumulativeNumPointers = 0;
    QString m_memkindName;
};
