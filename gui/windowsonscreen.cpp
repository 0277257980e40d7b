#include "gui/windowsonscreen.h"

#include "gui/windowgrowth.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QResizeEvent>
#include <QWidget>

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

bool KeepWindowsOnScreen::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Resize && type != QEvent::Move)
        || (event->spontaneous() && !grownByTheWindowSystem(event)) || m_fitting || !watched->isWidgetType()
        || WindowsPastTheScreen::inEffect())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    if (!window->isWindow() || !window->isVisible() || !isArrangedWindow(window))
        return false;
    m_fitting = true;
    // Qt has just placed a dialog that nobody moved: centred over its
    // window.
    auto *dialog = qobject_cast<QDialog *>(window);
    if (type == QEvent::Show && dialog && dialog->parentWidget() && !dialog->testAttribute(Qt::WA_Moved))
        centreOver(dialog, dialog->parentWidget());
    else
        keepOnScreen(window);
    m_fitting = false;
    return false;
}
