/*
 * Paints the label's text itself, shortened to the current width, and keeps the shortened text
 * between paints until the text, width or elide mode changes.
 */
#include "gui/elidedlabel.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent, Qt::WindowFlags flags) : QLabel(text, parent, flags)
{
    // An explicit minimum overrides the one QLabel derives from its text, which would stop a
    // layout from making the label narrower.
    setMinimumWidth(10);
}

ElidedLabel::ElidedLabel(QWidget *parent, Qt::WindowFlags flags) : QLabel(parent, flags)
{
    setMinimumWidth(10);
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    if (mode == m_elideMode)
        return;
    m_elideMode = mode;
    // The mode is not compared when painting, so the remembered text and width are reset to force
    // a new cut.
    m_lastText.clear();
    m_lastWidth = 0;
    update();
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    const int m = margin();
    const QRect rect = contentsRect().adjusted(m, m, -m, -m);
    if (text() != m_lastText || rect.width() != m_lastWidth) {
        m_elidedText = fontMetrics().elidedText(text(), m_elideMode, rect.width());
        m_lastText = text();
        m_lastWidth = rect.width();
    }
    QStyleOption option;
    option.initFrom(this);
    style()->drawItemText(&painter, rect, int(alignment()), option.palette, isEnabled(), m_elidedText,
                          foregroundRole());
}

#include "moc_elidedlabel.cpp"
