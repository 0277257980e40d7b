#pragma once

// The row delegate of every stack view: paints rows greyed by a mode and an
// optional item predicate, and like a plain styled delegate otherwise.
//
//   mode 0: rows without source are greyed
//   mode 1: rows whose item the predicate marks are greyed
//   mode 2: rows without source or marked
//   mode 3: rows without source and marked

#include "libs/util-gui/itemsizememo.h"

#include <functional>

class PSVModelItem;

class ParallelStackViewItemDelegate : public SizeMemoDelegate
{
    Q_OBJECT

public:
    using ItemPredicate = std::function<bool(PSVModelItem *item)>;

    explicit ParallelStackViewItemDelegate(QObject *parent = nullptr);

    void setGreyingMode(ItemPredicate predicate, int mode);
    int greyingMode() const { return m_mode; }
    // Whether the row of `index` is painted greyed.
    bool isGreyed(const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    ItemPredicate m_predicate;
    int m_mode = 0;
};
