/*
 * Tracks an actor's requests and turns changes in that list into busy and idle notifications.
 * Registering an action first cancels older ones, unless simultaneous actions are allowed;
 * unregistering reports idle once no non-silent action is left running. Cancellation goes through
 * the system model and can re-enter this code, so loops that may delete actions walk over copies.
 */
#include "gui/actorbase.h"

#include "debugger/model/vsystem2.h"
#include "gui/actoraction.h"
#include "gui/maingui.h"
#include "gui/morvanetoolwithlogic.h"

#include <QPointer>

namespace {

// The current tool's main GUI runs a debugging session.
bool actorSessionIsRunning()
{
    MorvaneToolWithLogic *tool = MorvaneToolWithLogic::current();
    return tool && tool->mainGUI() && VSystem2::instance();
}

bool actorCounts(const ActorAction *action, bool includeSilent)
{
    return includeSilent || !action->isSilent();
}

} // namespace

ActorBase::ActorBase() = default;

ActorBase::~ActorBase()
{
    // Derived parts are already gone here, so this virtual call and the notifications set off by
    // the deletions below reach ActorBase's own versions, not overrides.
    if (actorSessionIsRunning())
        cancel();
    // Each deletion unregisters the action, so walk over a copy.
    const QList<ActorAction *> remaining = m_actions;
    for (ActorAction *action : remaining)
        delete action;
    m_actions.clear();
}

void ActorBase::cancel()
{
    cancelActions(true);
}

ActorAction *ActorBase::firstRunningAction(bool includeSilent) const
{
    for (ActorAction *action : m_actions) {
        if (actorCounts(action, includeSilent) && !action->isComplete())
            return action;
    }
    return nullptr;
}

void ActorBase::registerAction(ActorAction *action)
{
    ActorAction *running = firstRunningAction(false);
    const bool wasBusy = running != nullptr;
    if (!m_simultaneousActionsAllowed) {
        if (wasBusy)
            qWarning("registerAction called while an action is still running: %s",
                     running->metaObject()->className());
        // When silent actions may overlap, the background ones are spared and just the non-silent
        // ones are cancelled.
        cancelActions(!m_simultaneousSilentActionsAllowed);
    }
    m_actions.append(action);
    if (wasBusy || action->isSilent())
        return;
    busy();
    busyChanged(true);
}

void ActorBase::unregisterAction(ActorAction *action)
{
    m_actions.removeOne(action);
    if (!hasRunningActions(false)) {
        idle();
        busyChanged(false);
    }
}

void ActorBase::cancelActions(bool includeSilent)
{
    VSystem2 *system = VSystem2::instance();
    if (!system)
        return;
    // A cancellation may complete and delete an action, which unregisters it.
    QList<QPointer<ActorAction>> snapshot;
    for (ActorAction *action : m_actions)
        snapshot.append(action);
    for (const QPointer<ActorAction> &action : snapshot) {
        // The QPointer turns null if an earlier cancellation in this loop deleted the action.
        if (action && actorCounts(action, includeSilent) && action->hasExpectedProcesses()) {
            // Marked before the cancel call, which may complete and delete the action at once.
            action->setWithdrawn();
            system->cancelAction(action, false);
        }
    }
}
