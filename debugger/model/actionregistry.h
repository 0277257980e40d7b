#pragma once

// The process-wide record of which action waits for which command uid:
// uid -> action (one action a uid) and action -> its uids in send order.
// Created on first use and never destroyed; GUI thread only.

#include <QList>
#include <QMap>

class Action;

class ActionRegistry
{
public:
    static ActionRegistry &instance();

    // Records the uid for the action, replacing an earlier action of that
    // uid, and appends the uid to the action's list.
    void add(int uid, Action *action);
    // The action waiting for the uid, or null.
    Action *action(int uid) const { return m_actions.value(uid, nullptr); }
    // The action's uids in send order (a copy).
    QList<int> uids(const Action *action) const { return m_uids.value(action); }
    // Forgets the action and all its uids.
    void remove(const Action *action);
    // Resets and deletes every registered action (the shutdown's end of
    // the session's requests).
    void deleteAll();
    bool isEmpty() const { return m_actions.isEmpty() && m_uids.isEmpty(); }

private:
    QMap<int, Action *> m_actions;
    QMap<const Action *, QList<int>> m_uids;
};
