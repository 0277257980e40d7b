/*
 * Wraps a single scalar metric, the sample count, which starts as a placeholder or as one
 * process's value. Reading fills that metric from a "metric" child, and writing and merging pass
 * straight through to it.
 */
#include "profiler/data/sendsamplesresponse.h"

#include "protocol/replies/saxhandler.h"

#include <QXmlStreamReader>

namespace {

// Shared by both constructors, so that a placeholder and a real count carry the same metric name.
const QString numSamplesName = QStringLiteral("num_samples");

} // namespace

SendSamplesResponse::SendSamplesResponse()
    : ResponseAdaptor(QStringLiteral("orq"), QStringLiteral("orq_send_samples_response"))
    , m_numSamples(-1, numSamplesName, MetricValue(qint64(0)))
{
    setMergeAllRequired(true);
}

SendSamplesResponse::SendSamplesResponse(int rank, int numSamples) : SendSamplesResponse()
{
    // Replaces the placeholder the delegated constructor made. The count is widened to qint64, the
    // type the placeholder's 0 has too.
    m_numSamples = ScalarMetric(rank, numSamplesName, MetricValue(qint64(numSamples)));
}

SendSamplesResponse::~SendSamplesResponse() = default;

bool SendSamplesResponse::readXml(QXmlStreamReader &reader, QString *errorText)
{
    while (xmlNextChildElement(reader)) {
        const QString element = reader.name().toString();
        if (element == QLatin1String("metric")) {
            if (!m_numSamples.readXml(reader, errorText)) {
                // The general message is set only when the metric left none, so a more exact one
                // survives; errorText may be null.
                if (errorText && errorText->isEmpty())
                    *errorText = tr("failed to read child metric element");
                return false;
            }
            continue;
        }
        if (!xmlSkipToEndElement(reader)) {
            if (errorText)
                *errorText = tr("failed to read %1 end element").arg(reader.name().toString());
            return false;
        }
    }
    return true;
}

void SendSamplesResponse::writeBody(QXmlStreamWriter &writer) const
{
    m_numSamples.writeXml(writer);
}

bool SendSamplesResponse::mergeTyped(const Command *command, SendSamplesResponse *other)
{
    Q_UNUSED(command);
    m_numSamples.merge(other->m_numSamples);
    return true;
}
