#pragma once

// The errors and warnings that metric sources reported, keyed by metric id,
// error type and error id. Parts of the job merge by uniting the ranks of
// the same error.

#include "profiler/data/metricerror.h"
#include "protocol/replies/responseadaptor.h"

#include <QMap>

using MetricErrorMap = QMap<QString, QMap<MetricError::ErrorType, QMap<qint32, MetricError>>>;

class SendMetricErrorsResponse : public ResponseAdaptor<SendMetricErrorsResponse>
{
    Q_DECLARE_TR_FUNCTIONS(SendMetricErrorsResponse)

public:
    SendMetricErrorsResponse();
    explicit SendMetricErrorsResponse(const MetricErrorMap &errors);
    ~SendMetricErrorsResponse() override;

    MetricErrorMap errors() const { return m_errors; }

    // A later error under the same three keys replaces an earlier one.
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    // Ordered by metric id, error type and error id.
    void writeBody(QXmlStreamWriter &writer) const override;
    // Errors only the other has are copied; the same error unites its ranks
    // and keeps this side's message.
    bool mergeTyped(const Command *command, SendMetricErrorsResponse *other) override;

private:
    MetricErrorMap m_errors;
};
