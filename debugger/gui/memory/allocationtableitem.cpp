/*
 * Turns one borrowed allocation record and its rank into display texts and into unsigned sort
 * keys. A row without a record answers with empty texts and zero numbers instead of dereferencing
 * null.
 */
#include "debugger/gui/memory/allocationtableitem.h"

#include "gui/valueformat.h"

#include <QCoreApplication>

namespace {

// The accessors return references, so a null row needs a string that outlives the call.
const QString &allocationNoText()
{
    static const QString none;
    return none;
}

} // namespace

const QString &AllocationTableItem::key() const
{
    return m_item ? m_item->key : allocationNoText();
}

const QString &AllocationTableItem::prettyAddress() const
{
    return m_item ? m_item->prettyAddress : allocationNoText();
}

const QString &AllocationTableItem::memkindName() const
{
    return m_item ? m_item->memkind : allocationNoText();
}

QString AllocationTableItem::text(int column) const
{
    if (!m_item)
        return QString();
    switch (column) {
    case RankColumn:
        return QString::number(m_rank);
    case LocationColumn:
        // Text columns are sorted by what this method returns, so a site without an address is
        // ordered by its label, not as an empty string.
        return m_item->prettyAddress.isEmpty() ? otherAllocationsText() : m_item->prettyAddress;
    case CountColumn:
        return QString::number(m_item->count);
    case SizeColumn:
        return formatSiBytes(m_item->size);
    case CumulativeCountColumn:
        return QString::number(m_item->cumulativeCount);
    case CumulativeSizeColumn:
        return formatSiBytes(m_item->cumulativeSize);
    case MemoryKindColumn:
        return m_item->memkind.isEmpty() ? defaultKindText() : m_item->memkind;
    default:
        return QString();
    }
}

// These columns must match the cases of sortNumber(): one listed only here would get the key 0 for
// every row, and sorting by it would change nothing.
bool AllocationTableItem::isNumericColumn(int column)
{
    return column == RankColumn || column == CountColumn || column == SizeColumn || column == CumulativeCountColumn
           || column == CumulativeSizeColumn;
}

quint64 AllocationTableItem::sortNumber(int column) const
{
    if (!m_item)
        return 0;
    switch (column) {
    // Flipping the top bit of the sign-extended rank turns -1 into 2^63 - 1 and 0 into 2^63, so a
    // negative rank sorts below rank 0.
    case RankColumn:
        // Signed order in an unsigned number.
        return quint64(qint64(m_rank)) ^ (quint64(1) << 63);
    case CountColumn:
        return m_item->count;
    case SizeColumn:
        return m_item->size;
    case CumulativeCountColumn:
        return m_item->cumulativeCount;
    case CumulativeSizeColumn:
        return m_item->cumulativeSize;
    default:
        return 0;
    }
}

QString AllocationTableItem::otherAllocationsText()
{
    return QCoreApplication::translate("AllocationTableItem", "Other allocations");
}

QString AllocationTableItem::defaultKindText()
{
    return QCoreApplication::translate("AllocationTableItem", "Default");
}
