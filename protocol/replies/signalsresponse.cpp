/*
 * Reads and writes a list of signal descriptions held as XML attributes. readXml fills the same
 * list that writeBody walks, so the order of the signals is kept in both directions.
 */
#include "protocol/replies/signalsresponse.h"

#include "protocol/replies/responsecreators.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

KYR_REGISTER_RESPONSE("signals", SignalsResponse)

SignalsResponse::SignalsResponse()
    : Response(QStringLiteral("signals"))
{
}

SignalsResponse::~SignalsResponse() = default;

bool SignalsResponse::usesStreamReader() const
{
    return true;
}

bool SignalsResponse::readXml(QXmlStreamReader &reader, QString *)
{
    // Runs to the end of the input or the first XML error, not just to the end of one element, so
    // the reader is used up afterwards. Signals read before an error stay in the list.
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("signal"))
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        Signal signal;
        signal.shortName = attributes.value(QLatin1String("shortName")).toString();
        signal.description = attributes.value(QLatin1String("description")).toString();
        signal.defaultDisposition = attributes.value(QLatin1String("defaultDisposition")).toString();
        // Appends, so a second read adds to the signals already held.
        m_signals.append(signal);
    }
    return true;
}

void SignalsResponse::writeBody(QXmlStreamWriter &writer) const
{
    for (const Signal &signal : m_signals) {
        writer.writeStartElement(QStringLiteral("signal"));
        writer.writeAttribute(QStringLiteral("shortName"), signal.shortName);
        writer.writeAttribute(QStringLiteral("description"), signal.description);
        writer.writeAttribute(QStringLiteral("defaultDisposition"), signal.defaultDisposition);
        writer.writeEndElement();
    }
}
