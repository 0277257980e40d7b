#pragma once

// The backend reply "block": one block of raw bytes, carried hex-encoded in
// a single parameter:
//
//     <response name="block"><parameter name="data" type="QString">00abff</parameter></response>
//
// Read and written in the document form; blocks do not merge.

#include "protocol/replies/response.h"

#include <QByteArray>

class BlockResponse : public Response
{
public:
    // No name until the header is read, empty data.
    BlockResponse();
    ~BlockResponse() override;

    QByteArray data() const { return m_data; }
    void setData(const QByteArray &data) { m_data = data; }

    QDomDocument *toDocument() const override;
    // Needs a "response" element named "block" with at least one "data"
    // parameter (the last one counts).
    bool fromDocument(QDomElement element) override;

    // Two lower-case digits per byte, no separators.
    static QString hexText(const QByteArray &data);
    // Two digits per byte (an odd last digit is ignored). Digits are read by
    // their character codes, so anything but lower-case hexadecimal gives
    // meaningless bytes, never an error.
    static QByteArray fromHexText(const QString &text);

private:
    QByteArray m_data;
};
