#pragma once

// Sorts the rows of a Torsamp tree view by each column's own rule: named
// functions and rows with a source position first in the Function and
// Position columns, counts (a function row by its total) in the glyph and
// Samples columns, texts by the locale's collation elsewhere. Columns not
// given at construction keep the present order.

#include <QSet>
#include <QSortFilterProxyModel>

class TorsampSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY(TorsampSortFilterProxyModel)

public:
    TorsampSortFilterProxyModel(const QSet<int> &sortableColumns, QObject *parent);
    ~TorsampSortFilterProxyModel() override;

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    QSet<int> m_sortableColumns;
};
