/*
 * Filters the replies of a gathering: each one that is a MessagesResponse goes to the system,
 * together with whether the action is now complete; others are dropped.
 */
#include "debugger/gui/messagequeues/kyrmessagequeuesystemaction.h"

#include "debugger/gui/messagequeues/kyrmessagequeuesystem.h"
#include "protocol/replies/messagesresponse.h"

KyrMessageQueueSystemAction::KyrMessageQueueSystemAction(KyrMessageQueueSystem *system)
    : ActorAction(system), m_system(system)
{
}

void KyrMessageQueueSystemAction::handleResponse(Command *, Response *response)
{
    auto *messages = dynamic_cast<MessagesResponse *>(response);
    if (!messages)
        return;
    m_system->handleMessages(messages, isComplete());
}
