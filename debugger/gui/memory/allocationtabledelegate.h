#pragma once

// The allocation table's delegate: it paints and measures as the standard
// one does. The window measures a column over some thousand rows that show
// a few dozen texts; while it measures, each text of a column is laid out
// once and its size answered again for every row that shows it.

#include <QHash>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStyledItemDelegate>

class AllocationTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY(AllocationTableDelegate)

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // From beginMeasuring() to endMeasuring(), the view's style options and
    // the model's roles other than the text stay as they are: a size is
    // then that of its column's text.
    void beginMeasuring();
    void endMeasuring();

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    bool m_measuring = false;
    mutable QHash<QPair<int, QString>, QSize> m_sizes;
};
