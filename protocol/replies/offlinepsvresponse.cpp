/*
 * Registers the parallel stack reply of unattended sessions and settles the rank it merges by,
 * which falls back to 0 when no command is at hand.
 */
#include "protocol/replies/offlinepsvresponse.h"

#include "protocol/commands/command.h"
#include "protocol/replies/responsecreators.h"

KYR_REGISTER_RESPONSE("offline parallel stack model", OfflinePSVResponse)

OfflinePSVResponse::OfflinePSVResponse()
    : PSVResponseBase(QStringLiteral("offline parallel stack model"))
{
}

OfflinePSVResponse::~OfflinePSVResponse() = default;

bool OfflinePSVResponse::currentRank(const Command *command, int *rank) const
{
    *rank = command ? command->argument(QStringLiteral("current_rank"), 0).toInt() : 0;
    return true;
}
