#include "protocol/replies/versionresponse.h"

#include "protocol/replies/responsecreators.h"

#include <QDomDocument>
#include <QDomElement>

KYR_REGISTER_RESPONSE("debugger version", VersionResponse)

VersionResponse::VersionResponse() = default;

VersionResponse::~VersionResponse() = default;

QDomDocument *VersionResponse::toDocument() const
{
    auto *document = new QDomDocument;
    QDomElement root = document->createElement(QStringLiteral("response"));
    root.setAttribute(QStringLiteral("name"), QStringLiteral("debugger version"));
    document->appendChild(root);
    const auto append = [&](const QString &name, const QString &type, const QString &content) {
        QDomElement parameter = document->createElement(QStringLiteral("parameter"));
        parameter.setAttribute(QStringLiteral("name"), name);
        parameter.setAttribute(QStringLiteral("type"), type);
        parameter.appendChild(document->createTextNode(content));
        root.appendChild(parameter);
    };
    append(QStringLiteral("text"), QStringLiteral("QString"), m_text);
    append(QStringLiteral("fatal"), QStringLiteral("bool"), yesNo(m_fatal));
    return document;
}

bool VersionResponse::fromDocument(QDomElement element)
{
    if (element.tagName() != QLatin1String("response")
        || element.attribute(QStringLiteral("name")) != QLatin1String("debugger version"))
        return false;
    bool textSeen = false;
    bool fatalSeen = false;
    for (QDomNode node = element.firstChild(); !node.isNull() && node.isElement(); node = node.nextSibling()) {
        const QDomElement child = node.toElement();
        if (child.tagName() != QLatin1String("parameter"))
            continue;
        const QString name = child.attribute(QStringLiteral("name"));
        const QString type = child.attribute(QStringLiteral("type"));
        if (name == QLatin1String("text") && type == QLatin1String("QString")) {
            m_text = child.text();
            textSeen = true;
        } else if (name == QLatin1String("fatal") && type == QLatin1String("bool")) {
            m_fatal = isYes(child.text());
            fatalSeen = true;
        }
    }
    return textSeen && fatalSeen;
}
