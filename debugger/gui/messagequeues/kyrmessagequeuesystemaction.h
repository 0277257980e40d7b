#pragma once

// The action of one message-queue gathering: hands every reply to its
// system. The system model deletes it once it completes.

#include "gui/actoraction.h"

class KyrMessageQueueSystem;

class KyrMessageQueueSystemAction : public ActorAction
{
    Q_OBJECT
    Q_DISABLE_COPY(KyrMessageQueueSystemAction)

public:
    explicit KyrMessageQueueSystemAction(KyrMessageQueueSystem *system);

    void handleResponse(Command *command, Response *response) override;

private:
    KyrMessageQueueSystem *m_system = nullptr;
};
