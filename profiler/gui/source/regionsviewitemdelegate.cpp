/*
 * Draws the Legend and Time cells by hand and leaves the other columns to QItemDelegate. paint and
 * editorEvent both read the swatch colour from the cell's display role through swatchColour, so
 * the dialog opens on the colour that is shown. A picked colour goes to the model as display data;
 * the delegate keeps no state of its own.
 */
#include "profiler/gui/source/regionsviewitemdelegate.h"

#include "profiler/gui/source/regionsviewitemmodel.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>

namespace {

void fillRegionCellBackground(QPainter *painter, const QStyleOptionViewItem &option)
{
    // The hand-drawn cells bypass QItemDelegate's own background, so without this they would look
    // unselected in a selected row.
    const QPalette::ColorRole role = option.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Base;
    painter->fillRect(option.rect, option.palette.brush(option.palette.currentColorGroup(), role));
}

QColor swatchColour(const QVariant &value)
{
    return value.canConvert<QColor>() ? value.value<QColor>() : QColor();
}

} // namespace

RegionsViewItemDelegate::RegionsViewItemDelegate(QObject *parent) : QItemDelegate(parent) {}

RegionsViewItemDelegate::~RegionsViewItemDelegate() = default;

void RegionsViewItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::DisplayRole);
    switch (index.column()) {
    case RegionsViewItemModel::LegendColumn: {
        fillRegionCellBackground(painter, option);
        // Example: a cell 20 pixels high gives an 18-pixel square, one pixel below the cell's top
        // and 20 pixels in from its left edge.
        const int side = option.rect.height() - 2;
        const QRect square(option.rect.topLeft() + QPoint(20, 1), QSize(side, side));
        painter->drawRect(square);
        painter->fillRect(square, swatchColour(value));
        break;
    }
    case RegionsViewItemModel::TimeColumn:
        fillRegionCellBackground(painter, option);
        painter->drawText(option.rect, Qt::AlignRight,
                          QStringLiteral("%1%").arg(QString::number(value.toFloat(), 'f', 1)));
        break;
    default:
        QItemDelegate::paint(painter, option, index);
    }
}

bool RegionsViewItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                          const QModelIndex &index)
{
    if (!model)
        return true;
    if (index.column() == RegionsViewItemModel::LegendColumn && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        const QString label = index.sibling(index.row(), RegionsViewItemModel::LabelColumn).data().toString();
        const QColor chosen = QColorDialog::getColor(swatchColour(index.data(Qt::DisplayRole)), nullptr,
                                                     QItemDelegate::tr("Color for '%1'").arg(label));
        // Cancelling the dialog yields an invalid colour, and the model is then left unchanged.
        if (chosen.isValid())
            model->setItemData(index, {{Qt::DisplayRole, chosen}});
        // The click counts as handled even after a cancel, so the base class does not process it
        // as well.
        return true;
    }
    return QItemDelegate::editorEvent(event, model, option, index);
}
