#include "metricdefinitions.h"

#include <mutex>

#include "portaltypes.h"

namespace {

QVariantMap withDefaults(QVariantMap map)
{
    for (const char *key : {"metrics", "groups", "sources", "configs"})
        if (!map.contains(QLatin1String(key)))
            map.insert(QLatin1String(key), QVariantMap());
    if (!map.contains(QStringLiteral("indexForNewMetric")))
        map.insert(QStringLiteral("indexForNewMetric"), QStringLiteral("0"));
    for (const char *key : {"mSystemArch", "mTargetCpuId"})
        if (!map.contains(QLatin1String(key)))
            map.insert(QLatin1String(key), QString());
    if (!map.contains(QStringLiteral("mProcessorType")))
        map.insert(QStringLiteral("mProcessorType"), QStringLiteral("Unknown"));
    return map;
}

} // namespace

MetricDefinitions::MetricDefinitions() : m_map(withDefaults(QVariantMap())) {}

MetricDefinitions MetricDefinitions::fromVariantMap(const QVariantMap &map)
{
    MetricDefinitions definitions;
    definitions.m_map = withDefaults(map);
    return definitions;
}

QDataStream &operator<<(QDataStream &stream, const MetricDefinitions &definitions)
{
    return stream << definitions.toVariantMap();
}

QDataStream &operator>>(QDataStream &stream, MetricDefinitions &definitions)
{
    QVariantMap map;
    stream >> map;
    if (stream.status() == QDataStream::Ok)
        definitions = MetricDefinitions::fromVariantMap(map);
    return stream;
}

void registerMetricDefinitionsType()
{
    static std::once_flag once;
    std::call_once(once, [] { PortalTypes::registerStreamableType<MetricDefinitions>("MetricDefinitions"); });
}
