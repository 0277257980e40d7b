#include "protocol/replies/linemapresponse.h"

#include "protocol/replies/responsecreators.h"
#include "protocol/replies/saxhandler.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

KYR_REGISTER_RESPONSE("line map", LineMapResponse)

LineMapResponse::LineMapResponse()
    : Response(QStringLiteral("line map"))
{
}

LineMapResponse::~LineMapResponse() = default;

void LineMapResponse::setLines(const ProcessSet &lines)
{
    m_lines = lines;
    m_valid = true;
}

bool LineMapResponse::usesStreamReader() const
{
    return true;
}

bool LineMapResponse::readXml(QXmlStreamReader &reader, QString *)
{
    while (xmlNextChildElement(reader)) {
        if (reader.name() == QLatin1String("lines"))
            setLines(ProcessSet(reader.readElementText()));
        else if (!xmlSkipToEndElement(reader))
            return false;
    }
    return !reader.hasError();
}

void LineMapResponse::writeBody(QXmlStreamWriter &writer) const
{
    if (m_valid)
        writer.writeTextElement(QStringLiteral("lines"), m_lines.toString());
}
