/*
 * Ties an action to its actor's list from construction to destruction. The destructor calls the
 * actor, which must therefore still exist then.
 */
#include "gui/actoraction.h"

#include "gui/actorbase.h"

ActorAction::ActorAction(ActorBase *actor, bool silent) : Action(nullptr), m_actor(actor), m_silent(silent)
{
    Q_ASSERT(actor);
    connect(this, &Action::progressChanged, this, &ActorAction::setProgress);
    m_actor->registerAction(this);
}

ActorAction::~ActorAction()
{
    m_actor->unregisterAction(this);
}

void ActorAction::setProgress(double progress)
{
    m_actor->progressChanged(progress);
}

#include "moc_actoraction.cpp"
