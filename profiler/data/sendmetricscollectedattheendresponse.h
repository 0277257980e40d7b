#pragma once

// The metrics collected once at the end of a run rather than sampled: the
// MPI call metrics and the backend's self-profile datapoints, each a
// metric bundle that merges over the parts of the job.

#include "profiler/data/mpicallmetricbundle.h"
#include "profiler/data/selfprofiledatapointbundle.h"
#include "protocol/replies/responseadaptor.h"

class SendMetricsCollectedAtTheEndResponse : public ResponseAdaptor<SendMetricsCollectedAtTheEndResponse>
{
public:
    SendMetricsCollectedAtTheEndResponse();
    ~SendMetricsCollectedAtTheEndResponse() override;

    MpiCallMetricBundle mpiCallMetrics() const { return m_mpiCallMetrics; }
    SelfProfileDatapointBundle selfProfileDatapoints() const { return m_selfProfileDatapoints; }
    void setMpiCallMetrics(const MpiCallMetricBundle &bundle) { m_mpiCallMetrics = bundle; }
    void setSelfProfileDatapoints(const SelfProfileDatapointBundle &bundle) { m_selfProfileDatapoints = bundle; }

    // Bundles of other kinds are skipped with a warning, other children
    // silently; a bundle read twice keeps the later one.
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    void writeBody(QXmlStreamWriter &writer) const override;
    bool mergeTyped(const Command *command, SendMetricsCollectedAtTheEndResponse *other) override;

private:
    MpiCallMetricBundle m_mpiCallMetrics;
    SelfProfileDatapointBundle m_selfProfileDatapoints;
};
