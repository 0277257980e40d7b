/*
 * Holds two metric bundles side by side and passes reading, writing and merging on to them. When
 * reading, the bundle_name attribute picks the member that parses the element, so the bundles may
 * come in either order; writing has a fixed order.
 */
#include "profiler/data/sendmetricscollectedattheendresponse.h"

#include "protocol/replies/saxhandler.h"

#include <QXmlStreamReader>

SendMetricsCollectedAtTheEndResponse::SendMetricsCollectedAtTheEndResponse()
    : ResponseAdaptor(QStringLiteral("orq"), QStringLiteral("orq_send_external_metrics_response"))
{
    setMergeAllRequired(true);
}

SendMetricsCollectedAtTheEndResponse::~SendMetricsCollectedAtTheEndResponse() = default;

bool SendMetricsCollectedAtTheEndResponse::readXml(QXmlStreamReader &reader, QString *errorText)
{
    while (xmlNextChildElement(reader)) {
        if (reader.name() != MetricBundleNames::bundle()) {
            xmlSkipToEndElement(reader);
            continue;
        }
        // Taken before a bundle's own readXml moves the reader on, since the attributes belong to
        // the current start element.
        const QString kind = reader.attributes().value(QLatin1String("bundle_name")).toString();
        bool ok = false;
        if (kind == MpiCallMetricBundle::bundleName()) {
            ok = m_mpiCallMetrics.readXml(reader, errorText);
        } else if (kind == SelfProfileDatapointBundle::bundleName()) {
            ok = m_selfProfileDatapoints.readXml(reader, errorText);
        } else {
            qWarning("Skipping unexpected non-sampled metric bundle: %s", qPrintable(kind));
            // An unknown kind is no error by itself: the read fails here only when the end of the
            // bundle element cannot be read.
            ok = xmlReadEndElement(reader, MetricBundleNames::bundle(), errorText);
        }
        if (!ok)
            return false;
    }
    return true;
}

void SendMetricsCollectedAtTheEndResponse::writeBody(QXmlStreamWriter &writer) const
{
    // Both bundles are handed the writer whether or not they were set or read.
    m_mpiCallMetrics.writeXml(writer);
    m_selfProfileDatapoints.writeXml(writer);
}

bool SendMetricsCollectedAtTheEndResponse::mergeTyped(const Command *command,
                                                      SendMetricsCollectedAtTheEndResponse *other)
{
    Q_UNUSED(command);
    // Each bundle merges only with its counterpart, so neither result depends on the other.
    m_mpiCallMetrics.merge(other->m_mpiCallMetrics);
    m_selfProfileDatapoints.merge(other->m_selfProfileDatapoints);
    return true;
}
