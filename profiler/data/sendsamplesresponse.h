#pragma once

// The answer to the request to send the samples: the statistics over the
// processes of how many samples each took (the metric "num_samples"). The
// samples themselves come as sample blocks.

#include "profiler/data/scalarmetric.h"
#include "protocol/replies/responseadaptor.h"

class SendSamplesResponse : public ResponseAdaptor<SendSamplesResponse>
{
    Q_DECLARE_TR_FUNCTIONS(SendSamplesResponse)

public:
    // The count 0 at rank -1.
    SendSamplesResponse();
    // One process's count at rank.
    SendSamplesResponse(int rank, int numSamples);
    ~SendSamplesResponse() override;

    ScalarMetric numSamples() const { return m_numSamples; }

    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    void writeBody(QXmlStreamWriter &writer) const override;
    bool mergeTyped(const Command *command, SendSamplesResponse *other) override;

private:
    ScalarMetric m_numSamples;
};
