#include "protocol/replies/arrayresponse.h"

#include "protocol/replies/responsecreators.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>

KYR_REGISTER_RESPONSE("array", ArrayResponse)

ArrayResponse::ArrayResponse()
    : Response(QStringLiteral("array"))
{
}

ArrayResponse::~ArrayResponse() = default;

void ArrayResponse::setWindow(const IndexVector &origin, const IndexVector &extents)
{
    m_origin = origin;
    m_extents = extents;
}

void ArrayResponse::setVisible(int dimension, const ProcessSet &indices)
{
    if (dimension < 0)
        return;
    if (m_visible.size() <= dimension)
        m_visible.resize(dimension + 1);
    m_visible[dimension] = indices;
}

void ArrayResponse::setEvaluatedRange(const BoundVector &mins, const BoundVector &maxs)
{
    m_evaluatedMins = mins;
    m_evaluatedMaxs = maxs;
}

void ArrayResponse::setBounds(const BoundVector &lower, const BoundVector &upper)
{
    m_lowerBounds = lower;
    m_upperBounds = upper;
}

bool ArrayResponse::usesStreamReader() const
{
    return true;
}

void ArrayResponse::readAttributes(const QXmlStreamReader &reader)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    auto present = [&](const char *name) { return attributes.hasAttribute(QLatin1String(name)); };
    auto text = [&](const char *name) { return attributes.value(QLatin1String(name)).toString(); };
    if (present("origin"))
        m_origin = numberListFromString<IndexVector>(text("origin"));
    if (present("extents"))
        m_extents = numberListFromString<IndexVector>(text("extents"));
    if (present("evaluatedmins"))
        m_evaluatedMins = numberListFromString<BoundVector>(text("evaluatedmins"));
    if (present("evaluatedmaxs"))
        m_evaluatedMaxs = numberListFromString<BoundVector>(text("evaluatedmaxs"));
    m_zColumnMajor = text("zcolumnmajor") == QLatin1String("yes");
}

ArrayRun ArrayResponse::readRun(QXmlStreamReader &reader)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    const IndexVector start = numberListFromString<IndexVector>(attributes.value(QLatin1String("s")).toString());
    const IndexVector end = numberListFromString<IndexVector>(attributes.value(QLatin1String("e")).toString());
    const bool columnOrder = attributes.hasAttribute(QLatin1String("m"));
    if (attributes.hasAttribute(QLatin1String("b"))) {
        const int blanks = attributes.value(QLatin1String("b")).toInt(nullptr, 10);
        return ArrayRun(start, end, blanks, columnOrder);
    }
    const bool commaSpace = attributes.hasAttribute(QLatin1String("d"));
    const bool quoted = attributes.hasAttribute(QLatin1String("q"));
    const ArrayValueList values(reader.readElementText(), commaSpace, quoted);
    return ArrayRun(start, end, values, columnOrder);
}

bool ArrayResponse::readXml(QXmlStreamReader &reader, QString *)
{
    readAttributes(reader);
    bool visiblePhase = true;
    std::unique_ptr<ArrayBlock> block;
    auto finishBlock = [&]() {
        if (block)
            m_blocks.append(*block);
        block.reset();
    };
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (depth-- == 0)
                break;  // the end of the response element
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = reader.name();
        if (visiblePhase && name == QLatin1String("visible")) {
            const int index = reader.attributes().value(QLatin1String("index")).toInt(nullptr, 10);
            setVisible(index, ProcessSet(reader.readElementText()));
            continue;  // the element text was read up to its end tag
        }
        visiblePhase = false;
        if (name == QLatin1String("block")) {
            finishBlock();
            const QXmlStreamAttributes attributes = reader.attributes();
            block = std::make_unique<ArrayBlock>(
                attributes.value(QLatin1String("rank")).toInt(nullptr, 10),
                numberListFromString<IndexVector>(attributes.value(QLatin1String("from")).toString()),
                numberListFromString<IndexVector>(attributes.value(QLatin1String("to")).toString()));
            ++depth;
        } else if (name == QLatin1String("e") && block) {
            const bool blank = reader.attributes().hasAttribute(QLatin1String("b"));
            block->addRun(readRun(reader));
            if (blank)
                ++depth;  // its end tag is still to come
        } else {
            break;
        }
    }
    finishBlock();
    return true;
}

namespace {

void writeRun(QXmlStreamWriter &writer, const ArrayRun &run)
{
    writer.writeStartElement(QStringLiteral("e"));
    writer.writeAttribute(QStringLiteral("s"), numberListToString(run.start()));
    writer.writeAttribute(QStringLiteral("e"), numberListToString(run.end()));
    if (run.blankCount() > 0) {
        writer.writeAttribute(QStringLiteral("b"), QString::number(run.blankCount()));
    } else {
        const ArrayValueList &values = run.values();
        if (values.quoted())
            writer.writeAttribute(QStringLiteral("q"), QStringLiteral("\""));
        if (values.commaSpace())
            writer.writeAttribute(QStringLiteral("d"), QStringLiteral(", "));
        if (run.columnOrder())
            writer.writeAttribute(QStringLiteral("m"), QStringLiteral("c"));
        writer.writeCharacters(values.packedText());
    }
    writer.writeEndElement();
}

void writeBlock(QXmlStreamWriter &writer, const ArrayBlock &block)
{
    writer.writeStartElement(QStringLiteral("block"));
    writer.writeAttribute(QStringLiteral("from"), numberListToString(block.from()));
    writer.writeAttribute(QStringLiteral("to"), numberListToString(block.to()));
    writer.writeAttribute(QStringLiteral("rank"), QString::number(block.rank()));
    for (const ArrayRun &run : block.runs())
        writeRun(writer, run);
    writer.writeEndElement();
}

} // namespace

void ArrayResponse::writeBody(QXmlStreamWriter &writer) const
{
    writer.setAutoFormatting(false);
    if (!m_origin.isEmpty())
        writer.writeAttribute(QStringLiteral("origin"), numberListToString(m_origin));
    if (!m_extents.isEmpty())
        writer.writeAttribute(QStringLiteral("extents"), numberListToString(m_extents));
    if (!m_evaluatedMins.isEmpty())
        writer.writeAttribute(QStringLiteral("evaluatedmins"), numberListToString(m_evaluatedMins));
    if (!m_evaluatedMaxs.isEmpty())
        writer.writeAttribute(QStringLiteral("evaluatedmaxs"), numberListToString(m_evaluatedMaxs));
    writer.writeAttribute(QStringLiteral("zcolumnmajor"), yesNo(m_zColumnMajor));
    for (int i = 0; i < m_visible.size(); ++i) {
        writer.writeStartElement(QStringLiteral("visible"));
        writer.writeAttribute(QStringLiteral("index"), QString::number(i));
        writer.writeCharacters(m_visible.at(i).toString());
        writer.writeEndElement();
    }
    for (const ArrayBlock &block : m_blocks)
        writeBlock(writer, block);
}
