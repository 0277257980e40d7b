#pragma once

// The answer of the samplers' initialisation: whether MPI was wrapped,
// which holds for the job only when it held in every process.

#include "protocol/replies/responseadaptor.h"

class ProfilerSamplerInitResponse : public ResponseAdaptor<ProfilerSamplerInitResponse>
{
public:
    // Wrapped by default.
    ProfilerSamplerInitResponse();
    explicit ProfilerSamplerInitResponse(bool wrappedMpi);
    ~ProfilerSamplerInitResponse() override;

    bool wrappedMpi() const { return m_wrappedMpi; }

    // Only the exact text "yes" reads as wrapped; a missing attribute reads
    // as not wrapped. Always succeeds.
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    void writeBody(QXmlStreamWriter &writer) const override;
    bool mergeTyped(const Command *command, ProfilerSamplerInitResponse *other) override;

private:
    bool m_wrappedMpi = true;
};
