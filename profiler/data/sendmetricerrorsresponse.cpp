/*
 * Keeps metric errors in three nested maps, filled by the constructor or by reading XML, written
 * back as one flat sequence of elements and merged level by level. The nesting is not in the XML:
 * reading rebuilds it from the ids and type each error carries.
 */
#include "profiler/data/sendmetricerrorsresponse.h"

#include "protocol/replies/saxhandler.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

SendMetricErrorsResponse::SendMetricErrorsResponse()
    : ResponseAdaptor(QStringLiteral("orq"), QStringLiteral("orq_metric_errors_response"))
{
    setMergeAllRequired(true);
}

SendMetricErrorsResponse::SendMetricErrorsResponse(const MetricErrorMap &errors) : SendMetricErrorsResponse()
{
    m_errors = errors;
}

SendMetricErrorsResponse::~SendMetricErrorsResponse() = default;

bool SendMetricErrorsResponse::readXml(QXmlStreamReader &reader, QString *errorText)
{
    // Children with other names are skipped. A failure returns at once and leaves the errors read
    // so far in the map.
    while (xmlNextChildElement(reader)) {
        if (reader.name() == QLatin1String("metric_error")) {
            MetricError error;
            if (!error.readXml(reader, errorText))
                return false;
            // The subscripts create the outer maps that are missing, so the first error of a
            // metric or type needs no case of its own.
            m_errors[error.metricId()][error.errorType()].insert(error.errorId(), error);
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

void SendMetricErrorsResponse::writeBody(QXmlStreamWriter &writer) const
{
    for (const auto &byType : m_errors) {
        for (const auto &byId : byType) {
            for (const MetricError &error : byId)
                error.writeXml(writer);
        }
    }
}

bool SendMetricErrorsResponse::mergeTyped(const Command *command, SendMetricErrorsResponse *other)
{
    Q_UNUSED(command);
    for (auto metric = other->m_errors.cbegin(); metric != other->m_errors.cend(); ++metric) {
        auto here = m_errors.find(metric.key());
        if (here == m_errors.end()) {
            // Nothing is held for this metric, so its whole submap is taken over and the inner
            // levels need no walk; the same shortcut serves a missing type below.
            m_errors.insert(metric.key(), metric.value());
            continue;
        }
        for (auto type = metric.value().cbegin(); type != metric.value().cend(); ++type) {
            auto hereType = here->find(type.key());
            if (hereType == here->end()) {
                here->insert(type.key(), type.value());
                continue;
            }
            // Both sides have this metric and type, so the ids decide. With id 1 here and ids 1
            // and 2 in the other, 1 goes to addRanks and 2 is inserted.
            for (auto id = type.value().cbegin(); id != type.value().cend(); ++id) {
                auto hereError = hereType->find(id.key());
                if (hereError == hereType->end())
                    hereType->insert(id.key(), id.value());
                else
                    hereError->addRanks(id.value());
            }
        }
    }
    return true;
}
