#pragma once

// The current selection of the profiler views: one profile, a contiguous
// range of its sample windows and a number of cores per process. It owns
// the merged trees built for that range (the CPU, OpenMP-region, functions,
// GPU kernel and GPU memory-transfer trees) and the metric models, keeps
// the activity glyphs of the selected windows, and hands the JSON export
// what it reads. A rebuild that the user cancels keeps the previous models.
//
// GUI thread only.

#include "profiler/data/profile/glyphs/cputimeglyphdata.h"
#include "profiler/data/profile/glyphs/gputimeglyphdata.h"
#include "profiler/data/profile/profilejsonexporter.h"
#include "profiler/data/profile/sourcelinescache.h"
#include "profiler/gui/orqviewmode.h"

#include <QMap>
#include <QPointer>

#include <memory>

class Exception;
class IOSummary;
class MetricModel;
class MultiSampleGpuMemoryTransferPSVModelRootItem;
class MultiSampleGpuPSVModelRootItem;
class MultiSamplePSVModelProgress;
class MultiSamplePSVModelRootItem;
class OrqNomenclature;
class ProfilerData;
class ProjectFilesIndex;
class PSVModelItem;

class ProfilerDataSelection : public SourceLinesCacheReceiver, public ProfileExportSource
{
    Q_OBJECT
    Q_DISABLE_COPY(ProfilerDataSelection)

public:
    // Thread views; the data scope of the tree builders follows from it.
    enum ViewMode {
        ThreadView = OrqViewMode::ThreadView,
        OpenMpView = OrqViewMode::OpenMPView,
        MainThreadView = OrqViewMode::MainThreadOnlyView
    };

    ProfilerDataSelection(QObject *parent, ProjectFilesIndex *projectFilesIndex, OrqNomenclature *nomenclature);
    ~ProfilerDataSelection() override;

    // Drops every model and cache of the previous profile and selects all
    // windows of the new one (none without a profile).
    void setProfilerData(ProfilerData *profile);
    // Rebuilds the models of windows startIndex..endIndex; nothing happens
    // when the range and the cores are unchanged unless forceUpdate is set.
    void select(int startIndex, int endIndex, int coresPerProcess, bool forceUpdate);

    // ---- What the JSON export reads
    CpuTimeGlyphData activityGlyphData(int kind) const override;
    bool hasOmp() const override { return m_hasOmp; }
    ProfilerData *profilerData() const override;

    // ---- The selection and its models (borrowed)
    int startIndex() const { return m_startIndex; }
    int endIndex() const { return m_endIndex; }
    int coresPerProcess() const { return m_coresPerProcess; }
    ViewMode viewMode() const { return m_viewMode; }
    // 1 in the OpenMP view, 2 in the main-thread view, else 0.
    int dataScope() const;
    int numSamples() const;
    int numSelectedSamples() const;
    bool allSamplesSelected() const;
    // The whole profile's CPU tree spends time in an OpenMP region.
    bool hasOmpRegions() const;
    bool regionsFocusedTimeGlyphMode() const { return m_regionsFocused; }
    int absoluteCursor() const { return m_absoluteCursor; }
    QString torsampTableName() const { return m_torsampTableName; }
    MultiSamplePSVModelRootItem *psvRootItem() const { return m_psvRoot.get(); }
    MultiSamplePSVModelRootItem *ompRegionPsvRootItem() const { return m_ompRegionPsvRoot.get(); }
    MultiSamplePSVModelRootItem *functionProfileRootItem() const { return m_functionProfileRoot.get(); }
    MultiSampleGpuPSVModelRootItem *gpuPsvRootItem() const { return m_gpuPsvRoot.get(); }
    MultiSampleGpuMemoryTransferPSVModelRootItem *gpuMemPsvRootItem() const { return m_gpuMemPsvRoot.get(); }
    const GpuTimeGlyphData &gpuGlyph() const { return m_gpuGlyph; }
    const SourceLinesCache &sourceLinesCache() const { return m_sourceLinesCache; }
    // The model of a metric over all windows, made on first use and kept
    // (a child of the selection); null for a metric the profile does not
    // define. Its integral model is the one of the metric it names.
    MetricModel *metricModel(const QString &metricId);

public slots:
    void setSourceLinesCache(SourceLinesCache cache, const ProfilerData *source) override;
    void select(int startIndex, int endIndex);
    void selectAll(bool forceUpdate = false);
    // Rebuilds the models of the current range.
    void forceRegenerate();
    void setCoresPerProcess(int cores);
    // A new mode rebuilds the trees; the same mode does nothing.
    void setViewMode(OrqViewMode::Enum mode);
    void setViewMode(int mode) { setViewMode(OrqViewMode::Enum(mode)); }
    void setRegionsFocusedTimeGlyphModeEnabled(bool enabled, bool forceUpdate = false);
    // The cursor as a window of the profile (-1: none) or of the selection.
    void setAbsoluteCursor(int sampleIndex);
    void setRelativeCursor(int sampleIndex);
    void setTorsampTableSelection(const QString &tableName);

signals:
    void psvDataChanged(PSVModelItem *root);
    void ompRegionPsvDataChanged(PSVModelItem *root);
    void functionProfileModelChanged(PSVModelItem *root);
    void gpuPsvDataChanged(PSVModelItem *root);
    void gpuMemPsvDataChanged(PSVModelItem *root);
    void functionProfileDataScopeChanged(int scope);
    // The three forms go out together, in this order.
    void selectionChanged(ProfilerData *profile, bool allSamplesSelected);
    void selectionChanged(ProfilerDataSelection *selection, bool allSamplesSelected);
    void selectionChanged(int startIndex, int endIndex);
    void absoluteCursorChanged(int sampleIndex);
    void relativeCursorChanged(int sampleIndex);
    void numSamplesChanged(int numSelected, int numProcs);
    void coresPerProcessChanged(int numCores);
    void hasMpiDetermined(bool hasMpi);
    void hasCpuPowerDetermined(bool hasCpuPower);
    // The profile's program output when one is set, null when cleared.
    void ioSummaryChanged(const IOSummary *ioSummary);
    void regionsFocusedTimeGlyphModeChanged(bool enabled);
    void glyphColoursChanged();
    void torsampTableSelectionChanged(const QString &torsampTableName);
    void backgroundTasksFinished();
    void reportException(Exception *exception);
    void profilerDataCleared();
    void profilerDataSet();
    // A tree build begins; the progress object is deleted when it ends.
    void regeneratingMultiSamplePSVModelItem(MultiSamplePSVModelProgress *progress);

private:
    struct Models;
    void clearModels();
    void installModels(Models &models, MultiSamplePSVModelProgress &progress);
    void applySourceLinesCache();

    ProjectFilesIndex *m_projectFilesIndex = nullptr;
    OrqNomenclature *m_nomenclature = nullptr;
    QPointer<ProfilerData> m_profilerData;
    std::unique_ptr<MultiSamplePSVModelRootItem> m_psvRoot;
    std::unique_ptr<MultiSamplePSVModelRootItem> m_ompRegionPsvRoot;
    std::unique_ptr<MultiSamplePSVModelRootItem> m_functionProfileRoot;
    std::unique_ptr<MultiSampleGpuPSVModelRootItem> m_gpuPsvRoot;
    std::unique_ptr<MultiSampleGpuMemoryTransferPSVModelRootItem> m_gpuMemPsvRoot;
    SourceLinesCache m_sourceLinesCache;
    QMap<QString, MetricModel *> m_metricModels;
    CpuTimeGlyphData m_cpuGlyphs[3];
    GpuTimeGlyphData m_gpuGlyph;
    int m_startIndex = 0;
    int m_endIndex = 0;
    int m_coresPerProcess = 1;
    int m_absoluteCursor = -1;
    QString m_torsampTableName;
    bool m_regionsFocused = false;
    ViewMode m_viewMode = MainThreadView;
    bool m_busy = false;
    bool m_hasOmp = false;
};
