#include "gui/windowgrowth.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QRect>
#include <QWidget>

QSize frameOf(const QWidget *window)
{
    for (const QWidget *w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        const QSize frame = w->frameGeometry().size() - w->geometry().size();
        if (w->isVisible() && (frame.width() > 0 || frame.height() > 0))
            return frame;
    }
    return QSize(0, 0);
}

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

void keepOnScreen(QWidget *window)
{
    if (!window || !window->isWindow()
        || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    const QScreen *shown = window->screen();
    if (!shown)
        shown = QGuiApplication::primaryScreen();
    if (!shown)
        return;
    const QRect room = shown->availableGeometry();
    const QSize frame = frameOf(window);
    const QSize fits = window->size().boundedTo(room.size() - frame).expandedTo(window->minimumSize());
    if (fits != window->size())
        window->resize(fits);
    // A window's place is that of its frame.
    const QSize whole = window->size() + frame;
    const QPoint at = window->pos();
    const int x = qMax(room.left(), qMin(at.x(), room.right() + 1 - whole.width()));
    const int y = qMax(room.top(), qMin(at.y(), room.bottom() + 1 - whole.height()));
    if (x != at.x() || y != at.y())
        window->move(x, y);
}

void centreOver(QWidget *window, const QWidget *over)
{
    const QWidget *base = over ? over->window() : nullptr;
    if (!window || !base)
        return;
    const QRect target = base->frameGeometry();
    const QSize whole = window->size() + frameOf(window);
    window->move((target.left() + target.right() + 1 - whole.width()) / 2,
                 (target.top() + target.bottom() + 1 - whole.height()) / 2);
    keepOnScreen(window);
}
