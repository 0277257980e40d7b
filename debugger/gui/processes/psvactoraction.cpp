/*
 * Hands its arguments to ActorAction; mergeIntoShown starts out false.
 */
#include "debugger/gui/processes/psvactoraction.h"

PSVActorAction::PSVActorAction(ActorBase *actor, bool silent) : ActorAction(actor, silent) {}

PSVActorAction::~PSVActorAction() = default;
