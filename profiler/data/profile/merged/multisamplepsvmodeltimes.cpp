// Times of a merged-tree node over the whole selection: the node's
// per-window counts weighted by the root's per-window weights of the same
// window, summed in window order and kept until clearTimeCaches().

#include "profiler/data/profile/merged/multisamplepsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/merged/restructuring.h"
#include "profiler/gui/categories/applicationactivitycategoryphylum.h"
#include "profiler/gui/categories/hitcountsscaling.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <utility>
#include <vector>

namespace {

enum CategorySum { CategoryAll, CategoryActive, CategorySleeping };

const ApplicationActivityCategoryPhylum *timesPhylum() { return ApplicationActivityCategoryPhylum::instance(); }

std::atomic<quint64> &weightsEpochCounter()
{
    static std::atomic<quint64> counter{1};
    return counter;
}

const HitCountsScaling *weightAt(const QVector<HitCountsScaling> &weights, int window)
{
    return window >= 0 && window < weights.size() ? &weights.at(window) : nullptr;
}

} // namespace

const HitCountsScaling *MultiSamplePSVModelItem::activityWeights(int scope, int window) const
{
    const MultiSamplePSVModelRootItem *top = root();
    return top ? weightAt(top->activitySummaries(scope), window) : nullptr;
}

const HitCountsScaling *MultiSamplePSVModelItem::regionWeights(int scope, int window) const
{
    const MultiSamplePSVModelRootItem *top = root();
    return top ? weightAt(top->regionsByMode(scope), window) : nullptr;
}

double MultiSamplePSVModelItem::sumKind(int scope, int kind) const
{
    const MultiSamplePSVModelRootItem *top = root();
    if (!top)
        return 0;
    const bool regionKind = kind == RegionTotal;
    const QVector<HitCountsScaling> &weights = regionKind ? top->regionsByMode(scope) : top->activitySummaries(scope);
    const HitCountsRuns &counts = regionKind ? scopeWindowRegionCounts(scope) : scopeWindowCounts(scope);
    double sum = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        if (const HitCountsScaling *w = weightAt(weights, it.window()))
            sum += it->kindTime(kind, *w);
    }
    return sum;
}

void MultiSamplePSVModelItem::sumActivityKinds(int scope, double (&sums)[6]) const
{
    std::fill(std::begin(sums), std::end(sums), 0.0);
    const MultiSamplePSVModelRootItem *top = root();
    if (!top)
        return;
    const QVector<HitCountsScaling> &weights = top->activitySummaries(scope);
    const HitCountsRuns &counts = scopeWindowCounts(scope);
    double window[6];
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        if (const HitCountsScaling *w = weightAt(weights, it.window())) {
            it->activityKindTimes(*w, window);
            for (int kind = 0; kind < 6; ++kind)
                sums[kind] += window[kind];
        }
    }
}

quint64 MultiSamplePSVModelItem::weightsEpoch() { return weightsEpochCounter().load(std::memory_order_relaxed); }

void MultiSamplePSVModelItem::weightsChanged() { weightsEpochCounter().fetch_add(1, std::memory_order_relaxed); }

double MultiSamplePSVModelItem::kindTime(int scope, int kind) const
{
    if (scope >= 0 && scope < 3 && kind >= 0 && kind <= RegionTotal) {
        KindTimes &cache = scopeTimes().scope[scope];
        const quint8 bit = quint8(1u << kind);
        if (cache.asked & bit)
            return cache.value[kind];
        if (kind == RegionTotal) {
            cache.value[kind] = sumKind(scope, kind);
        } else {
            const quint64 epoch = weightsEpoch();
            if (!cache.activitySummed || cache.epoch != epoch) {
                double sums[6];
                sumActivityKinds(scope, sums);
                for (int k = 0; k < 6; ++k) {
                    if (!(cache.asked & (1u << k)))
                        cache.value[k] = sums[k];
                }
                cache.activitySummed = true;
                cache.epoch = epoch;
            }
        }
        cache.asked |= bit;
        return cache.value[kind];
    }
    const QPair<int, int> key(scope, kind);
    QMap<QPair<int, int>, double> &kinds = otherTimes().kinds;
    const auto cached = kinds.constFind(key);
    if (cached != kinds.cend())
        return cached.value();
    const double time = sumKind(scope, kind);
    kinds.insert(key, time);
    return time;
}

double MultiSamplePSVModelItem::sumCategory(int scope, CategoryRef category, int which) const
{
    const MultiSamplePSVModelRootItem *top = root();
    if (!top)
        return 0;
    const QVector<HitCountsScaling> &weights = top->activitySummaries(scope);
    const HitCountsRuns &counts = scopeWindowCounts(scope);
    double sum = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        const HitCountsScaling *w = weightAt(weights, it.window());
        if (!w)
            continue;
        switch (which) {
        case CategoryActive:
            sum += it->categoryTime(category, *w);
            break;
        case CategorySleeping:
            sum += it->sleepingCategoryTime(category, *w);
            break;
        default:
            sum += it->scaledCount(category, *w);
            break;
        }
    }
    return sum;
}

void MultiSamplePSVModelItem::clearTimeCaches()
{
    // A node asked before keeps its blocks for the sums to come.
    if (!m_sparse)
        return;
    if (m_sparse->kindTimes)
        *m_sparse->kindTimes = ScopeTimes();
    if (m_sparse->rare)
        m_sparse->rare->times = OtherTimes();
}

namespace {

// The rules of a node's child and self times, from its time kinds as `kind`
// gives them, kept or summed afresh: a category that includes its callees
// gives them no child time, and one that counts sleeping keeps no sleeping
// self time.
template<typename Kind>
double childActiveOf(CategoryRef own, Kind kind)
{
    return categoryIncludesCallees(own) ? 0 : kind(MultiSamplePSVModelItem::ChildActive);
}

template<typename Kind>
double selfActiveOf(CategoryRef own, Kind kind)
{
    return categoryIncludesCallees(own) ? kind(MultiSamplePSVModelItem::TotalActive)
                                        : kind(MultiSamplePSVModelItem::SelfActive);
}

template<typename Kind>
double childSleepingOf(CategoryRef own, Kind kind)
{
    return categoryIncludesCallees(own) ? 0 : kind(MultiSamplePSVModelItem::ChildSleeping);
}

template<typename Kind>
double selfSleepingOf(CategoryRef own, Kind kind)
{
    if (categoryIncludesCallees(own))
        return kind(MultiSamplePSVModelItem::TotalSleeping);
    if (categoryCountsSleeping(own))
        return 0;
    return kind(MultiSamplePSVModelItem::SelfSleeping);
}

template<typename Kind>
std::pair<double, double> childAndSelfOfKinds(CategoryRef own, Kind kind)
{
    return {childActiveOf(own, kind) + childSleepingOf(own, kind), selfSleepingOf(own, kind) + selfActiveOf(own, kind)};
}

// The kept time kinds of one scope.
auto keptKinds(const MultiSamplePSVModelItem *item, int scope)
{
    return [item, scope](int kind) { return item->kindTime(scope, kind); };
}

} // namespace

double MultiSamplePSVModelItem::childActiveTime(int scope) const
{
    return childActiveOf(category(), keptKinds(this, scope));
}

double MultiSamplePSVModelItem::selfActiveTime(int scope) const
{
    return selfActiveOf(category(), keptKinds(this, scope));
}

double MultiSamplePSVModelItem::totalActiveTime(int scope) const { return kindTime(scope, TotalActive); }

double MultiSamplePSVModelItem::childSleepingTime(int scope) const
{
    return childSleepingOf(category(), keptKinds(this, scope));
}

double MultiSamplePSVModelItem::selfSleepingTime(int scope) const
{
    return selfSleepingOf(category(), keptKinds(this, scope));
}

double MultiSamplePSVModelItem::totalSleepingTime(int scope) const { return kindTime(scope, TotalSleeping); }

double MultiSamplePSVModelItem::regionTotalTime(int scope) const { return kindTime(scope, RegionTotal); }

double MultiSamplePSVModelItem::childTime(int scope) const { return childActiveTime(scope) + childSleepingTime(scope); }

double MultiSamplePSVModelItem::selfTime(int scope) const { return selfSleepingTime(scope) + selfActiveTime(scope); }

double MultiSamplePSVModelItem::totalTime(int scope) const
{
    const auto [child, self] = childAndSelfOfKinds(category(), keptKinds(this, scope));
    return child + self;
}

std::pair<double, double> MultiSamplePSVModelItem::summedChildAndSelfTime(int scope) const
{
    if (scope < 0 || scope >= 3)
        return {childTime(scope), selfTime(scope)};
    double sums[6];
    sumActivityKinds(scope, sums);
    return childAndSelfOfKinds(category(), [&sums](int kind) { return sums[kind]; });
}

double MultiSamplePSVModelItem::summedTotalTime(int scope) const
{
    const auto [child, self] = summedChildAndSelfTime(scope);
    return child + self;
}

double MultiSamplePSVModelItem::sleepingTime(int scope) const
{
    return selfSleepingTime(scope) + childSleepingTime(scope);
}

namespace {

template<typename Compute>
double cachedCategoryTime(QMap<QPair<int, CategoryRef>, double> &cache, int scope, CategoryRef category,
                          Compute compute)
{
    const QPair<int, CategoryRef> key(scope, category);
    const auto cached = cache.constFind(key);
    if (cached != cache.cend())
        return cached.value();
    const double time = compute();
    cache.insert(key, time);
    return time;
}

} // namespace

double MultiSamplePSVModelItem::categoryTime(int scope, CategoryRef category) const
{
    return cachedCategoryTime(otherTimes().category, scope, category,
                              [&] { return sumCategory(scope, category, CategoryAll); });
}

double MultiSamplePSVModelItem::categoryActiveTime(int scope, CategoryRef category) const
{
    return cachedCategoryTime(otherTimes().categoryActive, scope, category,
                              [&] { return sumCategory(scope, category, CategoryActive); });
}

double MultiSamplePSVModelItem::categorySleepingTime(int scope, CategoryRef category) const
{
    return cachedCategoryTime(otherTimes().categorySleeping, scope, category,
                              [&] { return sumCategory(scope, category, CategorySleeping); });
}

double MultiSamplePSVModelItem::ioReadTime(int scope) const { return categoryTime(scope, timesPhylum()->ioRead); }

double MultiSamplePSVModelItem::ioWriteTime(int scope) const { return categoryTime(scope, timesPhylum()->ioWrite); }

double MultiSamplePSVModelItem::ioTime(int scope) const { return ioReadTime(scope) + ioWriteTime(scope); }

double MultiSamplePSVModelItem::mpiCollectiveTime(int scope) const
{
    const ApplicationActivityCategoryPhylum *p = timesPhylum();
    return categoryTime(scope, p->mpiCollectiveOtherThread) + categoryTime(scope, p->mpiCollectiveMainThread)
        + categoryTime(scope, p->mpiCollectiveInOmp);
}

double MultiSamplePSVModelItem::mpiPointToPointTime(int scope) const
{
    const ApplicationActivityCategoryPhylum *p = timesPhylum();
    return categoryTime(scope, p->mpiP2POtherThread) + categoryTime(scope, p->mpiP2PMainThread)
        + categoryTime(scope, p->mpiP2PInOmp);
}

double MultiSamplePSVModelItem::openMpRuntimeTime(int scope) const
{
    const ApplicationActivityCategoryPhylum *p = timesPhylum();
    return categoryTime(scope, p->ompRuntimeInRegion) + categoryTime(scope, p->ompRuntimeOutOfRegion);
}

double MultiSamplePSVModelItem::mpiTime(int scope) const
{
    const ApplicationActivityCategoryPhylum *p = timesPhylum();
    double sum = 0;
    for (const CategoryGroup *group : {p->mpiNormalGroup, p->mpiInOmpGroup, p->mpiOnPthreadGroup}) {
        if (!group)
            continue;
        for (CategoryRef category : group->members())
            sum += categoryTime(scope, category);
    }
    return sum;
}

double MultiSamplePSVModelItem::mpiShare(int scope) const
{
    if (scopeTotalCounts(scope).totalCount() == 0)
        return 0;
    // A node whose samples all weigh 0 has no share rather than 0 / 0.
    const double total = totalTime(scope);
    if (!(total > 0))
        return 0;
    return qMin(mpiTime(scope) / total, 1.0);
}

Position MultiSamplePSVModelItem::hottestChildPosition(int scope) const
{
    const MultiSamplePSVModelItem *hottest = nullptr;
    double best = 0;
    for (int i = 0; i < childCount(); ++i) {
        const MultiSamplePSVModelItem *candidate = multiChild(i);
        const double time = candidate->totalTime(scope);
        if (time > best) {
            best = time;
            hottest = candidate;
        }
    }
    return hottest ? hottest->position() : Position();
}
