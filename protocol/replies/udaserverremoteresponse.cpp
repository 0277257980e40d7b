#include "protocol/replies/udaserverremoteresponse.h"

#include "protocol/replies/responsecreators.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

KYR_REGISTER_RESPONSE("udaserver remote", UdaServerRemoteResponse)

UdaServerRemoteResponse::UdaServerRemoteResponse()
    : Response(QStringLiteral("udaserver remote"))
{
}

UdaServerRemoteResponse::~UdaServerRemoteResponse() = default;

bool UdaServerRemoteResponse::usesStreamReader() const
{
    return true;
}

bool UdaServerRemoteResponse::readXml(QXmlStreamReader &reader, QString *)
{
    // Text and CDATA up to the end tag; a child element ends the text early
    // (an error of the reader). Characters outside Latin-1 are not kept.
    m_payload = reader.readElementText().toLatin1();
    return true;
}

void UdaServerRemoteResponse::writeBody(QXmlStreamWriter &writer) const
{
    writer.writeCDATA(QString::fromLatin1(m_payload));
}
