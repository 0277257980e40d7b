/*
 * Paints the panel from its stored colours and line position, leaving out whatever has an invalid
 * colour.
 */
#include "libs/util-gui/sidebarwidget.h"

#include <QPainter>

SideBarWidget::SideBarWidget(QWidget *parent) : QWidget(parent) {}

void SideBarWidget::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter p(this);
    p.save();
    // The background is filled first, as it covers the whole widget and would otherwise hide the
    // line.
    if (m_backgroundColour.isValid())
        p.fillRect(0, 0, width(), height(), m_backgroundColour);
    if (m_lineColour.isValid()) {
        p.setPen(m_lineColour);
        switch (m_linePosition) {
        case North: p.drawLine(0, 0, width(), 0); break;
        // The last pixel row is height() - 1.
        case South: p.drawLine(0, height() - 1, width(), height() - 1); break;
        case West: p.drawLine(0, 0, 0, height()); break;
        case East: p.drawLine(width() - 1, 0, width() - 1, height()); break;
        }
    }
    p.restore();
}

#include "moc_sidebarwidget.cpp"
