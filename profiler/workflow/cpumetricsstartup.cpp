/*
 * Turns the configured target CPU and perf-metrics text into changes to a run's metric
 * definitions, and returns messages, an abort flag and a summary instead of showing anything
 * itself. Input is checked first: the probe result, then the target host, then the specification,
 * which may be a file's content or the argument itself. Only then are definitions changed, so an
 * aborted result leaves them as they were. Enabled legacy PAPI metrics take precedence over the
 * configured events. Otherwise conflicting metrics are disabled before the configured ones are
 * added.
 */
#include "profiler/workflow/cpumetricsstartup.h"

#include <QCoreApplication>
#include <QDir>

#include "portal/portal.h"
#include "profiler/data/cpumetricconfig.h"
#include "profiler/data/metric.h"
#include "profiler/data/metricdefinitions.h"
#include "profiler/orqandquilletcommonargs.h"

namespace {

QString tr(const char *text)
{
    // The context is the workflow class's name, so these free functions look up their texts beside
    // that class's own translations.
    return QCoreApplication::translate("OrqWorkflow", text);
}

// Rejects the configurable perf_event metrics.
class MetricFilterExcludePerf : public MetricDefinitions::MetricFilter
{
public:
    bool accept(const Metric &metric) const override
    {
        // Either prefix alone is enough for refusal: an id such as "com.morvane.metrics.perf.x"
        // gives false, while a PAPI id gives true.
        return !metric.id().startsWith(QLatin1String("com.morvane.metrics.perf."))
            && !metric.id().startsWith(QLatin1String("com.tavik.corveth.metrics.perf_event."));
    }
};

// Rejects the legacy perf and PAPI metrics.
class MetricFilterExcludeLegacyPerfPapi : public MetricDefinitions::MetricFilter
{
public:
    bool accept(const Metric &metric) const override
    {
        // Unlike the filter above, this one lets "com.tavik.corveth.metrics.perf_event." ids
        // through and refuses the PAPI ids instead.
        return !metric.id().startsWith(QLatin1String("com.morvane.metrics.perf."))
            && !metric.id().startsWith(QLatin1String("com.morvane.metrics.papi."));
    }
};

// One PAPI metric that is enabled by default is enough for true; with no metrics at all the answer
// is false.
bool hasLegacyPapiMetricEnabled(const MetricDefinitions &definitions)
{
    const QMap<QString, Metric> metrics = definitions.metricIds();
    for (const Metric &metric : metrics) {
        if (metric.id().startsWith(QLatin1String("com.morvane.metrics.papi.")) && metric.isEnabledByDefault())
            return true;
    }
    return false;
}

} // namespace

CpuMetricsStartup configureCpuMetrics(MetricDefinitions &definitions, const QString &targetCpuId,
                                      const QString &targetProbeFile, const QString &perfMetrics,
                                      const Maybe<PmuProbeResult> &probes)
{
    CpuMetricsStartup result;
    // Captures the result by reference, so messages gathered earlier are kept, and returns a copy
    // that the caller can return in one statement.
    const auto fail = [&result](const QString &text, const QString &details = QString()) {
        result.messages << CpuMetricsStartup::Message{text, details};
        result.aborted = true;
        return result;
    };

    // Both probe checks run even when no target CPU or perf metrics are configured, so a failed
    // probe stops the start-up regardless.
    if (!probes.isValid())
        return fail(tr("Unable to retrive list of target host files : connection to the remote server lost"));
    if (!probes.value().error.isEmpty())
        return fail(tr("Unable retrive list of target host files: %1").arg(probes.value().error));

    CpuMetricConfig specification{QDir(pmuEventsCatalogueDirectory())};
    if (!targetCpuId.isEmpty()
        && !specification.setTargetHost(targetCpuId, findPmuTargetCpu(probes.value().targets, targetProbeFile)))
        return fail(tr("Error in target host cpuid specification string: %1").arg(targetCpuId),
                    specification.errorText());

    if (!perfMetrics.isEmpty()) {
        Portal *portal = Portal::instance();
        QString text;
        QString error;
        // Three outcomes are told apart: 2 aborts with the read error, 0 means the text came from
        // the file, and anything else treats the argument itself as the specification. Having no
        // portal counts as 1, so the argument is then parsed directly.
        const int read = portal ? portal->readTextFile(perfMetrics, text, &error) : 1;
        bool parsed = false;
        if (read == 2)
            return fail(tr("Unable to open file '%1' : %2").arg(perfMetrics, error));
        if (read == 0)
            parsed = specification.setSpecification(text, perfMetrics);
        else
            parsed = specification.setSpecification(perfMetrics, QString());
        // Both values go into one arg() call, so a "%1" or "%2" inside the user's specification is
        // not taken for a placeholder.
        if (!parsed)
            return fail(tr("Error in CPU metrics specification string (target cpuid = %1): %2")
                            .arg(targetCpuId, perfMetrics),
                        specification.errorText());
    }

    QString error;
    // Reached only after the specification has been accepted, so a faulty one aborts the start-up
    // even when PAPI would win. The summary stays empty on this path.
    if (hasLegacyPapiMetricEnabled(definitions)) {
        // The legacy PAPI counters win: the configured perf events are not
        // applied.
        if (!definitions.disableMetrics(MetricFilterExcludePerf(), error))
            result.messages << CpuMetricsStartup::Message{
                tr("%1\nFailed to disable metrics that may conflict with the legacy PAPI metrics, all such CPU "
                   "metrics may be inaccurate")
                    .arg(error),
                QString()};
        return result;
    }
    if (perfMetrics.isEmpty() || specification.isNoRequest())
        return result;
    if (!specification.allEventsSpecified())
        return fail(tr("One or more events are not fully specified (missing type/config code): %1")
                        .arg(specification.eventSummary(false)),
                    specification.errorText());

    // A failure here only adds a message and the start-up goes on. Disabling comes before
    // addMetricsTo(), so it works on the definitions that were already there.
    if (!definitions.disableMetrics(MetricFilterExcludeLegacyPerfPapi(), error))
        result.messages << CpuMetricsStartup::Message{
            tr("%1\nFailed to disable metrics that may conflict with the configurable perf_event metrics, all such "
               "CPU metrics may be inaccurate")
                .arg(error),
            QString()};
    specification.addMetricsTo(definitions);
    CpuMetricsSummary &summary = result.summary;
    summary.fromFile = specification.hasSpecificationFile();
    summary.source = summary.fromFile ? specification.specificationFileName() : specification.specificationText();
    summary.events = specification.eventSummary(false);
    summary.modifiers = specification.flagNames().join(QLatin1String(", "));
    summary.fullSpecification = specification.specificationString();
    return result;
}
