#pragma once

// The answer to the request to send the Torsamp tables. It carries nothing
// of its own: the tables come as position metric table blocks.

#include "protocol/replies/responseadaptor.h"

class SendTorsampTablesResponse : public ResponseAdaptor<SendTorsampTablesResponse>
{
public:
    SendTorsampTablesResponse();
    ~SendTorsampTablesResponse() override;

    // Reads nothing; always succeeds.
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    bool mergeTyped(const Command *command, SendTorsampTablesResponse *other) override;
};
