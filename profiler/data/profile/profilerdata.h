#pragma once

// One profile of a profiled job in memory: the header of the run, its
// sample windows in time order (the profile owns them), the whole-run
// metrics, metric errors and definitions, the build, architecture and GPU
// facts of the run, its files and libraries, and summaries kept up to date
// while samples are added (node count, cores per process, the source
// positions met, and flags that tell the views what the data holds).
//
// A profile is made empty and filled by the profile-file reader (loading,
// profilerdataloading.cpp), or made whole by the gathering constructor
// once the backend delivered a run, after which the workflow adds the
// samples, metrics and tables (profilerdataadding.cpp). The views read it
// through the queries (profilerdataqueries.cpp) and the run summary
// (runsummary.cpp); the merged trees and metric models of a window range
// come from profilerdatamodels.cpp, the source-lines request from
// profilerdatasourcelines.cpp. Queries never throw: an unknown whole-run
// metric is reported through reportException() (code 22002).
//
// GUI thread only.

#include "common/position.h"
#include "common/processset.h"
#include "gui/configsummary.h"
#include "gui/iosummary.h"
#include "profiler/data/footprinthashtable.h"
#include "profiler/data/metricdefinitions.h"
#include "profiler/data/metricerror.h"
#include "profiler/data/mpicallmetricbundle.h"
#include "profiler/data/ompruntime.h"
#include "profiler/data/positionmetrictables.h"
#include "profiler/data/scalarmetric.h"
#include "profiler/gui/categories/footprintcategoryphylum.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class Exception;
class MetricModel;
class MultiSampleGpuMemoryTransferPSVModelRootItem;
class MultiSampleGpuPSVModelRootItem;
class MultiSamplePSVModelProgress;
class MultiSamplePSVModelRootItem;
class OrqPSVModelItem;
class PositionMetricTable;
class ProgressObject;
class ProjectFilesIndex;
class SampleCutter;
class PSVModelItem;
class RegionsCategorisationPolicy;
class Sample;
class SourceLinesCacheReceiver;
class QXmlStreamReader;

// The metric errors and warnings of a profile: by metric id, then error
// type, then error id.
using ProfileMetricErrors = QMap<QString, QMap<MetricError::ErrorType, QMap<int, MetricError>>>;
// The source lines met per source file text.
using SourceLinesByFile = QHash<QString, QSet<int>>;

class ProfilerData : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ProfilerData)

public:
    // "Power8", "Power9", "KNL", "Unknown".
    using ProcessorType = MetricDefinitions::ProcessorType;
    // Whether OpenMP regions occur in the run; texts "yes", "no", "unknown".
    enum class HasRegions { Yes = 0, No = 1, Unknown = 2 };
    // Answers true when a long job (a load) is to stop.
    using CancelTest = std::function<bool()>;
    using SummaryLines = QList<SummaryLine>;

    // What the profiler workflow knows of a finished run when it makes the
    // profile. The sampler kind 1 means a statically linked sampler; the
    // wrapper kind 2 a statically linked MPI wrapper, 0 a precompiled one.
    struct GatheredRun
    {
        int expectedSamples = 0;
        QString target;
        int targetProcs = 0;
        int nodes = 0;
        QDateTime timestamp;
        int samplerStartOffset = 0;
        QDateTime finishedTimestamp;
        bool samplerStoppedEarly = false;
        QString notes;
        int samplerKind = 0;
        int wrapperKind = 0;
        MetricDefinitions metricDefinitions;
        QString launchHost;
        QSet<QString> ompNumThreadsValues;
        bool gpuProfilingEnabled = false;
        bool pcSampling = false;
        bool memcpyAnalysis = false;
        bool cudaUsed = false;
        bool rocmUsed = false;
        IOSummary ioSummary;
        HasRegions hasRegions = HasRegions::No;
        QSet<OmpRuntime> ompRuntimes;
        QString pythonRootScriptName;
        QHash<QString, QString> libraries;
    };

    // ---- Construction (profilerdata.cpp)

    // An empty profile for the reader to fill.
    explicit ProfilerData(QObject *parent = nullptr);
    // A gathered run: the header copied, file version 13, this build's
    // version, room for the expected samples, and the architecture of the
    // far side (else of the metric definitions, else of this machine).
    explicit ProfilerData(const GatheredRun &run, QObject *parent = nullptr);
    ~ProfilerData() override;

    // Exact texts only; anything else is Unknown.
    static ProcessorType processorTypeFromString(const QString &text);
    // "Unknown" for a value outside the enumeration.
    static QString processorTypeName(ProcessorType type);
    static QString hasRegionsName(HasRegions regions);

    // ---- Setters (profilerdata.cpp)

    void setSystemArch(const QString &arch, ProcessorType type);
    void setCommandLine(const QString &commandLine);
    void addFile(const QString &path);
    void setMetricErrors(const ProfileMetricErrors &errors);
    void setMpiCallMetrics(const MpiCallMetricBundle &metrics);
    void setPrologue(const SummaryLines &prologue);
    // A process-set text ("0-3,7"); empty means all ranks.
    void setProfiledRanks(const QString &text);
    // Also rebuilds the footprint categories.
    void setFootprints(const FootprintHashTable &footprints);

    // ---- Fields read elsewhere (profilerdata.cpp)

    QString target() const { return m_target; }
    bool samplerStoppedEarly() const { return m_samplerStoppedEarly; }
    bool rocmUsed() const { return m_rocmUsed; }
    QString pythonRootScriptName() const { return m_pythonRootScriptName; }
    QHash<QString, QString> libraries() const { return m_libraries; }
    const QList<Sample *> &samples() const { return m_samples; }
    int samplerStartOffset() const { return m_samplerStartOffset; }
    bool staticSampler() const { return m_staticSampler; }
    bool staticWrapper() const { return m_staticWrapper; }
    bool precompiledWrapper() const { return m_precompiledWrapper; }
    QString systemArch() const { return m_systemArch; }
    ProcessorType processorType() const { return m_processorType; }
    HasRegions hasRegions() const { return m_hasRegions; }
    QSet<QString> ompNumThreadsValues() const { return m_ompNumThreadsValues; }
    const QMap<QString, ScalarMetric> &wholeRunMetrics() const { return m_wholeRunMetrics; }
    const MpiCallMetricBundle &mpiCallMetrics() const { return m_mpiCallMetrics; }
    SummaryLines prologue() const { return m_prologue; }
    bool hasEntryFunction() const { return m_hasEntryFunction; }
    bool hasRaplPower() const { return m_hasRaplPower; }
    const SourceLinesByFile &sourceLinesByFile() const { return m_sourceLinesByFile; }
    double totalCoresPerProcessSum() const { return m_totalCoresPerProcessSum; }

    // ---- Forms the profiler views and the workflow use (profilerdata.cpp)

    // The profiled ranks' count (all processes when none are named).
    int numProfiledProcesses() const { return m_profiledRankCount; }
    // Milliseconds from the start of sampling to the boundary before window
    // `index` (which may be the window count: the end of the run).
    qint64 timeAtWindow(int index) const { return sampleTimeMs(index); }
    // Some sample's CPU tree carries "rapl_power".
    bool hasCpuPower() const { return m_hasRaplPower; }
    // What the run said of OpenMP regions.
    HasRegions declaresRegions() const { return m_hasRegions; }
    QHash<QString, QString> libraryPaths() const { return m_libraries; }
    // Replaces the source files (the file lists the backend sends).
    void setSourceFiles(const QSet<QString> &files) { m_sourceFiles = files; }

    // ---- Derived times (profilerdata.cpp)

    // The start of the run plus the sampler's start offset.
    QDateTime samplerStartTime() const;
    // The sampling start plus the largest "runtime_ms", else the start.
    QDateTime samplerEndTime() const;
    // The offset of window `index` from the start of sampling, in ms.
    qint64 sampleTimeMs(int index) const;

    // ---- Searches of one sample's CPU tree, stopping at the first match

    static bool hasAnyNodeMetrics(const Sample &sample);
    static bool hasNodeMetric(const Sample &sample, const QString &name);
    static bool hasOmpRegionNode(const Sample &sample);

    // ---- Queries (profilerdataqueries.cpp)

    int numSampleWindows() const { return int(m_samples.size()); }
    int numProcesses() const { return m_targetProcs; }
    int numNodes() const { return m_nodes; }
    const QDateTime &startTime() const { return m_timestamp; }
    const QDateTime &finishedTimestamp() const { return m_finishedTimestamp; }
    int orqFileVersion() const { return m_orqFileVersion; }
    int profiledRankCount() const { return m_profiledRankCount; }
    QString orqVersion() const { return m_orqVersion; }
    QString commandLine() const { return m_commandLine; }
    QString launchHost() const { return m_launchHost; }
    QString notes() const { return m_notes; }
    QString profiledRanks() const { return m_profiledRanks; }
    const MetricDefinitions &metricDefinitions() const { return m_metricDefinitions; }
    ProfileMetricErrors metricErrors() const { return m_metricErrors; }
    QList<Position> entryFunctions() const { return m_entryFunctions; }
    QSet<OmpRuntime> ompRuntimes() const { return m_ompRuntimes; }
    QSet<QString> sourceFiles() const { return m_sourceFiles; }
    const IOSummary &ioSummary() const { return m_ioSummary; }
    const FootprintHashTable &footprints() const { return m_footprints; }
    FootprintCategoryPhylumPtr footprintCategories() const { return m_footprintCategories; }
    PositionMetricTables torsampTables() const { return m_torsampTables; }
    bool hasTorsampTables() const { return !m_torsampTables.isEmpty(); }
    bool hasThreadActivity() const { return m_hasThreadActivity; }
    bool hasNodeMetrics() const { return m_hasNodeMetrics; }
    bool gpuProfilingEnabled() const { return m_gpuProfilingEnabled; }
    bool gpuUsed() const { return m_cudaUsed || m_rocmUsed; }
    bool hasOmpRegions() const { return m_hasRegions == HasRegions::Yes; }
    bool hasRegionsUnknown() const { return m_hasRegions == HasRegions::Unknown; }

    bool hasMetric(const QString &name) const { return m_wholeRunMetrics.contains(name); }
    bool hasValidMetric(const QString &name) const;
    // The stored metric; for an unknown name reportException() (22002) is
    // emitted and the empty metric returned.
    const ScalarMetric &scalarMetric(const QString &name) const;
    // A copy, or an empty metric for an unknown name; nothing is reported.
    ScalarMetric wholeRunMetric(const QString &name) const;
    // The largest "runtime_ms"; 0 without it.
    quint64 runtimeMs() const;
    // The message of the metric's first error (smallest type, then id); a
    // null text when none is recorded.
    QString metricErrorText(const QString &metricId) const;
    // Window `window`'s metric, the empty metric when the window has none
    // (the window is left as it is, so a saved profile does not grow).
    // 0 <= window < numSampleWindows().
    const ScalarMetric &sampleScalarMetric(int window, const QString &name) const;

    // The smallest active-cores-per-process value (rounded up) covering 95%
    // of the windows, at least 1; 1 without thread activity.
    int estimatedCoresPerProcess() const;
    // "0", the one value, or "[[a], [b]]".
    QString ompNumThreadsText() const;
    // Adds the distinct "main" frames found below `node` to the entry
    // functions, not looking below thread roots and partial stacks.
    void collectEntryFunctions(const PSVModelItem *node);

    // ---- Adding samples, metrics and tables (profilerdataadding.cpp)

    // The profile owns the sample from here on.
    void addSample(Sample *sample);
    // An invalid metric is dropped; one of a known name replaces it whole.
    void addWholeRunMetric(const ScalarMetric &metric);
    void addTorsampTable(const PositionMetricTable &table);
    void collectTablePositions(const PositionMetricTable &table);
    // The frames of the item and of every item below it.
    void collectSourcePositions(const PSVModelItem *item);
    // One metric error for every metric of the definitions that is not
    // enabled (after the last sample of a live run).
    void addDisabledMetricErrors();
    // The cores sampled per profiled process, averaged over the windows;
    // 0 without windows.
    double meanCoresPerProcess() const;
    bool gpuPcSampling() const { return m_pcSampling; }
    bool memcpyAnalysis() const { return m_memcpyAnalysis; }
    bool cudaUsed() const { return m_cudaUsed; }
    QSet<QString> files() const { return m_files; }

    // ---- Run summary (runsummary.cpp)

    // Labelled lines of the run; values longer than `maxValueWidth` cut.
    QString metadataSummary(int maxValueWidth, bool noAlign) const;
    QString metadataSummary(bool noAlign) const;
    QString metadataSummary() const;

    // ---- The profile file (profilerdataloading.cpp)

    // Reads the document at the reader's position into this empty profile.
    virtual bool readXml(QXmlStreamReader &reader, QString *errorText = nullptr,
                         const CancelTest &cancelled = CancelTest());
    // The same, the windows that `cutter` (may be null) cut out of the
    // reader's text taken from it; `notAProfile` (may be null) tells a
    // failure before a profile began: text that is no XML, or a document
    // of another kind.
    bool readDocument(QXmlStreamReader &reader, QString *errorText, const CancelTest &cancelled,
                      SampleCutter *cutter, bool *notAProfile = nullptr);
    // Reads a profile file, a local one in pieces and a remote one through
    // the active portal, inflating it as it is parsed; reports to
    // `progress` (may be null). Decompressed data beyond
    // `maxUncompressedBytes` fail the load (a negative bound: one taken
    // from the machine's memory). Null on failure or cancel; nothing is
    // thrown. A missing file's message asks whether the -o option was
    // meant only with `hintAtOutputOption` (a profiling command line, where
    // the name may have been meant for the profile to write).
    static std::unique_ptr<ProfilerData> loadFromFile(const QString &fileName, ProgressObject *progress = nullptr,
                                                      const CancelTest &cancelled = CancelTest(),
                                                      qint64 maxUncompressedBytes = -1,
                                                      bool hintAtOutputOption = false);
    // Emits metadataLoaded() with the run summary.
    void announceMetadata();
    // Writes the bytes through the active portal; a failure is shown in a
    // warning box over the main window and gives false.
    static bool writeBytesToFile(const QString &path, const QByteArray &bytes);

    // ---- Merged trees and models of windows [first, last]
    // (profilerdatamodels.cpp). Each builder returns a new tree that the
    // caller owns (wrap it in a std::unique_ptr at once), or null when the
    // build was cancelled; a derived tree stored through an out-parameter
    // belongs to the caller as well.

    // Puts first and last into the windows that exist.
    void clampWindowRange(int &first, int &last) const;
    MultiSamplePSVModelRootItem *buildCpuTree(ProjectFilesIndex *index, int scope, int coresPerProcess, int first,
                                              int last, MultiSamplePSVModelRootItem **ompRegionTree,
                                              MultiSamplePSVModelRootItem **functionsTree,
                                              RegionsCategorisationPolicy *regionsPolicy,
                                              MultiSamplePSVModelProgress *progress) const;
    MultiSampleGpuPSVModelRootItem *buildGpuTree(int first, int last, MultiSamplePSVModelProgress *progress) const;
    MultiSampleGpuMemoryTransferPSVModelRootItem *buildGpuMemoryTransferTree(int first, int last,
                                                                             MultiSamplePSVModelProgress *progress) const;
    // Owned by `parent`; null for a metric the definitions do not hold.
    MetricModel *metricModel(const QString &metricName, QObject *parent, int first, int last) const;

    // ---- Source lines (profilerdatasourcelines.cpp)

    // Starts reading the source lines of every position of the profile in
    // the background; the cache goes to `receiver` when done. The caller
    // owns the returned progress; null when nothing was started.
    std::unique_ptr<ProgressObject> requestSourceLines(ProjectFilesIndex *index, SourceLinesCacheReceiver *receiver);

signals:
    // `ex` lives only while the signal is delivered.
    void reportException(Exception *ex);
    void metadataLoaded(const QString &summary);

public slots:
    // Saves the profile as a compressed profile file (profilerdataloading.cpp);
    // a failure has been shown to the user when false comes back.
    bool writeToFile(const QString &file);
    void receiveReadSourceLinesFinished(const QVariant &result, bool success);

private:
    void settleSystemArch(const MetricDefinitions &definitions);
    static ProcessorType processorTypeFromInt(int type);

    QList<Sample *> m_samples;
    QString m_target;
    int m_targetProcs = 0;
    int m_nodes = 0;
    QDateTime m_timestamp;
    QDateTime m_finishedTimestamp;
    int m_samplerStartOffset = 0;
    bool m_samplerStoppedEarly = false;
    double m_totalCoresPerProcessSum = 0;
    QMap<QString, ScalarMetric> m_wholeRunMetrics;
    QSet<QString> m_sourceFiles;
    QSet<QString> m_files;
    SourceLinesByFile m_sourceLinesByFile;
    QString m_orqVersion;
    int m_orqFileVersion = -1;
    QString m_systemArch;
    ProcessorType m_processorType = MetricDefinitions::Unknown;
    QString m_notes;
    bool m_staticSampler = false;
    bool m_staticWrapper = false;
    bool m_precompiledWrapper = false;
    QString m_launchHost;
    QList<Position> m_entryFunctions;
    bool m_hasEntryFunction = false;
    QPointer<SourceLinesCacheReceiver> m_sourceLinesReceiver;
    bool m_hasThreadActivity = false;
    bool m_hasNodeMetrics = false;
    bool m_hasRaplPower = false;
    mutable int m_cachedThreadEstimate = -1;
    ScalarMetric m_emptyMetric;
    ProfileMetricErrors m_metricErrors;
    MetricDefinitions m_metricDefinitions;
    SummaryLines m_prologue;
    QString m_commandLine;
    QSet<QString> m_ompNumThreadsValues;
    MpiCallMetricBundle m_mpiCallMetrics;
    PositionMetricTables m_torsampTables{QStringLiteral("torsamp_position_metric_tables")};
    QSet<OmpRuntime> m_ompRuntimes;
    IOSummary m_ioSummary;
    bool m_gpuProfilingEnabled = false;
    bool m_pcSampling = false;
    bool m_memcpyAnalysis = false;
    bool m_cudaUsed = false;
    bool m_rocmUsed = false;
    HasRegions m_hasRegions = HasRegions::Unknown;
    QString m_profiledRanks;
    int m_profiledRankCount = 0;
    FootprintHashTable m_footprints;
    FootprintCategoryPhylumPtr m_footprintCategories;
    QString m_pythonRootScriptName;
    QHash<QString, QString> m_libraries;
};
