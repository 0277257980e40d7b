/*
 * Ignores the input events that DraggableWidget::isPassedToList selects, so they climb through the
 * row's container to the list; other events get normal group box handling.
 */
#include "debugger/gui/arrays/draggablegroupbox.h"

#include "debugger/gui/arrays/draggablewidget.h"

#include <QEvent>

DraggableGroupBox::DraggableGroupBox(QWidget *parent) : QGroupBox(parent) {}

DraggableGroupBox::~DraggableGroupBox() = default;

bool DraggableGroupBox::event(QEvent *event)
{
    if (DraggableWidget::isPassedToList(event->type())) {
        event->ignore();
        return false;
    }
    return QGroupBox::event(event);
}
