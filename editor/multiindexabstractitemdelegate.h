#pragma once

// A styled item delegate for cells that stand for one or several model
// rows, such as an annotation beside a source line that several rows of a
// model cover. A subclass paints one cell for a list of indexes and gives
// the tooltip text of such a list; everywhere else it is an ordinary
// QStyledItemDelegate.

#include <QList>
#include <QModelIndex>
#include <QString>
#include <QStyledItemDelegate>

class QPainter;

namespace Scrivel {

class MultiIndexAbstractItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY(MultiIndexAbstractItemDelegate)

public:
    explicit MultiIndexAbstractItemDelegate(QObject *parent = nullptr);
    ~MultiIndexAbstractItemDelegate() override;

    // One cell showing every index of the list.
    virtual void paintIndexes(QPainter *painter, const QStyleOptionViewItem &option,
                              const QList<QModelIndex> &indexes) const = 0;
    // Rich-text tooltip of a cell that shows the indexes; empty for none.
    virtual QString indexesToolTipText(const QList<QModelIndex> &indexes) const = 0;
    // The tooltip of a cell of one index: indexesToolTipText of that index
    // alone; empty for an invalid index.
    virtual QString indexToolTipText(const QModelIndex &index) const;
};

} // namespace Scrivel
