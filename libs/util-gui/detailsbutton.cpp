/*
 * Draws the details button and fades it and the panel. Entering or leaving the button calls
 * fadeHighlight(), which moves the fader at once or over 200 ms, and each new value asks for a
 * repaint. paintEvent() then puts together the highlight, the face from cacheRendering(), the
 * pressed shade and the focus mark. With translucent colours the highlight and the pressed shade
 * are painted around the cached face; without them they are part of it.
 */
#include "libs/util-gui/detailsbutton.h"

#include <QColormap>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>

QColor blendOnto(const QColor &colour, const QColor &base)
{
    const int a = colour.alpha();
    // Integer mix of one channel: black with alpha 40 over 200 gives 0 + 215 * 200 / 255 = 168.
    // Alpha 255 returns the colour itself, alpha 0 the base.
    auto mix = [a](int c, int b) { return a * c / 255 + (255 - a) * b / 255; };
    return QColor(mix(colour.red(), base.red()), mix(colour.green(), base.green()), mix(colour.blue(), base.blue()), 255);
}

bool detailsHighColourDisplay()
{
    return QColormap::instance().depth() >= 16;
}

DetailsButton::DetailsButton(QWidget *parent) : QAbstractButton(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    setText(tr("Details..."));
}

DetailsButton::~DetailsButton() = default;

QString DetailsButton::detailButtonText() const
{
    if (!m_collapsedText.isEmpty() || !m_expandedText.isEmpty()) {
        QString caption = isChecked() ? m_expandedText : m_collapsedText;
        if (isCheckable())
            caption += QLatin1String("...");
        return caption;
    }
    return isCheckable() ? tr("Details") : tr("Details...");
}

void DetailsButton::setDetailButtonText(const QString &collapsed, const QString &expanded)
{
    m_collapsedText = collapsed;
    m_expandedText = expanded;
    update();
    // The width in sizeHint() depends on the captions, so the layout has to ask for it again.
    updateGeometry();
}

void DetailsButton::setFader(float value)
{
    m_fader = value;
    update();
}

QSize DetailsButton::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    int w;
    // The wider of the two captions counts, so the button keeps its width when it is toggled. A
    // caption 60 pixels wide gives 92 by 22.
    if (!m_collapsedText.isEmpty() || !m_expandedText.isEmpty())
        w = std::max(fm.horizontalAdvance(m_collapsedText), fm.horizontalAdvance(m_expandedText));
    else
        w = fm.horizontalAdvance(isCheckable() ? tr("Details") : tr("Details..."));
    return QSize(w + 32, 22);
}

void DetailsButton::fadeHighlight(float target)
{
    if (!m_translucent) {
        setFader(target);
        return;
    }
    // No start value is set, so the fade begins at the present fader value and a pointer that
    // leaves half-way causes no jump. The name must match the Q_PROPERTY. The animation deletes
    // itself at its end, or goes with the button as its parent.
    auto *animation = new QPropertyAnimation(this, "fader", this);
    animation->setDuration(200);
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool DetailsButton::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::Enter:
        fadeHighlight(1.0f);
        return false;
    case QEvent::Leave:
        fadeHighlight(0.0f);
        return false;
    default:
        return QAbstractButton::event(e);
    }
}

void DetailsButton::paintEvent(QPaintEvent *e)
{
    QWidget::paintEvent(e);
    QPainter p(this);
    // The highlight changes with every step of the animation, so it is painted outside the cached
    // face and needs no new picture per step. A fader of 0.5 gives alpha 90.
    if (m_translucent && !isDown() && m_fader > 0)
        p.fillRect(rect().adjusted(1, 1, -2, -2), QColor(255, 255, 255, int(m_fader * 180)));
    // Both flags stay false with translucent colours, so pressing and hovering then reuse the same
    // cached picture.
    const bool pressed = !m_translucent && isDown();
    const bool hovered = !m_translucent && !isDown() && m_fader > 0;
    p.drawPixmap(contentsRect(), cacheRendering(contentsRect().size(), isChecked(), pressed, hovered, isEnabled()));
    if (m_translucent && isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 20));
        p.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 1.0, 1.0, Qt::AbsoluteSize);
    }
    // The style's focus mark, where the style draws one for a button: the
    // flat face draws no frame that could show it.
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(2, 2, -3, -3);
        focus.backgroundColor = palette().color(backgroundRole());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

QPixmap DetailsButton::cacheRendering(const QSize &size, bool checked, bool pressed, bool hovered, bool enabled)
{
    const RenderingKey key(size.width(), size.height(), checked, pressed, hovered, enabled);
    const auto found = m_cache.constFind(key);
    if (found != m_cache.constEnd())
        return found.value();

    QPixmap pixmap(size);
    QColor base = m_translucent ? QColor(Qt::transparent) : palette().color(backgroundRole());
    // A new QPixmap has undefined content, so it must be filled even when the base is transparent.
    pixmap.fill(base);
    QPainter p(&pixmap);
    // base is captured by reference: once the hover or pressed shade has replaced it, the later
    // colours are mixed onto that shade and not onto the plain background.
    auto colour = [&](const QColor &c) { return m_translucent ? c : blendOnto(c, base); };
    const QRect widgetRect = rect();
    if (hovered) {
        const QColor c = colour(QColor(255, 255, 255, int(m_fader * 180)));
        p.fillRect(widgetRect.adjusted(1, 1, -2, -2), c);
        base = c;
    }
    if (pressed) {
        const QColor c = colour(QColor(0, 0, 0, 20));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(widgetRect.adjusted(1, 1, -1, -1), 1.0, 1.0, Qt::AbsoluteSize);
        base = c;
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    // Puts one-pixel lines on pixel centres; with antialiasing they would otherwise spread over
    // two pixels and look blurred.
    p.translate(0.5, 0.5);
    p.setPen(Qt::NoPen);
    if (m_gradient) {
        QLinearGradient gradient(0, 0, 0, 1);
        // Coordinates from 0 to 1 span the shape being filled, so the gradient fits any button
        // height.
        gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
        gradient.setColorAt(0, colour(checked ? QColor(255, 255, 255, 0) : QColor(0, 0, 0, 10)));
        gradient.setColorAt(1, colour(checked ? QColor(255, 255, 255, 50) : QColor(0, 0, 0, 16)));
        p.setBrush(gradient);
    } else {
        p.setBrush(Qt::NoBrush);
    }
    // This pen replaces the NoPen above, so the next call fills the rounded face with the brush
    // and outlines it in one go.
    p.setPen(colour(QColor(255, 255, 255, 140)));
    p.drawRoundedRect(QRectF(1, 1, size.width() - 3, size.height() - 3), 1.0, 1.0, Qt::AbsoluteSize);
    p.setPen(colour(QColor(0, 0, 0, 40)));
    p.drawLine(0, 1, 0, size.height() - 2);
    // The dark line at the bottom marks the checked state; the one on the left is drawn in both.
    if (checked)
        p.drawLine(1, size.height() - 1, size.width() - 1, size.height() - 1);
    p.setPen(palette().color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    const QString caption = detailButtonText();
    QRect textRect = p.fontMetrics().boundingRect(caption);
    // The rectangle is centred with 15 extra pixels but the text is aligned left in it, so the
    // caption sits about 7 pixels left of the middle.
    textRect.setWidth(textRect.width() + 15);
    textRect.setHeight(textRect.height() + 4);
    textRect.moveCenter(widgetRect.center());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, caption);
    // The painter must let go of the pixmap before it is copied into the cache and returned.
    p.end();

    m_cache.insert(key, pixmap);
    return pixmap;
}

FadingPanel::FadingPanel(QWidget *parent) : QWidget(parent)
{
    m_effect = new QGraphicsOpacityEffect(this);
    // The panel starts invisible and shows only after fadeTo() or setOpacity().
    // setGraphicsEffect() makes the widget the owner of the effect.
    m_effect->setOpacity(0);
    setGraphicsEffect(m_effect);
    QPalette pal;
    // A transparent window brush lets whatever lies behind the panel show through.
    pal.setBrush(QPalette::All, QPalette::Window, Qt::transparent);
    setPalette(pal);
}

void FadingPanel::fadeTo(float value)
{
    if (!m_animate) {
        setOpacity(value);
        return;
    }
    // The opacity is a property of the effect, not of the panel, so the effect is the target. It
    // is also the parent, so a running fade cannot outlive it.
    auto *animation = new QPropertyAnimation(m_effect, "opacity", m_effect);
    animation->setDuration(200);
    animation->setEndValue(value);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void FadingPanel::setOpacity(double value)
{
    m_effect->setOpacity(value);
}

double FadingPanel::opacity() const
{
    return m_effect->opacity();
}

#include "moc_detailsbutton.cpp"
