/*
 * Changes a copy of the style option from the model's font data and leaves the drawing to
 * QStyledItemDelegate.
 */
#include "debugger/gui/variables/variableitemdelegate.h"

#include "debugger/gui/variables/variablemodel.h"

QStyleOptionViewItem VariableItemDelegate::adjustedOption(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    QStyleOptionViewItem adjusted(option);
    const QVariant style = index.data(Qt::UserRole + 1);
    // An index without this data keeps the view's font, and a false flag never removes a bold or
    // italic already set.
    if (style.canConvert<VariableModel::FontWeightAndStyle>()) {
        const auto value = style.value<VariableModel::FontWeightAndStyle>();
        if (value.bold)
            adjusted.font.setWeight(QFont::Bold);
        if (value.italic)
            adjusted.font.setItalic(true);
    }
    // Clearing the state flag affects only the drawing; the selection model still holds the whole
    // row.
    if (index.column() > 0)
        adjusted.state &= ~QStyle::State_Selected;
    return adjusted;
}

void VariableItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, adjustedOption(option, index), index);
}
