#pragma once

// The access keys that two controls of a window share. An Alt+letter that
// more than one shown control of the window answers (a button's underlined
// letter or its shortcut, a label's for its field, a group box's title, a
// tab's, a menu's title in the menu bar, a window-wide shortcut) only moves
// the keyboard between them; a letter that two entries of one menu
// underline only moves the highlight there. A window is judged as it
// stands, then with all its sections open (controls a user can show
// together), then on each tab of each of its tab bars, reached as a user
// reaches it (through the bar), and with each page of each of its other
// page stacks in turn. Shown controls count whether or not they are enabled now: a user enables them.
// Controls of the same text count once: a row repeated for each item (an
// array's dimensions, each with its "From:") is one control to a user.

#include "libs/util-gui/detailswidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>

#include <functional>

namespace AccessKeys {

// The Alt+letter (or digit) of a key sequence's first key; 0 for any other.
inline int altKey(const QKeySequence &sequence)
{
    if (sequence.isEmpty())
        return 0;
    const int combination = sequence[0];
    const int key = combination & ~int(Qt::KeyboardModifierMask);
    if ((combination & int(Qt::KeyboardModifierMask)) != int(Qt::AltModifier))
        return 0;
    const bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
    const bool digit = key >= Qt::Key_0 && key <= Qt::Key_9;
    return letter || digit ? key : 0;
}

// The letter a text underlines ("&Help" gives 'H'); 0 without one.
inline int underlined(const QString &text)
{
    return altKey(QKeySequence::mnemonic(text));
}

inline QString nameOf(const QObject *object, const QString &text)
{
    return QStringLiteral("%1 \"%2\"")
        .arg(QLatin1String(object->metaObject()->className()),
             text.isEmpty() ? object->objectName() : QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

// Each Alt key of the window's shown controls, with the controls that
// answer it.
inline QMap<int, QStringList> altKeysOf(QWidget *window)
{
    QMap<int, QStringList> keys;
    const auto add = [&keys](int key, const QString &control) {
        if (key && !keys[key].contains(control))
            keys[key] << control;
    };
    const auto shown = [window](const QWidget *widget) { return widget && widget->isVisibleTo(window); };
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!shown(widget) || widget->window() != window)
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            add(altKey(button->shortcut()), nameOf(button, button->text()));
        else if (auto *label = qobject_cast<QLabel *>(widget); label && label->buddy())
            add(underlined(label->text()), nameOf(label, label->text()));
        else if (auto *box = qobject_cast<QGroupBox *>(widget))
            add(underlined(box->title()), nameOf(box, box->title()));
        else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
            for (int tab = 0; tab < tabs->count(); ++tab)
                if (tabs->isTabVisible(tab))
                    add(underlined(tabs->tabText(tab)), nameOf(tabs, tabs->tabText(tab)));
        } else if (auto *bar = qobject_cast<QMenuBar *>(widget)) {
            for (QAction *action : bar->actions())
                if (action->isVisible())
                    add(underlined(action->text()), nameOf(bar, action->text()));
        }
    }
    for (QShortcut *shortcut : window->findChildren<QShortcut *>()) {
        if (shortcut->isEnabled() && shown(shortcut->parentWidget()))
            add(altKey(shortcut->key()), nameOf(shortcut, shortcut->key().toString()));
    }
    // Window-wide shortcuts of actions: of the window, of its shown
    // widgets, and of the menus of its menu bar.
    for (QAction *action : window->findChildren<QAction *>()) {
        if (!action->isVisible() || action->shortcutContext() == Qt::WidgetShortcut)
            continue;
        bool reachable = false;
        for (QWidget *widget : action->associatedWidgets())
            reachable = reachable || widget == window || qobject_cast<QMenu *>(widget) || shown(widget);
        if (reachable)
            add(altKey(action->shortcut()), nameOf(action, action->text()));
    }
    return keys;
}

// The letters that two shown entries of one of the menu bar's menus (or
// their submenus) underline.
inline QStringList sharedMenuLetters(QMenu *menu, const QString &path)
{
    QStringList faults;
    QMap<int, QStringList> letters;
    for (QAction *action : menu->actions()) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        if (const int letter = underlined(action->text()))
            letters[letter] << QStringLiteral("\"%1\"").arg(action->text());
        if (action->menu())
            faults += sharedMenuLetters(action->menu(), path + QStringLiteral(" > ") + action->text());
    }
    for (auto letter = letters.cbegin(); letter != letters.cend(); ++letter)
        if (letter.value().size() > 1)
            faults << QStringLiteral("%1: %2 in %3")
                          .arg(path, QKeySequence(letter.key()).toString(), letter.value().join(QStringLiteral(", ")));
    return faults;
}

// Each Alt key two shown controls share, as "Alt+X in A, B", with the
// state where it was first met.
using Clashes = QMap<QString, QString>;

inline void addSharedAltKeys(QWidget *window, const QString &state, Clashes &clashes)
{
    QCoreApplication::processEvents();
    const QMap<int, QStringList> keys = altKeysOf(window);
    for (auto key = keys.cbegin(); key != keys.cend(); ++key) {
        const QString clash = QStringLiteral("Alt+%1 in %2")
                                  .arg(QKeySequence(key.key()).toString(), key.value().join(QStringLiteral(", ")));
        if (key.value().size() > 1 && !clashes.contains(clash))
            clashes.insert(clash, state);
    }
}

// What the window's controls share, in each state named above; the window
// is left as it was found.
inline QStringList sharedKeysOf(QWidget *window)
{
    Clashes clashes;
    addSharedAltKeys(window, QString(), clashes);
    QList<QPointer<DetailsWidget>> closed;
    for (DetailsWidget *section : window->findChildren<DetailsWidget *>())
        if (section->state() == DetailsWidget::Collapsed && section->isVisibleTo(window))
            closed << section;
    if (!closed.isEmpty()) {
        for (DetailsWidget *section : closed)
            section->setState(DetailsWidget::Expanded);
        addSharedAltKeys(window, QStringLiteral("with every section open"), clashes);
        for (const QPointer<DetailsWidget> &section : closed)
            if (section)
                section->setState(DetailsWidget::Collapsed);
    }
    // A tab widget's pages as a user reaches them, through its tab bar, so
    // that what the window shows with a page (a button of that page's own)
    // shows with it.
    for (QTabBar *tabs : window->findChildren<QTabBar *>()) {
        if (!tabs->isVisibleTo(window) || tabs->count() < 2)
            continue;
        const int current = tabs->currentIndex();
        for (int tab = 0; tab < tabs->count(); ++tab) {
            if (!tabs->isTabVisible(tab) || !tabs->isTabEnabled(tab))
                continue;
            tabs->setCurrentIndex(tab);
            addSharedAltKeys(window,
                             QStringLiteral("on tab \"%1\" of %2").arg(tabs->tabText(tab), tabs->parent()->objectName()),
                             clashes);
        }
        tabs->setCurrentIndex(current);
    }
    // Other page stacks, page by page (a tab widget's own, where its bar is
    // hidden, among them).
    const auto reachedByItsTabs = [window](const QStackedWidget *stack) {
        const auto *tabWidget = qobject_cast<const QTabWidget *>(stack->parent());
        return tabWidget && tabWidget->tabBar()->isVisibleTo(window);
    };
    for (QStackedWidget *stack : window->findChildren<QStackedWidget *>()) {
        if (!stack->isVisibleTo(window) || stack->count() < 2 || reachedByItsTabs(stack))
            continue;
        const int current = stack->currentIndex();
        for (int page = 0; page < stack->count(); ++page) {
            stack->setCurrentIndex(page);
            addSharedAltKeys(window, QStringLiteral("on page %1 of %2").arg(page).arg(stack->objectName()), clashes);
        }
        stack->setCurrentIndex(current);
    }
    QStringList faults;
    for (auto clash = clashes.cbegin(); clash != clashes.cend(); ++clash)
        faults << (clash.value().isEmpty() ? clash.key() : QStringLiteral("%1 (%2)").arg(clash.key(), clash.value()));
    if (auto *main = qobject_cast<QMainWindow *>(window); main && main->menuBar()) {
        for (QAction *action : main->menuBar()->actions())
            if (action->menu() && action->isVisible())
                faults += sharedMenuLetters(action->menu(), action->text());
    }
    return faults;
}

} // namespace AccessKeys
