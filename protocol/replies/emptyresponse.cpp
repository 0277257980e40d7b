#include "protocol/replies/emptyresponse.h"

#include "protocol/replies/responsecreators.h"

KYR_REGISTER_RESPONSE_AS("ack", EmptyResponse, new EmptyResponse(QStringLiteral("ack")))

EmptyResponse::EmptyResponse(const QString &name)
    : Response(name)
{
}

EmptyResponse::~EmptyResponse() = default;

bool EmptyResponse::merge(const Command *, Response *other)
{
    if (!other || !hasProcesses() || !other->hasProcesses())
        return false;
    mergeFrom(*other);
    return true;
}
