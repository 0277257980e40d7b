#pragma once

// The action through which a stack view tracks one request for a stack
// tree. When mergeIntoShown is set, each reply is merged into the tree
// shown instead of replacing it.

#include "gui/actoraction.h"

class PSVActorAction : public ActorAction
{
public:
    explicit PSVActorAction(ActorBase *actor, bool silent = false);
    ~PSVActorAction() override;

    bool mergeIntoShown = false;
};
