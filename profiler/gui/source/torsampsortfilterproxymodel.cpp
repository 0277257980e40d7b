/*
 * Decides the order of Torsamp rows by comparing the items behind two indexes, with one rule per
 * column. The rules give the ascending order; the base class turns it round for a descending sort.
 */
#include "profiler/gui/source/torsampsortfilterproxymodel.h"

#include "profiler/gui/source/torsampmodelitem.h"
#include "profiler/gui/source/torsamptreeviewmodel.h"
#include "profiler/gui/stacks/gpustackordering.h"

namespace {

// -1 when the left text collates first, 1 when the right one does, else 0.
int collate(const QString &a, const QString &b)
{
    // The library promises only the sign of the result, so it is reduced to -1, 0 or 1.
    const int order = QString::localeAwareCompare(a, b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

MetricValue sortValue(const TorsampModelItem *item)
{
    // A function row's own value is 0, so its children's total stands in for it.
    return item->childCount() > 0 ? item->childrenTotal() : item->value();
}

int positionOrder(const Position &a, const Position &b)
{
    if (const int tests = GpuStackOrdering::frameTestsOrder(a, b))
        return tests;
    if (a.sameFile(b))
        return a.line < b.line ? -1 : (b.line < a.line ? 1 : 0);
    return collate(a.file.fileName().trimmed(), b.file.fileName().trimmed());
}

} // namespace

TorsampSortFilterProxyModel::TorsampSortFilterProxyModel(const QSet<int> &sortableColumns, QObject *parent)
    : QSortFilterProxyModel(parent), m_sortableColumns(sortableColumns)
{
}

TorsampSortFilterProxyModel::~TorsampSortFilterProxyModel() = default;

void TorsampSortFilterProxyModel::sort(int column, Qt::SortOrder order)
{
    // A column outside the set is ignored whole, including -1, which in the base class would bring
    // back the source model's order.
    if (m_sortableColumns.contains(column))
        QSortFilterProxyModel::sort(column, order);
}

bool TorsampSortFilterProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const TorsampModelItem *a = TorsampTreeViewModel::itemOf(left);
    const TorsampModelItem *b = TorsampTreeViewModel::itemOf(right);
    // Without an item on both sides there is nothing to compare by, so the base class compares the
    // displayed data.
    if (!a || !b)
        return QSortFilterProxyModel::lessThan(left, right);
    switch (left.column()) {
    case TorsampTreeViewModel::FunctionColumn: {
        int order = GpuStackOrdering::frameTestsOrder(a->position(), b->position());
        if (!order)
            order = collate(a->position().function, b->position().function);
        return order < 0;
    }
    case TorsampTreeViewModel::GlyphColumn:
    case TorsampTreeViewModel::SamplesColumn:
        return sortValue(a) < sortValue(b);
    case TorsampTreeViewModel::PositionColumn:
        return positionOrder(a->position(), b->position()) < 0;
    case TorsampTreeViewModel::SourceColumn:
        return collate(a->sourceLine(), b->sourceLine()) < 0;
    case TorsampTreeViewModel::LibraryColumn:
        return collate(a->library(), b->library()) < 0;
    default:
        return QSortFilterProxyModel::lessThan(left, right);
    }
}
