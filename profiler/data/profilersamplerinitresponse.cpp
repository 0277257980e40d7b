/*
 * Carries a single yes/no answer as an XML attribute and combines the answers of several processes
 * with a logical and. The default of true is neutral in that merge, so one negative answer decides
 * the result.
 */
#include "profiler/data/profilersamplerinitresponse.h"

#include "common/replyvocabulary.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace SamplerInitNames = ProfilerNames::ProfilerSamplerInit;

ProfilerSamplerInitResponse::ProfilerSamplerInitResponse()
    : ResponseAdaptor(QStringLiteral("orq"), QStringLiteral("orq_sampler_init"))
{
}

ProfilerSamplerInitResponse::ProfilerSamplerInitResponse(bool wrappedMpi) : ProfilerSamplerInitResponse()
{
    m_wrappedMpi = wrappedMpi;
}

ProfilerSamplerInitResponse::~ProfilerSamplerInitResponse() = default;

bool ProfilerSamplerInitResponse::readXml(QXmlStreamReader &reader, QString *errorText)
{
    Q_UNUSED(errorText);
    // This replaces the member's default, so a reply read without the attribute ends up false
    // although a newly built one is true.
    m_wrappedMpi = reader.attributes().value(SamplerInitNames::wrappedMpi) == SamplerInitNames::wrappedMpiYes;
    return true;
}

void ProfilerSamplerInitResponse::writeBody(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(SamplerInitNames::wrappedMpi, yesNo(m_wrappedMpi));
}

bool ProfilerSamplerInitResponse::mergeTyped(const Command *command, ProfilerSamplerInitResponse *other)
{
    Q_UNUSED(command);
    // Once false the answer stays false, whatever the merge order.
    m_wrappedMpi = m_wrappedMpi && other->m_wrappedMpi;
    return true;
}
