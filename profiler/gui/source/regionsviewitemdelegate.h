#pragma once

// Paints the regions table's colour swatches and share percentages, and
// lets the user pick a region's colour by clicking its swatch.

#include <QItemDelegate>

class RegionsViewItemDelegate : public QItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY(RegionsViewItemDelegate)

public:
    explicit RegionsViewItemDelegate(QObject *parent = nullptr);
    ~RegionsViewItemDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};
