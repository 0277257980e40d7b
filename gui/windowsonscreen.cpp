#include "gui/windowsonscreen.h"

#include "gui/windowgrowth.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSizeGrip>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// The windows the user arranges: not menus, tool tips, splash screens or
// the drop-down lists of combo boxes.
bool isArrangedWindow(const QWidget *widget)
{
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

// The WindowsPastTheScreen in being (the GUI thread's only).
int windowsPastTheScreen = 0;

} // namespace

WindowsPastTheScreen::WindowsPastTheScreen()
{
    ++windowsPastTheScreen;
}

WindowsPastTheScreen::~WindowsPastTheScreen()
{
    --windowsPastTheScreen;
}

bool WindowsPastTheScreen::inEffect()
{
    return windowsPastTheScreen > 0;
}

KeepWindowsOnScreen::KeepWindowsOnScreen(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

KeepWindowsOnScreen::~KeepWindowsOnScreen()
{
    qApp->removeEventFilter(this);
}

// A window the window system has made larger: a layout's new minimum that it
// applied, where the program's own resize sent nothing. The user's drag of
// a border cannot take a window past the screen, so this is moved back too.
static bool grownByTheWindowSystem(const QEvent *event)
{
    if (event->type() != QEvent::Resize || !event->spontaneous())
        return false;
    const auto *resize = static_cast<const QResizeEvent *>(event);
    return resize->size().width() > resize->oldSize().width() || resize->size().height() > resize->oldSize().height();
}

// A window as large as its screen lets a framed window be: what the window
// system gives a window it maximises or shows full screen, without the
// frame it had (its new place may come after its size). It may give that
// geometry before it tells the window's new state.
static bool fillsItsScreen(const QWidget *window)
{
    const QSize room = screenRoom(window);
    return window->width() >= room.width() && window->height() >= room.height();
}

bool KeepWindowsOnScreen::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::Expose:
    case QEvent::LayoutRequest:
        break;
    default:
        return false;
    }
    if (watched->isWidgetType())
        noteResizer(static_cast<QWidget *>(watched), event);
    // A release only ends a grip's drag.
    if (event->type() == QEvent::MouseButtonRelease)
        return false;
    if (m_fitting || WindowsPastTheScreen::inEffect())
        return false;
    // A widget window's platform window is shown once the widget's own
    // showing is done, just before the window system maps it.
    if (watched->isWindowType()) {
        if (event->type() == QEvent::Show)
            platformWindowShown(static_cast<QWindow *>(watched));
        else if (event->type() == QEvent::Expose)
            platformWindowExposed(static_cast<QWindow *>(watched));
        return false;
    }
    if (watched->isWidgetType())
        windowEvent(static_cast<QWidget *>(watched), event);
    return false;
}

void KeepWindowsOnScreen::windowEvent(QWidget *widget, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The user has taken the dialog in hand: it stays where it is.
    if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress) {
        if (!m_opening.empty() && event->spontaneous())
            stopOpening(widget->window());
        return;
    }
    if (!widget->isWindow() || !isArrangedWindow(widget))
        return;
    if (type == QEvent::LayoutRequest) {
        bringBackWhenLaidOut(widget);
        return;
    }
    if (type == QEvent::Hide) {
        stopOpening(widget);
        if (m_gripped == widget)
            m_gripped = nullptr;
        m_toPlace.erase(std::remove(m_toPlace.begin(), m_toPlace.end(), widget), m_toPlace.end());
        // Placed as it opened, it is placed again when it next opens,
        // wherever it was moved while it was open.
        if (placed(widget))
            widget->setAttribute(Qt::WA_Moved, false);
        m_placed.erase(std::remove_if(m_placed.begin(), m_placed.end(),
                                      [widget](const Placed &entry) { return !entry.dialog || entry.dialog == widget; }),
                       m_placed.end());
        return;
    }
    // The window system places and sizes windows too (the main window at
    // start-up): the dialogs opening over it follow.
    if (type == QEvent::Move || type == QEvent::Resize)
        followOwner(widget);
    if (!widget->isVisible())
        return;
    if (event->spontaneous()
        && (!grownByTheWindowSystem(event) || fillsItsScreen(widget) || answersAnEarlierSize(widget, event))) {
        // Moved or sized by the user or the window system, or maximised: it
        // stays there.
        const Opening *entry = opening(widget);
        if (type == QEvent::Move && entry && widget->geometry().topLeft() != entry->placedAt)
            stopOpening(widget);
        if (resizedByTheUser(widget, event))
            leaveToTheUser(widget);
        return;
    }
    m_fitting = true;
    auto *dialog = qobject_cast<QDialog *>(widget);
    const Opening *entry = opening(widget);
    if (type == QEvent::Show && dialog && dialog->parentWidget() && !dialog->testAttribute(Qt::WA_Moved)) {
        // Placed once its showing has given it its size.
        if (std::find(m_toPlace.begin(), m_toPlace.end(), widget) == m_toPlace.end())
            m_toPlace.emplace_back(widget);
    } else if (resizedByTheUser(widget, event)) {
        // The user drags its grip or its frame: its other edges stay where
        // they are, the one the user holds follows the pointer.
        leaveToTheUser(widget);
        keepOnScreen(widget);
    } else if (type == QEvent::Resize && entry && widget->geometry().topLeft() == entry->placedAt) {
        // Its contents settled at another size as it opened.
        place(widget);
    } else if (type == QEvent::Resize && placed(widget) && placed(widget)->standsWherePut(widget)) {
        // Open, it took another size where it was put.
        keepCentre(widget);
    } else {
        // The program put it where it is.
        if (type == QEvent::Move)
            stopOpening(widget);
        keepOnScreen(widget);
    }
    m_fitting = false;
}

// A window its contents grew past its screen for a moment (the strip of a
// folder's reading shown in a dock of a window already as tall as its
// screen lets it be, its least size then above the screen's) goes back
// within its screen once its layout has settled again: the layout grows a
// window to its least size, and nothing shrinks it when that least size
// falls. Its own layout settles first; the window is then brought back as
// far as its least size lets it.
void KeepWindowsOnScreen::bringBackWhenLaidOut(QWidget *window)
{
    if (!window->isVisible() || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QSize room = screenRoom(window);
    if (window->width() <= room.width() && window->height() <= room.height())
        return;
    QMetaObject::invokeMethod(
        this,
        [this, shown = QPointer<QWidget>(window)] {
            if (!shown || !shown->isVisible() || m_fitting || WindowsPastTheScreen::inEffect())
                return;
            m_fitting = true;
            keepOnScreen(shown);
            m_fitting = false;
        },
        Qt::QueuedConnection);
}

void KeepWindowsOnScreen::noteResizer(QWidget *widget, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->spontaneous() && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
            && qobject_cast<QSizeGrip *>(widget))
            m_gripped = widget->window();
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_gripped = nullptr;
        break;
    case QEvent::Resize:
        if (!event->spontaneous() && widget->isWindow() && widget != m_gripped) {
            if (Placed *entry = placed(widget))
                entry->ask(static_cast<QResizeEvent *>(event)->size());
        }
        break;
    default:
        break;
    }
}

bool KeepWindowsOnScreen::resizedByTheUser(const QWidget *window, const QEvent *event) const
{
    if (event->type() != QEvent::Resize)
        return false;
    if (window == m_gripped)
        return true;
    if (!event->spontaneous())
        return false;
    const auto *resize = static_cast<const QResizeEvent *>(event);
    const QSize size = resize->size();
    const QSize old = resize->oldSize();
    const QSize least = window->minimumSize();
    // A window the window system has grown no further than the minimum the
    // program set: no drag of the user's ends there.
    if ((size.width() > old.width() || size.height() > old.height())
        && (size.width() <= old.width() || size.width() == least.width())
        && (size.height() <= old.height() || size.height() == least.height()))
        return false;
    const auto it = std::find_if(m_placed.begin(), m_placed.end(),
                                 [window](const Placed &entry) { return entry.dialog == window; });
    return it != m_placed.end() && std::find(it->asked.begin(), it->asked.end(), size) == it->asked.end();
}

bool KeepWindowsOnScreen::answersAnEarlierSize(const QWidget *window, const QEvent *event) const
{
    if (event->type() != QEvent::Resize || !event->spontaneous())
        return false;
    const auto it = std::find_if(m_placed.begin(), m_placed.end(),
                                 [window](const Placed &entry) { return entry.dialog == window; });
    if (it == m_placed.end() || it->asked.empty())
        return false;
    const QSize size = static_cast<const QResizeEvent *>(event)->size();
    return size != it->asked.back() && std::find(it->asked.begin(), it->asked.end(), size) != it->asked.end();
}

void KeepWindowsOnScreen::leaveToTheUser(const QWidget *dialog)
{
    stopOpening(dialog);
    // Nowhere counts as where the program put it.
    if (Placed *entry = placed(dialog))
        entry->at.clear();
}

void KeepWindowsOnScreen::platformWindowShown(QWindow *shown)
{
    const auto it = std::find_if(m_toPlace.begin(), m_toPlace.end(), [shown](const QPointer<QWidget> &dialog) {
        return dialog && dialog->windowHandle() == shown;
    });
    if (it == m_toPlace.end())
        return;
    QWidget *dialog = *it;
    m_toPlace.erase(it);
    if (!dialog->isVisible())
        return;
    if (!opening(dialog))
        m_opening.push_back({dialog, QPoint(), false});
    if (!placed(dialog))
        m_placed.push_back({dialog, {}, QRect(), {dialog->size()}});
    m_fitting = true;
    place(dialog);
    m_fitting = false;
}

// Shown, the window is framed: placed before with the frame of the window
// it belongs to (a message box that cannot be resized lacks the grip a
// window system may put under a dialog), it is placed again with its own.
void KeepWindowsOnScreen::platformWindowExposed(QWindow *exposed)
{
    const auto it = std::find_if(m_opening.begin(), m_opening.end(), [exposed](const Opening &entry) {
        return entry.dialog && entry.dialog->windowHandle() == exposed;
    });
    if (it == m_opening.end() || it->framed || !it->dialog->isVisible()
        || it->dialog->geometry().topLeft() != it->placedAt)
        return;
    it->framed = true;
    m_fitting = true;
    place(it->dialog);
    m_fitting = false;
}

void KeepWindowsOnScreen::place(QWidget *dialog)
{
    centreOver(dialog, dialog->parentWidget());
    if (Opening *entry = opening(dialog))
        entry->placedAt = dialog->geometry().topLeft();
    Placed *entry = placed(dialog);
    if (entry && dialog->parentWidget()) {
        entry->put(dialog->geometry().topLeft());
        entry->over = frameRectOf(dialog->parentWidget()->window());
    }
    // A box opening over it follows.
    followOwner(dialog);
}

void KeepWindowsOnScreen::keepCentre(QWidget *dialog)
{
    Placed *entry = placed(dialog);
    if (!entry)
        return;
    centreOn(dialog, entry->over);
    entry->put(dialog->geometry().topLeft());
    followOwner(dialog);
}

void KeepWindowsOnScreen::Placed::put(const QPoint &topLeft)
{
    if (!at.empty() && at.back() == topLeft)
        return;
    at.push_back(topLeft);
    // The answers still to come are to the latest requests.
    if (at.size() > 4)
        at.erase(at.begin());
}

void KeepWindowsOnScreen::Placed::ask(const QSize &size)
{
    if (!asked.empty() && asked.back() == size)
        return;
    asked.push_back(size);
    if (asked.size() > 4)
        asked.erase(asked.begin());
}

bool KeepWindowsOnScreen::Placed::standsWherePut(const QWidget *window) const
{
    return std::find(at.begin(), at.end(), window->geometry().topLeft()) != at.end();
}

KeepWindowsOnScreen::Placed *KeepWindowsOnScreen::placed(const QWidget *dialog)
{
    const auto it = std::find_if(m_placed.begin(), m_placed.end(),
                                 [dialog](const Placed &entry) { return entry.dialog && entry.dialog == dialog; });
    return it == m_placed.end() ? nullptr : &*it;
}

KeepWindowsOnScreen::Opening *KeepWindowsOnScreen::opening(const QWidget *dialog)
{
    const auto it = std::find_if(m_opening.begin(), m_opening.end(),
                                 [dialog](const Opening &entry) { return entry.dialog == dialog; });
    return it == m_opening.end() ? nullptr : &*it;
}

void KeepWindowsOnScreen::stopOpening(const QWidget *dialog)
{
    m_opening.erase(std::remove_if(m_opening.begin(), m_opening.end(),
                                   [dialog](const Opening &entry) { return !entry.dialog || entry.dialog == dialog; }),
                    m_opening.end());
}

void KeepWindowsOnScreen::followOwner(const QWidget *window)
{
    std::vector<QPointer<QWidget>> over;
    for (const Opening &entry : m_opening) {
        if (entry.dialog && entry.dialog->parentWidget() && entry.dialog->parentWidget()->window() == window)
            over.push_back(entry.dialog);
    }
    for (const QPointer<QWidget> &dialog : over) {
        const Opening *entry = dialog ? opening(dialog) : nullptr;
        if (!entry || !dialog->isVisible())
            continue;
        if (dialog->geometry().topLeft() != entry->placedAt) {
            stopOpening(dialog);
            continue;
        }
        const bool fitting = m_fitting;
        m_fitting = true;
        place(dialog);
        m_fitting = fitting;
    }
}
