/*
 * Answers size hints from a cache keyed by column and text while measuring is on, and from the
 * standard delegate otherwise.
 */
#include "debugger/gui/memory/allocationtabledelegate.h"

#include <QModelIndex>

void AllocationTableDelegate::beginMeasuring()
{
    m_sizes.clear();
    m_measuring = true;
}

void AllocationTableDelegate::endMeasuring()
{
    m_measuring = false;
    m_sizes.clear();
    m_sizes.squeeze();
}

QSize AllocationTableDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!m_measuring)
        return QStyledItemDelegate::sizeHint(option, index);
    const QPair<int, QString> key(index.column(), index.data(Qt::DisplayRole).toString());
    // Ten rows showing "Default" in one column cost one layout and nine lookups; the same text in
    // another column is measured separately.
    auto known = m_sizes.constFind(key);
    if (known == m_sizes.constEnd())
        known = m_sizes.insert(key, QStyledItemDelegate::sizeHint(option, index));
    return known.value();
}
