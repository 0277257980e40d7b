#include "protocol/replies/tracepointaddedresponse.h"

#include "protocol/replies/responsecreators.h"

KYR_REGISTER_RESPONSE("tracepoint added", TracepointAddedResponse)

TracepointAddedResponse::TracepointAddedResponse()
    : BreakpointAddedResponse(QStringLiteral("tracepoint added"))
{
}

TracepointAddedResponse::~TracepointAddedResponse() = default;
