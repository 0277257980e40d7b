#include "profiler/data/metricdefinitions.h"

#include "common/wirestream.h"

#include <mutex>


namespace {

const char *const keyMetrics = "metrics";
const char *const keyIndexForNewMetric = "indexForNewMetric";
const char *const keySystemArch = "mSystemArch";
const char *const keyProcessorType = "mProcessorType";
const char *const keyTargetCpuId = "mTargetCpuId";

// A map entry as a map: a map as it is, any other associative value walked
// with its keys as strings, anything else empty.
QVariantMap asMap(const QVariant &value)
{
    return value.canConvert<QVariantMap>() ? value.toMap() : QVariantMap();
}

QString processorTypeText(const QString &text)
{
    for (const char *known : {"Power8", "Power9", "KNL"})
        if (text == QLatin1String(known))
            return text;
    return QStringLiteral("Unknown");
}

} // namespace

MetricDefinitions::MetricDefinitions()
{
    for (const char *key : {"groups", "sources", "configs"})
        mCarried.insert(QLatin1String(key), QVariantMap());
    mCarried.insert(QLatin1String(keySystemArch), QString());
    mCarried.insert(QLatin1String(keyProcessorType), QStringLiteral("Unknown"));
    mCarried.insert(QLatin1String(keyTargetCpuId), QString());
}

int MetricDefinitions::addMetric(const Metric &metric)
{
    Metric stored = metric;
    const int index = int(mIndexForNewMetric);
    stored.setIndex(index);
    ++mIndexForNewMetric;
    mMetrics.insert(stored.id(), stored);
    return index;
}

QString MetricDefinitions::systemArch() const
{
    return mCarried.value(QLatin1String(keySystemArch)).toString();
}

QVariantMap MetricDefinitions::toVariantMap() const
{
    QVariantMap map = mCarried;
    QVariantMap metrics;
    for (auto it = mMetrics.constBegin(); it != mMetrics.constEnd(); ++it)
        metrics.insert(it.key(), it.value().toVariantMap());
    map.insert(QLatin1String(keyMetrics), metrics);
    map.insert(QLatin1String(keyIndexForNewMetric), QString::number(mIndexForNewMetric));
    return map;
}

MetricDefinitions MetricDefinitions::fromVariantMap(const QVariantMap &map)
{
    MetricDefinitions definitions;
    definitions.mIndexForNewMetric = map.value(QLatin1String(keyIndexForNewMetric)).toUInt();
    const QVariantMap metrics = asMap(map.value(QLatin1String(keyMetrics)));
    for (auto it = metrics.constBegin(); it != metrics.constEnd(); ++it)
        definitions.mMetrics.insert(it.key(), Metric::fromVariantMap(asMap(it.value())));
    for (const char *key : {"groups", "sources", "configs"})
        definitions.mCarried.insert(QLatin1String(key), asMap(map.value(QLatin1String(key))));
    definitions.mCarried.insert(QLatin1String(keySystemArch), map.value(QLatin1String(keySystemArch)).toString());
    definitions.mCarried.insert(QLatin1String(keyTargetCpuId), map.value(QLatin1String(keyTargetCpuId)).toString());
    definitions.mCarried.insert(QLatin1String(keyProcessorType),
                                processorTypeText(map.value(QLatin1String(keyProcessorType)).toString()));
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
    if (stream.status() == QDataStream::Ok)
        definitions = MetricDefinitions::fromVariantMap(map);
    return stream;
}

void registerMetricDefinitionsType()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<MetricDefinitions>("MetricDefinitions");
        qRegisterMetaTypeStreamOperators<MetricDefinitions>("MetricDefinitions");
    });
}

// ---------------------------------------------------------------- choosing metrics

const QSet<QString> &MetricDefinitions::coreMetricNames()
{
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

bool MetricDefinitions::disableMetrics(const MetricFilter &filter, QString &error)
{
    for (auto it = mMetrics.begin(); it != mMetrics.end(); ++it) {
        if (filter.accept(it.value()))
            continue;
        it.value().setEnabled(false);
        if (it.value().enabledValue()) {
            error = tr("\nCould not disable metric: %1. Is this metric specified to be always enabled?\n\n"
                       "Use the %2 option to see which metrics are always enabled or disabled.")
                        .arg(it.key(), QStringLiteral("--list-metrics"));
            return false;
        }
    }
    // The sources are carried in their map form as they came, so there are
    // no unused ones to prune here.
    return true;
}
