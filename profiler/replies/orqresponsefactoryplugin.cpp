/*
 * Turns a reply element name into a new reply object by scanning one constant table of name and
 * creator pairs. createResponse returns what the first matching row creates, and responseNames
 * lists the names from the same table, so what is listed and what can be made stay in step.
 * Supporting another reply takes its header and one row. The plug-in keeps no state of its own, so
 * its methods may be called in any order.
 */
#include "profiler/replies/orqresponsefactoryplugin.h"

#include "profiler/replies/histogramblockresponse.h"
#include "profiler/replies/positionmetrictableblockresponse.h"
#include "profiler/replies/profilerplayresponse.h"
#include "profiler/replies/profilerprogressresponse.h"
#include "profiler/replies/profilersamplerinitresponse.h"
#include "profiler/replies/sampleblockresponse.h"
#include "profiler/replies/sendhistogramsresponse.h"
#include "profiler/replies/sendmetricerrorsresponse.h"
#include "profiler/replies/sendmetricscollectedattheendresponse.h"
#include "profiler/replies/sendsamplesresponse.h"
#include "profiler/replies/sendtorsamptablesresponse.h"

namespace {

using Creator = Response *(*)();

// Gives each reply class a plain function of one common type, so that different classes fit into
// the same table column. T must derive from Response and have a constructor without arguments.
template <typename T>
Response *create()
{
    return new T;
}

struct Row
{
    const char *name;
    Creator creator;
};

// The profiler's replies, compared in this order.
const Row rows[] = {
    {"orq_play_response", create<ProfilerPlayResponse>},
    {"orq_progress_response", create<ProfilerProgressResponse>},
    {"orq_send_samples_response", create<SendSamplesResponse>},
    {"orq_send_histograms_response", create<SendHistogramsResponse>},
    {"orq_send_external_metrics_response", create<SendMetricsCollectedAtTheEndResponse>},
    {"orq_metric_errors_response", create<SendMetricErrorsResponse>},
    {"orq_sampler_init", create<ProfilerSamplerInitResponse>},
    {"orq_sample_block_response", create<SampleBlockResponse>},
    {"orq_histogram_block_response", create<HistogramBlockResponse>},
    {"orq_send_position_metric_block_response", create<PositionMetricTableBlockResponse>},
    {"orq_send_torsamp_tables_response", create<SendTorsampTablesResponse>},
};

} // namespace

OrqResponseFactoryPlugin::OrqResponseFactoryPlugin() = default;

Response *OrqResponseFactoryPlugin::createResponse(const QString &name)
{
    for (const Row &row : rows) {
        // The first match wins, so a second row with the same name would never be reached.
        if (name == QLatin1String(row.name))
            return row.creator();
    }
    return nullptr;
}

bool OrqResponseFactoryPlugin::handlesNamespace(const QString &rns)
{
    return rns == QLatin1String("orq");
}

void OrqResponseFactoryPlugin::initialise() {}

QStringList OrqResponseFactoryPlugin::responseNames()
{
    QStringList names;
    for (const Row &row : rows)
        names.append(QLatin1String(row.name));
    return names;
}
