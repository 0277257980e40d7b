#include "protocol/replies/signalresponse.h"

#include "protocol/replies/responsecreators.h"

#include <QDomDocument>
#include <QDomElement>

KYR_REGISTER_RESPONSE("signal", SignalResponse)

SignalResponse::SignalResponse()
    : Response(QStringLiteral("signal"))
{
}

SignalResponse::~SignalResponse() = default;

void SignalResponse::readParam(const QString &name, const QString &value)
{
    if (name == QLatin1String("reason"))
        m_reason = value;
    else if (name == QLatin1String("address"))
        m_address = value;
}

// Builds the document on the heap and hands it to the caller, who has to delete it.
QDomDocument *SignalResponse::toDocument() const
{
    auto *document = new QDomDocument;
    QDomElement root = document->createElement(QStringLiteral("response"));
    root.setAttribute(QStringLiteral("name"), QStringLiteral("signal"));
    document->appendChild(root);
    const QPair<const char *, const QString *> fields[] = {{"reason", &m_reason}, {"address", &m_address}};
    for (const auto &field : fields) {
        QDomElement parameter = document->createElement(QStringLiteral("parameter"));
        parameter.setAttribute(QStringLiteral("name"), QLatin1String(field.first));
        parameter.setAttribute(QStringLiteral("type"), QStringLiteral("QString"));
        // Both parameters are written in every case; an empty value gives a parameter element
        // without a text node.
        if (!field.second->isEmpty())
            parameter.appendChild(document->createTextNode(*field.second));
        root.appendChild(parameter);
    }
    return document;
}

bool SignalResponse::fromDocument(QDomElement element)
{
    if (element.tagName() != QLatin1String("response")
        || element.attribute(QStringLiteral("name")) != QLatin1String("signal"))
        return false;
    for (QDomNode node = element.firstChild(); !node.isNull() && node.isElement(); node = node.nextSibling()) {
        const QDomElement child = node.toElement();
        // A parameter of another tag or type is passed over rather than refused, and a field that
        // no parameter names keeps its earlier value.
        if (child.tagName() != QLatin1String("parameter")
            || child.attribute(QStringLiteral("type")) != QLatin1String("QString"))
            continue;
        const QString name = child.attribute(QStringLiteral("name"));
        if (name == QLatin1String("reason"))
            m_reason = child.text();
        else if (name == QLatin1String("address"))
            m_address = child.text();
    }
    return true;
}
