/*
 * Stands in for one child without using a layout: the size hints are forwarded from the child, and
 * event() stretches it over the whole area on each resize or layout request.
 */
#include "gui/fixedheightproxywidget.h"

#include <QEvent>

FixedHeightProxyWidget::FixedHeightProxyWidget(QWidget *parent) : QWidget(parent) {}

void FixedHeightProxyWidget::setWidget(QWidget *child)
{
    m_child = child;
    // The hints now come from another widget, so a surrounding layout has to ask again.
    updateGeometry();
}

QSize FixedHeightProxyWidget::sizeHint() const
{
    // The QPointer is null before setWidget() and after the child is destroyed.
    return m_child ? m_child->sizeHint() : QSize(0, 0);
}

QSize FixedHeightProxyWidget::minimumSizeHint() const
{
    return m_child ? m_child->minimumSizeHint() : QSize(0, 0);
}

bool FixedHeightProxyWidget::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        if (m_child)
            m_child->setGeometry(0, 0, width(), height());
        return true;
    }
    if (event->type() == QEvent::Resize && m_child)
        m_child->setGeometry(0, 0, width(), height());
    return QWidget::event(event);
}
