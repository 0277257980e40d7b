// The CPU metric configuration of a run's start-up: the configured target
// host and perf-metrics selection become metrics of the run's definitions,
// metrics that would count the same hardware events twice are disabled,
// and the summary of what was configured is kept for the configuration
// summary.

#include "profiler/workflow/orqworkflow.h"

#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "config/orqconfig.h"
#include "gui/mainwindow.h"
#include "gui/messageboxes.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "profiler/data/cpumetricconfig.h"
#include "profiler/data/metric.h"
#include "profiler/data/pmuproberesult.h"
#include "profiler/orqandquilletcommonargs.h"

#include <QDir>

namespace {

// Rejects the configurable perf_event metrics, which the legacy PAPI
// metrics would count again.
class MetricFilterExcludePerf : public MetricDefinitions::MetricFilter
{
public:
    bool accept(const Metric &metric) const override
    {
        return !metric.id().startsWith(QLatin1String("com.morvane.metrics.perf."))
            && !metric.id().startsWith(QLatin1String("com.tavik.corveth.metrics.perf_event."));
    }
};

// Rejects the legacy perf and PAPI metrics, which a configured perf_event
// selection would count again.
class MetricFilterExcludeLegacyPerfPapi : public MetricDefinitions::MetricFilter
{
public:
    bool accept(const Metric &metric) const override
    {
        return !metric.id().startsWith(QLatin1String("com.morvane.metrics.perf."))
            && !metric.id().startsWith(QLatin1String("com.morvane.metrics.papi."));
    }
};

void showCritical(const QString &text, const QString &details = QString())
{
    criticalBox(MainWindow::instance(), MorvaneTool::currentProductName(), text, details);
}

bool legacyPapiEnabledByDefault(const MetricDefinitions &definitions)
{
    const QMap<QString, Metric> metrics = definitions.metricIds();
    for (auto it = metrics.cbegin(); it != metrics.cend(); ++it) {
        if (it.key().startsWith(QLatin1String("com.morvane.metrics.papi.")) && it->isEnabledByDefault())
            return true;
    }
    return false;
}

// The probed target hosts; false after the failure was shown.
bool readTargetHosts(QList<PmuTargetCpu> &targets)
{
    Portal *portal = Portal::instance();
    PortalUtils *utils = portal ? portal->portalUtils() : nullptr;
    const Maybe<PmuProbeResult> probes = utils ? utils->getPmuProbes() : Maybe<PmuProbeResult>();
    if (!probes.isValid()) {
        showCritical(OrqWorkflow::tr(
            "Unable to retrive list of target host files : connection to the remote server lost"));
        return false;
    }
    if (!probes.value().error.isEmpty()) {
        showCritical(OrqWorkflow::tr("Unable retrive list of target host files: %1").arg(probes.value().error));
        return false;
    }
    targets = probes.value().targets;
    return true;
}

// The configured selection, read from the file it names or taken as the
// description itself; false after the failure was shown.
bool readSelection(CpuMetricConfig &specification, const QString &perfMetrics, const QString &cpuId)
{
    QString text;
    QString error;
    const int read = Portal::instance()->readTextFile(perfMetrics, text, &error);
    if (read == 2) {
        showCritical(OrqWorkflow::tr("Unable to open file '%1' : %2").arg(perfMetrics, error));
        return false;
    }
    const bool parsed = read == 0 ? specification.setSpecification(text, perfMetrics)
                                  : specification.setSpecification(perfMetrics, QString());
    if (!parsed) {
        showCritical(OrqWorkflow::tr("Error in CPU metrics specification string (target cpuid = %1): %2")
                         .arg(cpuId, perfMetrics),
                     specification.errorText());
        return false;
    }
    return true;
}

CpuMetricsSummary summaryOf(const CpuMetricConfig &specification)
{
    CpuMetricsSummary summary;
    summary.fromFile = specification.hasSpecificationFile();
    summary.source = summary.fromFile ? specification.specificationFileName() : specification.specificationText();
    summary.events = specification.eventSummary(false);
    summary.modifiers = specification.flagNames().join(QStringLiteral(", "));
    summary.fullSpecification = specification.specificationString();
    return summary;
}

} // namespace

bool OrqWorkflow::configureCpuMetrics()
{
    m_cpuMetricsSummary = CpuMetricsSummary();
    const KyrConfig *config = KyrConfig::instance();
    const OrqConfig *orqConfig = config ? config->orqConfig() : nullptr;
    const QString cpuId = orqConfig ? orqConfig->targetHostCpuId() : QString();
    const QString probeFile = orqConfig ? orqConfig->targetHostProbeFile() : QString();
    const QString perfMetrics = orqConfig ? orqConfig->perfMetricsString() : QString();
    CpuMetricConfig specification{QDir(pmuEventsCatalogueDirectory())};

    QList<PmuTargetCpu> targets;
    bool ok = readTargetHosts(targets);
    if (ok && !cpuId.isEmpty() && !specification.setTargetHost(cpuId, findPmuTargetCpu(targets, probeFile))) {
        showCritical(tr("Error in target host cpuid specification string: %1").arg(cpuId), specification.errorText());
        ok = false;
    }
    if (ok && !perfMetrics.isEmpty())
        ok = readSelection(specification, perfMetrics, cpuId);
    if (!ok) {
        emit startupAborted();
        return false;
    }

    // Legacy PAPI metrics that are on by default win over any perf_event
    // selection.
    QString error;
    if (legacyPapiEnabledByDefault(m_metricDefinitions)) {
        if (!m_metricDefinitions.disableMetrics(MetricFilterExcludePerf(), error))
            showCritical(tr("%1\nFailed to disable metrics that may conflict with the legacy PAPI metrics, all such "
                            "CPU metrics may be inaccurate")
                             .arg(error));
        return true;
    }
    if (perfMetrics.isEmpty())
        return true;
    if (!specification.allEventsSpecified()) {
        showCritical(tr("One or more events are not fully specified (missing type/config code): %1")
                         .arg(specification.eventSummary(false)),
                     specification.errorText());
        emit startupAborted();
        return false;
    }
    if (!m_metricDefinitions.disableMetrics(MetricFilterExcludeLegacyPerfPapi(), error))
        showCritical(tr("%1\nFailed to disable metrics that may conflict with the configurable perf_event metrics, "
                        "all such CPU metrics may be inaccurate")
                         .arg(error));
    specification.addMetricsTo(m_metricDefinitions);
    m_cpuMetricsSummary = summaryOf(specification);
    return true;
}
