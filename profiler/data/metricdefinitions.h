#pragma once

// The profiler's metric definitions: the metrics by id, the groups in which
// the views show them, the sources that produce them on the compute nodes,
// the contents of the metrics' configuration files and a short description
// of the target system. Read from the installation's and the user's metric
// definition files (metricdefinitionsfiles.cpp) and carried by the portal
// and the start of sampling in a string-keyed variant map ("metrics",
// "groups", "sources", "configs", "indexForNewMetric", "mSystemArch",
// "mProcessorType", "mTargetCpuId").
//
// Every map is ordered by its key; writing, serialising and filtering follow
// that order.

#include <QCoreApplication>
#include <QDataStream>
#include <QMap>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "profiler/data/metric.h"
#include "profiler/data/metricgroup.h"
#include "profiler/data/metricsource.h"

class QXmlStreamReader;
class QXmlStreamWriter;

class MetricDefinitions
{
    Q_DECLARE_TR_FUNCTIONS(MetricDefinitions)

public:
    // The processor family of the target, for the groups that only apply to
    // some POWER processors. The texts of the map form are "Power8",
    // "Power9", "KNL" and "Unknown".
    enum ProcessorType : qint32 { Power8 = 0, Power9 = 1, KNL = 2, Unknown = 3 };
    // "Unknown" for a number outside the enumeration.
    static QString processorTypeText(ProcessorType type);
    // Exact texts only; any other text is Unknown.
    static ProcessorType processorTypeFromText(const QString &text);

    // An empty container: no metrics, groups, sources or configurations,
    // counter 0, processor type Unknown.
    MetricDefinitions();

    // ---- Definition files (metricdefinitionsfiles.cpp). Every error text is
    // optional; it is set only while it is still null, so the innermost
    // message survives, and decorated with the file and line of a failure.
    // Callers set the target (setSystemArch) before reading.

    // Loads every "*.xml" file of the directory (names matched and ordered
    // ignoring case) whose bare name was not loaded before, then the
    // configuration file of every metric; a failing file does not stop the
    // others. False when anything failed. A directory that does not exist
    // loads nothing.
    bool loadDirectory(const QString &directory, QString *errorText = nullptr);
    // Loads one definition file; an excluded file counts as loaded.
    bool loadFile(const QString &path, QString *errorText = nullptr);
    // Files that do not apply to the target: "perf.xml" except on "tavik64"
    // and "ppc64le", "perf-hi1620.xml" except on "tavik64", "rocm.xml" while
    // the SAMPLER_DISABLE_ROCM_PROFILING switch is set.
    bool isExcludedFile(const QString &path) const;
    // Reads the "metricdefinitions" element the reader stands on. False on
    // the first child that fails and on a malformed or truncated document
    // (with the reader's message); what was read before stays.
    bool readXml(QXmlStreamReader &reader, QString *errorText = nullptr);
    // 0: refused, 1: version 1 ("1", "1.0"), 2: version 1.1 (also absent).
    int readVersion(QXmlStreamReader &reader, QString *errorText = nullptr);
    bool readMetric(QXmlStreamReader &reader, QString *errorText = nullptr);
    // A group of an id already present takes the element's texts and
    // appends its metric references; a new group that does not apply to the
    // target is dropped.
    bool readMetricGroup(QXmlStreamReader &reader, QString *errorText = nullptr);
    bool readSource(QXmlStreamReader &reader, QString *errorText = nullptr);
    // Reads the metric's configuration file, when it names one, into
    // configs(); a failure leaves an earlier content in place.
    bool loadMetricConfig(const Metric &metric, QString *errorText = nullptr);
    // One "metricdefinitions" element: metrics, groups and sources in id
    // order. Configuration contents and the target are not written.
    void writeXml(QXmlStreamWriter &writer) const;

    // ---- Insertion.

    // Stores the metric under its id with the next index (replacing one of
    // that id) and returns the index; negative once the counter has left
    // the signed 32-bit range.
    int addMetric(const Metric &metric);
    // False, changing nothing, when one of that id is present.
    bool addMetricGroup(const MetricGroup &group);
    bool addSource(const MetricSource &source);

    // ---- Choosing metrics. Each reports its first failure through the
    // error text and false; what changed before it stays changed.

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

    // Disables, in id order, every metric the filter does not choose, then
    // drops the sources no enabled metric uses. Fails at the first metric
    // that stays enabled (one always enabled), without pruning.
    bool disableMetrics(const MetricFilter &filter, QString &error);
    // Empty ids are skipped; an unknown id, or a metric its mode keeps
    // from switching, fails. Neither prunes sources.
    bool enableMetricsByName(const QStringList &ids, QString &error);
    bool disableMetricsByName(const QStringList &ids, QString &error);
    // Enables the first list, then (only when that worked) disables the
    // second; the result is also kept for selectionApplied().
    bool applyMetricSelection(const QStringList &enable, const QStringList &disable, QString &error);
    bool selectionApplied() const { return mSelectionApplied; }
    // Drops every source that no enabled metric names.
    void removeUnusedSources();
    // Relative library and preload paths of the sources that name a file
    // of the directory become that file's path; others stay as they are.
    void resolveSourcePaths(const QString &directory);

    // ---- Lookups.

    // The metric of that id, or null.
    const Metric *findMetric(const QString &id) const;
    // All metrics by id, in id order.
    QMap<QString, Metric> metricIds() const { return mMetrics; }
    QMap<QString, MetricGroup> metricGroups() const { return mGroups; }
    QMap<QString, MetricSource> sources() const { return mSources; }
    // The configuration files' contents by metric id.
    QMap<QString, QByteArray> configs() const { return mConfigs; }
    // The metrics whose domain is "time".
    QMap<QString, Metric> timeDomainMetrics() const;
    quint32 indexForNewMetric() const { return mIndexForNewMetric; }

    // The target's architecture name ("x86_64", "tavik64", ...); empty when
    // not known.
    QString systemArch() const { return mSystemArch; }
    bool hasSystemArch() const { return !mSystemArch.isEmpty(); }
    ProcessorType processorType() const { return mProcessorType; }
    QString targetCpuId() const { return mTargetCpuId; }
    void setSystemArch(const QString &systemArch, ProcessorType processorType);
    void setTargetCpuId(const QString &targetCpuId) { mTargetCpuId = targetCpuId; }

    // ---- The variant map form (loaded file names and the selection flag
    // are not part of it).
    QVariantMap toVariantMap() const;
    // Missing entries get their empty values. The counter is at least one
    // more than the highest index stored, so that a metric added later
    // never shares an index with one restored.
    static MetricDefinitions fromVariantMap(const QVariantMap &map);

    bool operator==(const MetricDefinitions &other) const { return toVariantMap() == other.toVariantMap(); }
    bool operator!=(const MetricDefinitions &other) const { return !(*this == other); }

private:
    QSet<QString> mLoadedFiles;
    QMap<QString, Metric> mMetrics;
    QMap<QString, MetricGroup> mGroups;
    QMap<QString, MetricSource> mSources;
    QMap<QString, QByteArray> mConfigs;
    quint32 mIndexForNewMetric = 0;
    bool mSelectionApplied = false;
    QString mSystemArch;
    ProcessorType mProcessorType = Unknown;
    QString mTargetCpuId;
};

// The variant map form in the platform's data stream; reading replaces the
// value with the one built from the map read (nothing changes when the
// stream fails).
QDataStream &operator<<(QDataStream &stream, const MetricDefinitions &definitions);
QDataStream &operator>>(QDataStream &stream, MetricDefinitions &definitions);

// Registers "MetricDefinitions" with its stream operators (once per process).
void registerMetricDefinitionsType();

Q_DECLARE_METATYPE(MetricDefinitions)
