#pragma once

// The backend's answer to the profiler's play command, one per answering
// part of the job: the whole-run statistics of the run metrics, counts of
// instructions the sampler could not classify, OpenMP and GPU facts, the
// libraries the processes loaded, the footprints and the processor family.
// The workflow merges the parts into one empty accumulator.

#include "profiler/data/footprinthashtable.h"
#include "profiler/data/metricdefinitions.h"
#include "profiler/data/ompruntime.h"
#include "profiler/data/scalarmetric.h"
#include "protocol/replies/responseadaptor.h"

#include <QCoreApplication>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

class ProfilerPlayResponse : public ResponseAdaptor<ProfilerPlayResponse>
{
    Q_DECLARE_TR_FUNCTIONS(ProfilerPlayResponse)

public:
    // Holds an empty statistic for each of the built-in run metrics.
    ProfilerPlayResponse();
    ~ProfilerPlayResponse() override;

    // The names of the built-in run metrics, in the order they are made.
    static QStringList builtInMetricNames();
    // The text a library's path becomes when parts found it in two places.
    static QString multipleLocations();

    // The statistic of that name, or an empty one.
    ScalarMetric metric(const QString &name) const { return m_metrics.value(name); }
    QMap<QString, ScalarMetric> metrics() const { return m_metrics; }
    int stopReason() const { return m_stopReason; }
    bool isInterrupted() const { return m_interrupted; }
    bool mpiThreadMultiple() const { return m_mpiThreadMultiple; }
    bool gpuProfilingEnabled() const { return m_gpuProfilingEnabled; }
    bool cudaUsed() const { return m_cudaUsed; }
    bool rocmUsed() const { return m_rocmUsed; }
    bool ignoreProfile() const { return m_ignoreProfile; }
    bool hasOmpRegions() const { return m_hasOmpRegions; }
    QMap<QString, quint32> unknownInstructions() const { return m_unknownInstructions; }
    QSet<QString> ompNumThreadsStrings() const { return m_ompNumThreadsStrings; }
    QSet<OmpRuntime> ompRuntimes() const { return m_ompRuntimes; }
    QHash<QString, QString> libraries() const { return m_libraries; }
    QString pythonRootScriptName() const { return m_pythonRootScriptName; }
    bool hasArchitecture() const { return !m_architecture.isEmpty(); }
    QString architecture() const { return m_architecture; }
    MetricDefinitions::ProcessorType processorType() const { return m_processorType; }
    // The table itself, for the profile to take over.
    FootprintHashTable &footprints() { return m_footprints; }
    const FootprintHashTable &footprints() const { return m_footprints; }

    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    void writeBody(QXmlStreamWriter &writer) const override;
    // A part marked to be ignored changes nothing; otherwise counts add,
    // flags and sets unite, statistics merge, the first non-zero stop reason
    // stays and a library found at two paths becomes multipleLocations().
    // The architecture and processor family stay the accumulator's. Counts
    // that cannot be added raise Exception 21025 before anything changes.
    bool mergeTyped(const Command *command, ProfilerPlayResponse *other) override;

private:
    struct Flag
    {
        const char *name;
        bool ProfilerPlayResponse::*member;
    };
    static const Flag flagsBeforeCounts[5];
    static const Flag flagsAfterCounts[2];

    void readPlayAttributes(const QXmlStreamReader &reader);
    bool readChild(QXmlStreamReader &reader, QString *errorText);
    void writeAttributes(QXmlStreamWriter &writer) const;
    void throwIfCountsDoNotAddUp(const ProfilerPlayResponse &other) const;

    bool m_interrupted = false;
    QMap<QString, ScalarMetric> m_metrics;
    int m_stopReason = 0;
    QMap<QString, quint32> m_unknownInstructions;
    QSet<QString> m_ompNumThreadsStrings;
    bool m_mpiThreadMultiple = false;
    bool m_gpuProfilingEnabled = false;
    bool m_cudaUsed = false;
    bool m_rocmUsed = false;
    bool m_ignoreProfile = false;
    bool m_hasOmpRegions = false;
    QSet<OmpRuntime> m_ompRuntimes;
    FootprintHashTable m_footprints;
    QString m_pythonRootScriptName;
    QString m_architecture;
    MetricDefinitions::ProcessorType m_processorType = MetricDefinitions::Unknown;
    QHash<QString, QString> m_libraries;
};
