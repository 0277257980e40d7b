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

#include <QMap>
#include <QPointer>

#include <memory>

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
    enum ViewMode { ThreadView = 1, OpenMpView = 2, MainThreadView = 3 };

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

signals:
    void psvDataChanged(PSVModelItem *root);
    void ompRegionPsvDataChanged(PSVModelItem *root);
    void functionProfileModelChanged(PSVModelItem *root);
    void gpuPsvDataChanged(PSVModelItem *root);
    void gpuMemPsvDataChanged(PSVModelItem *root);
    void selectionChanged(int startIndex, int endIndex);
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
    ViewMode m_viewMode = MainThreadView;
    bool m_busy = false;
    bool m_hasOmp = false;
};
