/*
 * Turns the details of one pointer into typed "parameter" elements and back. Reading matches each
 * parameter by type and name together, tracks which of the required ones were seen and refuses the
 * reply if one is missing. Stacks are nested replies: each is read by a StackResponse of its own
 * and written through that object's body writer. The reply owns both stacks, and a null one stands
 * for a stack that was not given.
 */
#include "protocol/replies/pointerdetailsresponse.h"

#include "protocol/replies/responsecreators.h"
#include "protocol/replies/stackresponse.h"

#include <QDomElement>
#include <QXmlStreamWriter>

KYR_REGISTER_RESPONSE("pointer details", PointerDetailsResponse)

namespace {

// Reads decimal only. The target is assigned after a successful conversion, so text that is empty,
// not a number or too large for 64 bits leaves the old value in place.
bool readUnsigned(const QDomElement &parameter, quint64 *value)
{
    bool ok = false;
    const quint64 number = parameter.text().toULongLong(&ok, 10);
    if (ok)
        *value = number;
    return ok;
}

void writeParameter(QXmlStreamWriter &writer, const QString &name, const QString &type, const QString &text)
{
    writer.writeStartElement(QStringLiteral("parameter"));
    writer.writeAttribute(QStringLiteral("name"), name);
    writer.writeAttribute(QStringLiteral("type"), type);
    writer.writeCharacters(text);
    writer.writeEndElement();
}

// Wraps the stack in a complete "response" element inside the parameter, because reading hands the
// parameter's first child element to StackResponse.
void writeStackParameter(QXmlStreamWriter &writer, const QString &name, const StackResponse *stack)
{
    // A missing stack writes no parameter at all, so it reads back as null.
    if (!stack)
        return;
    writer.writeStartElement(QStringLiteral("parameter"));
    writer.writeAttribute(QStringLiteral("name"), name);
    writer.writeAttribute(QStringLiteral("type"), QStringLiteral("stack"));
    writer.writeStartElement(QStringLiteral("response"));
    // The name attribute must be written before the body, which may add child elements and close
    // the start tag.
    writer.writeAttribute(QStringLiteral("name"), stack->name());
    stack->writeBody(writer);
    writer.writeEndElement();
    writer.writeEndElement();
}

} // namespace

PointerDetailsResponse::PointerDetailsResponse()
    : Response(QStringLiteral("pointer details"))
{
}

PointerDetailsResponse::~PointerDetailsResponse() = default;

// Takes ownership of both stacks and destroys the ones held before, so pointers obtained earlier
// from the stack getters become invalid.
void PointerDetailsResponse::setDetails(const QString &pointer, PointerLocation location, quint64 size,
                                        std::unique_ptr<StackResponse> allocatedStack,
                                        std::unique_ptr<StackResponse> deallocatedStack, quint64 address,
                                        const QString &memoryKind)
{
    m_pointer = pointer;
    m_location = location;
    m_size = size;
    m_allocatedStack = std::move(allocatedStack);
    m_deallocatedStack = std::move(deallocatedStack);
    m_address = address;
    m_memoryKind = memoryKind;
}

bool PointerDetailsResponse::fromDocument(QDomElement element)
{
    // Stacks are optional, so ones left from an earlier read would otherwise remain when the new
    // document has none. They are dropped even if the document is then refused.
    m_allocatedStack.reset();
    m_deallocatedStack.reset();
    if (element.tagName() != QLatin1String("response")
        || element.attribute(QStringLiteral("name")) != QLatin1String("pointer details"))
        return false;

    // Only the required parameters have a flag; the address and the stacks may be absent without
    // failing the read.
    bool haveSize = false;
    bool havePointer = false;
    bool haveLocation = false;
    bool haveKind = false;
    for (QDomElement parameter = element.firstChildElement(); !parameter.isNull();
         parameter = parameter.nextSiblingElement()) {
        if (parameter.tagName() != QLatin1String("parameter"))
            continue;
        const QString name = parameter.attribute(QStringLiteral("name"));
        const QString type = parameter.attribute(QStringLiteral("type"));
        // Type and name must both match: a "size" typed "QString" matches no branch and is
        // ignored, and the reply then fails for want of a size.
        if (type == QLatin1String("unsigned int") && name == QLatin1String("size")) {
            if (!readUnsigned(parameter, &m_size))
                return false;
            haveSize = true;
        } else if (type == QLatin1String("unsigned int") && name == QLatin1String("address")) {
            // The address may be missing, but one that is present and cannot be read refuses the
            // whole reply.
            if (!readUnsigned(parameter, &m_address))
                return false;
        } else if (type == QLatin1String("QString") && name == QLatin1String("pointer")) {
            m_pointer = parameter.text();
            havePointer = true;
        } else if (type == QLatin1String("QString") && name == QLatin1String("location")) {
            // An unknown location name becomes PointerNull and still counts as present, so it does
            // not fail the reply.
            m_location = pointerLocationFromName(parameter.text());
            haveLocation = true;
        } else if (type == QLatin1String("QString") && name == QLatin1String("memkind")) {
            m_memoryKind = parameter.text();
            haveKind = true;
        } else if (type == QLatin1String("stack")
                   && (name == QLatin1String("allocated-stack") || name == QLatin1String("deallocated-stack"))) {
            auto stack = std::make_unique<StackResponse>();
            stack->fromDomElement(parameter.firstChildElement());
            if (name == QLatin1String("allocated-stack"))
                m_allocatedStack = std::move(stack);
            else
                m_deallocatedStack = std::move(stack);
        }
    }
    // False may come after some fields were already set, so a refused reply must not be used.
    return haveSize && havePointer && haveLocation && haveKind;
}

// Size, pointer, location, address and memory kind are written even when zero or empty, which
// satisfies the required parameters on reading. The order is free for fromDocument, as it matches
// by type and name.
void PointerDetailsResponse::writeBody(QXmlStreamWriter &writer) const
{
    const QString unsignedType = QStringLiteral("unsigned int");
    const QString textType = QStringLiteral("QString");
    writeParameter(writer, QStringLiteral("size"), unsignedType, QString::number(m_size));
    writeParameter(writer, QStringLiteral("pointer"), textType, m_pointer);
    writeParameter(writer, QStringLiteral("location"), textType, pointerLocationName(m_location));
    writeParameter(writer, QStringLiteral("address"), unsignedType, QString::number(m_address));
    writeStackParameter(writer, QStringLiteral("allocated-stack"), m_allocatedStack.get());
    writeStackParameter(writer, QStringLiteral("deallocated-stack"), m_deallocatedStack.get());
    writeParameter(writer, QStringLiteral("memkind"), textType, m_memoryKind);
}
