/*
 * Keeps metrics, groups, sources and configuration contents in id-keyed maps, converts them to and
 * from one variant map, and narrows the choice of metrics. The variant map is the common form: the
 * stream operators and the equality test of the class both go through it. Choosing works by
 * switching metrics on or off and then asking each one whether the switch took effect, because a
 * metric's own mode can overrule it. Sources follow the metrics: disableMetrics() prunes those
 * left unused, while the functions that work by name leave them alone. A pruned source does not
 * come back when a metric is enabled later, so enabling has to come before pruning.
 */
#include "profiler/data/metricdefinitions.h"

#include "common/wirestream.h"
#include "libs/util/pathstring.h"

#include <QFileInfo>

#include <mutex>


namespace {

// toVariantMap() and fromVariantMap() share these keys. A changed key makes maps written with the
// old one read as if the entry were missing, without an error.
const QString keyMetrics = QStringLiteral("metrics");
const QString keyGroups = QStringLiteral("groups");
const QString keySources = QStringLiteral("sources");
const QString keyConfigs = QStringLiteral("configs");
const QString keyIndexForNewMetric = QStringLiteral("indexForNewMetric");
const QString keySystemArch = QStringLiteral("mSystemArch");
const QString keyProcessorType = QStringLiteral("mProcessorType");
const QString keyTargetCpuId = QStringLiteral("mTargetCpuId");

// The texts of the processor types, by value.
const char *const processorTypeTexts[] = {"Power8", "Power9", "KNL", "Unknown"};

// A map entry as a map: a map as it is, any other associative value walked
// with its keys as strings, anything else empty.
QVariantMap asMap(const QVariant &value)
{
    return value.canConvert<QVariantMap>() ? value.value<QVariantMap>() : QVariantMap();
}

} // namespace

QString MetricDefinitions::processorTypeText(ProcessorType type)
{
    const int index = int(type);
    // Any number outside 0 to 3 falls back to the last text, so 7 and -1 both give "Unknown" and
    // never index past the table.
    return QLatin1String(processorTypeTexts[index >= 0 && index <= 3 ? index : 3]);
}

MetricDefinitions::ProcessorType MetricDefinitions::processorTypeFromText(const QString &text)
{
    // Stops before the fourth text: "Unknown" needs no match of its own, since it is also the
    // result for everything unmatched.
    for (int index = 0; index < 3; ++index)
        if (text == QLatin1String(processorTypeTexts[index]))
            return ProcessorType(index);
    return Unknown;
}

MetricDefinitions::MetricDefinitions() = default;

int MetricDefinitions::addMetric(const Metric &metric)
{
    // The index is set on a copy, so whatever index the caller's metric carries is ignored. With
    // the counter at 5 the stored metric gets 5 and the counter becomes 6. Replacing an id also
    // takes a fresh index; the replaced one is not handed out again.
    Metric stored = metric;
    const int index = int(mIndexForNewMetric);
    stored.setIndex(index);
    ++mIndexForNewMetric;
    mMetrics.insert(stored.id(), stored);
    return index;
}

bool MetricDefinitions::addMetricGroup(const MetricGroup &group)
{
    if (mGroups.contains(group.id()))
        return false;
    mGroups.insert(group.id(), group);
    return true;
}

bool MetricDefinitions::addSource(const MetricSource &source)
{
    if (mSources.contains(source.id()))
        return false;
    mSources.insert(source.id(), source);
    return true;
}

// The pointer leads into mMetrics. Do not keep it across a call that changes the metrics or beyond
// the life of this object.
const Metric *MetricDefinitions::findMetric(const QString &id) const
{
    const auto it = mMetrics.constFind(id);
    return it == mMetrics.constEnd() ? nullptr : &it.value();
}

QMap<QString, Metric> MetricDefinitions::timeDomainMetrics() const
{
    QMap<QString, Metric> metrics;
    for (auto it = mMetrics.constBegin(); it != mMetrics.constEnd(); ++it)
        if (it.value().domain() == QLatin1String("time"))
            metrics.insert(it.key(), it.value());
    return metrics;
}

// Affects only what is read afterwards: groups already stored are not filtered again for the new
// target.
void MetricDefinitions::setSystemArch(const QString &systemArch, ProcessorType processorType)
{
    mSystemArch = systemArch;
    mProcessorType = processorType;
}

QVariantMap MetricDefinitions::toVariantMap() const
{
    QVariantMap metrics;
    for (auto it = mMetrics.constBegin(); it != mMetrics.constEnd(); ++it)
        metrics.insert(it.key(), it.value().toVariantMap());
    QVariantMap groups;
    for (auto it = mGroups.constBegin(); it != mGroups.constEnd(); ++it)
        groups.insert(it.key(), it.value().toVariantMap());
    QVariantMap sources;
    for (auto it = mSources.constBegin(); it != mSources.constEnd(); ++it)
        sources.insert(it.key(), it.value().toVariantMap());
    // File contents are arbitrary bytes; Base64 keeps them plain ASCII inside the map, and
    // fromVariantMap() decodes them again.
    QVariantMap configs;
    for (auto it = mConfigs.constBegin(); it != mConfigs.constEnd(); ++it)
        configs.insert(it.key(), it.value().toBase64());
    // The counter travels as decimal text, which toUInt() turns back into a number. Since
    // operator== compares these maps, a field left out here is also ignored by the comparison.
    return {{keyMetrics, metrics},
            {keyGroups, groups},
            {keySources, sources},
            {keyConfigs, configs},
            {keyIndexForNewMetric, QString::number(mIndexForNewMetric)},
            {keySystemArch, mSystemArch},
            {keyProcessorType, processorTypeText(mProcessorType)},
            {keyTargetCpuId, mTargetCpuId}};
}

MetricDefinitions MetricDefinitions::fromVariantMap(const QVariantMap &map)
{
    MetricDefinitions definitions;
    // A missing or unreadable counter gives 0; the loop over the metrics then raises it as far as
    // needed.
    definitions.mIndexForNewMetric = map.value(keyIndexForNewMetric).toUInt();

    const QVariantMap metrics = asMap(map.value(keyMetrics));
    for (auto it = metrics.constBegin(); it != metrics.constEnd(); ++it) {
        const Metric metric = Metric::fromVariantMap(asMap(it.value()));
        // The key of the outer map decides the id under which an entry is found; the entry's own
        // id is not compared with it. The same holds for groups and sources.
        definitions.mMetrics.insert(it.key(), metric);
        // A map without the counter, or with a stale one, must not let a
        // later metric take an index already in use.
        if (metric.index() >= 0)
            definitions.mIndexForNewMetric = qMax(definitions.mIndexForNewMetric, quint32(metric.index()) + 1);
    }
    const QVariantMap groups = asMap(map.value(keyGroups));
    for (auto it = groups.constBegin(); it != groups.constEnd(); ++it)
        definitions.mGroups.insert(it.key(), MetricGroup::fromVariantMap(asMap(it.value())));
    const QVariantMap sources = asMap(map.value(keySources));
    for (auto it = sources.constBegin(); it != sources.constEnd(); ++it)
        definitions.mSources.insert(it.key(), MetricSource::fromVariantMap(asMap(it.value())));
    const QVariantMap configs = asMap(map.value(keyConfigs));
    for (auto it = configs.constBegin(); it != configs.constEnd(); ++it)
        definitions.mConfigs.insert(it.key(), QByteArray::fromBase64(it.value().toByteArray()));

    definitions.mSystemArch = map.value(keySystemArch).toString();
    definitions.mTargetCpuId = map.value(keyTargetCpuId).toString();
    definitions.mProcessorType = processorTypeFromText(map.value(keyProcessorType).toString());
    return definitions;
}

QDataStream &operator<<(QDataStream &stream, const MetricDefinitions &definitions)
{
    return stream << definitions.toVariantMap();
}

QDataStream &operator>>(QDataStream &stream, MetricDefinitions &definitions)
{
    QVariantMap map;
    Wire::read(stream, map);
    // The map may be incomplete after a failed read, so the target is assigned only on a good
    // status and otherwise keeps its old value.
    if (stream.status() == QDataStream::Ok)
        definitions = MetricDefinitions::fromVariantMap(map);
    return stream;
}

void registerMetricDefinitionsType()
{
    // call_once makes concurrent first calls wait until both registrations are done. The stream
    // operators must be registered before a QVariant holding this type can be streamed.
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<MetricDefinitions>("MetricDefinitions");
        qRegisterMetaTypeStreamOperators<MetricDefinitions>("MetricDefinitions");
    });
}

// ---------------------------------------------------------------- choosing metrics

const QSet<QString> &MetricDefinitions::coreMetricNames()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid until
    // the static objects are destroyed. These are exact metric ids; one that names no loaded
    // metric has no effect on the filter.
    static const QSet<QString> names{
        QStringLiteral("instr_fp"), QStringLiteral("instr_int"), QStringLiteral("instr_mem"),
        QStringLiteral("instr_implicit_mem"), QStringLiteral("instr_scalar_fp"), QStringLiteral("instr_scalar_int"),
        QStringLiteral("instr_vector_fp"), QStringLiteral("instr_vector_int"), QStringLiteral("instr_branch"),
        QStringLiteral("instr_other"), QStringLiteral("cpu_time_percentage"), QStringLiteral("user_time_percentage"),
        QStringLiteral("system_time_percentage"), QStringLiteral("voluntary_context_switches"),
        QStringLiteral("involuntary_context_switches"), QStringLiteral("rss"), QStringLiteral("memory_per_node"),
        QStringLiteral("mpi_call_time"), QStringLiteral("mpi_calls"), QStringLiteral("mpi_collect"),
        QStringLiteral("mpi_collect_bytes"), QStringLiteral("mpi_p2p"), QStringLiteral("mpi_p2p_bytes"),
        QStringLiteral("mpi_recv"), QStringLiteral("mpi_sent"), QStringLiteral("system_power"),
        QStringLiteral("system_energy")};
    return names;
}

bool MetricDefinitions::MetricFilterCoreOnly::accept(const Metric &metric) const
{
    return coreMetricNames().contains(metric.id());
}

namespace {

QString couldNotDisableText(const QString &id)
{
    return MetricDefinitions::tr("\nCould not disable metric: %1. Is this metric specified to be always enabled?\n\n"
                                 "Use the %2 option to see which metrics are always enabled or disabled.")
        .arg(id, QStringLiteral("--list-metrics"));
}

} // namespace

bool MetricDefinitions::disableMetrics(const MetricFilter &filter, QString &error)
{
    for (auto it = mMetrics.begin(); it != mMetrics.end(); ++it) {
        // An accepted metric is left as it is, not switched on: a core metric that was disabled
        // stays disabled under MetricFilterCoreOnly.
        if (filter.accept(it.value()))
            continue;
        it.value().setEnabled(false);
        // setEnabled() is only a request, so the effective state is read back to find a metric
        // that refuses it.
        if (it.value().enabledValue()) {
            error = couldNotDisableText(it.key());
            return false;
        }
    }
    // Reached only when every rejected metric could be disabled; a failure above returns with the
    // sources still complete.
    removeUnusedSources();
    return true;
}

bool MetricDefinitions::enableMetricsByName(const QStringList &ids, QString &error)
{
    // Ids are handled in list order. In "a", "bad", "c" with "bad" unknown, "a" stays enabled and
    // "c" is never looked at.
    for (const QString &id : ids) {
        if (id.isEmpty())
            continue;
        auto it = mMetrics.find(id);
        if (it == mMetrics.end()) {
            error = tr("\nRequested enabling of unrecognised metric: %1.\n\n"
                       "Use the %2 option to see a list of available metrics.")
                        .arg(id, QStringLiteral("--list-metrics"));
            return false;
        }
        it.value().setEnabled(true);
        if (!it.value().enabledValue()) {
            error = tr("\nCould not enable metric: %1. Is this metric specified to be never enabled?\n\n"
                       "Use the %2 option to see which metrics are always enabled or disabled.")
                        .arg(id, QStringLiteral("--list-metrics"));
            return false;
        }
    }
    return true;
}

bool MetricDefinitions::disableMetricsByName(const QStringList &ids, QString &error)
{
    for (const QString &id : ids) {
        if (id.isEmpty())
            continue;
        auto it = mMetrics.find(id);
        if (it == mMetrics.end()) {
            error = tr("\nRequested disabling of unrecognised metric: %1.\n\n"
                       "Use the %2 option to see a list of available metrics.")
                        .arg(id, QStringLiteral("--list-metrics"));
            return false;
        }
        // Same request and check as in enableMetricsByName(), with the opposite expectation: here
        // a metric that is still enabled is the failure.
        it.value().setEnabled(false);
        if (it.value().enabledValue()) {
            error = couldNotDisableText(id);
            return false;
        }
    }
    return true;
}

bool MetricDefinitions::applyMetricSelection(const QStringList &enable, const QStringList &disable, QString &error)
{
    // The && keeps the second list untouched when the first fails. An id in both lists ends up
    // disabled, because disabling runs last. The flag reflects the latest call, so a failure
    // clears an earlier success.
    mSelectionApplied = enableMetricsByName(enable, error) && disableMetricsByName(disable, error);
    return mSelectionApplied;
}

void MetricDefinitions::removeUnusedSources()
{
    // Collected first because several metrics can share one source; a source may go only when none
    // of its metrics is enabled.
    QSet<QString> used;
    for (const Metric &metric : qAsConst(mMetrics))
        if (metric.enabledValue())
            used.insert(metric.sourceId());
    for (auto it = mSources.begin(); it != mSources.end();) {
        if (used.contains(it.key()))
            ++it;
        else
            it = mSources.erase(it);
    }
}

namespace {

// The directory joined with a relative path naming a file there; any other
// path as it is.
QString resolvedPath(const QString &directory, const QString &path)
{
    const PathString given(path);
    // A null directory means there is nothing to resolve against.
    if (given.isAbsolute() || directory.isNull())
        return path;
    const QString joined = PathString(directory).filePath(path);
    // For directory "/opt/defs" and path "libm.so" the result is "/opt/defs/libm.so" if that
    // exists, otherwise still "libm.so". The check runs on the machine executing this code, at the
    // time of the call.
    return QFileInfo::exists(joined) ? joined : path;
}

} // namespace

void MetricDefinitions::resolveSourcePaths(const QString &directory)
{
    // Iterating by reference edits the stored sources in place. With an absolute directory the
    // resolved paths are absolute too, so a second call leaves them alone.
    for (MetricSource &source : mSources) {
        source.setSharedLibrary(resolvedPath(directory, source.sharedLibrary()));
        // The list is edited as a copy and set back whole, which keeps the order of the preload
        // entries.
        QStringList preload = source.preload();
        for (QString &path : preload)
            path = resolvedPath(directory, path);
        source.setPreload(preload);
    }
}
