#pragma once

// The answer to the request to send the histograms. It carries nothing of
// its own: the histograms come as histogram blocks.

#include "protocol/replies/responseadaptor.h"

class SendHistogramsResponse : public ResponseAdaptor<SendHistogramsResponse>
{
public:
    SendHistogramsResponse();
    ~SendHistogramsResponse() override;

    // Reads nothing; always succeeds.
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    bool mergeTyped(const Command *command, SendHistogramsResponse *other) override;
};
