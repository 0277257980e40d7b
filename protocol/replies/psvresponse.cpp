/*
 * Registers PSVResponse for the same name that its constructor passes to the base class.
 */
#include "protocol/replies/psvresponse.h"

#include "protocol/replies/responsecreators.h"

KYR_REGISTER_RESPONSE("parallel stack model", PSVResponse)

PSVResponse::PSVResponse()
    : PSVResponseBase(QStringLiteral("parallel stack model"))
{
}

PSVResponse::~PSVResponse() = default;
