/*
 * Reads and writes one output line as a "block" element, with the rank set left out when empty and
 * restored as an empty set when absent.
 */
#include "protocol/replies/outputline.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

bool OutputLine::readXml(QXmlStreamReader &reader, QString *errorText)
{
    // Must come before readElementText, which leaves the start element and its attributes behind.
    const QXmlStreamAttributes attributes = reader.attributes();
    channel = attributes.value(QLatin1String("channel")).toString();
    processes = attributes.hasAttribute(QLatin1String("ranks"))
                    ? ProcessSet(attributes.value(QLatin1String("ranks")).toString())
                    : ProcessSet();
    // A child element makes the reader report an error.
    text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    // On failure the channel and processes have already been overwritten, so the line must not be
    // used after false.
    if (reader.hasError()) {
        if (errorText)
            *errorText = reader.errorString();
        return false;
    }
    return true;
}

void OutputLine::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("block"));
    writer.writeAttribute(QStringLiteral("channel"), channel);
    if (!processes.isEmpty())
        writer.writeAttribute(QStringLiteral("ranks"), processes.toString());
    writer.writeCharacters(text);
    writer.writeEndElement();
}
