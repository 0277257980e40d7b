/*
 * Draws a count as a right-aligned number followed by a framed bar showing its share of a total.
 * The delegate takes a ProcessCountBar from the model's DisplayRole, using the registered type id
 * to recognise or convert the value, and leaves other values to the stock item painting. A
 * ParallelStackViewModel can also supply a common number width, so that the bars of a column start
 * at the same x.
 */
#include "debugger/gui/processes/processcountbaritemdelegate.h"

#include "debugger/gui/stacks/parallelstackviewmodel.h"
#include "protocol/replies/psvmodelitem.h"

#include <QPainter>

int processCountBarTypeId()
{
    static const int id = qRegisterMetaType<ProcessCountBar>("ProcessCountBar");
    return id;
}

ProcessCountBarItemDelegate::ProcessCountBarItemDelegate(bool useModelNumberWidth)
    : m_useModelNumberWidth(useModelNumberWidth)
{
}

QColor ProcessCountBarItemDelegate::barColour(const QPalette &palette)
{
    // Reading the Active group keeps the fill the same in greyed rows. A quarter of the saturation
    // and three quarters of the way to full brightness make it pale: s 200, v 215 become 50 and
    // 245.
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    int h = 0, s = 0, v = 0;
    highlight.getHsv(&h, &s, &v);
    return QColor::fromHsv(h, s / 4, v + 3 * (255 - v) / 4, 255);
}

void ProcessCountBarItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    bool enabled = true;
    if (m_useModelNumberWidth) {
        const PSVModelItem *item = ParallelStackViewModel::itemOf(index);
        enabled = item && !item->position().file.isEmpty() && item->position().line > 0;
    }
    const QVariant value = index.data(Qt::DisplayRole);
    if (!value.canConvert(processCountBarTypeId())) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    painter->save();
    ProcessCountBar bar;
    if (value.userType() == processCountBarTypeId()) {
        bar = value.value<ProcessCountBar>();
    } else {
        // The earlier check covers only the types, so converting this particular value can still
        // fail; the bar then stays at 0 of 0.
        QVariant converted = value;
        if (converted.convert(processCountBarTypeId()))
            bar = converted.value<ProcessCountBar>();
    }
    const QString text = QString::number(bar.count);

    const auto *model = qobject_cast<const ParallelStackViewModel *>(index.model());
    const int numberWidth = m_useModelNumberWidth && model ? model->numberWidth(index.column())
                                                           : option.fontMetrics.horizontalAdvance(text);

    QPalette palette = option.palette;
    if (!enabled)
        palette.setCurrentColorGroup(QPalette::Disabled);
    const bool selected = option.state & QStyle::State_Selected;
    const QRect rect = option.rect;
    const int x = rect.x();
    const int y = rect.y();

    painter->fillRect(rect, palette.brush(palette.currentColorGroup(), selected ? QPalette::Highlight : QPalette::Base));
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(QRect(x + 3, rect.top(), numberWidth, rect.height()), Qt::AlignRight | Qt::AlignVCenter, text);

    // The 7 pixels are 6 before the frame and 1 for the extra column drawRect's outline takes, so
    // the frame ends on the cell's last column.
    const int barWidth = rect.width() - numberWidth - 7;
    if (barWidth < 0) {
        painter->restore();
        return;
    }
    const int barHeight = 3 * painter->fontMetrics().height() / 4;
    const int barTop = y + (rect.height() - barHeight) / 2;
    painter->setPen(palette.color(selected ? QPalette::Text : QPalette::Dark));
    painter->setBrush(palette.brush(palette.currentColorGroup(), QPalette::Base));
    painter->drawRect(x + numberWidth + 6, barTop, barWidth, barHeight);

    // The floor of 1 prevents division by zero, and the 64-bit product cannot overflow. With
    // barWidth 70 and 2 of 8, the fill is 17 - 1 = 16 pixels wide.
    const qint64 divisor = bar.total > 1 ? bar.total : 1;
    painter->fillRect(QRect(x + numberWidth + 7, barTop + 1, int(qint64(barWidth) * bar.count / divisor) - 1,
                            barHeight - 1),
                      barColour(palette));
    painter->restore();
}
