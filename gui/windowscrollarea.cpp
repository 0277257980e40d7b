#include "gui/windowscrollarea.h"

#include <QEvent>

WindowScrollArea::WindowScrollArea(QWidget *parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameStyle(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
}

void WindowScrollArea::setWidget(QWidget *widget)
{
    QScrollArea::setWidget(widget);
    updateGeometry();
}

bool WindowScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    // The content's hint changes with its layout (a section opened or
    // closed), not only when it is resized: the dialog's layout hears of it.
    if (watched == widget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

QSize WindowScrollArea::sizeHint() const
{
    if (QWidget *content = widget())
        return content->sizeHint();
    return QScrollArea::sizeHint();
}

#include "moc_windowscrollarea.cpp"
