/*
 * Drops sort requests for columns outside the given set; column -1, Qt's return to source order,
 * is treated like the others.
 */
#include "profiler/gui/categories/regions/regionssortfilterproxymodel.h"

RegionsSortFilterProxyModel::RegionsSortFilterProxyModel(const QSet<int> &sortableColumns, QObject *parent)
    : QSortFilterProxyModel(parent), m_sortableColumns(sortableColumns)
{
}

void RegionsSortFilterProxyModel::sort(int column, Qt::SortOrder order)
{
    if (m_sortableColumns.contains(column))
        QSortFilterProxyModel::sort(column, order);
}
