#include "protocol/replies/versionresponse.h"

#include "protocol/replies/replyparameters.h"
#include "protocol/replies/responsecreators.h"

#include <QDomDocument>
#include <QDomElement>

KYR_REGISTER_RESPONSE("debugger version", VersionResponse)

VersionResponse::VersionResponse() = default;

VersionResponse::~VersionResponse() = default;

QDomDocument *VersionResponse::toDocument() const
{
    QDomElement root;
    QDomDocument *document = ReplyParameters::newReplyDocument(QStringLiteral("debugger version"), &root);
    ReplyParameters::appendParameter(*document, root, QStringLiteral("text"), QStringLiteral("QString"), m_text);
    ReplyParameters::appendParameter(*document, root, QStringLiteral("fatal"), QStringLiteral("bool"), yesNo(m_fatal));
    return document;
}

bool VersionResponse::fromDocument(QDomElement element)
{
    // The lambdas write straight into this object, so a failed read may leave a field already
    // changed.
    const std::vector<ReplyParameters::Field> fields = {
        {"text", "QString", [this](const QDomElement &p) { m_text = p.text(); return true; }, true},
        {"fatal", "bool", [this](const QDomElement &p) { m_fatal = isYes(p.text()); return true; }, true},
    };
    return ReplyParameters::readParameters(element, QStringLiteral("debugger version"), fields);
}
