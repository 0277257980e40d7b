#include "debugger/gui/gpu/kernelprogressmousefilter.h"

#include "debugger/gui/gpu/kernelprogressview.h"

#include <QHelpEvent>
#include <QMouseEvent>

KernelProgressMouseFilter::KernelProgressMouseFilter(KernelProgressView *view) : QObject(view), mView(view) {}

KernelProgressMouseFilter::~KernelProgressMouseFilter() = default;

bool KernelProgressMouseFilter::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::ToolTip)
        mView->handleToolTip(static_cast<QHelpEvent *>(event));
    else if (event->type() == QEvent::MouseButtonPress)
        mView->handleMousePress(static_cast<QMouseEvent *>(event));
    return false;
}
