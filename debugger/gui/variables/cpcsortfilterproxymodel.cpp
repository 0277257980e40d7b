/*
 * Compares two source rows for sorting, by process ranges or by natural text order.
 */
#include "debugger/gui/variables/cpcsortfilterproxymodel.h"

#include "common/processset.h"
#include "debugger/gui/variables/cpcitemmodel.h"
#include "libs/util/qnaturalstring.h"

CPCSortFilterProxyModel::CPCSortFilterProxyModel(QObject *parent) : QSortFilterProxyModel(parent) {}

CPCSortFilterProxyModel::~CPCSortFilterProxyModel() = default;

bool CPCSortFilterProxyModel::processSetLess(const ProcessSet &left, const ProcessSet &right)
{
    auto l = left.rangesBegin();
    auto r = right.rangesBegin();
    for (; l != left.rangesEnd() && r != right.rangesEnd(); ++l, ++r) {
        if (l->first != r->first)
            return l->first < r->first;
        if (l->second != r->second)
            return l->second < r->second;
    }
    // Reached when the ranges compared so far are equal: {0-3} comes before {0-3, 8-9}, and equal
    // sets give false, as sorting requires.
    return l == left.rangesEnd() && r != right.rangesEnd();
}

bool CPCSortFilterProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (auto *model = qobject_cast<CPCItemModel *>(sourceModel())) {
        // A row not yet loaded yields an empty set here and sorts before non-empty ones, without
        // asking for its page.
        if (left.column() == 2)
            return processSetLess(model->rowData(left.row()).processes, model->rowData(right.row()).processes);
    }
    return QNaturalString(left.data().toString()) < QNaturalString(right.data().toString());
}
