/*
 * Collects the memory kinds named by the replies in a set, where equal kind and device count once,
 * and writes them in a fixed order.
 */
#include "protocol/replies/memorytypesresponse.h"

#include "protocol/replies/responsecreators.h"
#include "protocol/replies/saxhandler.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

KYR_REGISTER_RESPONSE("memory devices", MemoryTypesResponse)

MemoryTypesResponse::MemoryTypesResponse()
    : Response(QStringLiteral("memory devices"))
{
}

MemoryTypesResponse::~MemoryTypesResponse() = default;

bool MemoryTypesResponse::merge(const Command *, Response *other)
{
    // A reply of another type is refused before anything is changed.
    auto *that = dynamic_cast<MemoryTypesResponse *>(other);
    if (!that)
        return false;
    mergeFrom(*that);
    m_types.unite(that->m_types);
    return true;
}

bool MemoryTypesResponse::usesStreamReader() const
{
    return true;
}

bool MemoryTypesResponse::readXml(QXmlStreamReader &reader, QString *errorText)
{
    while (xmlNextChildElement(reader)) {
        MemoryType type;
        type.readXml(reader);
        m_types.insert(type);
        // MemoryType::readXml does not move the reader, so the element has to be skipped here
        // before the next child can be looked for.
        if (!xmlSkipToEndElement(reader))
            break;
    }
    // The loop also stops on a parse error, so only this test tells a complete list from a broken
    // one. Types read before the error stay in the set.
    if (reader.hasError()) {
        if (errorText)
            *errorText = reader.errorString();
        return false;
    }
    return true;
}

void MemoryTypesResponse::writeBody(QXmlStreamWriter &writer) const
{
    QList<MemoryType> sorted = m_types.values();
    std::sort(sorted.begin(), sorted.end(), [](const MemoryType &a, const MemoryType &b) {
        return a.kind() != b.kind() ? a.kind() < b.kind() : a.device() < b.device();
    });
    for (const MemoryType &type : sorted)
        type.writeXml(writer);
}
