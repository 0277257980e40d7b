/*
 * Converts the tree of allocation sites of one process between XML and nested Site objects.
 * Reading and writing both recurse from the root site, with each site owning its children. A bad
 * number or an incomplete pointer anywhere in the tree makes the whole read fail, and the false
 * result is passed up through each level.
 */
#include "protocol/replies/pointerlistresponse.h"

#include "protocol/replies/responsecreators.h"

#include <QDomElement>
#include <QXmlStreamWriter>

KYR_REGISTER_RESPONSE("pointer list", PointerListResponse)

namespace {

typedef PointerListResponse::Site PointerListSite;

// The child's text as an unsigned number of `base` (0: C notation); an
// absent child leaves the value alone when it is optional.
bool readPointerNumber(const QDomElement &parent, const char *tag, int base, bool required, quint64 *value)
{
    const QDomElement child = parent.firstChildElement(QLatin1String(tag));
    // Absence is a failure only for required numbers; a child that is present but unreadable fails
    // in both cases.
    if (child.isNull())
        return !required;
    // Trimmed first so that the sign test looks at the first real character; " -5" would otherwise
    // slip past it.
    const QString text = child.text().trimmed();
    bool ok = false;
    *value = text.toULongLong(&ok, base);
    // A sign is refused: the conversion would negate.
    return ok && !text.startsWith(QLatin1Char('-'));
}

// Needs all three children. The address is read in C notation, so "0x1000" and "4096" give the
// same value, while the size is decimal only.
bool readPointerListPointer(const QDomElement &element, PointerListResponse::Pointer *pointer)
{
    const QDomElement memkind = element.firstChildElement(QStringLiteral("memkind"));
    if (memkind.isNull() || !readPointerNumber(element, "address", 0, true, &pointer->address)
        || !readPointerNumber(element, "size", 10, true, &pointer->size))
        return false;
    pointer->memkind = memkind.text();
    return true;
}

// Appends to the pointers and children of the given site, which is therefore expected to be empty.
// After false it is partly filled.
bool readPointerListSite(const QDomElement &element, PointerListSite *site)
{
    site->incomplete = element.attribute(QStringLiteral("incomplete")) == QLatin1String("yes");
    const QDomElement position = element.firstChildElement(QStringLiteral("position"));
    if (!position.isNull())
        site->position = position.text();
    // Read into 64 bits so that the limit can be tested before narrowing: 4294967296 is refused,
    // whereas a direct cast to 32 bits would turn it into 0.
    quint64 count = 0;
    if (!readPointerNumber(element, "size", 10, false, &site->size)
        || !readPointerNumber(element, "count", 10, false, &count) || count > 0xffffffffull)
        return false;
    site->count = quint32(count);
    const QDomElement pointers = element.firstChildElement(QStringLiteral("pointers"));
    // Without a "pointers" element the first child is null and the loop does not run. Each child
    // element is taken as a pointer, whatever its tag.
    for (QDomElement entry = pointers.firstChildElement(); !entry.isNull(); entry = entry.nextSiblingElement()) {
        PointerListResponse::Pointer pointer;
        if (!readPointerListPointer(entry, &pointer))
            return false;
        site->pointers.append(pointer);
    }
    // Only direct "site" children are visited here; deeper ones are reached by the recursion,
    // whose depth equals the depth of the tree.
    for (QDomElement child = element.firstChildElement(QStringLiteral("site")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("site"))) {
        auto childSite = std::make_unique<PointerListSite>();
        if (!readPointerListSite(child, childSite.get()))
            return false;
        // The child joins its parent only once its whole subtree has been read.
        site->children.push_back(std::move(childSite));
    }
    return true;
}

// Size and count are written even when 0. Child sites come before the pointers, an order that
// reading does not depend on because it looks up each part by tag.
void writePointerListSite(QXmlStreamWriter &writer, const PointerListSite &site)
{
    writer.writeStartElement(QStringLiteral("site"));
    if (site.incomplete)
        writer.writeAttribute(QStringLiteral("incomplete"), QStringLiteral("yes"));
    if (!site.position.isEmpty())
        writer.writeTextElement(QStringLiteral("position"), site.position);
    writer.writeTextElement(QStringLiteral("size"), QString::number(site.size));
    writer.writeTextElement(QStringLiteral("count"), QString::number(site.count));
    for (const auto &child : site.children)
        writePointerListSite(writer, *child);
    if (!site.pointers.isEmpty()) {
        writer.writeStartElement(QStringLiteral("pointers"));
        for (const PointerListResponse::Pointer &pointer : site.pointers) {
            writer.writeStartElement(QStringLiteral("pointer"));
            // The prefix is needed on reading, where base 0 picks the notation: 4096 is written as
            // "0x1000", and a bare "1000" would be read as decimal.
            writer.writeTextElement(QStringLiteral("address"), QStringLiteral("0x") + QString::number(pointer.address, 16));
            writer.writeTextElement(QStringLiteral("size"), QString::number(pointer.size));
            writer.writeTextElement(QStringLiteral("memkind"), pointer.memkind);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

} // namespace

PointerListResponse::PointerListResponse()
    : Response(QStringLiteral("pointer list"))
{
}

PointerListResponse::~PointerListResponse() = default;

void PointerListResponse::writeBody(QXmlStreamWriter &writer) const
{
    // Written in decimal, as fromDocument reads it.
    writer.writeTextElement(QStringLiteral("rank"), QString::number(m_rank));
    writePointerListSite(writer, m_root);
}

bool PointerListResponse::fromDocument(QDomElement element)
{
    if (element.tagName() != QLatin1String("response")
        || element.attribute(QStringLiteral("name")) != QLatin1String("pointer list"))
        return false;
    const QDomElement rank = element.firstChildElement(QStringLiteral("rank"));
    // The rank is optional and keeps its current value when absent, which is 0 in a new reply.
    // Text that is not a decimal int refuses the reply.
    if (!rank.isNull()) {
        bool ok = false;
        m_rank = rank.text().toInt(&ok, 10);
        if (!ok)
            return false;
    }
    // The root site is required, and only the first "site" element directly below the response is
    // read.
    const QDomElement root = element.firstChildElement(QStringLiteral("site"));
    return !root.isNull() && readPointerListSite(root, &m_root);
}
