#include "gui/windowgrowth.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace {

// What the window system adds round a window (its title bar and borders):
// the window's own once it is shown, else that of the window it belongs
// to, which has been shown.
QSize frameOf(const QWidget *window)
{
    for (const QWidget *w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        const QSize frame = w->frameGeometry().size() - w->geometry().size();
        if (w->isVisible() && (frame.width() > 0 || frame.height() > 0))
            return frame;
    }
    return QSize(0, 0);
}

} // namespace

QSize screenRoom(const QWidget *window)
{
    const QScreen *shown = window ? window->screen() : nullptr;
    if (!shown)
        shown = QGuiApplication::primaryScreen();
    if (!shown)
        return QSize();
    return shown->availableGeometry().size() - frameOf(window);
}

void growTowards(QWidget *window, const QSize &wanted, const QSize &room)
{
    if (!window || !window->isVisible())
        return;
    if (QLayout *layout = window->layout())
        layout->activate();
    window->resize(window->size().expandedTo(wanted.boundedTo(room)));
}
