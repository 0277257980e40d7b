/*
 * Measures the frame the window system puts round a window and uses it to size and place windows
 * so that frame and contents fit on the screen. frameMarginsOf is the base: the size, rectangle,
 * room and placement functions all take their margins from it, so they agree on what the frame is.
 * The centring functions work out a frame position, clamp it with placeWithin, move the window
 * with placeFrameAt and finish with keepOnScreen. No state is kept between calls.
 */
#include "gui/windowgrowth.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QRect>
#include <QWidget>
#include <QWindow>

QMargins frameMarginsOf(const QWidget *window)
{
    // Climbs from the window to the window that holds its parent, and so on up. The first one with
    // a frame to report answers; with none, or for a null window, the margins are zero.
    for (const QWidget *w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        // The window system's own word once it shows the window: a widget
        // learns of its frame only when the window system next moves or
        // sizes it.
        const QWindow *handle = w->windowHandle();
        // Null margins count as not known yet, so the search goes on to the geometry and then to
        // the owner.
        if (w->isVisible() && handle && handle->isExposed() && !handle->frameMargins().isNull())
            return handle->frameMargins();
        const QRect frame = w->frameGeometry();
        const QRect inside = w->geometry();
        const QMargins margins(inside.left() - frame.left(), inside.top() - frame.top(),
                               frame.right() - inside.right(), frame.bottom() - inside.bottom());
        if (w->isVisible() && !margins.isNull())
            return margins;
    }
    return QMargins();
}

QSize frameOf(const QWidget *window)
{
    const QMargins margins = frameMarginsOf(window);
    return QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QRect frameRectOf(const QWidget *window)
{
    return window ? window->geometry().marginsAdded(frameMarginsOf(window)) : QRect();
}

void placeFrameAt(QWidget *window, const QPoint &topLeft)
{
    if (!window)
        return;
    const QMargins margins = frameMarginsOf(window);
    const QPoint inside = topLeft + QPoint(margins.left(), margins.top());
    // QWidget::move places the frame as far as Qt knows it: before the
    // window system has framed the window, Qt counts no frame.
    const QPoint known = window->geometry().topLeft() - window->pos();
    // Already in place: no move is asked for.
    if (window->geometry().topLeft() == inside)
        return;
    // QWidget::move sets WA_Moved, so the mark is read before and put back after.
    const bool chosen = window->testAttribute(Qt::WA_Moved);
    // With margins of 4 left and 30 top, a frame at (100, 100) puts the inside at (104, 130).
    // While Qt counts no frame, `known` is (0, 0) and the move goes to (104, 130); once it counts
    // the frame, to (100, 100).
    window->move(inside - known);
    window->setAttribute(Qt::WA_Moved, chosen);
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

void layOutWhileHidden(QWidget *window)
{
    if (!window || window->isVisible())
        return;
    // Each widget comes after the widgets it holds (findChildren lists a
    // widget before its children).
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (auto it = widgets.crbegin(); it != widgets.crend(); ++it) {
        QWidget *widget = *it;
        if (widget->isWindow())
            continue;
        if (QLayout *layout = widget->layout()) {
            // A layout that counts as up to date would ignore activate(), so its cached hints are
            // dropped first.
            layout->invalidate();
            layout->activate();
        }
        widget->updateGeometry();
    }
    if (QLayout *layout = window->layout()) {
        layout->invalidate();
        layout->activate();
    }
}

void growTowards(QWidget *window, const QSize &wanted, const QSize &room)
{
    if (!window || !window->isVisible())
        return;
    if (QLayout *layout = window->layout())
        layout->activate();
    // The room limits only the growth: 400x300 wanting 900x200 in a room of 800x600 becomes
    // 800x300.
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
    // The minimum size is applied last, so it wins over the screen.
    const QSize fits = window->size().boundedTo(room.size() - frame).expandedTo(window->minimumSize());
    if (fits != window->size())
        window->resize(fits);
    // A window's place is that of its frame.
    const QMargins margins = frameMarginsOf(window);
    const QSize whole = window->size() + frame;
    const QPoint at = window->geometry().topLeft() - QPoint(margins.left(), margins.top());
    const QPoint within = placeWithin(room, at, whole);
    if (within != at)
        placeFrameAt(window, within);
}

QPoint placeWithin(const QRect &room, const QPoint &at, const QSize &whole)
{
    // QRect::right() is the last column inside, hence the + 1. In a room 1920 wide from 0, a frame
    // 800 wide at 1500 goes to 1120; one 2000 wide gets -80, which qMax raises to 0.
    return QPoint(qMax(room.left(), qMin(at.x(), room.right() + 1 - whole.width())),
                  qMax(room.top(), qMin(at.y(), room.bottom() + 1 - whole.height())));
}

namespace {

// Places the window's frame centred on the centre of `target`, then within
// `shown`.
void centreOnTarget(QWidget *window, const QRect &target, const QScreen *shown)
{
    const QSize whole = window->size() + frameOf(window);
    QPoint at((target.left() + target.right() + 1 - whole.width()) / 2,
              (target.top() + target.bottom() + 1 - whole.height()) / 2);
    // Moved once, to its place within the screen.
    if (shown)
        at = placeWithin(shown->availableGeometry(), at, whole);
    placeFrameAt(window, at);
    // Shrinks a window too large for its screen, which the move alone cannot do.
    keepOnScreen(window);
}

} // namespace

void centreOver(QWidget *window, const QWidget *over)
{
    const QWidget *base = over ? over->window() : nullptr;
    if (!window || !base)
        return;
    centreOnTarget(window, frameRectOf(base), window->screen() ? window->screen() : base->screen());
}

void centreOn(QWidget *window, const QRect &target)
{
    if (!window)
        return;
    centreOnTarget(window, target, window->screen() ? window->screen() : QGuiApplication::primaryScreen());
}
