#pragma once

// Paints the rows of a variable view: bold where the value changed, italic
// where the processes differ (the model's UserRole + 1), and only the first
// column drawn as selected.

#include <QStyledItemDelegate>

class VariableItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The option paint() draws with.
    static QStyleOptionViewItem adjustedOption(const QStyleOptionViewItem &option, const QModelIndex &index);
};
