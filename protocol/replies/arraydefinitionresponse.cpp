#include "protocol/replies/arraydefinitionresponse.h"

#include "protocol/replies/responsecreators.h"

#include <QDomDocument>
#include <QDomElement>
#include <QMap>
#include <QXmlStreamWriter>

#include <memory>

KYR_REGISTER_RESPONSE("array definition", ArrayDefinitionResponse)

namespace {

qint64 readBound(const QString &text)
{
    if (text == QLatin1String("*"))
        return ArrayDefinition::Unbounded;
    return text.toLongLong(nullptr, 10);
}

QString boundText(qint64 bound)
{
    return bound == ArrayDefinition::Unbounded ? QStringLiteral("*") : QString::number(bound);
}

// Writes an element and its children; the stream writer escapes every
// markup character of attribute values. "name" goes first.
void writeElement(QXmlStreamWriter &writer, const QDomElement &element)
{
    writer.writeStartElement(element.tagName());
    if (element.hasAttribute(QStringLiteral("name")))
        writer.writeAttribute(QStringLiteral("name"), element.attribute(QStringLiteral("name")));
    const QDomNamedNodeMap attributes = element.attributes();
    QMap<QString, QString> sorted;
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        if (attribute.name() != QLatin1String("name"))
            sorted.insert(attribute.name(), attribute.value());
    }
    for (auto it = sorted.constBegin(); it != sorted.constEnd(); ++it)
        writer.writeAttribute(it.key(), it.value());
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        writeElement(writer, child);
    writer.writeEndElement();
}

} // namespace

ArrayDefinitionResponse::ArrayDefinitionResponse()
    : Response(QStringLiteral("array definition"))
{
}

ArrayDefinitionResponse::~ArrayDefinitionResponse() = default;

bool ArrayDefinitionResponse::fromDocument(QDomElement element)
{
    ArrayDefinition &d = m_definition;
    d.dimensionCount = element.attribute(QStringLiteral("dimensions")).toInt(nullptr, 10);
    d.depth = element.attribute(QStringLiteral("depth")).toInt(nullptr, 10);
    d.baseType = element.attribute(QStringLiteral("base_type"));
    const int type = ArrayDefinition::arrayTypeFromName(element.attribute(QStringLiteral("array_type")));
    if (type >= 0)
        d.arrayType = type;
    d.valid = element.attribute(QStringLiteral("valid")).toInt(nullptr, 10) != 0;

    int slot = 0;
    const QDomElement dimensions = element.firstChildElement(QStringLiteral("dimensions"));
    for (QDomElement dimension = dimensions.firstChildElement();
         !dimension.isNull() && slot < ArrayDefinition::MaxDimensions; dimension = dimension.nextSiblingElement()) {
        ArrayDimension &entry = d.dimensions[size_t(slot++)];
        entry.lowerBound = readBound(dimension.attribute(QStringLiteral("lb")));
        entry.upperBound = readBound(dimension.attribute(QStringLiteral("ub")));
        entry.distributed = dimension.attribute(QStringLiteral("distributed")) == QLatin1String("yes");
    }
    return true;
}

QString ArrayDefinitionResponse::toString() const
{
    std::unique_ptr<QDomDocument> document(toDocument());
    QDomElement root = document->documentElement();
    setHeaderAttributes(root);
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writeElement(writer, root);
    writer.writeEndDocument();
    return text;
}

QDomDocument *ArrayDefinitionResponse::toDocument() const
{
    const ArrayDefinition &d = m_definition;
    const int count = qBound(0, d.dimensionCount, ArrayDefinition::MaxDimensions);
    auto *document = new QDomDocument;
    QDomElement root = document->createElement(QStringLiteral("response"));
    root.setAttribute(QStringLiteral("name"), name());
    root.setAttribute(QStringLiteral("dimensions"), QString::number(count));
    root.setAttribute(QStringLiteral("depth"), QString::number(d.depth));
    root.setAttribute(QStringLiteral("base_type"), d.baseType);
    root.setAttribute(QStringLiteral("array_type"), ArrayDefinition::arrayTypeName(d.arrayType));
    root.setAttribute(QStringLiteral("valid"), d.valid ? QStringLiteral("1") : QStringLiteral("0"));
    document->appendChild(root);

    QDomElement dimensions = document->createElement(QStringLiteral("dimensions"));
    for (int i = 0; i < count; ++i) {
        const ArrayDimension &entry = d.dimensions[size_t(i)];
        QDomElement dimension = document->createElement(QStringLiteral("dimension"));
        dimension.setAttribute(QStringLiteral("lb"), boundText(entry.lowerBound));
        dimension.setAttribute(QStringLiteral("ub"), boundText(entry.upperBound));
        if (entry.distributed)
            dimension.setAttribute(QStringLiteral("distributed"), QStringLiteral("yes"));
        dimensions.appendChild(dimension);
    }
    root.appendChild(dimensions);
    return document;
}
