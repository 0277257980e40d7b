#include "remote/remotelaunchsettingsitemdelegate.h"

#include "remote/values/remotelaunchsettings.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionViewItem>

namespace {

const int titlePointSize = 12;
const int detailPointSize = 8;

QFont fontWithPointSize(const QFont &base, int pointSize)
{
    QFont font = base;
    font.setPointSize(pointSize);
    return font;
}

// One line of text, cut with an ellipsis when it does not fit.
void drawLine(QPainter *painter, const QRect &rect, const QString &text)
{
    const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, rect.width());
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace

RemoteLaunchSettingsItemDelegate::RemoteLaunchSettingsItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
    registerRemoteLaunchSettingsMetaTypes();
}

RemoteLaunchSettings RemoteLaunchSettingsItemDelegate::settingsOf(const QModelIndex &index)
{
    const int type = qMetaTypeId<RemoteLaunchSettings>();
    QVariant value = index.data(Qt::UserRole);
    if (value.userType() == type)
        return value.value<RemoteLaunchSettings>();
    if (value.isValid() && value.canConvert(type) && value.convert(type))
        return value.value<RemoteLaunchSettings>();
    return RemoteLaunchSettings();
}

void RemoteLaunchSettingsItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    painter->save();

    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const RemoteLaunchSettings entry = settingsOf(index);

    QPalette::ColorGroup group;
    if (!(opt.state & QStyle::State_Enabled))
        group = QPalette::Disabled;
    else if (opt.state & QStyle::State_Active)
        group = QPalette::Active;
    else
        group = QPalette::Inactive;

    const bool selected = opt.state & QStyle::State_Selected;
    const QColor background = opt.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
    painter->fillRect(opt.rect, background);
    painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));

    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &opt, widget) + 1;
    const int halfHeight = opt.rect.height() / 2;

    QRect titleRect = opt.rect.adjusted(0, 2, 0, -2);
    titleRect.setHeight(halfHeight);
    titleRect.adjust(margin, 0, -margin, 0);
    painter->setFont(fontWithPointSize(opt.font, titlePointSize));
    drawLine(painter, titleRect, entry.displayName());

    QRect detailRect(opt.rect.left(), opt.rect.top() + halfHeight + 2, opt.rect.width(), halfHeight);
    detailRect.adjust(margin, 0, -margin, 0);
    painter->setFont(fontWithPointSize(opt.font, detailPointSize));
    painter->setPen(opt.palette.color(QPalette::Disabled, QPalette::Text));
    drawLine(painter, detailRect, entry.installDirectory);

    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(opt);
        focus.rect = opt.rect;
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor = background;
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }

    painter->restore();
}

// As wide as the two lines it paints, the name and the installation folder,
// with their margins: the model's display text is the host name, which the
// entry does not show and which may be far longer (a gateway and a login
// node), so that the list would scroll sideways for nothing.
QSize RemoteLaunchSettingsItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                                 const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QFont title = fontWithPointSize(option.font, titlePointSize);
    const QFont detail = fontWithPointSize(option.font, detailPointSize);
    size.setHeight(QFontMetrics(title).height() + QFontMetrics(detail).height() + 6);
    const RemoteLaunchSettings entry = settingsOf(index);
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, widget) + 1;
    size.setWidth(qMax(QFontMetrics(title).horizontalAdvance(entry.displayName()),
                       QFontMetrics(detail).horizontalAdvance(entry.installDirectory))
                  + 2 * margin);
    return size;
}

#include "moc_remotelaunchsettingsitemdelegate.cpp"
