// The rebuild of the selection's trees: select() and the two forced
// rebuilds. Each returns when its rebuild has ended; the trees are built on
// a thread of their own meanwhile, while the GUI thread runs the events and
// lets the user's input reach only the build's progress views.

#include "profiler/gui/profilerdataselection.h"

#include "gui/guiworkpace.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/windowsystemcatchup.h"
#include "platform/processinfo.h"
#include "profiler/data/profile/gpu/multisamplegpumemorytransferpsvmodelitem.h"
#include "profiler/data/profile/gpu/multisamplegpupsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/merged/sharedranges.h"
#include "profiler/data/profile/metricmodel.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/categories/regionscategorisationpolicy.h"
#include "profiler/gui/offthreadbuild.h"
#include "profiler/gui/source/fileprofilemodel.h"
#include "protocol/replies/exception.h"

#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

// ---- The profile's own builders

SelectionTreeBuilder::~SelectionTreeBuilder() = default;

SelectionTreeBuilder::CpuTrees SelectionTreeBuilder::buildCpuTrees(const ProfilerData &profile,
                                                                   ProjectFilesIndex *index, DataScope::Enum scope,
                                                                   int coresPerProcess, int first, int last,
                                                                   bool derivedTrees,
                                                                   RegionsCategorisationPolicy *regionsPolicy,
                                                                   MultiSamplePSVModelProgress *progress)
{
    MultiSamplePSVModelRootItem *ompRegions = nullptr;
    MultiSamplePSVModelRootItem *functions = nullptr;
    CpuTrees trees;
    trees.psvRoot.reset(profile.buildCpuTree(index, scope, coresPerProcess, first, last,
                                             derivedTrees ? &ompRegions : nullptr, derivedTrees ? &functions : nullptr,
                                             regionsPolicy, progress));
    trees.ompRegionPsvRoot.reset(ompRegions);
    trees.functionProfileRoot.reset(functions);
    return trees;
}

std::unique_ptr<MultiSampleGpuPSVModelRootItem>
SelectionTreeBuilder::buildGpuTree(const ProfilerData &profile, int first, int last,
                                   MultiSamplePSVModelProgress *progress)
{
    return std::unique_ptr<MultiSampleGpuPSVModelRootItem>(profile.buildGpuTree(first, last, progress));
}

std::unique_ptr<MultiSampleGpuMemoryTransferPSVModelRootItem>
SelectionTreeBuilder::buildGpuMemoryTransferTree(const ProfilerData &profile, int first, int last,
                                                 MultiSamplePSVModelProgress *progress)
{
    return std::unique_ptr<MultiSampleGpuMemoryTransferPSVModelRootItem>(
        profile.buildGpuMemoryTransferTree(first, last, progress));
}

// ---- One rebuild

namespace {

// The stages of the GUI update after a rebuild, in the order they run.
const char *const guiStages[] = {"PSV model",       "OMP PSV model", "selectionChanged",
                                 "CoresPerProcess", "Functions model", "GPU PSV model",
                                 "GPU Memory Transfer PSV model", "Deleting old models"};

// Set for the length of one select(), however it ends (an exception
// included), so that a later selection rebuilds.
class BusyFlag
{
public:
    explicit BusyFlag(bool &busy) : m_busy(busy) { m_busy = true; }
    ~BusyFlag() { m_busy = false; }
    Q_DISABLE_COPY(BusyFlag)

private:
    bool &m_busy;
};

std::unique_ptr<MultiSampleGpuPSVModelRootItem> emptyGpuRoot()
{
    return std::make_unique<MultiSampleGpuPSVModelRootItem>(0, false, QList<Sample *>(), 0, 0, nullptr);
}

std::unique_ptr<MultiSampleGpuMemoryTransferPSVModelRootItem> emptyGpuMemoryTransferRoot()
{
    return std::make_unique<MultiSampleGpuMemoryTransferPSVModelRootItem>(0, QList<Sample *>(), 0, 0, nullptr);
}

} // namespace

// The trees of one rebuild and the ones they replace. What is still held
// when the rebuild ends is deleted with it: new trees that were never
// swapped in (all of them after a cancel) and the replaced ones.
struct ProfilerDataSelection::Rebuild
{
    SelectionTreeBuilder::CpuTrees cpu;
    std::unique_ptr<MultiSampleGpuPSVModelRootItem> gpu;
    std::unique_ptr<MultiSampleGpuMemoryTransferPSVModelRootItem> gpuMem;
    SelectionTreeBuilder::CpuTrees oldCpu;
    std::unique_ptr<MultiSampleGpuPSVModelRootItem> oldGpu;
    std::unique_ptr<MultiSampleGpuMemoryTransferPSVModelRootItem> oldGpuMem;
    QMap<QString, FileProfileModel *> oldFileModels;
    QMap<QString, MetricModel *> oldMetricModels;
    std::unique_ptr<MultiSamplePSVModelProgress> progress;
    // The widgets the user's input reaches while the build runs and while
    // the views take its trees in.
    QList<QPointer<QWidget>> inputReceivers;
    // The source lines the new trees were given (0: none).
    quint64 sourceLinesGeneration = 0;

    void stage(int index) const
    {
        if (progress)
            progress->guiStageDone(index, QString::fromLatin1(guiStages[index]));
    }
};

int ProfilerDataSelection::effectiveCores(int requested) const
{
    return m_profilerData && m_profilerData->hasThreadActivity() ? requested : 1;
}

void ProfilerDataSelection::select(int startIndex, int endIndex, int coresPerProcess, bool forceUpdate)
{
    selectReportingCancel(startIndex, endIndex, coresPerProcess, forceUpdate);
}

bool ProfilerDataSelection::selectReportingCancel(int startIndex, int endIndex, int coresPerProcess, bool forceUpdate)
{
    if (m_busy)
        return false;
    const bool cancelled = rebuildSelection(startIndex, endIndex, coresPerProcess, forceUpdate);
    // The profile changed: what was asked for is superseded.
    if (applyPendingProfileChange())
        return true;
    showSourceLinesThatCameDuringARebuild();
    regenerateWhatChangedDuringARebuild();
    return cancelled;
}

void ProfilerDataSelection::regenerateWhatChangedDuringARebuild()
{
    if (!std::exchange(m_regenerateAfterBuild, false) || !m_profilerData)
        return;
    // Once the caller's own work after this build is done.
    QMetaObject::invokeMethod(this, &ProfilerDataSelection::forceRegenerate, Qt::QueuedConnection);
}

bool ProfilerDataSelection::rebuildSelection(int startIndex, int endIndex, int coresPerProcess, bool forceUpdate)
{
    // Undone in reverse order: the cursor first, then the flag, then the
    // trees and the progress of the rebuild.
    Rebuild rebuild;
    BusyFlag busy(m_busy);
    WaitCursor waitCursor;
    const auto ended = qScopeGuard([this] { emit stackTreesBuildEnded(); });

    // The stored range, and the one the trees are built over, lies in the
    // profile's windows whatever the caller asked for (0..0 without a
    // profile, or a profile without windows).
    const int lastWindow = std::max(numSamples() - 1, 0);
    startIndex = std::clamp(startIndex, 0, lastWindow);
    endIndex = std::clamp(endIndex, 0, lastWindow);
    if (endIndex < startIndex)
        std::swap(startIndex, endIndex);
    const bool needRegenerate = forceUpdate || startIndex != m_startIndex || endIndex != m_endIndex;
    const bool coresChanged = forceUpdate || coresPerProcess != m_coresPerProcess;
    const int cores = effectiveCores(coresPerProcess);

    if (needRegenerate && !buildTrees(rebuild, startIndex, endIndex, cores))
        return rebuild.progress && rebuild.progress->isCancelled();

    m_coresPerProcess = coresPerProcess;
    m_startIndex = startIndex;
    m_endIndex = endIndex;
    m_selectionStartTime = timeAtWindow(startIndex);
    m_selectionEndTime = timeAtWindow(endIndex + 1);
    if (!needRegenerate && !coresChanged)
        return false;

    swapInTrees(rebuild, needRegenerate, coresChanged, cores);
    announceTrees(rebuild, coresChanged);
    return false;
}

bool ProfilerDataSelection::buildTrees(Rebuild &rebuild, int first, int last, int cores)
{
    ProfilerData *profile = m_profilerData.data();
    if (!profile) {
        rebuild.cpu.psvRoot = std::make_unique<MultiSamplePSVModelRootItem>();
        rebuild.cpu.ompRegionPsvRoot = std::make_unique<MultiSamplePSVModelRootItem>();
        rebuild.cpu.functionProfileRoot = std::make_unique<MultiSamplePSVModelRootItem>();
        rebuild.gpu = emptyGpuRoot();
        rebuild.gpuMem = emptyGpuMemoryTransferRoot();
        return true;
    }
    rebuild.progress = std::make_unique<MultiSamplePSVModelProgress>();
    emit regeneratingMultiSamplePSVModelItem(rebuild.progress.get());
    rebuild.inputReceivers = m_buildInputReceivers;
    MultiSamplePSVModelProgress *progress = rebuild.progress.get();
    // What the worker reads stays as it is until it ends: the user's input
    // reaches nothing that changes it.
    SelectionTreeBuilder *builder = m_treeBuilder.get();
    ProjectFilesIndex *index = m_projectFilesIndex;
    RegionsCategorisationPolicy *policy = m_regionsPolicy.get();
    const DataScope::Enum scope = dataScope();
    // The source lines as they stand now go to the new trees on the build's
    // thread.
    const SourceLinesCache lines = m_sourceLinesCache;
    if (lines.isValid())
        rebuild.sourceLinesGeneration = m_sourceLinesGeneration;
    // From the wait for the build, while it runs.
    QMetaObject::invokeMethod(
        this, [this, progress] { recordOpenRowsWhileBuilding(progress); }, Qt::QueuedConnection);
    buildOffGuiThread(*profile, progress, [&rebuild, &lines, builder, profile, index, policy, scope, cores, first, last,
                                           progress] {
        rebuild.cpu = builder->buildCpuTrees(*profile, index, scope, cores, first, last, true, policy, progress);
        if (!progress->isCancelled())
            rebuild.gpu = builder->buildGpuTree(*profile, first, last, progress);
        if (!progress->isCancelled())
            rebuild.gpuMem = builder->buildGpuMemoryTransferTree(*profile, first, last, progress);
        if (!progress->isCancelled() && lines.isValid())
            giveSourceLines(rebuild, lines);
        // Folding frees most of a tree of many distinct paths, and the
        // finishing passes their scratch: their pages go back to the system.
        PlatformProcess::releaseFreedMemory();
    });
    if (progress->isCancelled() || !rebuild.cpu.psvRoot || !rebuild.gpu || !rebuild.gpuMem)
        return false;
    // A run without OpenMP regions yields no region tree: the views show an
    // empty one.
    if (!rebuild.cpu.ompRegionPsvRoot)
        rebuild.cpu.ompRegionPsvRoot = std::make_unique<MultiSamplePSVModelRootItem>();
    if (!rebuild.cpu.functionProfileRoot)
        rebuild.cpu.functionProfileRoot = std::make_unique<MultiSamplePSVModelRootItem>();
    // Lines that came while it ran: the trees take them before they are
    // shown, so the views are told once.
    if (m_sourceLinesCache.isValid() && rebuild.sourceLinesGeneration != m_sourceLinesGeneration) {
        rebuild.sourceLinesGeneration = m_sourceLinesGeneration;
        giveSourceLines(rebuild, m_sourceLinesCache);
    }
    return true;
}

void ProfilerDataSelection::recordOpenRowsWhileBuilding(MultiSamplePSVModelProgress *progress)
{
    // Only from the wait: a call that comes after the build (one that ran
    // in its caller's call, without a thread) records nothing.
    if (!m_runningBuild || m_runningProgress != progress || progress->isCancelled())
        return;
    // The wait lets the user's input reach the progress only; the steps run
    // the events within it.
    const GuiWorkPace::Scope pace([progress](const GuiWorkPace::Step &step) {
        progress->guiWorkStepped(step.what, step.done, step.total);
        WindowSystemCatchUp::runEvents();
        return !progress->isCancelled();
    });
    emit stackTreesBeingBuilt();
}

void ProfilerDataSelection::fillSourceLines(const SourceLinesCache &lines, MultiSamplePSVModelRootItem *cpu,
                                            MultiSamplePSVModelRootItem *functions,
                                            MultiSamplePSVModelRootItem *regions, MultiSampleGpuPSVModelRootItem *gpu,
                                            MultiSampleGpuMemoryTransferPSVModelRootItem *gpuMem)
{
    // The merged trees' roots keep the cache, which their nodes read; the
    // GPU trees write each node's text, side by side.
    for (MultiSamplePSVModelRootItem *root : {cpu, functions, regions})
        if (root)
            root->setSourceLinesCache(lines);
    const std::function<void()> fills[] = {
        [&] {
            if (gpu)
                gpu->fillSourceLines(lines);
        },
        [&] {
            if (gpuMem)
                gpuMem->fillSourceLines(lines);
        },
    };
    const std::size_t count = std::size(fills);
    SharedRanges::forEach(count, count, 2, [](std::size_t) { return 1; }, [&fills](std::size_t i) { fills[i](); });
}

void ProfilerDataSelection::giveSourceLines(Rebuild &rebuild, const SourceLinesCache &lines)
{
    fillSourceLines(lines, rebuild.cpu.psvRoot.get(), rebuild.cpu.functionProfileRoot.get(),
                    rebuild.cpu.ompRegionPsvRoot.get(), rebuild.gpu.get(), rebuild.gpuMem.get());
}

void ProfilerDataSelection::swapInTrees(Rebuild &rebuild, bool rebuilt, bool coresChanged, int cores)
{
    const auto swapIn = [](auto &fresh, auto &member, auto &old) {
        if (!fresh)
            return;
        old = std::move(member);
        member = std::move(fresh);
    };
    if (rebuilt)
        m_treesSourceLinesGeneration = rebuild.sourceLinesGeneration;
    swapIn(rebuild.cpu.psvRoot, m_psvRoot, rebuild.oldCpu.psvRoot);
    swapIn(rebuild.cpu.ompRegionPsvRoot, m_ompRegionPsvRoot, rebuild.oldCpu.ompRegionPsvRoot);
    swapIn(rebuild.cpu.functionProfileRoot, m_functionProfileRoot, rebuild.oldCpu.functionProfileRoot);
    swapIn(rebuild.gpu, m_gpuPsvRoot, rebuild.oldGpu);
    swapIn(rebuild.gpuMem, m_gpuMemPsvRoot, rebuild.oldGpuMem);

    if (coresChanged) {
        for (MultiSamplePSVModelRootItem *root : {m_psvRoot.get(), m_ompRegionPsvRoot.get(), m_functionProfileRoot.get()})
            if (root)
                root->setCoresPerProcess(cores);
    }
    if (allSamplesSelected())
        refreshWholeProfileData();

    rebuild.oldFileModels.swap(m_fileProfileModels);
    if (rebuilt)
        rebuild.oldMetricModels.swap(m_metricModels);
    else if (coresChanged)
        for (MetricModel *model : qAsConst(m_metricModels))
            model->setCoresPerProcess(m_coresPerProcess);

    if (m_regionsPolicy)
        m_regionsPolicy->rebuildRegionsModel(m_psvRoot.get(), dataScope());
}

void ProfilerDataSelection::refreshWholeProfileData()
{
    for (int scope = 0; scope < 3; ++scope) {
        m_cpuGlyphs[scope] = m_psvRoot->cpuTimeGlyphData(scope, true);
        m_regionsGlyphs[scope] = m_psvRoot->regionsTimeGlyphData(scope);
    }
    m_gpuGlyph = m_gpuPsvRoot->gpuTimeGlyphData();
    m_gpuMemGlyph = m_gpuMemPsvRoot->timeGlyphData();
    // A NaN counts as time spent.
    m_hasMpiActivity = m_psvRoot->mpiTime(DataScope::AllThreads) != 0;
    m_hasOmp = m_psvRoot->hasOmpTime();
}

void ProfilerDataSelection::announceTrees(Rebuild &rebuild, bool coresChanged)
{
    // The views take the trees in on this thread; where their work is long
    // (their display memories walking every row open), its steps run the
    // events, with the user's input reaching the progress only, so that
    // the progress is painted and moves and its Cancel ends the views'
    // opening of the rows. Without a progress (no profile) nothing paces.
    OffThreadBuild events(rebuild.inputReceivers);
    MultiSamplePSVModelProgress *progress = rebuild.progress.get();
    std::optional<GuiWorkPace::Scope> pace;
    if (progress)
        pace.emplace([progress, &events](const GuiWorkPace::Step &step) {
            progress->guiWorkStepped(step.what, step.done, step.total);
            events.runEvents();
            return !progress->isCancelled();
        });
    const auto stage = [&rebuild, &events, progress](int index) {
        rebuild.stage(index);
        if (progress)
            events.runEvents();
    };
    if (progress) {
        progress->startGuiUpdate(7);
        events.runEvents();
    }
    emit psvDataChanged(m_psvRoot.get());
    stage(0);
    emit ompRegionPsvDataChanged(m_ompRegionPsvRoot.get());
    stage(1);
    emit selectionChanged(m_profilerData.data(), allSamplesSelected());
    emit selectionChanged(this, allSamplesSelected());
    emit selectionChanged(m_startIndex, m_endIndex);
    stage(2);
    if (coresChanged)
        emit coresPerProcessChanged(m_coresPerProcess);
    stage(3);
    emit functionProfileDataScopeChanged(dataScope());
    emit functionProfileModelChanged(m_functionProfileRoot.get());
    emit hasCpuPowerDetermined(hasCpuPower());
    stage(4);
    emit gpuPsvDataChanged(m_gpuPsvRoot.get());
    stage(5);
    emit gpuMemPsvDataChanged(m_gpuMemPsvRoot.get());
    stage(6);

    // Every listener holds the new trees now.
    freeReplacedTrees(rebuild);
    qDeleteAll(rebuild.oldFileModels);
    rebuild.oldFileModels.clear();
    qDeleteAll(rebuild.oldMetricModels);
    rebuild.oldMetricModels.clear();
    stage(7);

    if (ProfilerData *profile = m_profilerData.data())
        emit numSamplesChanged(m_endIndex - m_startIndex + 1, profile->numProfiledProcesses());
    else
        emit numSamplesChanged(0, 0);
    if (progress)
        progress->guiUpdateDone();
}

void ProfilerDataSelection::waitForReplacedTrees()
{
    if (m_replacedTreesFreeing.joinable())
        m_replacedTreesFreeing.join();
}

void ProfilerDataSelection::freeReplacedTrees(Rebuild &rebuild)
{
    // A tree of a long selection holds millions of per-window records:
    // freeing it takes a good part of the time building one does, and no
    // one waits for it. The trees share nothing with the new ones but data
    // whose sharing is thread-safe (strings, maps, the category families).
    struct Replaced
    {
        SelectionTreeBuilder::CpuTrees cpu;
        std::unique_ptr<MultiSampleGpuPSVModelRootItem> gpu;
        std::unique_ptr<MultiSampleGpuMemoryTransferPSVModelRootItem> gpuMem;
    };
    auto replaced = std::make_unique<Replaced>();
    replaced->cpu = std::move(rebuild.oldCpu);
    replaced->gpu = std::move(rebuild.oldGpu);
    replaced->gpuMem = std::move(rebuild.oldGpuMem);
    if (!replaced->cpu.psvRoot && !replaced->cpu.ompRegionPsvRoot && !replaced->cpu.functionProfileRoot
        && !replaced->gpu && !replaced->gpuMem)
        return;
    waitForReplacedTrees();
    try {
        m_replacedTreesFreeing = std::thread([trees = std::move(replaced)]() mutable {
            trees.reset();
            PlatformProcess::releaseFreedMemory();
        });
    } catch (const std::system_error &) {
        // No thread to be had: the trees went with the closure, freed here.
        replaced.reset();
    }
}

// ---- The slots that end in a rebuild

void ProfilerDataSelection::select(int startIndex, int endIndex)
{
    select(startIndex, endIndex, m_coresPerProcess, false);
}

void ProfilerDataSelection::selectAll(bool forceUpdate)
{
    try {
        select(0, numSamples() - 1, m_coresPerProcess, forceUpdate);
    } catch (Exception *exception) {
        const std::unique_ptr<Exception> thrown(exception);
        emit reportException(thrown.get());
    }
}

void ProfilerDataSelection::setCoresPerProcess(int cores)
{
    cores = std::max(cores, 1);
    const int start = m_startIndex;
    const int end = m_endIndex;
    select(0, numSamples() - 1, cores, false);
    select(start, end, cores, false);
}

void ProfilerDataSelection::forceRegenerate()
{
    // Asked for while a build runs (the project files changed, or the view
    // mode): that build works from what there was when it began, so the
    // trees are built again once it has ended.
    if (m_busy) {
        m_regenerateAfterBuild = true;
        return;
    }
    cancelSourceLinesRead();
    select(m_startIndex, m_endIndex, m_coresPerProcess, true);
    recreateSourceLinesCache();
}

void ProfilerDataSelection::forceRegenerateAllSelection()
{
    // Asked for by an event handled during a build: dropped, as select()
    // drops it.
    if (m_busy)
        return;
    const int start = m_startIndex;
    const int end = m_endIndex;
    cancelSourceLinesRead();
    ProfilerData *profile = m_profilerData.data();
    if (profile && !allSamplesSelected()) {
        const BusyFlag busy(m_busy);
        auto progress = std::make_unique<MultiSamplePSVModelProgress>();
        emit regeneratingMultiSamplePSVModelItem(progress.get());
        SelectionTreeBuilder::CpuTrees whole;
        SelectionTreeBuilder *builder = m_treeBuilder.get();
        ProjectFilesIndex *index = m_projectFilesIndex;
        RegionsCategorisationPolicy *policy = m_regionsPolicy.get();
        const DataScope::Enum scope = dataScope();
        const int cores = effectiveCores(m_coresPerProcess);
        const int last = numSamples() - 1;
        MultiSamplePSVModelProgress *reported = progress.get();
        buildOffGuiThread(*profile, reported, [&whole, builder, profile, index, policy, scope, cores, last, reported] {
            whole = builder->buildCpuTrees(*profile, index, scope, cores, 0, last, false, policy, reported);
        });
        if (whole.psvRoot && !progress->isCancelled())
            for (int scope = 0; scope < 3; ++scope)
                m_regionsGlyphs[scope] = whole.psvRoot->regionsTimeGlyphData(scope);
    }
    if (applyPendingProfileChange())
        return;
    select(start, end, m_coresPerProcess, true);
    recreateSourceLinesCache();
}

void ProfilerDataSelection::letInputReachDuringBuild(QWidget *widget)
{
    if (widget)
        m_buildInputReceivers.append(widget);
}

void ProfilerDataSelection::buildOffGuiThread(const ProfilerData &profile, MultiSamplePSVModelProgress *progress,
                                              const std::function<void()> &job)
{
    // The build asks whether its frames' files lie outside the application
    // from these answers, not from the index, which the GUI thread goes on
    // changing.
    const ProjectFilesIndex::AnswersForOtherThreads answers(m_projectFilesIndex, profile.sourceFiles());
    OffThreadBuild build(std::exchange(m_buildInputReceivers, {}));
    m_runningBuild = &build;
    m_runningProgress = progress;
    const auto ended = qScopeGuard([this] {
        m_runningBuild = nullptr;
        m_runningProgress = nullptr;
    });
    build.run(job);
}

void ProfilerDataSelection::stopRunningBuild()
{
    if (m_runningProgress)
        m_runningProgress->cancel();
    if (m_runningBuild)
        m_runningBuild->waitForJob();
}

void ProfilerDataSelection::setTreeBuilder(std::unique_ptr<SelectionTreeBuilder> builder)
{
    m_treeBuilder = builder ? std::move(builder) : std::make_unique<SelectionTreeBuilder>();
}
