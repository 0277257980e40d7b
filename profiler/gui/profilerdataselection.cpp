#include "profiler/gui/profilerdataselection.h"

#include "profiler/data/profile/gpu/multisamplegpumemorytransferpsvmodelitem.h"
#include "profiler/data/profile/gpu/multisamplegpupsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/metricmodel.h"
#include "profiler/data/profile/profilerdata.h"

#include <algorithm>

// The trees of one rebuild, owned until they are installed or dropped.
struct ProfilerDataSelection::Models
{
    std::unique_ptr<MultiSamplePSVModelRootItem> psvRoot;
    std::unique_ptr<MultiSamplePSVModelRootItem> ompRegionPsvRoot;
    std::unique_ptr<MultiSamplePSVModelRootItem> functionProfileRoot;
    std::unique_ptr<MultiSampleGpuPSVModelRootItem> gpuPsvRoot;
    std::unique_ptr<MultiSampleGpuMemoryTransferPSVModelRootItem> gpuMemPsvRoot;
};

namespace {

std::unique_ptr<MultiSampleGpuPSVModelRootItem> emptyGpuRoot()
{
    return std::make_unique<MultiSampleGpuPSVModelRootItem>(0, false, QList<Sample *>(), 0, 0, nullptr);
}

std::unique_ptr<MultiSampleGpuMemoryTransferPSVModelRootItem> emptyGpuMemoryTransferRoot()
{
    return std::make_unique<MultiSampleGpuMemoryTransferPSVModelRootItem>(0, QList<Sample *>(), 0, 0, nullptr);
}

// The stages of the GUI update after a rebuild, in the order they run.
const char *const guiStages[] = {"PSV model",        "OMP PSV model", "selectionChanged",
                                 "CoresPerProcess",  "Functions model", "GPU PSV model",
                                 "GPU Memory Transfer PSV model", "Deleting old models"};
const int guiStageCount = int(sizeof(guiStages) / sizeof(guiStages[0]));

} // namespace

ProfilerDataSelection::ProfilerDataSelection(QObject *parent, ProjectFilesIndex *projectFilesIndex,
                                             OrqNomenclature *nomenclature)
    : SourceLinesCacheReceiver(parent), m_projectFilesIndex(projectFilesIndex), m_nomenclature(nomenclature)
{
    clearModels();
}

ProfilerDataSelection::~ProfilerDataSelection() = default;

void ProfilerDataSelection::clearModels()
{
    m_psvRoot = std::make_unique<MultiSamplePSVModelRootItem>();
    m_ompRegionPsvRoot = std::make_unique<MultiSamplePSVModelRootItem>();
    m_functionProfileRoot.reset();
    m_gpuPsvRoot = emptyGpuRoot();
    m_gpuMemPsvRoot = emptyGpuMemoryTransferRoot();
    qDeleteAll(m_metricModels);
    m_metricModels.clear();
    for (CpuTimeGlyphData &glyph : m_cpuGlyphs)
        glyph = CpuTimeGlyphData();
    m_gpuGlyph = GpuTimeGlyphData();
    m_hasOmp = false;
}

ProfilerData *ProfilerDataSelection::profilerData() const
{
    return m_profilerData.data();
}

void ProfilerDataSelection::setProfilerData(ProfilerData *profile)
{
    // The views let go of the trees before they are deleted; they show none
    // until the new profile's trees are built.
    emit psvDataChanged(nullptr);
    emit ompRegionPsvDataChanged(nullptr);
    emit functionProfileModelChanged(nullptr);
    emit gpuPsvDataChanged(nullptr);
    emit gpuMemPsvDataChanged(nullptr);
    clearModels();
    m_sourceLinesCache.clear();
    m_profilerData = profile;
    m_startIndex = 0;
    m_endIndex = 0;
    m_absoluteCursor = -1;
    m_torsampTableName.clear();
    if (!profile) {
        m_coresPerProcess = 1;
        emit ioSummaryChanged(nullptr);
        emit profilerDataCleared();
        return;
    }
    const int cores = profile->hasThreadActivity() ? profile->estimatedCoresPerProcess() : 1;
    select(0, std::max(profile->numSampleWindows() - 1, 0), cores, true);
    emit ioSummaryChanged(&profile->ioSummary());
    // The stack views show their MPI column from this.
    emit hasMpiDetermined(m_psvRoot->mpiTime(0) > 0);
    emit profilerDataSet();
}

bool ProfilerDataSelection::hasOmpRegions() const
{
    return m_profilerData && m_psvRoot && m_psvRoot->hasOmpRegions();
}

void ProfilerDataSelection::select(int startIndex, int endIndex)
{
    select(startIndex, endIndex, m_coresPerProcess, false);
}

void ProfilerDataSelection::selectAll(bool forceUpdate)
{
    select(0, std::max(numSamples() - 1, 0), m_coresPerProcess, forceUpdate);
}

void ProfilerDataSelection::forceRegenerate()
{
    select(m_startIndex, m_endIndex, m_coresPerProcess, true);
}

void ProfilerDataSelection::setCoresPerProcess(int cores)
{
    select(m_startIndex, m_endIndex, std::max(cores, 1), false);
}

void ProfilerDataSelection::setViewMode(OrqViewMode::Enum mode)
{
    if (ViewMode(mode) == m_viewMode)
        return;
    m_viewMode = ViewMode(mode);
    forceRegenerate();
}

void ProfilerDataSelection::setRegionsFocusedTimeGlyphModeEnabled(bool enabled, bool forceUpdate)
{
    const bool changed = enabled != m_regionsFocused;
    m_regionsFocused = enabled;
    if (changed || forceUpdate)
        emit regionsFocusedTimeGlyphModeChanged(enabled);
}

void ProfilerDataSelection::setAbsoluteCursor(int sampleIndex)
{
    m_absoluteCursor = sampleIndex;
    emit absoluteCursorChanged(sampleIndex);
    emit relativeCursorChanged(sampleIndex < 0 ? -1 : sampleIndex - m_startIndex);
}

void ProfilerDataSelection::setRelativeCursor(int sampleIndex)
{
    setAbsoluteCursor(sampleIndex < 0 ? -1 : sampleIndex + m_startIndex);
}

void ProfilerDataSelection::setTorsampTableSelection(const QString &tableName)
{
    if (tableName == m_torsampTableName)
        return;
    m_torsampTableName = tableName;
    emit torsampTableSelectionChanged(tableName);
}

int ProfilerDataSelection::dataScope() const
{
    switch (m_viewMode) {
    case OpenMpView:
        return 1;
    case MainThreadView:
        return 2;
    default:
        return 0;
    }
}

int ProfilerDataSelection::numSamples() const
{
    return m_profilerData ? m_profilerData->numSampleWindows() : 0;
}

int ProfilerDataSelection::numSelectedSamples() const
{
    return m_profilerData ? m_endIndex - m_startIndex + 1 : 0;
}

bool ProfilerDataSelection::allSamplesSelected() const
{
    return !m_profilerData || (m_startIndex == 0 && m_endIndex + 1 == numSamples());
}

void ProfilerDataSelection::select(int startIndex, int endIndex, int coresPerProcess, bool forceUpdate)
{
    ProfilerData *profile = m_profilerData.data();
    if (!profile || m_busy)
        return;
    if (!forceUpdate && startIndex == m_startIndex && endIndex == m_endIndex && coresPerProcess == m_coresPerProcess)
        return;
    m_busy = true;
    // Without thread activity every process counts as one core.
    if (!profile->hasThreadActivity())
        coresPerProcess = 1;

    auto progress = std::make_unique<MultiSamplePSVModelProgress>();
    emit regeneratingMultiSamplePSVModelItem(progress.get());

    Models models;
    MultiSamplePSVModelRootItem *ompRegionRoot = nullptr;
    MultiSamplePSVModelRootItem *functionsRoot = nullptr;
    models.psvRoot.reset(profile->buildCpuTree(m_projectFilesIndex, dataScope(), coresPerProcess, startIndex,
                                               endIndex, &ompRegionRoot, &functionsRoot, nullptr, progress.get()));
    models.ompRegionPsvRoot.reset(ompRegionRoot);
    models.functionProfileRoot.reset(functionsRoot);
    if (!progress->isCancelled())
        models.gpuPsvRoot.reset(profile->buildGpuTree(startIndex, endIndex, progress.get()));
    if (!progress->isCancelled())
        models.gpuMemPsvRoot.reset(profile->buildGpuMemoryTransferTree(startIndex, endIndex, progress.get()));

    if (!progress->isCancelled() && models.psvRoot && models.gpuPsvRoot && models.gpuMemPsvRoot) {
        profile->clampWindowRange(startIndex, endIndex);
        const bool coresChanged = coresPerProcess != m_coresPerProcess;
        m_startIndex = startIndex;
        m_endIndex = endIndex;
        m_coresPerProcess = coresPerProcess;
        installModels(models, *progress);
        if (coresChanged)
            emit coresPerProcessChanged(m_coresPerProcess);
        emit hasCpuPowerDetermined(profile->hasCpuPower());
        emit numSamplesChanged(numSelectedSamples(), profile->numProcesses());
    }
    m_busy = false;
}

void ProfilerDataSelection::installModels(Models &models, MultiSamplePSVModelProgress &progress)
{
    if (m_sourceLinesCache.isValid()) {
        models.psvRoot->setSourceLinesCache(m_sourceLinesCache);
        if (models.ompRegionPsvRoot)
            models.ompRegionPsvRoot->setSourceLinesCache(m_sourceLinesCache);
        models.gpuPsvRoot->fillSourceLines(m_sourceLinesCache);
        models.gpuMemPsvRoot->fillSourceLines(m_sourceLinesCache);
    }
    if (!models.ompRegionPsvRoot)
        models.ompRegionPsvRoot = std::make_unique<MultiSamplePSVModelRootItem>();

    progress.startGuiUpdate(guiStageCount);
    int stage = 0;
    const auto stageDone = [&]() {
        progress.guiStageDone(stage, QString::fromLatin1(guiStages[stage]));
        ++stage;
    };
    // The old trees stay alive until the views were handed the new ones.
    Models old{std::move(m_psvRoot), std::move(m_ompRegionPsvRoot), std::move(m_functionProfileRoot),
               std::move(m_gpuPsvRoot), std::move(m_gpuMemPsvRoot)};
    m_psvRoot = std::move(models.psvRoot);
    for (int scope = 0; scope < 3; ++scope)
        m_cpuGlyphs[scope] = m_psvRoot->cpuTimeGlyphData(scope, true);
    m_hasOmp = m_psvRoot->hasOmpTime();
    emit psvDataChanged(m_psvRoot.get());
    stageDone();
    m_ompRegionPsvRoot = std::move(models.ompRegionPsvRoot);
    emit ompRegionPsvDataChanged(m_ompRegionPsvRoot.get());
    stageDone();
    emit selectionChanged(m_profilerData.data(), allSamplesSelected());
    emit selectionChanged(this, allSamplesSelected());
    emit selectionChanged(m_startIndex, m_endIndex);
    stageDone();
    for (MetricModel *model : qAsConst(m_metricModels))
        model->setCoresPerProcess(m_coresPerProcess);
    stageDone();
    m_functionProfileRoot = std::move(models.functionProfileRoot);
    emit functionProfileDataScopeChanged(dataScope());
    emit functionProfileModelChanged(m_functionProfileRoot.get());
    stageDone();
    m_gpuPsvRoot = std::move(models.gpuPsvRoot);
    m_gpuGlyph = m_gpuPsvRoot->gpuTimeGlyphData();
    emit gpuPsvDataChanged(m_gpuPsvRoot.get());
    stageDone();
    m_gpuMemPsvRoot = std::move(models.gpuMemPsvRoot);
    emit gpuMemPsvDataChanged(m_gpuMemPsvRoot.get());
    stageDone();
    old = Models();
    stageDone();
    progress.guiUpdateDone();
}

CpuTimeGlyphData ProfilerDataSelection::activityGlyphData(int kind) const
{
    switch (kind) {
    case 1:
        return m_cpuGlyphs[0];
    case 2:
        return m_cpuGlyphs[1];
    default:
        return m_cpuGlyphs[2];
    }
}

MetricModel *ProfilerDataSelection::metricModel(const QString &metricId)
{
    ProfilerData *profile = m_profilerData.data();
    if (!profile)
        return nullptr;
    if (MetricModel *model = m_metricModels.value(metricId))
        return model;
    MetricModel *model = profile->metricModel(metricId, this, 0, profile->numSampleWindows() - 1);
    if (!model)
        return nullptr;
    model->setCoresPerProcess(m_coresPerProcess);
    m_metricModels.insert(metricId, model);
    const Metric *definition = profile->metricDefinitions().findMetric(metricId);
    const QString related = definition ? definition->relIntegral() : QString();
    if (!related.isEmpty() && related != metricId)
        model->setIntegralModel(metricModel(related));
    return model;
}

void ProfilerDataSelection::setSourceLinesCache(SourceLinesCache cache, const ProfilerData *source)
{
    if (!m_profilerData || source != m_profilerData.data())
        return;
    m_sourceLinesCache = cache;
    applySourceLinesCache();
}

void ProfilerDataSelection::applySourceLinesCache()
{
    m_psvRoot->setSourceLinesCache(m_sourceLinesCache);
    m_ompRegionPsvRoot->setSourceLinesCache(m_sourceLinesCache);
    m_gpuPsvRoot->fillSourceLines(m_sourceLinesCache);
    m_gpuMemPsvRoot->fillSourceLines(m_sourceLinesCache);
    emit psvDataChanged(m_psvRoot.get());
    emit ompRegionPsvDataChanged(m_ompRegionPsvRoot.get());
    emit gpuPsvDataChanged(m_gpuPsvRoot.get());
    emit gpuMemPsvDataChanged(m_gpuMemPsvRoot.get());
}
