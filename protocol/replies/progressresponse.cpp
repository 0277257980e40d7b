#include "protocol/replies/progressresponse.h"

#include "protocol/replies/responsecreators.h"

#include <QDomDocument>
#include <QDomElement>

KYR_REGISTER_RESPONSE("progress", ProgressResponse)

ProgressResponse::ProgressResponse()
{
    setMore(true);
}

ProgressResponse::~ProgressResponse() = default;

bool ProgressResponse::merge(const Command *, Response *other)
{
    auto *progress = dynamic_cast<ProgressResponse *>(other);
    if (!progress)
        return false;
    mergeFrom(*progress);
    m_progress += progress->m_progress;
    return true;
}

QDomDocument *ProgressResponse::toDocument() const
{
    auto *document = new QDomDocument;
    QDomElement root = document->createElement(QStringLiteral("response"));
    root.setAttribute(QStringLiteral("name"), QStringLiteral("progress"));
    document->appendChild(root);
    const auto append = [&](const QString &name, const QString &type, const QString &content) {
        QDomElement parameter = document->createElement(QStringLiteral("parameter"));
        parameter.setAttribute(QStringLiteral("name"), name);
        parameter.setAttribute(QStringLiteral("type"), type);
        parameter.appendChild(document->createTextNode(content));
        root.appendChild(parameter);
    };
    append(QStringLiteral("text"), QStringLiteral("QString"), m_text);
    append(QStringLiteral("progress"), QStringLiteral("float"), QString::number(double(m_progress), 'g', 6));
    return document;
}

bool ProgressResponse::fromDocument(QDomElement element)
{
    if (element.tagName() != QLatin1String("response")
        || element.attribute(QStringLiteral("name")) != QLatin1String("progress"))
        return false;
    bool textSeen = false;
    bool progressSeen = false;
    for (QDomNode node = element.firstChild(); !node.isNull() && node.isElement(); node = node.nextSibling()) {
        const QDomElement child = node.toElement();
        if (child.tagName() != QLatin1String("parameter"))
            continue;
        const QString name = child.attribute(QStringLiteral("name"));
        const QString type = child.attribute(QStringLiteral("type"));
        if (name == QLatin1String("text") && type == QLatin1String("QString")) {
            m_text = child.text();
            textSeen = true;
        } else if (name == QLatin1String("progress") && type == QLatin1String("float")) {
            bool ok = false;
            const float value = child.text().toFloat(&ok);
            if (!ok)
                return false;
            m_progress = value;
            progressSeen = true;
        }
    }
    return textSeen && progressSeen;
}
