/*
 * Keeps a menu-ordered list and an id lookup in step: each insertion updates both.
 */
#include "gui/actionlist.h"

void ActionList::append(const QString &id, QAction *action)
{
    m_actions.append(action);
    m_byId.insert(id, action);
}

void ActionList::insertBefore(const QString &beforeId, const QString &id, QAction *action)
{
    if (beforeId.isNull()) {
        append(id, action);
        return;
    }
    QAction *before = m_byId.value(beforeId);
    // With actions A and B listed, inserting before B's id finds index 1 and shifts B to 2.
    const int index = before ? m_actions.indexOf(before) : -1;
    m_actions.insert(index < 0 ? 0 : index, action);
    m_byId.insert(id, action);
}

void ActionList::prepend(const QString &id, QAction *action)
{
    m_actions.prepend(action);
    m_byId.insert(id, action);
}
