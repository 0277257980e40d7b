/*
 * Holds the rule for which input events a dimension row leaves to its list, and applies it to the
 * row's container. DraggableGroupBox asks the same static method, so an event ignored by the inner
 * box is ignored here too.
 */
#include "debugger/gui/arrays/draggablewidget.h"

#include <QEvent>

DraggableWidget::DraggableWidget(DimensionWidget *dimension, QWidget *parent) : QWidget(parent), m_dimension(dimension)
{
}

DraggableWidget::~DraggableWidget() = default;

// Types not listed, such as paint, key and focus events, return false and are handled normally.
bool DraggableWidget::isPassedToList(int eventType)
{
    switch (eventType) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletMove:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

bool DraggableWidget::event(QEvent *event)
{
    // Unhandled, the event travels on to the list's viewport, which drags the row.
    if (isPassedToList(event->type())) {
        event->ignore();
        return false;
    }
    return QWidget::event(event);
}
