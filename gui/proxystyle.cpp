/*
 * Asks the base style first and then adjusts its result, so the look of the platform stays
 * underneath. Sizes are widened after the base has computed them, and the focus frame is painted
 * over what the base has drawn. Only the style hints named in the switch are answered without
 * asking the base.
 */
#include "gui/proxystyle.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QPainter>
#include <QStyleOptionButton>

ProxyStyle::ProxyStyle(QStyle *baseStyle) : QProxyStyle(baseStyle) {}

int ProxyStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize ProxyStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                   const QWidget *widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_CheckBox) {
        // The cast gives null for a missing option or one of another type; the base style's size
        // then stands.
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        if (button && button->text.isEmpty())
            result.rwidth() += 2;
    }
    return result;
}

void ProxyStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    // Drawn first, or the base style's frame would cover the highlight.
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // Marked whenever it has the keyboard, a click's or a Tab's, as a line
    // edit is: a dialog may open with the keyboard on its list.
    if (element != PE_Frame || !option || !(option->state & State_HasFocus)
        || !qobject_cast<const QAbstractItemView *>(widget))
        return;
    painter->save();
    // The Active group is named so that the colour does not change with the window's activation.
    painter->setPen(option->palette.color(QPalette::Active, QPalette::Highlight));
    painter->setBrush(Qt::NoBrush);
    // A one pixel outline reaches one pixel beyond the rectangle's size: for 100 by 50 the
    // rectangle passed is 99 by 49, which keeps the line inside.
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

int ProxyStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                          QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_ItemView_ChangeHighlightOnFocus:
        return 0;
    case SH_DialogButtonLayout:
        return QDialogButtonBox::KdeLayout;
    case SH_MessageBox_TextInteractionFlags:
        return Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse;
    case SH_DialogButtonBox_ButtonsHaveIcons:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

#include "moc_proxystyle.cpp"
