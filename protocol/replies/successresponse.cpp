#include "protocol/replies/successresponse.h"

#include "protocol/replies/responsecreators.h"

KYR_REGISTER_RESPONSE("success", SuccessResponse)

SuccessResponse::~SuccessResponse() = default;

void SuccessResponse::readParam(const QString &name, const QString &value)
{
    if (name == QLatin1String("success"))
        m_success = isYes(value);
    else if (name == QLatin1String("error"))
        m_error = value;
}
