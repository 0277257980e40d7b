#include "protocol/replies/moduleinforesponse.h"

#include "protocol/replies/replyparameters.h"
#include "protocol/replies/responsecreators.h"

KYR_REGISTER_RESPONSE("module info", ModuleInfoResponse)

ModuleInfoResponse::ModuleInfoResponse()
    : Response(QStringLiteral("module info"))
{
}

ModuleInfoResponse::~ModuleInfoResponse() = default;

QDomDocument *ModuleInfoResponse::toDocument() const
{
    QDomElement root;
    QDomDocument *document = ReplyParameters::newReplyDocument(QStringLiteral("module info"), &root);
    ReplyParameters::appendStringList(*document, root, QStringLiteral("module procs"), m_procedures);
    ReplyParameters::appendStringList(*document, root, QStringLiteral("module vars"), m_variables);
    return document;
}

bool ModuleInfoResponse::fromDocument(QDomElement element)
{
    using namespace ReplyParameters;
    const std::vector<Field> fields = {
        {"module procs", "QStringList", [this](const QDomElement &e) { return readStringList(e, &m_procedures); }, true},
        {"module vars", "QStringList", [this](const QDomElement &e) { return readStringList(e, &m_variables); }, true},
    };
    return readParameters(element, QStringLiteral("module info"), fields);
}
