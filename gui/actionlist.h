#pragma once

// The actions of a context menu in menu order, each under a string id so
// that views can insert theirs before a known one. Actions are not owned.

#include <QList>
#include <QMap>
#include <QString>

class QAction;

class ActionList
{
public:
    void append(const QString &id, QAction *action);
    // In front of the action of `beforeId`: at the end when `beforeId` is
    // null, at the front when it is not registered.
    void insertBefore(const QString &beforeId, const QString &id, QAction *action);
    void prepend(const QString &id, QAction *action);

    // An id registered twice names the newer action; both stay listed.
    QAction *action(const QString &id) const { return m_byId.value(id); }
    QList<QAction *> actions() const { return m_actions; }

private:
    QList<QAction *> m_actions;
    QMap<QString, QAction *> m_byId;
};

// The name the menus of the variable views use.
using NamedActionList = ActionList;
