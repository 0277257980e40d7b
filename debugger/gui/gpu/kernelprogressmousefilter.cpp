#include "debugger/gui/gpu/kernelprogressmousefilter.h"

#include "debugger/gui/gpu/kernelprogressview.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QTableWidget>

KernelProgressMouseFilter::KernelProgressMouseFilter(KernelProgressView *view) : QObject(view), mView(view) {}

KernelProgressMouseFilter::~KernelProgressMouseFilter() = default;

bool KernelProgressMouseFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip)
        mView->handleToolTip(static_cast<QHelpEvent *>(event));
    // A press the viewport leaves unaccepted travels on to the table: it
    // is one click, handled once.
    else if (event->type() == QEvent::MouseButtonPress && watched == mView->kernelTable()->viewport())
        mView->handleMousePress(static_cast<QMouseEvent *>(event));
    return false;
}
