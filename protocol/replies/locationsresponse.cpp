/*
 * Turns a list of location texts into the document form of a reply and back, with both directions
 * agreeing on one QStringList parameter named "location".
 */
#include "protocol/replies/locationsresponse.h"

#include "protocol/replies/replyparameters.h"
#include "protocol/replies/responsecreators.h"

KYR_REGISTER_RESPONSE("location list", LocationsResponse)

LocationsResponse::LocationsResponse()
    : Response(QStringLiteral("location list"))
{
}

LocationsResponse::~LocationsResponse() = default;

QDomDocument *LocationsResponse::toDocument() const
{
    QDomElement root;
    QDomDocument *document = ReplyParameters::newReplyDocument(QStringLiteral("location list"), &root);
    ReplyParameters::appendStringList(*document, root, QStringLiteral("location"), m_locations);
    return document;
}

// Reads into a local list first, so a parameter that cannot be read leaves m_locations as it was.
// Appending lets parameters holding a, b and then c end as a, b, c.
bool LocationsResponse::readLocationList(const QDomElement &parameter)
{
    QStringList list;
    if (!ReplyParameters::readStringList(parameter, &list))
        return false;
    m_locations.append(list);
    return true;
}

bool LocationsResponse::fromDocument(QDomElement element)
{
    if (element.tagName() != QLatin1String("response")
        || element.attribute(QStringLiteral("name")) != QLatin1String("location list"))
        return false;
    bool seen = false;
    for (QDomElement parameter = element.firstChildElement(QStringLiteral("parameter")); !parameter.isNull();
         parameter = parameter.nextSiblingElement(QStringLiteral("parameter"))) {
        // Parameters with another name or type are passed over, not refused; only an unreadable
        // "location" fails the reply.
        if (parameter.attribute(QStringLiteral("name")) != QLatin1String("location")
            || parameter.attribute(QStringLiteral("type")) != QLatin1String("QStringList"))
            continue;
        if (!readLocationList(parameter))
            return false;
        seen = true;
    }
    // Without a single matching parameter the reply counts as unreadable.
    return seen;
}
