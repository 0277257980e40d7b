/*
 * Implements the output replies and the two text filters they use. Reading takes the attributes of
 * the response element and then hands each child to the virtual readChild, so the debug variant
 * adds its own elements and passes the rest to the base. Writing goes the same way, with
 * attributes ahead of child elements. The lines for display are computed on demand from the
 * decoded text or the raw bytes.
 */
#include "protocol/replies/outputresponse.h"

#include "protocol/replies/responsecreators.h"
#include "protocol/replies/saxhandler.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

KYR_REGISTER_RESPONSE("output", OutputResponse)
KYR_REGISTER_RESPONSE("debug output", DebugOutputResponse)

namespace {

// The "no process" rank, which output of the launch side carries.
const int outputNoProcessRank = -6;

} // namespace

// Walks the text in UTF-16 units. U+1F600 is stored as D83D DE00 and both units are copied
// together; a lone D83D is dropped.
QString xmlSafeText(const QString &text)
{
    QString safe;
    safe.reserve(text.size());
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if (c.isHighSurrogate()) {
            if (i + 1 < size && text.at(i + 1).isLowSurrogate()) {
                safe.append(c);
                safe.append(text.at(i + 1));
                // The low half was copied with its high half, so the loop must not look at it
                // again.
                ++i;
            }
            continue;
        }
        // A low surrogate met here has no high half before it; it falls in the gap between D7FF
        // and E000 and is dropped.
        if (u == 0x09 || u == 0x0A || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD))
            safe.append(c);
    }
    return safe;
}

QByteArray printableAscii(const QByteArray &bytes)
{
    QByteArray printable = bytes;
    for (char &byte : printable) {
        const unsigned char u = static_cast<unsigned char>(byte);
        if (u != 0x0A && (u < 0x20 || u > 0x7F))
            byte = '?';
    }
    return printable;
}

// ------------------------------------------------------------ OutputResponse

OutputResponse::OutputResponse(const QString &name)
    : Response(name)
{
}

OutputResponse::~OutputResponse() = default;

void OutputResponse::setOutput(const QString &source, const QString &channel, const QByteArray &raw,
                               const QString &decoded)
{
    m_source = source;
    m_channel = channel;
    m_raw = raw;
    // Filtered on entry because writeBody puts this text into a CDATA section, where characters
    // cannot be escaped.
    m_decoded = xmlSafeText(decoded);
}

QList<OutputLine> OutputResponse::lines() const
{
    ProcessSet processes = this->processes();
    // Changes the local set only; the reply keeps its own processes.
    processes.remove(outputNoProcessRank);
    const QString text = !m_decoded.isEmpty() ? m_decoded : QString::fromLatin1(printableAscii(m_raw));
    QList<OutputLine> lines;
    int start = 0;
    while (start < text.size()) {
        const int newline = text.indexOf(QLatin1Char('\n'), start);
        // The newline stays with its line: "a\nb" gives "a\n" and "b". Text that ends in a newline
        // adds no empty last line, and empty text gives no lines.
        const int end = newline < 0 ? text.size() : newline + 1;
        lines.append(OutputLine{processes, m_channel, text.mid(start, end - start)});
        start = end;
    }
    return lines;
}

bool OutputResponse::usesStreamReader() const
{
    return true;
}

bool OutputResponse::readXml(QXmlStreamReader &reader, QString *)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    m_source = attributes.value(QLatin1String("source")).toString();
    m_channel = attributes.value(QLatin1String("channel")).toString();
    // Input that ends early ends the loop with what was read so far.
    while (xmlNextChildElement(reader))
        readChild(reader);
    return true;
}

bool OutputResponse::readChild(QXmlStreamReader &reader)
{
    if (reader.name() == QLatin1String("raw")) {
        m_raw = QByteArray::fromBase64(reader.readElementText().toLatin1());
        return true;
    }
    if (reader.name() == QLatin1String("decoded")) {
        m_decoded = reader.readElementText();
        return true;
    }
    // Unknown elements are skipped whole, so the reader still ends on their end element as the
    // loop in readXml needs.
    return xmlSkipToEndElement(reader);
}

void OutputResponse::writeBody(QXmlStreamWriter &writer) const
{
    // Attributes can be written only while the response start tag is open, so both come before the
    // first child element.
    writer.writeAttribute(QStringLiteral("source"), m_source);
    writer.writeAttribute(QStringLiteral("channel"), m_channel);
    if (!m_raw.isEmpty())
        writer.writeTextElement(QStringLiteral("raw"), xmlSafeText(QString::fromLatin1(m_raw.toBase64())));
    if (!m_decoded.isEmpty()) {
        writer.writeStartElement(QStringLiteral("decoded"));
        writer.writeCDATA(m_decoded);
        writer.writeEndElement();
    }
}

// ------------------------------------------------------------ DebugOutputResponse

DebugOutputResponse::DebugOutputResponse()
    : OutputResponse(QStringLiteral("debug output"))
{
}

DebugOutputResponse::~DebugOutputResponse() = default;

bool DebugOutputResponse::readChild(QXmlStreamReader &reader)
{
    if (reader.name() == QLatin1String("command")) {
        const QXmlStreamAttributes attributes = reader.attributes();
        m_commandName = attributes.hasAttribute(QLatin1String("name"))
                            ? attributes.value(QLatin1String("name")).toString()
                            : QString();
        // Keeps an empty name apart from a missing one: null means no command was named, and
        // writeBody then leaves the element out.
        if (attributes.hasAttribute(QLatin1String("name")) && m_commandName.isNull())
            m_commandName = QLatin1String("");
        return xmlSkipToEndElement(reader);
    }
    if (reader.name() == QLatin1String("input")) {
        m_input = reader.readElementText();
        if (m_input.isNull())
            m_input = QLatin1String("");
        return true;
    }
    return OutputResponse::readChild(reader);
}

void DebugOutputResponse::writeBody(QXmlStreamWriter &writer) const
{
    // Has to precede the base body, which may already write child elements and so close the start
    // tag.
    writer.writeAttribute(QStringLiteral("debug"), QStringLiteral("yes"));
    OutputResponse::writeBody(writer);
    if (!m_commandName.isNull()) {
        writer.writeStartElement(QStringLiteral("command"));
        writer.writeAttribute(QStringLiteral("name"), m_commandName);
        writer.writeEndElement();
    }
    // Tests for null, not for empty, so an empty input is still written and survives a round trip.
    if (!m_input.isNull()) {
        writer.writeStartElement(QStringLiteral("input"));
        writer.writeCDATA(m_input);
        writer.writeEndElement();
    }
}
