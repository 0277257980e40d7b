#include "debugger/gui/memory/allocationtableitem.h"

#include "gui/valueformat.h"

#include <QCoreApplication>
#include <QTreeWidget>

AllocationTableItem::AllocationTableItem(QTreeWidget *table, int rank, const QString &key,
                                         const QString &prettyAddress, quint32 numPointers, quint64 size,
                                         quint32 cumulativeNumPointers, quint64 cumulativeSize,
                                         const QString &memkindName)
    : QTreeWidgetItem(table)
    , m_key(key)
    , m_prettyAddress(prettyAddress)
    , m_rank(rank)
    , m_size(size)
    , m_numPointers(numPointers)
    , m_cumulativeSize(cumulativeSize)
    , m_cumulativeNumPointers(cumulativeNumPointers)
    , m_memkindName(memkindName)
{
    setText(RankColumn, QString::number(rank));
    setText(LocationColumn, prettyAddress.isEmpty() ? otherAllocationsText() : prettyAddress);
    setText(CountColumn, QString::number(numPointers));
    setText(SizeColumn, formatSiBytes(size));
    setText(CumulativeCountColumn, QString::number(cumulativeNumPointers));
    setText(CumulativeSizeColumn, formatSiBytes(cumulativeSize));
    setText(MemoryKindColumn, memkindName.isEmpty() ? defaultKindText() : memkindName);
}

AllocationTableItem::~AllocationTableItem() = default;

QString AllocationTableItem::otherAllocationsText()
{
    return QCoreApplication::translate("AllocationTableItem", "Other allocations");
}

QString AllocationTableItem::defaultKindText()
{
    return QCoreApplication::translate("AllocationTableItem", "Default");
}

bool AllocationTableItem::operator<(const QTreeWidgetItem &other) const
{
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    const auto *row = dynamic_cast<const AllocationTableItem *>(&other);
    if (row) {
        switch (column) {
        case RankColumn:
            return m_rank < row->m_rank;
        case CountColumn:
            return m_numPointers < row->m_numPointers;
        case SizeColumn:
            return m_size < row->m_size;
        case CumulativeCountColumn:
            return m_cumulativeNumPointers < row->m_cumulativeNumPointers;
        case CumulativeSizeColumn:
            return m_cumulativeSize < row->m_cumulativeSize;
        default:
            break;
        }
    }
    return text(column) < other.text(column);
}
