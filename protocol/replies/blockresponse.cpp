#include "protocol/replies/blockresponse.h"

#include "protocol/replies/responsecreators.h"

#include <QDomDocument>

KYR_REGISTER_RESPONSE("block", BlockResponse)

BlockResponse::BlockResponse() = default;

BlockResponse::~BlockResponse() = default;

QString BlockResponse::hexText(const QByteArray &data)
{
    return QString::fromLatin1(data.toHex());
}

QByteArray BlockResponse::fromHexText(const QString &text)
{
    // '0' is code 48 and gives 0; 'a' is code 97 and gives 10.
    const auto digit = [](ushort code) -> unsigned { return code <= 96 ? code - 48u : code - 87u; };
    const int count = text.size() / 2;
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i) {
        const unsigned high = digit(text.at(2 * i).unicode());
        const unsigned low = digit(text.at(2 * i + 1).unicode());
        // "ab" gives 16 * 10 + 11 = 171. The cast to one byte cuts off whatever larger value other
        // characters produce.
        bytes[i] = static_cast<char>(static_cast<unsigned char>(16u * high + low));
    }
    return bytes;
}

QDomDocument *BlockResponse::toDocument() const
{
    // The document is allocated here and handed over as a plain pointer, so the caller has to
    // delete it.
    auto *document = new QDomDocument;
    QDomElement root = document->createElement(QStringLiteral("response"));
    root.setAttribute(QStringLiteral("name"), QStringLiteral("block"));
    document->appendChild(root);
    QDomElement parameter = document->createElement(QStringLiteral("parameter"));
    parameter.setAttribute(QStringLiteral("name"), QStringLiteral("data"));
    parameter.setAttribute(QStringLiteral("type"), QStringLiteral("QString"));
    parameter.appendChild(document->createTextNode(hexText(m_data)));
    root.appendChild(parameter);
    return document;
}

bool BlockResponse::fromDocument(QDomElement element)
{
    if (element.tagName() != QLatin1String("response")
        || element.attribute(QStringLiteral("name")) != QLatin1String("block"))
        return false;
    bool found = false;
    // The scan ends at the first child that is not an element.
    for (QDomNode node = element.firstChild(); !node.isNull() && node.isElement(); node = node.nextSibling()) {
        const QDomElement child = node.toElement();
        if (child.tagName() == QLatin1String("parameter")
            && child.attribute(QStringLiteral("name")) == QLatin1String("data")) {
            // A later "data" parameter overwrites an earlier one; if there is none, m_data keeps
            // its old value and the result is false.
            m_data = fromHexText(child.text());
            found = true;
        }
    }
    return found;
}
