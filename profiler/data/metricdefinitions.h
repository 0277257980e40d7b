#pragma once

// The profiler's metric definitions: the metrics by id, read from the
// installation's and the user's metric definition files, and the value the
// portal carries between service objects and proxies in its string-keyed
// variant map form ("metrics", "groups", "sources", "configs",
// "indexForNewMetric", "mSystemArch", "mProcessorType", "mTargetCpuId").
//
// The metrics are held as Metric records. Metric groups, sources,
// configuration contents and the target description are carried in their
// map form as they came; the definition files' "metricGroup" and "source"
// elements are not read yet.

#include <QCoreApplication>
#include <QDataStream>
#include <QMap>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include "profiler/data/metric.h"

class QXmlStreamReader;

class MetricDefinitions
{
    Q_DECLARE_TR_FUNCTIONS(MetricDefinitions)

public:
    // An empty container: no metrics, groups, sources or configurations,
    // counter 0, processor type "Unknown".
    MetricDefinitions();

    // Definition files. Every error text is optional; it is set only while
    // it is still null, and decorated with the file and line of a failure.

    // Loads every "*.xml" file of the directory (names matched and ordered
    // ignoring case) whose bare name was not loaded before; a failing file
    // does not stop the others. False when any file failed. A directory
    // that does not exist loads nothing and gives true.
    bool loadDirectory(const QString &directory, QString *errorText = nullptr);
    // Loads one definition file; an excluded file counts as loaded.
    bool loadFile(const QString &path, QString *errorText = nullptr);
    // Files that do not apply to the target: "perf.xml" except on "tavik64"
    // and "ppc64le", "perf-hi1620.xml" except on "tavik64", "rocm.xml" while
    // the SAMPLER_DISABLE_ROCM_PROFILING switch is set.
    bool isExcludedFile(const QString &path) const;
    // Reads the "metricdefinitions" element the reader stands on.
    bool readXml(QXmlStreamReader &reader, QString *errorText = nullptr);
    // 0: refused, 1: version 1 ("1", "1.0"), 2: version 1.1 (also absent).
    int readVersion(QXmlStreamReader &reader, QString *errorText = nullptr);
    bool readMetric(QXmlStreamReader &reader, QString *errorText = nullptr);

    // Stores the metric under its id with the next index (replacing one of
    // that id) and returns the index.
    int addMetric(const Metric &metric);
    // All metrics by id, in id order.
    QMap<QString, Metric> metricIds() const { return mMetrics; }
    // The target's architecture name ("x86_64", "tavik64", ...); empty when
    // not known.
    QString systemArch() const;

    QVariantMap toVariantMap() const;
    // Missing entries get their empty values; loaded file names are not
    // part of the form.
    static MetricDefinitions fromVariantMap(const QVariantMap &map);

    // A choice of metrics: accept() is true for a metric that is chosen.
    class MetricFilter
    {
    public:
        virtual ~MetricFilter() = default;
        virtual bool accept(const Metric &metric) const = 0;
    };
    // Chooses every metric.
    class MetricFilterAcceptAll : public MetricFilter
    {
    public:
        bool accept(const Metric &) const override { return true; }
    };
    // Chooses the core metrics only (coreMetricNames()).
    class MetricFilterCoreOnly : public MetricFilter
    {
    public:
        bool accept(const Metric &metric) const override;
    };
    // The ids of the core metrics: instructions, CPU time, memory, MPI and
    // energy.
    static const QSet<QString> &coreMetricNames();

    // Disables, in id order, every metric the filter does not choose. False,
    // with the error text, at the first metric that stays enabled (one
    // always enabled); those disabled before it stay disabled.
    bool disableMetrics(const MetricFilter &filter, QString &error);

    bool operator==(const MetricDefinitions &other) const { return toVariantMap() == other.toVariantMap(); }
    bool operator!=(const MetricDefinitions &other) const { return !(*this == other); }

private:
    QSet<QString> mLoadedFiles;
    QMap<QString, Metric> mMetrics;
    quint32 mIndexForNewMetric = 0;
    // "groups", "sources", "configs", "mSystemArch", "mProcessorType" and
    // "mTargetCpuId" in their map form.
    QVariantMap mCarried;
};

// The variant map form in the platform's data stream; reading replaces the
// value with the one built from the map read (nothing changes when the
// stream fails).
QDataStream &operator<<(QDataStream &stream, const MetricDefinitions &definitions);
QDataStream &operator>>(QDataStream &stream, MetricDefinitions &definitions);

// Registers "MetricDefinitions" with its stream operators (once per process).
void registerMetricDefinitionsType();

Q_DECLARE_METATYPE(MetricDefinitions)
