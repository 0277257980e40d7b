/*
 * An event filter on the whole application sees key presses before their receivers do, and turns a
 * plain F1 into a click on the Help button of the receiver's window.
 */
#include "gui/dialoghelpkey.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QWidget>

DialogHelpKey::DialogHelpKey(QWidget *mainWindow, QObject *parent) : QObject(parent), m_mainWindow(mainWindow)
{
    qApp->installEventFilter(this);
}

DialogHelpKey::~DialogHelpKey()
{
    qApp->removeEventFilter(this);
}

QAbstractButton *DialogHelpKey::helpButtonOf(QWidget *window)
{
    const auto usable = [window](QAbstractButton *button) {
        // findChildren() also descends into child dialogs, so the button's own window must match.
        return button && button->window() == window && button->isVisibleTo(window) && button->isEnabled();
    };
    for (QDialogButtonBox *box : window->findChildren<QDialogButtonBox *>()) {
        for (QAbstractButton *button : box->buttons()) {
            if (box->buttonRole(button) == QDialogButtonBox::HelpRole && usable(button))
                return button;
        }
    }
    for (const char *name : {"helpButton", "helpPushButton"}) {
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>(QLatin1String(name))) {
            if (usable(button))
                return button;
        }
    }
    return nullptr;
}

bool DialogHelpKey::eventFilter(QObject *watched, QEvent *event)
{
    // An application filter also sees events sent to objects that are not widgets; the cast to
    // QWidget below relies on this check.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return false;
    QWidget *window = static_cast<QWidget *>(watched)->window();
    if (!window || window == m_mainWindow)
        return false;
    QAbstractButton *help = helpButtonOf(window);
    if (!help)
        return false;
    help->click();
    // Consumes the key, so the focused widget does not handle F1 as well.
    return true;
}
