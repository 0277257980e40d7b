#include "protocol/replies/modulesresponse.h"

#include "protocol/replies/replyparameters.h"
#include "protocol/replies/responsecreators.h"

KYR_REGISTER_RESPONSE_AS("modules", ModulesResponse, new ModulesResponse(1))

ModulesResponse::ModulesResponse(int supportLevel)
    : Response(QStringLiteral("modules")), m_supportLevel(supportLevel)
{
}

ModulesResponse::~ModulesResponse() = default;

QDomDocument *ModulesResponse::toDocument() const
{
    QDomElement root;
    QDomDocument *document = ReplyParameters::newReplyDocument(QStringLiteral("modules"), &root);
    ReplyParameters::appendStringList(*document, root, QStringLiteral("modules"), m_modules);
    ReplyParameters::appendParameter(*document, root, QStringLiteral("support level"), QStringLiteral("int"),
                                     QString::number(m_supportLevel));
    return document;
}

bool ModulesResponse::fromDocument(QDomElement element)
{
    using namespace ReplyParameters;
    const std::vector<Field> fields = {
        {"modules", "QStringList", [this](const QDomElement &e) { return readStringList(e, &m_modules); }, true},
        {"support level", "int",
         [this](const QDomElement &e) {
             int level = 0;
             if (!readInt(e.text(), &level))
                 return false;
             m_supportLevel = level;
             return true;
         },
         true},
    };
    return readParameters(element, QStringLiteral("modules"), fields);
}
