#pragma once

// Sorts a comparison's rows: the process column by the ranges of the
// process sets, every other column by its text in natural order (numbers
// by value before other text).

#include "common/processset.h"

#include <QSortFilterProxyModel>

class CPCSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit CPCSortFilterProxyModel(QObject *parent = nullptr);
    ~CPCSortFilterProxyModel() override;

    // Range by range: the smaller start first, at equal starts the smaller
    // end; a set that runs out first is the smaller.
    static bool processSetLess(const ProcessSet &left, const ProcessSet &right);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
