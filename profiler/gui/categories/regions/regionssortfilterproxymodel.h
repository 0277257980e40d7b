#pragma once

// The sort proxy of the regions table: sorts only by the columns it was
// given; a request for any other column leaves the current order.

#include <QSet>
#include <QSortFilterProxyModel>

class RegionsSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY(RegionsSortFilterProxyModel)

public:
    RegionsSortFilterProxyModel(const QSet<int> &sortableColumns, QObject *parent = nullptr);

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QSet<int> m_sortableColumns;
};
