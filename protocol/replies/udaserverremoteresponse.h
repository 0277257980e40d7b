#pragma once

// The backend reply "udaserver remote": an opaque payload that the front
// end passes on without giving it a meaning of its own. The payload is the
// text content of the <response> element (text and CDATA alike), kept as
// Latin-1 bytes, and is written back as one CDATA section.

#include "protocol/replies/response.h"

#include <QByteArray>

class UdaServerRemoteResponse : public Response
{
public:
    UdaServerRemoteResponse();
    ~UdaServerRemoteResponse() override;

    const QByteArray &payload() const { return m_payload; }
    void setPayload(const QByteArray &payload) { m_payload = payload; }

    bool usesStreamReader() const override;
    // Takes the element's text; a child element ends it early. Always true.
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    void writeBody(QXmlStreamWriter &writer) const override;

private:
    QByteArray m_payload;
};
