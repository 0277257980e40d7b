#include "libs/util-gui/flatbutton.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>

namespace {

// The keyboard's mark, inside the button's edge, while it has the focus.
void drawFocusMark(QWidget *button, QPainter &painter, const QStyleOption &option)
{
    if (!(option.state & QStyle::State_HasFocus))
        return;
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(option);
    focus.rect = option.rect.adjusted(3, 3, -3, -3);
    button->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, button);
}

} // namespace

QColor FlatButtonColours::fillFor(const QStyleOption &option, bool &underline) const
{
    const QStyle::State state = option.state;
    const bool sunkenState = state & QStyle::State_Sunken;
    const bool mouseOver = state & QStyle::State_MouseOver;
    const bool on = state & QStyle::State_On;
    underline = false;
    if (sunkenState && mouseOver && !on && pressed.isValid()) {
        underline = true;
        return pressed;
    }
    if (sunkenState || on) {
        underline = true;
        return sunken;
    }
    if (!(state & QStyle::State_Enabled))
        return disabled.isValid() ? disabled : raised;
    if (mouseOver) {
        underline = true;
        return hover.isValid() ? hover : raised;
    }
    return raised;
}

FlatButton::FlatButton(QWidget *parent) : QToolButton(parent) {}

void FlatButton::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QStylePainter p(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    p.save();
    bool underline = false;
    const QColor fill = m_colours.fillFor(option, underline);
    const QRect area = style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, this);
    if (fill.isValid())
        p.fillRect(area, fill);
    if (underline && m_colours.line.isValid()) {
        p.setPen(m_colours.line);
        p.drawLine(area.left(), area.bottom(), area.width(), area.bottom());
    }
    drawFocusMark(this, p, option);
    QStyleOptionToolButton label = option;
    const int f = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    label.rect = area.adjusted(f, f, -f, -f);
    const QStyle::State state = option.state;
    if ((state & QStyle::State_Sunken) && (state & QStyle::State_MouseOver) && !(state & QStyle::State_On)) {
        label.rect.translate(std::max(1, style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal)),
                             std::max(1, style()->pixelMetric(QStyle::PM_ButtonShiftVertical)));
    }
    style()->drawControl(QStyle::CE_ToolButtonLabel, &label, &p, this);
    p.restore();
}

WiderCommandLinkButton::WiderCommandLinkButton(QWidget *parent) : QCommandLinkButton(parent)
{
    fixFontSize();
}

WiderCommandLinkButton::WiderCommandLinkButton(const QString &text, QWidget *parent)
    : QCommandLinkButton(text, parent)
{
    fixFontSize();
}

WiderCommandLinkButton::WiderCommandLinkButton(const QString &text, const QString &description, QWidget *parent)
    : QCommandLinkButton(text, description, parent)
{
    fixFontSize();
}

void WiderCommandLinkButton::fixFontSize()
{
    QFont f = font();
    f.setPointSizeF(f.pointSizeF());
    setFont(f);
}

QSize WiderCommandLinkButton::sizeHint() const
{
    const QSize base = QCommandLinkButton::sizeHint();
    if (description().isEmpty())
        return base;
    const int w = fontMetrics().horizontalAdvance(description())
        + icon().actualSize(iconSize(), QIcon::Normal, QIcon::Off).width() + 17;
    return QSize(std::max(w, base.width()), base.height());
}

FlatCommandLinkButton::FlatCommandLinkButton(QWidget *parent) : WiderCommandLinkButton(parent) {}

QSize FlatCommandLinkButton::iconActualSize() const
{
    return icon().actualSize(iconSize(), QIcon::Normal, QIcon::Off);
}

int FlatCommandLinkButton::textOffset() const
{
    return iconActualSize().width() + leftMargin() + 6;
}

int FlatCommandLinkButton::descriptionOffset() const
{
    return QFontMetrics(titleFont()).height() + topMargin();
}

QFont FlatCommandLinkButton::titleFont() const
{
    QFont f = font();
    f.setWeight(75);
    f.setPointSizeF(9.0);
    return f;
}

QFont FlatCommandLinkButton::descriptionFont() const
{
    QFont f = font();
    f.setPointSizeF(9.0);
    return f;
}

QRect FlatCommandLinkButton::titleRect() const
{
    QRect r = rect().adjusted(textOffset(), topMargin(), -rightMargin(), 0);
    if (description().isEmpty()) {
        const int shift = (iconActualSize().height() - QFontMetrics(titleFont()).height()) / 2;
        if (shift > 0)
            r.setTop(r.top() + shift);
    }
    return r;
}

QRect FlatCommandLinkButton::descriptionRect() const
{
    return rect().adjusted(textOffset(), descriptionOffset(), -rightMargin(), -bottomMargin());
}

void FlatCommandLinkButton::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    p.save();
    bool underline = false;
    const QColor fill = m_colours.fillFor(option, underline);
    if (fill.isValid())
        p.fillRect(0, 0, width(), height(), fill);
    if (underline && m_colours.line.isValid()) {
        p.setPen(m_colours.line);
        p.drawLine(0, height() - 1, width(), height() - 1);
    }
    drawFocusMark(this, p, option);
    option.features |= QStyleOptionButton::CommandLinkButton;
    option.text = QString();
    option.icon = QIcon();

    int dx = 0;
    int dy = 0;
    if (isDown()) {
        dy = std::max(1, style()->pixelMetric(QStyle::PM_ButtonShiftVertical));
        dx = std::max(1, style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal));
    }
    if (!icon().isNull()) {
        const QSize size = iconActualSize();
        p.drawPixmap(dx + leftMargin(), dy + topMargin(),
                     icon().pixmap(size, isEnabled() ? QIcon::Normal : QIcon::Disabled,
                                   isChecked() ? QIcon::On : QIcon::Off));
    }
    if (m_titleColour.isValid())
        option.palette.setBrush(QPalette::All, QPalette::ButtonText, m_titleColour);
    int flags = Qt::TextShowMnemonic;
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
        flags |= Qt::TextHideMnemonic;
    p.setFont(titleFont());
    style()->drawItemText(&p, titleRect().translated(dx, dy), flags, option.palette, isEnabled(), text(),
                          QPalette::ButtonText);
    if (m_descriptionColour.isValid())
        option.palette.setBrush(QPalette::All, QPalette::ButtonText, m_descriptionColour);
    p.setFont(descriptionFont());
    style()->drawItemText(&p, descriptionRect().translated(dx, dy), flags | Qt::TextWordWrap | Qt::AlignLeft,
                          option.palette, isEnabled(), description(), QPalette::ButtonText);
    p.restore();
}

CloseButton::CloseButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setToolTip(tr("Close"));
    resize(sizeHint());
}

QSize CloseButton::sizeHint() const
{
    ensurePolished();
    return QSize(style()->pixelMetric(QStyle::PM_TabCloseIndicatorWidth, nullptr, this),
                 style()->pixelMetric(QStyle::PM_TabCloseIndicatorHeight, nullptr, this));
}

void CloseButton::enterEvent(QEvent *event)
{
    if (isEnabled())
        update();
    QWidget::enterEvent(event);
}

void CloseButton::leaveEvent(QEvent *event)
{
    if (isEnabled())
        update();
    QWidget::leaveEvent(event);
}

void CloseButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOption option;
    option.initFrom(this);
    option.state |= QStyle::State_AutoRaise;
    if (isEnabled() && underMouse() && !isChecked() && !isDown())
        option.state |= QStyle::State_Raised;
    if (isChecked())
        option.state |= QStyle::State_On;
    if (isDown())
        option.state |= QStyle::State_Sunken;
    option.state |= QStyle::State_Selected;
    style()->drawPrimitive(QStyle::PE_IndicatorTabClose, &option, &p, this);
}

#include "moc_flatbutton.cpp"
