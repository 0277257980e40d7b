#include "protocol/replies/successresponse.h"

#include "protocol/replies/responsecreators.h"

#include <QXmlStreamWriter>

// Created unsuccessful; the reply's attributes say otherwise.
KYR_REGISTER_RESPONSE_AS("success", SuccessResponse, new SuccessResponse(false, QStringLiteral("success")))

SuccessResponse::SuccessResponse(bool success, const QString &name)
    : Response(name), m_success(success)
{
}

SuccessResponse::~SuccessResponse() = default;

void SuccessResponse::readAttributes(const QString &elementName, const SaxAttributes &attributes)
{
    if (elementName != QLatin1String("response"))
        return;
    m_success = isYes(attributes.value(QStringLiteral("success")));
    m_error = attributes.value(QStringLiteral("error"));
}

bool SuccessResponse::merge(const Command *, Response *other)
{
    auto *that = dynamic_cast<SuccessResponse *>(other);
    if (!that || that->m_success != m_success || that->m_error.isEmpty() != m_error.isEmpty())
        return false;
    mergeFrom(*that);
    return true;
}

void SuccessResponse::writeBody(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(QStringLiteral("success"), yesNo(m_success));
    if (!m_error.isEmpty())
        writer.writeAttribute(QStringLiteral("error"), m_error);
}

bool SuccessResponse::fromDocument(QDomElement)
{
    return false;
}
