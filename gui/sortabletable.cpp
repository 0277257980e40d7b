#include "gui/sortabletable.h"

#include "gui/valueformat.h"

#include <QHeaderView>

namespace {

bool sortableHexLess(const QString &a, const QString &b)
{
    bool aRead = false;
    bool bRead = false;
    const quint64 aValue = a.midRef(2).toULongLong(&aRead, 16);
    const quint64 bValue = b.midRef(2).toULongLong(&bRead, 16);
    return aRead && bRead ? aValue < bValue : a < b;
}

// Decimal cells are read as 64-bit numbers, so that counts beyond the int
// range still order as numbers rather than as texts.
bool sortableDecimalLess(const QString &a, const QString &b)
{
    bool aRead = false;
    bool bRead = false;
    const qint64 aValue = a.toLongLong(&aRead, 10);
    const qint64 bValue = b.toLongLong(&bRead, 10);
    return aRead && bRead ? aValue < bValue : a < b;
}

} // namespace

SortableTable::SortableTable(QWidget *parent) : QTreeWidget(parent)
{
    connect(header(), &QHeaderView::sortIndicatorChanged, this, &SortableTable::sortItems);
}

void SortableTable::sortItems(int column, Qt::SortOrder order)
{
    if (int(order) == m_lastSortOrder)
        return;
    // Set first: the base's sorting moves the indicator, which calls back.
    m_lastSortOrder = int(order);
    QTreeWidget::sortItems(column, order);
    emit orderChanged();
}

SortableTableItem::SortableTableItem(QTreeWidget *table) : QTreeWidgetItem(table) {}

void SortableTableItem::setBytes(int column, quint64 bytes)
{
    if (column < 0)
        return;
    if (m_bytes.size() <= size_t(column))
        m_bytes.resize(size_t(column) + 1, 0);
    m_bytes[size_t(column)] = bytes;
    QTreeWidgetItem::setText(column, formatSiBytes(bytes));
}

void SortableTableItem::setText(int column, const QString &text)
{
    if (column >= 0 && size_t(column) < m_bytes.size())
        m_bytes[size_t(column)] = 0;
    QTreeWidgetItem::setText(column, text);
}

quint64 SortableTableItem::bytes(int column) const
{
    return column >= 0 && size_t(column) < m_bytes.size() ? m_bytes[size_t(column)] : 0;
}

bool SortableTableItem::operator<(const QTreeWidgetItem &other) const
{
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    const QString a = text(column);
    const QString b = other.text(column);
    // The kind of comparison is decided by this item's text alone.
    if (a.endsWith(QLatin1Char('B')))
        return parseSiBytes(a) < parseSiBytes(b);
    if (a.startsWith(QLatin1String("0x")))
        return sortableHexLess(a, b);
    return sortableDecimalLess(a, b);
}

#include "moc_sortabletable.cpp"
