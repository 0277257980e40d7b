/*
 * Carries a piece of program output to and from its "block" element; the written text passes
 * through xmlSafeText first, so characters XML cannot hold are lost.
 */
#include "protocol/replies/outputblock.h"

#include "protocol/replies/outputresponse.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

OutputBlock::OutputBlock(const ProcessSet &ranks, const QString &channel, const QString &text)
    : m_ranks(ranks), m_channel(channel), m_text(text)
{
}

void OutputBlock::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("block"));
    writer.writeAttribute(QStringLiteral("channel"), m_channel);
    if (!m_ranks.isEmpty())
        writer.writeAttribute(QStringLiteral("ranks"), m_ranks.toString());
    writer.writeCharacters(xmlSafeText(m_text));
    writer.writeEndElement();
}

void OutputBlock::readXml(QXmlStreamReader &reader)
{
    // Taken before the text is read, since readElementText moves the reader off the start element.
    const QXmlStreamAttributes attributes = reader.attributes();
    m_channel = attributes.value(QLatin1String("channel")).toString();
    m_ranks = ProcessSet();
    m_ranks.parseString(attributes.value(QLatin1String("ranks")).toString());
    // Text inside nested elements is kept without its tags: "a<b>c</b>" gives "ac".
    m_text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
}
