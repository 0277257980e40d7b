/*
 * Turns the profile behind a ProfileExportSource into one JSON tree and then into text.
 * buildDocument() checks once that there is a source with a profile, then joins two halves:
 * samplesObject() for data per window and infoObject() for facts of the whole run. The helpers
 * fetch the profile again from the source and do not test it, so they rely on that check having
 * passed. Arrays in the samples half run parallel: index i stands for window i throughout.
 */
#include "profiler/data/profile/profilejsonexporter.h"

#include "profiler/data/metricvalue.h"
#include "profiler/data/profile/glyphs/cputimeglyphdata.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/categories/applicationactivitycategoryphylum.h"
#include "profiler/gui/categories/categoryshares.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace {

// The whole-run metrics the run information always names.
const char *const runMetricNames[] = {
    "memory_per_node",       "num_cores_per_node", "nvidia_gpus_count", "nvidia_total_memory",
    "rocm.gpus_count",       "rocm.gpu_total_memory", "wchar_total",    "rchar_total",
    "num_omp_threads_per_process",
};

// The categories a main thread never spends time in.
const char *const notOnMainThread[] = {"pthreads", "mpi_worker", "mpi_monitor", "openmp_monitor"};

// These values are handed to the source's activityGlyphData() as plain integers, so they have to
// agree with the numbering that interface documents.
enum ActivityKind { PthreadsKind = 1, OpenMpKind = 2, MainThreadKind = 3 };

// Compares the whole id and is case-sensitive, so an id that merely contains one of the names is
// kept.
bool leftOutOfMainThread(const QString &id)
{
    for (const char *name : notOnMainThread)
        if (id == QLatin1String(name))
            return true;
    return false;
}

// Values pass through double, the number type of JSON, so integers above 2^53 can lose their last
// digits.
QJsonObject statisticsObject(const ScalarMetric &metric)
{
    QJsonObject object;
    object.insert(QStringLiteral("max"), metric.max().toDouble());
    object.insert(QStringLiteral("min"), metric.min().toDouble());
    object.insert(QStringLiteral("mean"), metric.mean().toDouble());
    object.insert(QStringLiteral("var"), metric.variance().toDouble());
    object.insert(QStringLiteral("sum"), metric.sum().toDouble());
    return object;
}

} // namespace

ProfileJsonExporter::ProfileJsonExporter(const ProfileExportSource *source) : m_source(source) {}

QByteArray ProfileJsonExporter::toJson() const
{
    return QJsonDocument(buildDocument()).toJson(QJsonDocument::Indented);
}

// Without a source or a loaded profile the result is an empty object, with neither "samples" nor
// "info". The public helpers called directly need both to be present.
QJsonObject ProfileJsonExporter::buildDocument() const
{
    QJsonObject document;
    if (!m_source || !m_source->profilerData())
        return document;
    document.insert(QStringLiteral("samples"), samplesObject());
    document.insert(QStringLiteral("info"), infoObject());
    return document;
}

QJsonObject ProfileJsonExporter::samplesObject() const
{
    const ProfilerData *profile = m_source->profilerData();
    QJsonObject samples;
    samples.insert(QStringLiteral("count"), profile->numSampleWindows());
    samples.insert(QStringLiteral("window_start_offsets"), windowStartOffsets());
    samples.insert(QStringLiteral("metrics"), timeMetricsObject());

    // A kind that was not detected leaves its key out altogether instead of giving an empty
    // object; "main_thread" is written in every case.
    QJsonObject activity;
    if (profile->hasThreadActivity())
        activity.insert(QStringLiteral("pthreads"), activityObject(activitySeries(PthreadsKind)));
    if (m_source->hasOmp())
        activity.insert(QStringLiteral("openmp"), activityObject(activitySeries(OpenMpKind)));
    activity.insert(QStringLiteral("main_thread"), activityObject(activitySeries(MainThreadKind)));
    samples.insert(QStringLiteral("activity"), activity);
    return samples;
}

QJsonObject ProfileJsonExporter::infoObject() const
{
    const ProfilerData *profile = m_source->profilerData();
    QJsonObject info;
    insertTextOrNull(QStringLiteral("command_line"), profile->commandLine(), info);
    insertTextOrNull(QStringLiteral("machine"), profile->launchHost(), info);
    info.insert(QStringLiteral("number_of_nodes"), profile->numNodes());
    info.insert(QStringLiteral("number_of_processes"), profile->numProcesses());
    info.insert(QStringLiteral("profiled_ranks"), profile->profiledRanks());
    info.insert(QStringLiteral("start_time"), profile->startTime().toString(Qt::ISODate));
    // The cast picks the double constructor; a quint64 alone would be ambiguous among QJsonValue's
    // numeric constructors.
    info.insert(QStringLiteral("runtime"), double(profile->runtimeMs()));
    info.insert(QStringLiteral("create_version"), profile->orqVersion());
    // Empty notes leave the key out, unlike the command line and machine above, which become null.
    if (!profile->notes().isEmpty())
        info.insert(QStringLiteral("notes"), profile->notes());

    // Each listed name gets a key, null when the run did not measure it, so readers can count on a
    // fixed set of members here.
    QJsonObject metrics;
    for (const char *name : runMetricNames)
        runMetricObject(QString::fromLatin1(name), metrics);
    info.insert(QStringLiteral("metrics"), metrics);
    return info;
}

// Offsets in seconds, derived from sampleTimeMs(): a window starting 1500 ms into sampling gives
// 1.5. Without a "runtime_ms" metric they are all 0.
QJsonArray ProfileJsonExporter::windowStartOffsets() const
{
    const ProfilerData *profile = m_source->profilerData();
    QJsonArray offsets;
    for (int i = 0; i < profile->numSampleWindows(); ++i)
        offsets.append(double(profile->sampleTimeMs(i)) / 1000.0);
    return offsets;
}

QJsonObject ProfileJsonExporter::timeMetricsObject() const
{
    const ProfilerData *profile = m_source->profilerData();
    const MetricDefinitions definitions = profile->metricDefinitions();
    const QMap<QString, Metric> timeMetrics = definitions.timeDomainMetrics();
    QJsonObject metrics;
    // A null error text means no error is recorded. The test is isNull() and not isEmpty(), so a
    // metric whose recorded message is empty text is still left out.
    for (auto it = timeMetrics.constBegin(); it != timeMetrics.constEnd(); ++it)
        if (profile->metricErrorText(it.key()).isNull())
            metrics.insert(it.key(), metricSeries(it.key()));
    return metrics;
}

QJsonObject ProfileJsonExporter::metricSeries(const QString &id) const
{
    const ProfilerData *profile = m_source->profilerData();
    QJsonArray mins;
    QJsonArray maxs;
    QJsonArray means;
    QJsonArray vars;
    QJsonArray sums;
    // A window lacking the metric yields the profile's empty metric, so it still appends one entry
    // to each array and later windows do not shift.
    for (int i = 0; i < profile->numSampleWindows(); ++i) {
        const ScalarMetric &metric = profile->sampleScalarMetric(i, id);
        mins.append(metric.min().toDouble());
        maxs.append(metric.max().toDouble());
        means.append(metric.mean().toDouble());
        vars.append(metric.variance().toDouble());
        sums.append(metric.sum().toDouble());
    }
    return QJsonObject{{QStringLiteral("mins"), mins},
                       {QStringLiteral("maxs"), maxs},
                       {QStringLiteral("means"), means},
                       {QStringLiteral("vars"), vars},
                       {QStringLiteral("sums"), sums}};
}

// Collects the categories first, then walks the windows and appends one share per category, so the
// vectors stay aligned with the window offsets.
QMap<QString, QVector<double>> ProfileJsonExporter::activitySeries(int kind) const
{
    const ProfilerData *profile = m_source->profilerData();
    const CpuTimeGlyphData glyph = m_source->activityGlyphData(kind);

    QVector<CategoryRef> categories;
    for (CategoryRef category : ApplicationActivityCategoryPhylum::instance()->displayTable()) {
        if (!category)
            continue; // a separator between groups of lines
        if (kind == MainThreadKind && leftOutOfMainThread(categoryId(category)))
            continue;
        categories.append(category);
    }

    // Seeding each id with an empty vector keeps the categories in the output even when the
    // profile has no windows.
    QMap<QString, QVector<double>> series;
    for (CategoryRef category : qAsConst(categories))
        series.insert(categoryId(category), {});
    for (int i = 0; i < profile->numSampleWindows(); ++i) {
        // Both are made anew for each window; carried over, they would mix in the shares of
        // earlier windows.
        CategoryShares shares;
        float covered = 0;
        // The range from i to i takes in a single bin, and `covered` receives the part of it that
        // the accumulated data account for.
        CategoryShares::accumulate(shares, glyph.bins, glyph.binCount(), glyph.expectedSamples,
                                   glyph.categoryInfo(), i, i, &covered);
        for (CategoryRef category : qAsConst(categories)) {
            // Rescales to the covered part: a share of 0.3 where 0.6 is covered becomes 0.5. If
            // nothing is covered the division by zero gives a value that is not finite, which the
            // JSON text shows as null.
            const float share = shares.share(category) / covered;
            series[categoryId(category)].append(double(share));
        }
    }
    return series;
}

QJsonObject ProfileJsonExporter::activityObject(const QMap<QString, QVector<double>> &series)
{
    QJsonObject object;
    for (auto it = series.constBegin(); it != series.constEnd(); ++it) {
        QJsonArray values;
        for (double value : it.value())
            values.append(value);
        object.insert(it.key(), values);
    }
    return object;
}

// Asks hasMetric() first because wholeRunMetric() answers an unknown name with an empty metric,
// whose statistics would look like measured values.
void ProfileJsonExporter::runMetricObject(const QString &name, QJsonObject &object) const
{
    const ProfilerData *profile = m_source->profilerData();
    if (!profile->hasMetric(name))
        object.insert(name, QJsonValue::Null);
    else
        object.insert(name, statisticsObject(profile->wholeRunMetric(name)));
}

// Null and empty strings both count as missing, so a reader meets either real text or null, not
// "".
void ProfileJsonExporter::insertTextOrNull(const QString &key, const QString &text, QJsonObject &object)
{
    if (text.isEmpty())
        object.insert(key, QJsonValue::Null);
    else
        object.insert(key, text);
}
