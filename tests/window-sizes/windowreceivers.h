#pragma once

// The controls of a window that do nothing when used: a visible, enabled
// button or action whose signals reach no receiver.
//
// - A push or tool button counts when its clicked, pressed, released or
//   toggled signal is connected, when it opens a menu, when it shows an
//   action that counts, or when its button group's signals are connected.
//   A button of a QDialogButtonBox counts through the box: accepted for an
//   accepting button, rejected for a rejecting one, helpRequested for Help,
//   and clicked for any. A button "xButton" that its widget forwards as
//   the widget's own signal "xClicked()" counts only when that is heard.
// - An action counts when its triggered or toggled signal is connected,
//   when it opens a menu, or when its action group's triggered signal is.
// The actions looked at are those of the window's menu bar (through every
// menu), its tool bars, and the menus it keeps built (the views' context
// menus); a menu's actions are looked at whether or not it is open. A
// control connected to a slot that does nothing is beyond this check: the
// commands' own tests in the real window see those.

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPushButton>
#include <QSet>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace WindowReceivers {

// QObject::isSignalConnected is for an object's own use; its address
// taken through a class that makes it public calls it from outside.
struct SignalPeek : QObject
{
    using QObject::isSignalConnected;
};

template<typename Object, typename Signal>
bool connected(const Object *object, Signal signal)
{
    return (object->*(&SignalPeek::isSignalConnected))(QMetaMethod::fromSignal(signal));
}

// "&Find Next..." read as "Find Next...".
inline QString plainText(QString text)
{
    return text.remove(QLatin1Char('&'));
}

inline bool actionHasReceiver(const QAction *action)
{
    if (action->menu() || connected(action, &QAction::triggered) || connected(action, &QAction::toggled))
        return true;
    const QActionGroup *group = action->actionGroup();
    return group && (connected(group, &QActionGroup::triggered) || connected(group, &QActionGroup::hovered));
}

inline bool buttonHasReceiver(const QAbstractButton *button)
{
    if (connected(button, &QAbstractButton::clicked) || connected(button, &QAbstractButton::pressed)
        || connected(button, &QAbstractButton::released) || connected(button, &QAbstractButton::toggled))
        return true;
    if (auto *push = qobject_cast<const QPushButton *>(button); push && push->menu())
        return true;
    if (auto *tool = qobject_cast<const QToolButton *>(button)) {
        if (tool->menu() || (tool->defaultAction() && actionHasReceiver(tool->defaultAction())))
            return true;
    }
    if (const QButtonGroup *group = button->group()) {
        if (connected(group, qOverload<QAbstractButton *>(&QButtonGroup::buttonClicked))
            || connected(group, &QButtonGroup::idClicked)
            || connected(group, qOverload<QAbstractButton *, bool>(&QButtonGroup::buttonToggled))
            || connected(group, &QButtonGroup::idToggled))
            return true;
    }
    for (QObject *up = button->parent(); up; up = up->parent()) {
        auto *box = qobject_cast<QDialogButtonBox *>(up);
        if (!box)
            continue;
        if (connected(box, &QDialogButtonBox::clicked))
            return true;
        switch (box->buttonRole(const_cast<QAbstractButton *>(button))) {
        case QDialogButtonBox::AcceptRole:
        case QDialogButtonBox::YesRole:
            return connected(box, &QDialogButtonBox::accepted);
        case QDialogButtonBox::RejectRole:
        case QDialogButtonBox::NoRole:
            return connected(box, &QDialogButtonBox::rejected);
        case QDialogButtonBox::HelpRole:
            return connected(box, &QDialogButtonBox::helpRequested);
        default:
            return false;
        }
    }
    return false;
}

// A button "xButton" of a widget of the program's own whose class declares
// a signal "xClicked()" is forwarded as that signal (the start page's
// buttons are): "Class::xClicked()" when nobody hears it, else empty.
inline QString unheardForward(const QAbstractButton *button)
{
    const QString name = button->objectName();
    if (!name.endsWith(QLatin1String("Button")))
        return QString();
    const QByteArray signal = name.chopped(6).toLatin1() + "Clicked()";
    for (const QObject *owner = button->parent(); owner; owner = owner->parent()) {
        const QMetaObject *meta = owner->metaObject();
        const int index = meta->indexOfSignal(signal.constData());
        if (index < 0 || QByteArray(meta->method(index).enclosingMetaObject()->className()).startsWith('Q'))
            continue;
        if ((owner->*(&SignalPeek::isSignalConnected))(meta->method(index)))
            return QString();
        return QStringLiteral("%1::%2").arg(QLatin1String(meta->method(index).enclosingMetaObject()->className()),
                                            QLatin1String(signal));
    }
    return QString();
}

// The actions of a menu and its submenus, each once.
inline void collectActions(const QList<QAction *> &actions, const QString &where, QList<QPair<QString, QAction *>> *out,
                           QSet<const QMenu *> *seen)
{
    for (QAction *action : actions) {
        // A widget in a tool bar stands in a widget action: the widget is
        // looked at as a button where it is one.
        if (action->isSeparator() || qobject_cast<QWidgetAction *>(action))
            continue;
        const QString place = where + QStringLiteral(" > ") + plainText(action->text());
        out->append({place, action});
        if (QMenu *menu = action->menu(); menu && !seen->contains(menu)) {
            seen->insert(menu);
            collectActions(menu->actions(), place, out, seen);
        }
    }
}

// "menu File > Open Core...", "button Help", ...: each visible, enabled
// control of the window that reaches no receiver.
inline QStringList deadControls(QWidget *window)
{
    QStringList dead;
    QList<QPair<QString, QAction *>> actions;
    QSet<const QMenu *> seen;
    if (auto *main = qobject_cast<QMainWindow *>(window)) {
        if (main->menuBar())
            collectActions(main->menuBar()->actions(), QStringLiteral("menu"), &actions, &seen);
        for (QToolBar *bar : main->findChildren<QToolBar *>()) {
            if (bar->isVisibleTo(main))
                collectActions(bar->actions(), QStringLiteral("tool bar ") + bar->windowTitle(), &actions, &seen);
        }
    }
    for (QMenu *menu : window->findChildren<QMenu *>()) {
        if (!seen.contains(menu) && !menu->actions().isEmpty()) {
            seen.insert(menu);
            const QString title = menu->title().isEmpty() ? menu->objectName() : plainText(menu->title());
            collectActions(menu->actions(), QStringLiteral("menu ") + title, &actions, &seen);
        }
    }
    QSet<const QAction *> reported;
    for (const auto &entry : qAsConst(actions)) {
        QAction *action = entry.second;
        if (!action->isVisible() || !action->isEnabled() || reported.contains(action) || actionHasReceiver(action))
            continue;
        reported.insert(action);
        dead << entry.first;
    }
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!qobject_cast<QPushButton *>(button) && !qobject_cast<QToolButton *>(button))
            continue;
        if (button->window() != window || !button->isVisibleTo(window) || !button->isEnabled()
            || button->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // Qt's own buttons: the scroll arrows of tab bars and the like.
        if (qobject_cast<QTabBar *>(button->parentWidget()))
            continue;
        const QString name = button->text().isEmpty() ? button->toolTip() : plainText(button->text());
        if (!buttonHasReceiver(button))
            dead << QStringLiteral("button %1 (%2)").arg(name, button->objectName());
        else if (const QString forwarded = unheardForward(button); !forwarded.isEmpty())
            dead << QStringLiteral("button %1 (%2): %3 has no receiver").arg(name, button->objectName(), forwarded);
    }
    dead.sort();
    return dead;
}

} // namespace WindowReceivers
