#include "gui/dialogowner.h"

#include <QWidget>
#include <QWindow>

namespace DialogOwner {

void belongTo(QWidget *dialog, QWidget *opener)
{
    if (!dialog || !dialog->isWindow())
        return;
    QWidget *owner = opener ? opener->window() : nullptr;
    if (!owner || owner == dialog || !owner->isVisible())
        owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    // The platform window is made first: Qt gives a window it makes its
    // parent's window as its owner, and tells the window system the owner
    // each time it maps it.
    dialog->winId();
    QWindow *window = dialog->windowHandle();
    if (!window)
        return;
    if (owner)
        owner->winId();
    window->setTransientParent(owner ? owner->windowHandle() : nullptr);
}

} // namespace DialogOwner
