#include "protocol/replies/initsucceededresponse.h"

#include "protocol/replies/responsecreators.h"

#include <QDomDocument>
#include <QDomElement>

KYR_REGISTER_RESPONSE("init succeeded", InitSucceededResponse)

namespace {

const QString specialFirstInitName = QStringLiteral("special_first_init");
const QString boolType = QStringLiteral("bool");

} // namespace

InitSucceededResponse::InitSucceededResponse() : Response(QStringLiteral("init succeeded")) {}

InitSucceededResponse::~InitSucceededResponse() = default;

bool InitSucceededResponse::fromDocument(QDomElement element)
{
    if (element.tagName() != QLatin1String("response")
        || element.attribute(QStringLiteral("name")) != QLatin1String("init succeeded"))
        return false;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() != QLatin1String("parameter"))
            continue;
        if (child.attribute(QStringLiteral("name")) == specialFirstInitName
            && child.attribute(QStringLiteral("type")) == boolType)
            m_specialFirstInit = child.text() == QLatin1String("yes");
    }
    return true;
}

QDomDocument *InitSucceededResponse::toDocument() const
{
    auto *document = new QDomDocument;
    QDomElement root = document->createElement(QStringLiteral("response"));
    root.setAttribute(QStringLiteral("name"), name());
    document->appendChild(root);
    QDomElement parameter = document->createElement(QStringLiteral("parameter"));
    parameter.setAttribute(QStringLiteral("name"), specialFirstInitName);
    parameter.setAttribute(QStringLiteral("type"), boolType);
    parameter.appendChild(document->createTextNode(m_specialFirstInit ? QStringLiteral("yes") : QStringLiteral("no")));
    root.appendChild(parameter);
    return document;
}
