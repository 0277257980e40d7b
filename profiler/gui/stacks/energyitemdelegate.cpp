/*
 * Paints an energy cell in layers: background, right-aligned text, then a bar to the right of it.
 * Text and bar share one width, computed from the unit and font and not from the number, so bars
 * start at the same place in cells of equal unit and font. The bar's length is always the
 * percentage of the total, whatever unit the text uses.
 */
#include "profiler/gui/stacks/energyitemdelegate.h"

#include "profiler/gui/stacks/energydatamodel.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

EnergyItemDelegate::EnergyItemDelegate(QObject *parent) : QItemDelegate(parent)
{
}

EnergyItemDelegate::~EnergyItemDelegate() = default;

int EnergyItemDelegate::textWidth(int unit, const QFont &font)
{
    const char *widest = nullptr;
    switch (unit) {
    case EnergyDataModel::Percent:
        widest = "999.0%";
        break;
    case EnergyDataModel::Joules:
        widest = "9999999.0J";
        break;
    case EnergyDataModel::WattHours:
        widest = "99999.0Wh";
        break;
    default:
        return 0;
    }
    return QFontMetrics(font).horizontalAdvance(QLatin1String(widest));
}

QRect EnergyItemDelegate::barRect(const QRect &cell, int textWidth, double sharePercent)
{
    // The 4 pixels are 2 on each side of the bar area. A cell 214 wide with 60 of text leaves 150;
    // a share of 25 percent is 37.5, and adding 0.5 before truncation fills 38.
    const int barWidth = cell.width() - textWidth - 4;
    const int filled = int(float(barWidth) * sharePercent / 100 + 0.5);
    return QRect(cell.left() + textWidth + 2, cell.top() + 2, filled, cell.height() - 2);
}

int EnergyItemDelegate::preferredWidth()
{
    const QFont font;
    // A default font reports "any stretch" (0), which would leave no room
    // for the bar: it counts as unstretched (100).
    const int stretch = font.stretch() == QFont::AnyStretch ? int(QFont::Unstretched) : font.stretch();
    // The bar's room follows the font's stretch: 100 gives 170 pixels, 50 gives 85.
    const int width = QFontMetrics(font).horizontalAdvance(QLatin1String("99999.0Wh")) + stretch * 170 / 100 + 4;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return std::min(width, screen->availableGeometry().width() / 4);
    return width;
}

void EnergyItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setClipping(true);
    // Replaces the current clip with the cell, so long text cannot run into its neighbours; the
    // restore at the end brings the old clip back.
    painter->setClipRegion(QRegion(option.rect), Qt::ReplaceClip);
    const QVariant background = index.data(Qt::BackgroundRole);
    const QBrush brush = background.isValid() && background.canConvert<QColor>()
        ? QBrush(background.value<QColor>(), Qt::SolidPattern)
        : option.palette.brush(option.palette.currentColorGroup(), QPalette::Base);
    painter->fillRect(option.rect, brush);
    // Data of another type comes back without a value, and the cell then shows its background
    // only.
    const EnergyDataModel energy = EnergyDataModel::fromVariant(index.data(Qt::DisplayRole));
    if (energy.hasValue()) {
        const int w = textWidth(energy.unit(), option.font);
        painter->setFont(option.font);
        painter->setPen(option.palette.color(option.palette.currentColorGroup(), QPalette::Text));
        painter->drawText(QRect(option.rect.left(), option.rect.top(), w, option.rect.height()),
                          Qt::AlignRight | Qt::AlignVCenter, energy.text(energy.unit()));
        // Without a usable colour there is no bar (Qt would fill an invalid
        // colour in black).
        if (energy.colour(0).isValid())
            painter->fillRect(barRect(option.rect, w, energy.valueIn(EnergyDataModel::Percent)), energy.colour(0));
    }
    painter->restore();
}

#include "moc_energyitemdelegate.cpp"
