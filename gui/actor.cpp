/*
 * Exposes ActorBase's cancellation as a slot that signals can reach.
 */
#include "gui/actor.h"

Actor::Actor(QObject *parent) : QObject(parent) {}

Actor::~Actor() = default;

void Actor::cancel()
{
    ActorBase::cancel();
}

#include "moc_actor.cpp"
