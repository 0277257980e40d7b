/*
 * Carries an expression's type text to and from its document form, where an unknown type is an
 * empty string and is left out when written.
 */
#include "protocol/replies/whatisresponse.h"

#include "protocol/replies/replyparameters.h"
#include "protocol/replies/responsecreators.h"

KYR_REGISTER_RESPONSE("whatis", WhatisResponse)

WhatisResponse::WhatisResponse()
    : Response(QStringLiteral("whatis"))
{
}

WhatisResponse::~WhatisResponse() = default;

QDomDocument *WhatisResponse::toDocument() const
{
    QDomElement root;
    QDomDocument *document = ReplyParameters::newReplyDocument(QStringLiteral("whatis"), &root);
    if (!m_type.isEmpty())
        ReplyParameters::appendParameter(*document, root, QStringLiteral("type"), QStringLiteral("QString"), m_type);
    return document;
}

bool WhatisResponse::fromDocument(QDomElement element)
{
    // Another reply's element is refused before m_type is touched.
    if (element.tagName() != QLatin1String("response") || element.attribute(QStringLiteral("name")) != QLatin1String("whatis"))
        return false;
    // The child's own tag is not looked at.
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        // With several matching parameters the last one's text stays. With none, m_type keeps its
        // value and the read still succeeds.
        if (child.attribute(QStringLiteral("name")) == QLatin1String("type")
            && child.attribute(QStringLiteral("type")) == QLatin1String("QString"))
            m_type = child.text();
    }
    return true;
}
