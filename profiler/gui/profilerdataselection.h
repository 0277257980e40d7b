#pragma once

// The current selection of the profiler views: one profile, a contiguous
// range of its sample windows, a number of cores per process, a view mode,
// a sample cursor, a chosen Torsamp table and the regions-focused glyph
// mode. It owns every merged model built for that selection (the CPU,
// OpenMP-region, functions, GPU kernel and GPU memory-transfer trees, the
// per-file line models, the Torsamp models and the metric models), keeps
// whole-profile time-glyph data for the metrics panel, and tells the views
// through signals when anything changes.
//
// A change of range, cores, view mode or regions categorisation rebuilds
// the trees once, inside the call (profilerdataselectionselect.cpp): they
// are built on a thread of their own while the events run and the user's
// input reaches only the build's progress views. The new trees are
// announced in a fixed order; the old trees and models are deleted
// only after every listener was handed the new ones. A listener keeps a
// tree, a file model or a metric model no longer than the next rebuild. A
// rebuild asked for while one runs is dropped, except a forced one (new
// project files, a new view mode), which follows once it has ended; a
// rebuild the user cancels keeps the previous models.
//
// GUI thread only; a tree builder runs on the build's own thread.

#include "profiler/data/profile/glyphs/cputimeglyphdata.h"
#include "profiler/data/profile/glyphs/gpumemorytransfertimeglyphdata.h"
#include "profiler/data/profile/glyphs/gputimeglyphdata.h"
#include "profiler/data/profile/glyphs/regionstimeglyphdata.h"
#include "profiler/data/profile/profilejsonexporter.h"
#include "profiler/data/profile/sourcelinescache.h"
#include "profiler/gui/datascope.h"
#include "profiler/gui/orqviewmode.h"

#include <QDateTime>
#include <QMap>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <thread>

class Exception;
class FileProfileModel;
class IOSummary;
class MetricModel;
class MultiSampleGpuMemoryTransferPSVModelRootItem;
class MultiSampleGpuPSVModelRootItem;
class MultiSamplePSVModelProgress;
class OffThreadBuild;
class MultiSamplePSVModelRootItem;
class OrqNomenclature;
class ProfilerData;
class ProgressObject;
class ProjectFilesIndex;
class PSVModelItem;
class RegionsCategorisationPolicy;
class RegionsModelRootItem;
class TorsampFileProfileModel;
class TorsampModelRootItem;

// How the selection gets the merged trees of a window range: by default
// from the profile's own builders. Each call returns new trees that the
// caller owns, or none when the progress was cancelled; a builder may throw.
// The calls run on a thread of the build's own, one at a time.
class SelectionTreeBuilder
{
public:
    struct CpuTrees
    {
        std::unique_ptr<MultiSamplePSVModelRootItem> psvRoot;
        std::unique_ptr<MultiSamplePSVModelRootItem> ompRegionPsvRoot;
        std::unique_ptr<MultiSamplePSVModelRootItem> functionProfileRoot;
    };

    SelectionTreeBuilder() = default;
    virtual ~SelectionTreeBuilder();
    Q_DISABLE_COPY(SelectionTreeBuilder)

    // With derivedTrees false only the CPU tree is built.
    virtual CpuTrees buildCpuTrees(const ProfilerData &profile, ProjectFilesIndex *index, DataScope::Enum scope,
                                   int coresPerProcess, int first, int last, bool derivedTrees,
                                   RegionsCategorisationPolicy *regionsPolicy, MultiSamplePSVModelProgress *progress);
    virtual std::unique_ptr<MultiSampleGpuPSVModelRootItem> buildGpuTree(const ProfilerData &profile, int first,
                                                                          int last,
                                                                          MultiSamplePSVModelProgress *progress);
    virtual std::unique_ptr<MultiSampleGpuMemoryTransferPSVModelRootItem>
    buildGpuMemoryTransferTree(const ProfilerData &profile, int first, int last,
                               MultiSamplePSVModelProgress *progress);
};

class ProfilerDataSelection : public SourceLinesCacheReceiver, public ProfileExportSource
{
    Q_OBJECT
    Q_DISABLE_COPY(ProfilerDataSelection)

public:
    ProfilerDataSelection(QObject *parent, ProjectFilesIndex *projectFilesIndex, OrqNomenclature *nomenclature);
    ~ProfilerDataSelection() override;

    // Binds a profile (all its windows selected) or, with null, clears it.
    // A profile whose first build the user cancels is not bound: the
    // selection is cleared. Called while a build runs (from an event its
    // wait handles: the profile's owner is about to free it), it stops the
    // build, returns once the build no longer reads the profile or the
    // regions policy, and takes effect when the build has ended.
    void setProfilerData(ProfilerData *profile);
    // Rebuilds the models of windows startIndex..endIndex (clamped to the
    // profile's windows); nothing is emitted when range and cores are
    // unchanged unless forceUpdate is set. Exceptions of the builders pass.
    void select(int startIndex, int endIndex, int coresPerProcess, bool forceUpdate);
    // Replaces the builders of the trees (the profile's own by default).
    void setTreeBuilder(std::unique_ptr<SelectionTreeBuilder> builder);
    // While the build that regeneratingMultiSamplePSVModelItem announces
    // runs, the user's input reaches this widget and its children (its
    // progress view with Cancel); input meant for any other widget is
    // dropped until the build ends. Called from that signal.
    void letInputReachDuringBuild(QWidget *widget);

    // ---- The profile and the selected range
    ProfilerData *profilerData() const override;
    int startIndex() const { return m_startIndex; }
    int endIndex() const { return m_endIndex; }
    int coresPerProcess() const { return m_coresPerProcess; }
    OrqViewMode::Enum viewMode() const { return m_viewMode; }
    DataScope::Enum dataScope() const { return DataScope::fromViewMode(m_viewMode); }
    // 0 without a profile.
    int numSamples() const;
    int numSelectedSamples() const;
    // True without a profile.
    bool allSamplesSelected() const;
    int absoluteCursor() const { return m_absoluteCursor; }
    QString torsampTableName() const { return m_torsampTableName; }

    // ---- Times in milliseconds from the start of sampling (0 without a
    // profile)
    qint64 selectionStartTime() const { return m_selectionStartTime; }
    qint64 selectionEndTime() const { return m_selectionEndTime; }
    qint64 runStartTime() const;
    qint64 runEndTime() const;
    qint64 runDuration() const;
    qint64 sampleInterval() const;
    // Invalid without a profile.
    QDateTime profileStartDateTime() const;
    QDateTime samplingStartDateTime() const;

    // ---- What the profile holds (false without one)
    bool hasMpiActivity() const { return m_hasMpiActivity; }
    bool hasOmp() const override { return m_hasOmp; }
    bool hasCpuPower() const;
    bool hasGpu() const;
    bool hasGpuKernels() const;
    bool hasOmpRegions() const;
    bool isRegionsFocusedTimeGlyphModeEnabled() const { return m_regionsFocused; }
    bool hasBackgroundTasksFinished() const;

    // ---- The owned trees (borrowed until the next rebuild)
    MultiSamplePSVModelRootItem *psvRootItem() const { return m_psvRoot.get(); }
    MultiSamplePSVModelRootItem *ompRegionPsvRootItem() const { return m_ompRegionPsvRoot.get(); }
    // Null until the first selection.
    MultiSamplePSVModelRootItem *functionProfileRootItem() const { return m_functionProfileRoot.get(); }
    MultiSampleGpuPSVModelRootItem *gpuPsvRootItem() const { return m_gpuPsvRoot.get(); }
    MultiSampleGpuMemoryTransferPSVModelRootItem *gpuMemPsvRootItem() const { return m_gpuMemPsvRoot.get(); }
    // Null while none was created.
    RegionsCategorisationPolicy *regionsCategorisationPolicy() const { return m_regionsPolicy.get(); }
    const SourceLinesCache &sourceLinesCache() const { return m_sourceLinesCache; }

    // ---- Whole-profile glyph data, refreshed while every window is
    // selected
    // The OpenMP scope's glyph in the OpenMP view, every thread's otherwise.
    const CpuTimeGlyphData &cpuTimeGlyphData() const;
    // Mode 1 every thread, 2 the OpenMP scope, any other the main thread.
    const CpuTimeGlyphData &cpuTimeGlyphData(OrqViewMode::Enum mode) const;
    const CpuTimeGlyphData &mainThreadTimeGlyphData() const { return m_cpuGlyphs[DataScope::MainThreadOnly]; }
    const RegionsTimeGlyphData &regionsTimeGlyphData(OrqViewMode::Enum mode) const;
    const GpuTimeGlyphData &gpuTimeGlyphData() const { return m_gpuGlyph; }
    const GpuMemoryTransferTimeGlyphData &gpuMemoryTransferTimeGlyphData() const { return m_gpuMemGlyph; }

    // ---- What the JSON export reads: the activity glyph of the selected
    // windows (kind 1 every thread, 2 the OpenMP view, any other the main
    // thread), bin 0 the first selected window.
    CpuTimeGlyphData activityGlyphData(int kind) const override;

    // ---- Models made on first use and cached (borrowed); null for an
    // empty key and, unless cached, without a profile. File and metric
    // models live until the next rebuild, Torsamp models until the profile
    // changes.
    FileProfileModel *fileProfileModel(const QString &fileName);
    TorsampFileProfileModel *torsampFileProfileModel(const QString &fileName);
    TorsampModelRootItem *torsampModelRootItem(const QString &tableName);
    TorsampModelRootItem *torsampFlatModelRootItem(const QString &tableName);
    // Over all windows; null for a metric the profile does not define. Its
    // integral model is the one of the metric its definition names.
    MetricModel *metricModel(const QString &metricId);

public slots:
    void select(int startIndex, int endIndex);
    // An Exception thrown by the rebuild goes out as reportException.
    void selectAll(bool forceUpdate = false);
    // Rebuilds the current range and reads the source lines again; asked
    // for while a rebuild runs, once that rebuild has ended.
    void forceRegenerate();
    // Refreshes the whole-profile regions glyphs, then rebuilds the range.
    void forceRegenerateAllSelection();
    // A negative window clears the cursor.
    void setAbsoluteCursor(int sampleIndex);
    void setRelativeCursor(int sampleIndex);
    void recreateSourceLinesCache();
    void setSourceLinesCache(SourceLinesCache cache, const ProfilerData *source) override;
    // Rebuilds the whole profile with the new count, then the range again.
    void setCoresPerProcess(int cores);
    // A new mode rebuilds the trees; the same mode does nothing.
    void setViewMode(OrqViewMode::Enum mode);
    void setViewMode(int mode) { setViewMode(OrqViewMode::Enum(mode)); }
    void setRegionsFocusedTimeGlyphModeEnabled(bool enabled, bool forceUpdate = false);
    void resetRegionColours();
    void setTorsampTableSelection(const QString &tableName);

signals:
    // After every rebuild and after a source-lines cache was applied.
    void psvDataChanged(PSVModelItem *root);
    void ompRegionPsvDataChanged(PSVModelItem *root);
    // After every rebuild only.
    void functionProfileModelChanged(PSVModelItem *root);
    void functionProfileDataScopeChanged(DataScope::Enum scope);
    void gpuPsvDataChanged(PSVModelItem *root);
    void gpuMemPsvDataChanged(PSVModelItem *root);
    void torsampModelDataChanged(TorsampModelRootItem *root);
    void torsampFlatModelDataChanged(TorsampModelRootItem *root);
    // The three forms go out together, in this order.
    void selectionChanged(ProfilerData *profile, bool allSamplesSelected);
    void selectionChanged(ProfilerDataSelection *selection, bool allSamplesSelected);
    void selectionChanged(int startIndex, int endIndex);
    void profilerDataCleared();
    void profilerDataSet();
    // Absolute first, then relative to the selection (-1: none).
    void absoluteCursorChanged(int sampleIndex);
    void relativeCursorChanged(int sampleIndex);
    // Closes every rebuild.
    void numSamplesChanged(int numSelected, int numProcs);
    void sourceLinesCacheCreationInProgress(bool inProgress);
    void backgroundTasksFinished();
    void coresPerProcessChanged(int numCores);
    // A tree build begins; the progress object is deleted when it ends.
    void regeneratingMultiSamplePSVModelItem(MultiSamplePSVModelProgress *progress);
    // While a build of the trees runs on its thread: the views whose rows
    // the new trees replace may record their open rows now, stepping
    // through GuiWorkPace, whose steps run the events. After every
    // rebuild, however it ended, stackTreesBuildEnded: a record no view
    // took goes.
    void stackTreesBeingBuilt();
    void stackTreesBuildEnded();
    // When a profile is set: its whole run spends time in MPI.
    void hasMpiDetermined(bool hasMpi);
    void hasCpuPowerDetermined(bool hasCpuPower);
    // The profile's program output when one is set, null when cleared.
    void ioSummaryChanged(const IOSummary *ioSummary);
    void regionsDataChanged(RegionsModelRootItem *regions);
    void regionsFocusedTimeGlyphModeChanged(bool enabled);
    void glyphColoursChanged();
    // The name first, then the selection.
    void torsampTableSelectionChanged(const QString &torsampTableName);
    void torsampTableSelectionChanged(ProfilerDataSelection *profilerDataSelection);
    // `exception` lives only while the signal is delivered.
    void reportException(Exception *exception);

private slots:
    void receiveProfilerDataDestroyed(QObject *object);
    void receiveSourceLinesCacheCreationFinished();
    void configChanged(const QString &key);

private:
    // The wait cursor for the length of a scope, where there is a GUI.
    class WaitCursor
    {
    public:
        WaitCursor();
        ~WaitCursor();
        Q_DISABLE_COPY(WaitCursor)

    private:
        bool m_shown = false;
    };
    struct Rebuild;
    using TorsampModels = std::map<QString, std::unique_ptr<TorsampModelRootItem>>;
    using TorsampFileModels = QMap<QString, QMap<QString, TorsampFileProfileModel *>>;

    // profilerdataselectionselect.cpp
    bool buildTrees(Rebuild &rebuild, int first, int last, int cores);
    // The trees' source line texts: the merged trees keep the cache, the GPU
    // trees take their texts side by side; a null tree is skipped.
    static void fillSourceLines(const SourceLinesCache &lines, MultiSamplePSVModelRootItem *cpu,
                                MultiSamplePSVModelRootItem *functions, MultiSamplePSVModelRootItem *regions,
                                MultiSampleGpuPSVModelRootItem *gpu,
                                MultiSampleGpuMemoryTransferPSVModelRootItem *gpuMem);
    static void giveSourceLines(Rebuild &rebuild, const SourceLinesCache &lines);
    // select(); true when the user cancelled its build.
    bool selectReportingCancel(int startIndex, int endIndex, int coresPerProcess, bool forceUpdate);
    // select() once no rebuild runs; true when the user cancelled the build.
    bool rebuildSelection(int startIndex, int endIndex, int coresPerProcess, bool forceUpdate);
    // The source-lines cache to the shown trees; to the table models; and
    // the views told.
    void giveTreesSourceLines();
    void giveTorsampSourceLines();
    void showSourceLines();
    // What setSourceLinesCache left to the end of a rebuild.
    void showSourceLinesThatCameDuringARebuild();
    // What forceRegenerate left to the end of a rebuild, queued.
    void regenerateWhatChangedDuringARebuild();
    void swapInTrees(Rebuild &rebuild, bool rebuilt, bool coresChanged, int cores);
    void refreshWholeProfileData();
    void announceTrees(Rebuild &rebuild, bool coresChanged);
    // Frees the trees a rebuild replaced on a thread of its own, once the
    // previous ones are freed: at most one replaced set is alive.
    void freeReplacedTrees(Rebuild &rebuild);
    void waitForReplacedTrees();
    void cancelSourceLinesRead();
    // The views record their open rows while the trees are built.
    void recordOpenRowsWhileBuilding(MultiSamplePSVModelProgress *progress);
    // Runs the job, a build over the profile, on a thread of its own and
    // returns when it has ended.
    void buildOffGuiThread(const ProfilerData &profile, MultiSamplePSVModelProgress *progress,
                           const std::function<void()> &job);
    // Cancels the running build and waits for its thread.
    void stopRunningBuild();
    // Binds the profile asked for during the build that has just ended;
    // false when none was.
    bool applyPendingProfileChange();
    int effectiveCores(int requested) const;

    // profilerdataselectionmodels.cpp
    TorsampModelRootItem *torsampRoot(TorsampModels &cache, const QString &tableName, bool tree);
    void deleteTorsampFileModels(TorsampFileModels &models);

    void recreateRegionsPolicy();
    qint64 timeAtWindow(int index) const;

    ProjectFilesIndex *m_projectFilesIndex = nullptr;
    QPointer<ProfilerData> m_profilerData;
    std::unique_ptr<MultiSamplePSVModelRootItem> m_psvRoot;
    std::unique_ptr<MultiSamplePSVModelRootItem> m_ompRegionPsvRoot;
    std::unique_ptr<MultiSampleGpuPSVModelRootItem> m_gpuPsvRoot;
    std::unique_ptr<MultiSampleGpuMemoryTransferPSVModelRootItem> m_gpuMemPsvRoot;
    std::unique_ptr<MultiSamplePSVModelRootItem> m_functionProfileRoot;
    TorsampModels m_torsampModels;
    TorsampModels m_torsampFlatModels;
    std::unique_ptr<RegionsCategorisationPolicy> m_regionsPolicy;
    SourceLinesCache m_sourceLinesCache;
    // Counts the caches that came; the one the shown trees hold; a cache
    // came during a rebuild.
    quint64 m_sourceLinesGeneration = 0;
    quint64 m_treesSourceLinesGeneration = 0;
    bool m_sourceLinesPending = false;
    // forceRegenerate() was asked for during a rebuild.
    bool m_regenerateAfterBuild = false;
    std::thread m_replacedTreesFreeing;
    // Children of the selection.
    QMap<QString, FileProfileModel *> m_fileProfileModels;
    TorsampFileModels m_torsampFileProfileModels;
    QMap<QString, MetricModel *> m_metricModels;
    CpuTimeGlyphData m_cpuGlyphs[3];
    GpuTimeGlyphData m_gpuGlyph;
    GpuMemoryTransferTimeGlyphData m_gpuMemGlyph;
    RegionsTimeGlyphData m_regionsGlyphs[3];
    qint64 m_selectionStartTime = 0;
    qint64 m_selectionEndTime = 0;
    int m_startIndex = 0;
    int m_endIndex = 0;
    int m_absoluteCursor = -1;
    int m_coresPerProcess = 1;
    std::unique_ptr<ProgressObject> m_sourceLinesProgress;
    OrqNomenclature *m_nomenclature = nullptr;
    std::unique_ptr<SelectionTreeBuilder> m_treeBuilder = std::make_unique<SelectionTreeBuilder>();
    QList<QPointer<QWidget>> m_buildInputReceivers;
    // The build whose thread runs, and its progress.
    OffThreadBuild *m_runningBuild = nullptr;
    MultiSamplePSVModelProgress *m_runningProgress = nullptr;
    // A profile asked for while a build ran; counts the profiles asked for.
    QPointer<ProfilerData> m_pendingProfile;
    bool m_profileChangePending = false;
    quint64 m_profileChanges = 0;
    bool m_busy = false;
    bool m_hasMpiActivity = false;
    bool m_hasOmp = false;
    bool m_suppressBackgroundFinished = false;
    bool m_regionsFocused = false;
    QString m_torsampTableName;
    OrqViewMode::Enum m_viewMode = OrqViewMode::MainThreadOnlyView;
};
