#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"

#include "common/envswitches.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"
#include "profiler/data/profile/merged/sharedranges.h"
#include "profiler/data/sample.h"
#include "profiler/gui/categories/applicationactivitycategoryphylum.h"

#include <QtDebug>

#include <cmath>
#include <deque>
#include <limits>
#include <utility>
#include <vector>

namespace {

// a × b, held at the largest 64-bit value instead of overflowing.
qint64 saturatingProduct(qint64 a, qint64 b)
{
    qint64 product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) != (b < 0) ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return product;
}

QVector<HitCountsScaling> unscaledWeights(const CategoryPhylum *phylum, int windowCount, qint64 capacity)
{
    return QVector<HitCountsScaling>(qMax(windowCount, 0), HitCountsScaling(phylum, capacity));
}

// The per-window scalings of one family of categories, from the windows'
// all-cores and main-thread counts: the first two scopes are computed, the
// third keeps the unscaled records. Every window starts from one unscaled
// record, shared until a scope writes to it; the windows are shared out over
// the thread pool, each writing only its own three records. A window that
// holds no counts at all takes the scalings of no counts, worked out once.
void computeFamilyScalings(const CategoryPhylum *phylum, QVector<HitCountsScaling> (&weights)[3],
                           const HitCountsRuns &hits, const HitCountsRuns &mainThreadHits, int windowCount,
                           int processCount, qint64 capacity, int coresPerProcess)
{
    const HitCountsScaling unscaled(phylum, processCount);
    HitCountsScaling ofNoCounts[2] = {unscaled, unscaled};
    for (int variant = 0; variant < 2; ++variant) {
        computeHitCountsScaling(phylum, hits.emptyValue(), mainThreadHits.emptyValue(), ofNoCounts[variant],
                                capacity, coresPerProcess, variant);
    }
    HitCountsScaling *const rows[3] = {weights[0].data(), weights[1].data(), weights[2].data()};
    constexpr std::size_t sharedFromWindows = 256;
    SharedRanges::forEach(
        std::size_t(qMax(windowCount, 0)), std::size_t(qMax(windowCount, 0)), sharedFromWindows,
        [](std::size_t) { return 1; },
        [&](std::size_t window) {
            if (!hits.isStored(int(window)) && !mainThreadHits.isStored(int(window))) {
                rows[0][window] = ofNoCounts[0];
                rows[1][window] = ofNoCounts[1];
                rows[2][window] = unscaled;
                return;
            }
            for (HitCountsScaling *row : rows)
                row[window] = unscaled;
            for (int variant = 0; variant < 2; ++variant) {
                computeHitCountsScaling(phylum, hits.valueAt(int(window)), mainThreadHits.valueAt(int(window)),
                                        rows[variant][window], capacity, coresPerProcess, variant);
            }
        });
}

} // namespace

MultiSamplePSVModelRootItem::MultiSamplePSVModelRootItem(int processCount, const QList<Sample *> &samples, int first,
                                                         int last, const QSharedPointer<CategoryPhylum> &regionsPhylum,
                                                         const FootprintCategoryPhylumPtr &footprintCategories,
                                                         MultiSamplePSVModelProgress *progress,
                                                         MultiSamplePSVModelRootItem *owner, Weighing weighing)
    : MultiSamplePSVModelItem(qMax(last - first + 1, 0))
{
    initialiseRoot(qMax(last - first + 1, 0), processCount, regionsPhylum, footprintCategories, owner);
    m_weighingDeferred = weighing == Weighing::OnCoresSet;
    mergeSamples(
        samples.size(), first, last, progress, [&samples](int i) -> const Sample * { return samples.at(i); },
        std::numeric_limits<int>::max(), [] {});
}

MultiSamplePSVModelRootItem::MultiSamplePSVModelRootItem(int processCount, const QVariantList &samples, int first,
                                                         int last, const QSharedPointer<CategoryPhylum> &regionsPhylum,
                                                         const FootprintCategoryPhylumPtr &footprintCategories,
                                                         MultiSamplePSVModelProgress *progress,
                                                         MultiSamplePSVModelRootItem *owner)
    : MultiSamplePSVModelItem(qMax(last - first + 1, 0))
{
    initialiseRoot(qMax(last - first + 1, 0), processCount, regionsPhylum, footprintCategories, owner);
    const Sample emptySample;
    // Converted samples live until their batch is merged.
    std::deque<Sample> converted;
    mergeSamples(
        samples.size(), first, last, progress,
        [&](int i) -> const Sample * {
            const QVariant &value = samples.at(i);
            if (value.userType() == qMetaTypeId<Sample>())
                return static_cast<const Sample *>(value.constData());
            if (value.canConvert<Sample>()) {
                converted.push_back(value.value<Sample>());
                return &converted.back();
            }
            return &emptySample;
        },
        64, [&converted] { converted.clear(); });
}

MultiSamplePSVModelRootItem::MultiSamplePSVModelRootItem()
    : MultiSamplePSVModelRootItem(0, QList<Sample *>(), 0, 0, QSharedPointer<CategoryPhylum>(),
                                  FootprintCategoryPhylumPtr())
{
}

MultiSamplePSVModelRootItem::MultiSamplePSVModelRootItem(std::unique_ptr<MultiSamplePSVModelRootItem> existing)
    : MultiSamplePSVModelItem(std::unique_ptr<MultiSamplePSVModelItem>(std::move(existing)))
{
    auto *wrapped = static_cast<MultiSamplePSVModelRootItem *>(multiChild(0));
    initialiseRoot(wrapped->m_windowCount, wrapped->m_processCount, wrapped->m_regionsPhylum,
                   wrapped->m_footprintCategories, nullptr);
    m_coresPerProcess = wrapped->m_coresPerProcess;
    setSpecial(wrapped->specialKind());
    addSampleCounts(*wrapped, 0);
    mergeMainThreadCompactMetrics(wrapped->otherCompactMetrics());
    mergeCompactMetrics(wrapped->compactMetrics());
    if (wrapped->holdsNodeMetrics())
        noteNodeMetrics();
    // Above a root whose weights wait for the threads per process, so do
    // this root's.
    m_weighingDeferred = wrapped->m_weighingDeferred;
    if (!m_weighingDeferred)
        computeWindowSummaries();
    wrapped->m_owner = this;
    m_finished = true;
    checkNoPlainItems();
}

MultiSamplePSVModelRootItem::~MultiSamplePSVModelRootItem() = default;

void MultiSamplePSVModelRootItem::checkNoPlainItems() const
{
    // Only the check's debug message matters: a plain item in the tree is
    // reported. Every node of a merged tree is made by its own merge, so
    // the walk over all of them (a good part of a second at a million
    // nodes) is left to debug builds.
#ifndef QT_NO_DEBUG
    assertIsOrqPSVModelItemTree();
#endif
}

void MultiSamplePSVModelRootItem::initialiseRoot(int windowCount, int processCount,
                                                 const QSharedPointer<CategoryPhylum> &regionsPhylum,
                                                 const FootprintCategoryPhylumPtr &footprintCategories,
                                                 MultiSamplePSVModelRootItem *owner)
{
    m_phylum = ApplicationActivityCategoryPhylum::instance();
    m_windowCount = windowCount;
    m_processCount = processCount;
    m_owner = owner ? owner : this;
    m_regionsPhylum = regionsPhylum;
    m_footprintCategories = footprintCategories;
    m_regionsActive = regionsPhylum && !regionsPhylum->isEmpty();
    for (int scope = 0; scope < 3; ++scope) {
        m_activityWeights[scope] = unscaledWeights(m_phylum, windowCount, processCount);
        m_regionWeights[scope] = unscaledWeights(regionsPhylum.data(), windowCount, processCount);
    }
    weightsChanged();
}

template<typename SampleAt, typename BatchMerged>
void MultiSamplePSVModelRootItem::mergeSamples(int count, int first, int last, MultiSamplePSVModelProgress *progress,
                                               SampleAt sampleAt, int batchSize, BatchMerged batchMerged)
{
    m_frameIdentificationDisabled = envSwitchEnabled("DISABLE_FRAME_IDENTIFICATION");
    m_rawFunctionNames = envSwitchEnabled("RAW_PSV_FUNCTION_NAMES");
    if (progress)
        progress->startSamples(quint32(m_windowCount));
    if (count == 0) {
        m_built = true;
        finishConstruction(progress);
        return;
    }
    // Windows are merged in batches (all of them at once unless the samples
    // are made for the merge): a node's records of a batch are written one
    // after the other, into runs made large enough beforehand.
    std::vector<std::pair<const OrqPSVModelItem *, int>> batch;
    for (int i = first; i <= last; ++i) {
        if (progress && progress->isCancelled()) {
            addSamples(batch);
            batchMerged();
            return;
        }
        if (progress)
            progress->sampleAdded(i - first);
        // A window outside the list merges nothing (the builders clamp the
        // range; a hand-made one may not).
        if (i >= 0 && i < count) {
            if (const Sample *sample = sampleAt(i))
                batch.emplace_back(sample->cpuTree(), i - first);
        }
        if (int(batch.size()) == batchSize) {
            addSamples(batch);
            batch.clear();
            batchMerged();
        }
    }
    addSamples(batch);
    batchMerged();
    finishConstruction(progress);
}

void MultiSamplePSVModelRootItem::finishConstruction(MultiSamplePSVModelProgress *progress)
{
    if (progress)
        progress->samplesAdded();
    if (m_frameIdentificationDisabled)
        qDebug("Orq frame identification has been disabled by env. var. MORVANE_DISABLE_FRAME_IDENTIFICATION.");
    if (m_rawFunctionNames)
        qDebug("Orq frame renaming/promoting has been disabled by env. var. MORVANE_RAW_PSV_FUNCTION_NAMES.");
    if (!m_weighingDeferred)
        computeWindowSummaries();
    m_finished = true;
    checkNoPlainItems();
}

// ---- Weights -------------------------------------------------------------------

void MultiSamplePSVModelRootItem::computeWindowSummaries()
{
    if (m_owner != this)
        return;
    // The samples a window holds without rescaling: one per core.
    const qint64 capacity = qMax<qint64>(saturatingProduct(m_processCount, m_coresPerProcess), 1);
    computeFamilyScalings(m_phylum, m_activityWeights, windowCounts(), windowMainThreadCounts(), m_windowCount,
                          m_processCount, capacity, m_coresPerProcess);
    if (m_regionsPhylum) {
        computeFamilyScalings(m_regionsPhylum.data(), m_regionWeights, windowRegionCounts(),
                              windowRegionMainThreadCounts(), m_windowCount, m_processCount, capacity,
                              m_coresPerProcess);
    }
    weightsChanged();
}

const QVector<HitCountsScaling> &MultiSamplePSVModelRootItem::activitySummaries(int scope) const
{
    if (scope == 2)
        return m_activityWeights[2];
    return m_owner->m_activityWeights[scope == 1 ? 1 : 0];
}

const QVector<HitCountsScaling> &MultiSamplePSVModelRootItem::regionsByMode(int scope) const
{
    return m_owner->m_regionWeights[scope == 0 || scope == 1 ? scope : 2];
}

void MultiSamplePSVModelRootItem::setCoresPerProcess(qint64 cores)
{
    // Times asked of the nodes were weighed for the old count: they are
    // summed again when next asked. (A root whose weights waited for the
    // count has had none asked.)
    const bool reweighed = !m_weighingDeferred && cores != m_coresPerProcess;
    m_coresPerProcess = cores;
    m_weighingDeferred = false;
    computeWindowSummaries();
    if (reweighed)
        clearTreeTimeCaches();
}

void MultiSamplePSVModelRootItem::clearTreeTimeCaches()
{
    std::vector<MultiSamplePSVModelItem *> pending{this};
    while (!pending.empty()) {
        MultiSamplePSVModelItem *node = pending.back();
        pending.pop_back();
        node->clearTimeCaches();
        for (int i = 0, count = node->childCount(); i < count; ++i)
            pending.push_back(node->multiChild(i));
    }
}

void MultiSamplePSVModelRootItem::setOwner(MultiSamplePSVModelRootItem *owner)
{
    m_owner = owner ? owner : this;
    weightsChanged();
}

// ---- Queries ---------------------------------------------------------------------

MultiSamplePSVModelRootItem *MultiSamplePSVModelRootItem::root() const
{
    MultiSamplePSVModelItem *outer = rootPointer();
    return outer ? outer->root() : const_cast<MultiSamplePSVModelRootItem *>(this);
}

qint64 MultiSamplePSVModelRootItem::expectedSamples(int scope) const
{
    const MultiSamplePSVModelRootItem *top = root();
    if (parent() && top != this)
        return top->expectedSamples(scope);
    const qint64 cores = saturatingProduct(m_processCount, m_coresPerProcess);
    if (cores != 0) {
        qint64 perWindow = 1;
        if (scope == 0 || scope == 1)
            perWindow = qMax<qint64>(cores, 1);
        else if (scope == 2)
            perWindow = qMax(m_processCount, 1);
        return qMax<qint64>(saturatingProduct(perWindow, m_windowCount), 1);
    }
    return qMax<qint64>(scopeTotalCounts(scope).totalCount(), 1);
}

bool MultiSamplePSVModelRootItem::hasOmpTime() const
{
    for (CategoryRef category : m_phylum->openMPCategories()) {
        if (categoryTime(0, category) > 0)
            return true;
    }
    return false;
}

void MultiSamplePSVModelRootItem::addTreeCompactMetrics(const CompactScalarMetricMap &metrics)
{
    mergeCompactScalarMetrics(m_treeCompactMetrics, metrics);
}

void MultiSamplePSVModelRootItem::addTreeOtherCompactMetrics(const CompactScalarMetricMap &metrics)
{
    mergeCompactScalarMetrics(m_treeOtherCompactMetrics, metrics);
}

// ---- Main position -----------------------------------------------------------------

void MultiSamplePSVModelRootItem::promoteMainPosition(const Position &main)
{
    if (!main.file.isEmpty() && main.line > 0) {
        setSpecial(OrqSpecialMain);
        setPosition(Position(main.function, main.file, main.line, main.column, main.address));
        return;
    }
    const MultiSamplePSVModelItem *heaviest = nullptr;
    for (int i = 0; i < childCount(); ++i) {
        const MultiSamplePSVModelItem *candidate = multiChild(i);
        if (candidate->specialKind() == OrqSpecialPartial)
            continue;
        if (!heaviest || candidate->totalSamples() > heaviest->totalSamples())
            heaviest = candidate;
    }
    if (!heaviest)
        return;
    setSpecial(OrqSpecialMain);
    const Position &own = position();
    setPosition(Position(heaviest->position().function, heaviest->position().file, qMax(1, main.line), own.column,
                         own.address));
}

// ---- Categorising and finishing ------------------------------------------------------

void MultiSamplePSVModelRootItem::categorise(RegionsCategorisationPolicy *policy,
                                             MultiSamplePSVModelProgress *progress)
{
    if (progress)
        progress->startHits();
    categoriseSubtree(m_phylum->none, threadKind(), policy, progress);
    if (progress)
        progress->hitsDone();
}

void MultiSamplePSVModelRootItem::finishTree(MultiSamplePSVModelRootItem *root, double significanceFraction,
                                             ProjectFilesIndex *index, int scope,
                                             MultiSamplePSVModelRootItem **ompRegionRoot,
                                             MultiSamplePSVModelRootItem **functionsRoot,
                                             RegionsCategorisationPolicy *policy, MultiSamplePSVModelProgress *progress)
{
    if (root)
        root->runFinishing(significanceFraction, index, scope, ompRegionRoot, functionsRoot, policy, progress);
}

std::unique_ptr<MultiSamplePSVModelRootItem> MultiSamplePSVModelRootItem::newDerivedRoot(
    MultiSamplePSVModelRootItem *owner) const
{
    auto root = std::make_unique<MultiSamplePSVModelRootItem>(m_processCount, QList<Sample *>(), 0, m_windowCount - 1,
                                                              m_regionsPhylum, m_footprintCategories, nullptr, owner,
                                                              Weighing::OnCoresSet);
    root->setCoresPerProcess(m_coresPerProcess);
    return root;
}

std::unique_ptr<MultiSamplePSVModelRootItem> MultiSamplePSVModelRootItem::makeRegionsTree(
    double significanceFraction, ProjectFilesIndex *index, int scope, RegionsCategorisationPolicy *policy,
    MultiSamplePSVModelProgress *progress)
{
    if (progress)
        progress->startOmpRegionTree();
    std::unique_ptr<MultiSamplePSVModelRootItem> regions = newDerivedRoot(this);
    // Categorising has seen every node: a tree without a region or a program
    // node is not walked (a walk of every node that would add none).
    if (m_hasRegionTreeNodes.load(std::memory_order_relaxed))
        buildRegionsTree(regions.get(), progress);
    regions->setCoresPerProcess(m_coresPerProcess);
    if (progress)
        progress->startOmpRestructuring();
    if (regions->childCount() > 0) {
        regions->m_built = false;
        finishTree(regions.get(), significanceFraction, index, scope, nullptr, nullptr, policy, nullptr);
    }
    if (categoryTime(0, m_phylum->ompRuntimeOutOfRegion) > 0)
        regions->appendNewChild(makeOpenMpOverheadNode(regions.get(), this));
    if (progress)
        progress->ompRegionTreeDone();
    return regions;
}

void MultiSamplePSVModelRootItem::runFinishing(double significanceFraction, ProjectFilesIndex *index, int scope,
                                               MultiSamplePSVModelRootItem **ompRegionRoot,
                                               MultiSamplePSVModelRootItem **functionsRoot,
                                               RegionsCategorisationPolicy *policy,
                                               MultiSamplePSVModelProgress *progress)
{
    if (progress)
        progress->startFirstRestructure();
    identifyOpenMpFrames(progress);
    if (progress)
        progress->firstRestructureDone();
    categorise(policy, progress);
    m_built = true;

    // The functions tree comes before the region tree and the time sums,
    // not beside them: their caches then take the room its scratch leaves.
    if (functionsRoot) {
        if (progress)
            progress->startFlatFunctions();
        // Its owner is set once it is built.
        std::unique_ptr<MultiSamplePSVModelRootItem> functions = newDerivedRoot(nullptr);
        buildFunctionsTree(functions.get(), policy, progress);
        functions->setOwner(this);
        if (progress)
            progress->flatFunctionsDone();
        *functionsRoot = functions.release();
    }
    if (ompRegionRoot)
        *ompRegionRoot = makeRegionsTree(significanceFraction, index, scope, policy, progress).release();
    computeWindowSummaries();

    const int omitSwitch = envInt(envSwitchName("OMIT_INSIGNIFICANT_ITEMS"), -1);
    const bool omitInsignificant =
        omitSwitch == 1 || (omitSwitch != 0 && progress && progress->nodeCount() > 50000);
    const bool omitPartialTraces = envInt(envSwitchName("OMIT_PARTIAL_TRACES"), 0) > 0;
    // Truncated toward zero; a product that is no finite number folds nothing.
    const double product = childTime(scope) * significanceFraction;
    const qint64 threshold = std::isfinite(product) && std::fabs(product) < 9.2e18 ? qint64(product) : 0;
    if (progress)
        progress->startSecondRestructure();
    // Folding sums the times of the children it sorts and weighs, on the
    // threads that fold their parents, and keeps none: a row's times are
    // kept once a view asks for them.
    foldInsignificant(threshold, scope, progress, omitInsignificant, omitPartialTraces, index);
    if (progress)
        progress->secondRestructureDone();
}
