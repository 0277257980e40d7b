/*
 * Keeps two maps in step, from uid to action and from action to its uids. add() and remove()
 * change both, and deleteAll() relies on the Action destructor calling remove() to empty them.
 */
#include "debugger/model/actionregistry.h"

#include "debugger/model/action.h"

ActionRegistry &ActionRegistry::instance()
{
    // Never deleted, so an action destroyed late in the shutdown can still call remove().
    static ActionRegistry *registry = new ActionRegistry;
    return *registry;
}

void ActionRegistry::add(int uid, Action *action)
{
    Action *previous = m_actions.value(uid, nullptr);
    if (previous && previous != action) {
        auto found = m_uids.find(previous);
        if (found != m_uids.end())
            found->removeAll(uid);
    }
    m_actions.insert(uid, action);
    m_uids[action].append(uid);
}

void ActionRegistry::remove(const Action *action)
{
    const QList<int> uids = m_uids.take(action);
    for (int uid : uids) {
        auto found = m_actions.find(uid);
        if (found != m_actions.end() && found.value() == action)
            m_actions.erase(found);
    }
}

void ActionRegistry::deleteAll()
{
    // A copy of the keys, since each delete below removes an entry from the map.
    const QList<const Action *> actions = m_uids.keys();
    for (const Action *registered : actions) {
        auto *action = const_cast<Action *>(registered);
        // Zeroes the counts, so the destructor finds nothing outstanding and neither warns nor
        // cancels.
        action->reset();
        delete action;
    }
    if (!m_actions.isEmpty())
        qWarning("ActionRegistry: forward map not empty after reset");
    if (!m_uids.isEmpty())
        qWarning("ActionRegistry: reverse map not empty after reset");
}
