#pragma once

// The profiler's metric definitions as the portal carries them: in their
// string-keyed variant map form ("metrics", "groups", "sources", "configs",
// "indexForNewMetric", "mSystemArch", "mProcessorType", "mTargetCpuId").
// The portal reads none of the fields; it only moves the value between
// service objects and proxies.

#include <QDataStream>
#include <QMetaType>
#include <QVariantMap>

class MetricDefinitions
{
public:
    // An empty container: no metrics, groups, sources or configurations,
    // counter 0, processor type "Unknown".
    MetricDefinitions();

    QVariantMap toVariantMap() const { return m_map; }
    // Keeps the map's entries; the fields every container has are added
    // with their empty values where the map lacks them.
    static MetricDefinitions fromVariantMap(const QVariantMap &map);

    bool operator==(const MetricDefinitions &other) const { return m_map == other.m_map; }
    bool operator!=(const MetricDefinitions &other) const { return !(*this == other); }

private:
    QVariantMap m_map;
};

// The variant map form in the platform's data stream; reading replaces the
// value with the one built from the map read (nothing changes when the
// stream fails).
QDataStream &operator<<(QDataStream &stream, const MetricDefinitions &definitions);
QDataStream &operator>>(QDataStream &stream, MetricDefinitions &definitions);

// Registers "MetricDefinitions" with its stream operators (once per process).
void registerMetricDefinitionsType();

Q_DECLARE_METATYPE(MetricDefinitions)
