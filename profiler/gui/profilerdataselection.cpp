/*
 * Holds the part of the selection that binds a profile and answers the views' questions about
 * range, times, glyphs and cursor. setProfilerData drives it: it drops the old profile's state,
 * replaces the regions policy, builds the trees over all windows and then starts reading the
 * source lines. The lines return through setSourceLinesCache, which fills the trees and signals at
 * once or, while m_busy is set, leaves a flag for showSourceLinesThatCameDuringARebuild. A profile
 * asked for in that state is parked too, and applyPendingProfileChange replays it.
 */
#include "profiler/gui/profilerdataselection.h"

#include "common/tasks/gui/backgroundtaskprogress.h"
#include "common/tasks/progressobject.h"
#include "config/configchanged.h"
#include "config/kyrconfig.h"
#include "profiler/data/profile/gpu/multisamplegpumemorytransferpsvmodelitem.h"
#include "profiler/data/profile/gpu/multisamplegpupsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/metricmodel.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/categories/regions/regionsfromfootprintcategorisationpolicy.h"
#include "profiler/gui/categories/regions/regionsmodelitem.h"
#include "profiler/gui/source/fileprofilemodel.h"
#include "profiler/gui/source/torsampfileprofilemodel.h"
#include "profiler/gui/source/torsampmodelrootitem.h"

#include <QGuiApplication>

#include <algorithm>
#include <utility>

namespace {

// The constructor subscribes with this key, the destructor looks the notifier up by it and
// configChanged compares against it, so all three must use the same string.
const QString editorKey = QStringLiteral("editor");

} // namespace

// The cast gives null for a plain QCoreApplication or no application at all, so runs without a GUI
// touch no cursor. The result is kept so that the destructor restores exactly when the constructor
// set one; override cursors form a stack and must stay paired.
ProfilerDataSelection::WaitCursor::WaitCursor()
    : m_shown(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
{
    if (m_shown)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

ProfilerDataSelection::WaitCursor::~WaitCursor()
{
    if (m_shown)
        QGuiApplication::restoreOverrideCursor();
}

// The four roots start as empty trees, so their accessors return an object before a profile is
// bound. The functions tree alone stays null until a selection is built.
ProfilerDataSelection::ProfilerDataSelection(QObject *parent, ProjectFilesIndex *projectFilesIndex,
                                             OrqNomenclature *nomenclature)
    : SourceLinesCacheReceiver(parent), m_projectFilesIndex(projectFilesIndex),
      m_psvRoot(std::make_unique<MultiSamplePSVModelRootItem>()),
      m_ompRegionPsvRoot(std::make_unique<MultiSamplePSVModelRootItem>()),
      m_gpuPsvRoot(std::make_unique<MultiSampleGpuPSVModelRootItem>(0, false, QList<Sample *>(), 0, 0, nullptr)),
      m_gpuMemPsvRoot(std::make_unique<MultiSampleGpuMemoryTransferPSVModelRootItem>(0, QList<Sample *>(), 0, 0,
                                                                                     nullptr)),
      m_nomenclature(nomenclature)
{
    if (KyrConfig *config = KyrConfig::instance())
        connect(config->notifierFor(editorKey), &ConfigChanged::changed, this, &ProfilerDataSelection::configChanged);
    configChanged(editorKey);
}

ProfilerDataSelection::~ProfilerDataSelection()
{
    // The thread that frees replaced trees must have ended before the members go: destroying a
    // std::thread that is still joinable terminates the program.
    waitForReplacedTrees();
    if (KyrConfig *config = KyrConfig::instance()) {
        if (ConfigChanged *notifier = config->changeNotifier(editorKey))
            disconnect(notifier, &ConfigChanged::changed, this, &ProfilerDataSelection::configChanged);
    }
    // The regions views drop the model before the policy takes it away.
    emit regionsDataChanged(nullptr);
    m_regionsPolicy.reset();
    deleteTorsampFileModels(m_torsampFileProfileModels);
}

// ---- The profile

ProfilerData *ProfilerDataSelection::profilerData() const
{
    return m_profilerData.data();
}

// Every request takes a number, including those that are only parked. The cancel branch below
// compares numbers to learn whether a later request has overtaken this one.
void ProfilerDataSelection::setProfilerData(ProfilerData *profile)
{
    ++m_profileChanges;
    // The request is stored before the build is stopped, so it is already in place for whatever
    // runs when the build ends. The flag is needed beside the pointer because a null pointer is
    // itself a valid request: clear the selection.
    if (m_busy) {
        m_pendingProfile = profile;
        m_profileChangePending = true;
        stopRunningBuild();
        return;
    }
    // Example: this call is number 5 and its build is cancelled because request 6 arrived. The
    // counter then reads 6, so the cancel branch does not clear what request 6 bound.
    const quint64 change = m_profileChanges;
    WaitCursor waitCursor;
    // Without this disconnect, the later death of a profile that is no longer shown would clear
    // the current one.
    if (ProfilerData *old = m_profilerData.data())
        disconnect(old, &QObject::destroyed, this, &ProfilerDataSelection::receiveProfilerDataDestroyed);
    m_profilerData = profile;
    if (profile)
        connect(profile, &QObject::destroyed, this, &ProfilerDataSelection::receiveProfilerDataDestroyed);
    // The lines and the cursor refer to the old profile's files and windows, so they are reset
    // before the rebuild can show them against the new one.
    m_sourceLinesCache = SourceLinesCache();
    m_absoluteCursor = -1;
    setRegionsFocusedTimeGlyphModeEnabled(false, true);
    recreateRegionsPolicy();
    // The old file models are moved aside, not deleted, because views may hold them until the
    // rebuild has announced its new trees. The map is empty meanwhile, so lookups during the
    // rebuild cannot return an old model. Both ways out of this function delete them.
    TorsampFileModels torsampFileModels;
    torsampFileModels.swap(m_torsampFileProfileModels);

    if (profile) {
        emit ioSummaryChanged(&profile->ioSummary());
        const int cores = profile->hasThreadActivity() ? profile->estimatedCoresPerProcess() : 1;
        // The user cancelled its first build: the profile is not bound.
        if (selectReportingCancel(0, profile->numSampleWindows() - 1, cores, true)) {
            deleteTorsampFileModels(torsampFileModels);
            // Unless another profile was asked for meanwhile, and bound.
            if (change == m_profileChanges)
                setProfilerData(nullptr);
            return;
        }
        resetRegionColours();
        // Reading starts only after the build succeeded, so a profile the user cancelled does not
        // start a read here.
        recreateSourceLinesCache();
        // The stack views show their MPI column from this.
        emit hasMpiDetermined(m_hasMpiActivity);
        emit profilerDataSet();
    } else {
        emit ioSummaryChanged(nullptr);
        // Forced, because the range may already be 0..0 with one core, and an unchanged selection
        // would otherwise emit nothing and leave the old trees on view.
        select(0, 0, 1, true);
        // The name is cleared first so that the call below hands the views null roots; only then
        // are the maps emptied, which frees the models the views were showing.
        m_torsampTableName.clear();
        setTorsampTableSelection(m_torsampTableName);
        m_torsampModels.clear();
        m_torsampFlatModels.clear();
        emit profilerDataCleared();
    }
    deleteTorsampFileModels(torsampFileModels);
}

// The flag and the stored pointer are both cleared before setProfilerData runs, since the build it
// starts may park another request that must survive. If the parked profile was destroyed while it
// waited, the QPointer has become null and the selection is cleared instead.
bool ProfilerDataSelection::applyPendingProfileChange()
{
    if (!m_profileChangePending)
        return false;
    m_profileChangePending = false;
    setProfilerData(std::exchange(m_pendingProfile, nullptr).data());
    return true;
}

// When QObject emits destroyed, the QPointer to it is already null, so setProfilerData finds no
// old profile and never touches the dying object.
void ProfilerDataSelection::receiveProfilerDataDestroyed(QObject *)
{
    setProfilerData(nullptr);
}

// Needs m_profilerData to be set already. The views are handed null before the old policy is
// freed, because the regions model they show belongs to it, and receive the new model once the
// policy's signals are connected.
void ProfilerDataSelection::recreateRegionsPolicy()
{
    emit regionsDataChanged(nullptr);
    m_regionsPolicy.reset();
    // The regions come from the profile's footprints; a profile without
    // them, or no profile, gives a policy with no regions.
    ProfilerData *profile = m_profilerData.data();
    m_regionsPolicy = std::make_unique<RegionsFromFootprintCategorisationPolicy>(
        profile ? profile->footprintCategories() : FootprintCategoryPhylumPtr());
    // A changed categorisation alters the regions glyphs of the whole run as well as the selected
    // range, so it goes to the slot that refreshes both.
    connect(m_regionsPolicy.get(), &RegionsCategorisationPolicy::regionCategorisationChanged, this,
            &ProfilerDataSelection::forceRegenerateAllSelection);
    connect(m_regionsPolicy.get(), &RegionsCategorisationPolicy::regionsDataChanged, this,
            &ProfilerDataSelection::regionsDataChanged);
    connect(m_regionsPolicy.get(), &RegionsCategorisationPolicy::glyphColoursChanged, this,
            &ProfilerDataSelection::glyphColoursChanged);
    emit regionsDataChanged(m_regionsPolicy->regionsModel());
}

void ProfilerDataSelection::resetRegionColours()
{
    if (m_regionsPolicy)
        m_regionsPolicy->resetRegionColours();
}

// ---- Range, times and flags

int ProfilerDataSelection::numSamples() const
{
    return m_profilerData ? m_profilerData->numSampleWindows() : 0;
}

// Both ends are inclusive: windows 2..5 give 5 - 2 + 1 = 4.
int ProfilerDataSelection::numSelectedSamples() const
{
    return m_profilerData ? m_endIndex - m_startIndex + 1 : 0;
}

bool ProfilerDataSelection::allSamplesSelected() const
{
    return !m_profilerData || (m_startIndex == 0 && m_endIndex + 1 == numSamples());
}

qint64 ProfilerDataSelection::timeAtWindow(int index) const
{
    return m_profilerData ? m_profilerData->timeAtWindow(index) : 0;
}

qint64 ProfilerDataSelection::runStartTime() const
{
    return timeAtWindow(0);
}

// Asks for the index one past the last window, whose time is the end of that window: with 100
// windows numbered 0..99 it reads index 100. ProfilerData must accept that index.
qint64 ProfilerDataSelection::runEndTime() const
{
    return timeAtWindow(numSamples());
}

qint64 ProfilerDataSelection::runDuration() const
{
    return runEndTime() - runStartTime();
}

// Mean window length by integer division, so 1005 ms over 100 windows gives 10. A profile with no
// windows gives 0 instead of dividing by zero.
qint64 ProfilerDataSelection::sampleInterval() const
{
    const int windows = numSamples();
    return windows > 0 ? runDuration() / windows : 0;
}

QDateTime ProfilerDataSelection::profileStartDateTime() const
{
    return m_profilerData ? m_profilerData->startTime() : QDateTime();
}

QDateTime ProfilerDataSelection::samplingStartDateTime() const
{
    return m_profilerData ? m_profilerData->startTime().addSecs(m_profilerData->samplerStartOffset()) : QDateTime();
}

bool ProfilerDataSelection::hasCpuPower() const
{
    return m_profilerData && m_profilerData->hasCpuPower();
}

bool ProfilerDataSelection::hasGpu() const
{
    return m_profilerData && m_profilerData->gpuUsed();
}

// Reads the current tree, not the profile, so the answer follows the selected range and may differ
// from hasGpu.
bool ProfilerDataSelection::hasGpuKernels() const
{
    return m_gpuPsvRoot && m_gpuPsvRoot->childCount() > 0;
}

bool ProfilerDataSelection::hasOmpRegions() const
{
    if (m_profilerData && m_profilerData->hasOmpRegions())
        return true;
    return m_psvRoot && m_psvRoot->hasOmpRegions();
}

// Having no progress object counts as finished, which covers both no read started and a cancelled
// one.
bool ProfilerDataSelection::hasBackgroundTasksFinished() const
{
    return !m_sourceLinesProgress || m_sourceLinesProgress->isFinished;
}

// ---- Glyph data

const CpuTimeGlyphData &ProfilerDataSelection::cpuTimeGlyphData() const
{
    return m_cpuGlyphs[m_viewMode == OrqViewMode::OpenMPView ? DataScope::OpenMpView : DataScope::AllThreads];
}

const CpuTimeGlyphData &ProfilerDataSelection::cpuTimeGlyphData(OrqViewMode::Enum mode) const
{
    switch (mode) {
    case OrqViewMode::ThreadView:
        return m_cpuGlyphs[DataScope::AllThreads];
    case OrqViewMode::OpenMPView:
        return m_cpuGlyphs[DataScope::OpenMpView];
    default:
        return m_cpuGlyphs[DataScope::MainThreadOnly];
    }
}

const RegionsTimeGlyphData &ProfilerDataSelection::regionsTimeGlyphData(OrqViewMode::Enum mode) const
{
    switch (mode) {
    case OrqViewMode::ThreadView:
        return m_regionsGlyphs[DataScope::AllThreads];
    case OrqViewMode::OpenMPView:
        return m_regionsGlyphs[DataScope::OpenMpView];
    default:
        return m_regionsGlyphs[DataScope::MainThreadOnly];
    }
}

// Computed from the current CPU tree on each call and returned by value, unlike the stored
// whole-profile glyphs above, so it follows the selected range.
CpuTimeGlyphData ProfilerDataSelection::activityGlyphData(int kind) const
{
    const int scope = kind == 1 ? DataScope::AllThreads : kind == 2 ? DataScope::OpenMpView : DataScope::MainThreadOnly;
    return m_psvRoot ? m_psvRoot->cpuTimeGlyphData(scope, true) : CpuTimeGlyphData();
}

// ---- Cursor, modes and the Torsamp table

void ProfilerDataSelection::setAbsoluteCursor(int sampleIndex)
{
    m_absoluteCursor = sampleIndex;
    if (sampleIndex < 0) {
        emit absoluteCursorChanged(-1);
        emit relativeCursorChanged(-1);
        return;
    }
    // With windows 10..19 selected, cursor 12 becomes relative 2; cursor 25 becomes 15, which is
    // past the last offset 9, and goes out as -1.
    const int relative = sampleIndex - m_startIndex;
    emit absoluteCursorChanged(sampleIndex);
    emit relativeCursorChanged(relative > m_endIndex - m_startIndex ? -1 : relative);
}

// Converts back by adding the start: relative 3 in a selection starting at 10 is window 13.
void ProfilerDataSelection::setRelativeCursor(int sampleIndex)
{
    setAbsoluteCursor(sampleIndex < 0 ? -1 : sampleIndex + m_startIndex);
}

// The mode is stored before the rebuild because dataScope, which picks the threads the trees
// cover, is derived from it.
void ProfilerDataSelection::setViewMode(OrqViewMode::Enum mode)
{
    if (mode == m_viewMode)
        return;
    m_viewMode = mode;
    forceRegenerate();
}

void ProfilerDataSelection::setRegionsFocusedTimeGlyphModeEnabled(bool enabled, bool forceUpdate)
{
    const bool changed = enabled != m_regionsFocused;
    m_regionsFocused = enabled;
    if (changed || forceUpdate)
        emit regionsFocusedTimeGlyphModeChanged(enabled);
}

void ProfilerDataSelection::setTorsampTableSelection(const QString &tableName)
{
    // Compared before the assignment, since the argument may be a reference to m_torsampTableName
    // itself, as in setProfilerData. The two model signals go out even for an unchanged name,
    // because the models behind it may be new.
    const bool changed = tableName != m_torsampTableName;
    m_torsampTableName = tableName;
    if (changed) {
        emit torsampTableSelectionChanged(m_torsampTableName);
        emit torsampTableSelectionChanged(this);
    }
    emit torsampModelDataChanged(torsampModelRootItem(m_torsampTableName));
    emit torsampFlatModelDataChanged(torsampFlatModelRootItem(m_torsampTableName));
}

// ---- Source lines

void ProfilerDataSelection::recreateSourceLinesCache()
{
    m_sourceLinesProgress.reset();
    ProfilerData *profile = m_profilerData.data();
    if (!profile)
        return;
    // The selection passes itself as the receiver, so the lines arrive through
    // setSourceLinesCache, while the progress object only reports the end of the read. That object
    // may be finished already, hence the check when the state is announced.
    m_sourceLinesProgress = profile->requestSourceLines(m_projectFilesIndex, this);
    if (m_sourceLinesProgress)
        connect(m_sourceLinesProgress.get(), &ProgressObject::finished, this,
                &ProfilerDataSelection::receiveSourceLinesCacheCreationFinished);
    emit sourceLinesCacheCreationInProgress(m_sourceLinesProgress && !m_sourceLinesProgress->isFinished);
}

void ProfilerDataSelection::receiveSourceLinesCacheCreationFinished()
{
    if (m_suppressBackgroundFinished)
        return;
    emit sourceLinesCacheCreationInProgress(false);
    if (hasBackgroundTasksFinished())
        emit backgroundTasksFinished();
}

void ProfilerDataSelection::cancelSourceLinesRead()
{
    // Cancelling can make the progress object emit finished during the call; the flag keeps
    // receiveSourceLinesCacheCreationFinished from reporting an abandoned read as completed work.
    m_suppressBackgroundFinished = true;
    if (m_sourceLinesProgress) {
        if (auto *task = qobject_cast<BackgroundTaskProgress *>(m_sourceLinesProgress.get()))
            task->cancel();
        m_sourceLinesProgress.reset();
    }
    m_suppressBackgroundFinished = false;
}

// A read can outlive the profile it was started for, so lines from any source other than the bound
// profile are dropped.
void ProfilerDataSelection::setSourceLinesCache(SourceLinesCache cache, const ProfilerData *source)
{
    if (!m_profilerData || source != m_profilerData.data())
        return;
    m_sourceLinesCache = cache;
    ++m_sourceLinesGeneration;
    // During a rebuild the lines go to the trees it makes, and to the shown
    // ones only if it keeps them: the views do not sort and measure a tree
    // that is about to go.
    if (m_busy) {
        m_sourceLinesPending = true;
        return;
    }
    giveTreesSourceLines();
    showSourceLines();
}

void ProfilerDataSelection::giveTreesSourceLines()
{
    // The null argument leaves out the functions tree, which showSourceLines does not announce
    // either.
    fillSourceLines(m_sourceLinesCache, m_psvRoot.get(), nullptr, m_ompRegionPsvRoot.get(), m_gpuPsvRoot.get(),
                    m_gpuMemPsvRoot.get());
    m_treesSourceLinesGeneration = m_sourceLinesGeneration;
}

// The table models get the lines before the first signal, so a listener that looks one up finds it
// filled. The merged trees must have been given theirs beforehand.
void ProfilerDataSelection::showSourceLines()
{
    giveTorsampSourceLines();
    emit psvDataChanged(m_psvRoot.get());
    emit ompRegionPsvDataChanged(m_ompRegionPsvRoot.get());
    emit gpuPsvDataChanged(m_gpuPsvRoot.get());
    emit gpuMemPsvDataChanged(m_gpuMemPsvRoot.get());
    emit torsampModelDataChanged(torsampModelRootItem(m_torsampTableName));
    emit torsampFlatModelDataChanged(torsampFlatModelRootItem(m_torsampTableName));
    emit selectionChanged(m_profilerData.data(), allSamplesSelected());
    emit selectionChanged(this, allSamplesSelected());
    emit selectionChanged(m_startIndex, m_endIndex);
}

void ProfilerDataSelection::giveTorsampSourceLines()
{
    for (TorsampModels *cache : {&m_torsampModels, &m_torsampFlatModels})
        for (auto &entry : *cache)
            entry.second->setSourceLinesCache(m_sourceLinesCache);
}

void ProfilerDataSelection::showSourceLinesThatCameDuringARebuild()
{
    if (!m_sourceLinesPending)
        return;
    // Cleared before the checks, so a request that no longer applies is not tried again after the
    // next rebuild.
    m_sourceLinesPending = false;
    if (!m_profilerData || !m_sourceLinesCache.isValid())
        return;
    // Example: the third cache arrives during a rebuild. Trees stamped 2 lack it and are filled
    // and announced again; trees stamped 3 already have it, and a second announcement would make
    // the views redo their work.
    if (m_treesSourceLinesGeneration != m_sourceLinesGeneration) {
        // The rebuild kept the shown trees, or its trees were made before
        // the lines came.
        giveTreesSourceLines();
        showSourceLines();
        return;
    }
    // The trees shown were made with the lines and announced.
    giveTorsampSourceLines();
    emit torsampModelDataChanged(torsampModelRootItem(m_torsampTableName));
    emit torsampFlatModelDataChanged(torsampFlatModelRootItem(m_torsampTableName));
}

// ---- Configuration

void ProfilerDataSelection::configChanged(const QString &key)
{
    if (!m_profilerData)
        return;
    if (key == editorKey) {
        KyrConfig *config = KyrConfig::instance();
        EditorConfig *editor = config ? config->editorConfig() : nullptr;
        // Colours are updated before selectionChanged goes out, so views that repaint on that
        // signal read the new ones. qAsConst keeps the loops from detaching the implicitly shared
        // maps.
        for (FileProfileModel *model : qAsConst(m_fileProfileModels))
            model->updateColours(editor);
        for (const auto &byTable : qAsConst(m_torsampFileProfileModels))
            for (TorsampFileProfileModel *model : byTable)
                model->updateColour(editor);
    }
    emit selectionChanged(m_profilerData.data(), allSamplesSelected());
    emit selectionChanged(this, allSamplesSelected());
    emit selectionChanged(m_startIndex, m_endIndex);
}
