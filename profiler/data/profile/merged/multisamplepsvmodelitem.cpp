#include "profiler/data/profile/merged/multisamplepsvmodelitem.h"

#include "profiler/data/functionclassifiers.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/merged/restructuring.h"
#include "profiler/data/profile/merged/sharedranges.h"
#include "profiler/gui/categories/applicationactivitycategoryphylum.h"
#include "profiler/gui/categories/hitcountsscaling.h"
#include "profiler/gui/categories/regionscategorisationpolicy.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

const ApplicationActivityCategoryPhylum *activityPhylum() { return ApplicationActivityCategoryPhylum::instance(); }

const QString &partialTraceName()
{
    static const QString name = QStringLiteral("[partial trace]");
    return name;
}

// Every stored record of a per-window array, null ones skipped, for
// changing in place.
template<typename Function>
void forEachStored(HitCountsRuns &runs, Function function)
{
    for (auto it = runs.begin(); it != runs.end(); ++it)
        function(const_cast<HitCounts &>(*it));
}

// The inclusive entries of `from` (both lists) added to `into`, without
// its self counts.
void addEntries(HitCounts &into, const HitCounts &from)
{
    into.mActiveSelfAndChildHits.addAll(from.mActiveSelfAndChildHits);
    into.mSleepingSelfAndChildHits.addAll(from.mSleepingSelfAndChildHits);
}

// The stores a sample node's counts write to (addSampleData).
enum : quint32 { WritesCores = 1, WritesMainThreads = 2 };

// The counts of a frame's callees in its window.
SampleCounts calleeCounts(const OrqPSVModelItem &sample)
{
    SampleCounts below;
    const int children = sample.childCount();
    for (int i = 0; i < children; ++i) {
        const SampleCounts &c = static_cast<const OrqPSVModelItem *>(sample.child(i))->sampleCounts();
        below.activeCores += c.activeCores;
        below.sleepingCores += c.sleepingCores;
        below.activeMainThreads += c.activeMainThreads;
        below.sleepingMainThreads += c.sleepingMainThreads;
    }
    return below;
}

// The frame adds to the main-thread store what it adds to the all-cores
// store: its samples, and those of its callees, were all taken on main
// threads.
bool addsAlikeToBothStores(const SampleCounts &counts, const SampleCounts &below)
{
    return counts.activeMainThreads == counts.activeCores && counts.sleepingMainThreads == counts.sleepingCores
           && below.activeMainThreads == below.activeCores && below.sleepingMainThreads == below.sleepingCores;
}

quint32 storesWritten(const SampleCounts &c)
{
    quint32 stores = 0;
    if (c.activeCores != 0 || c.sleepingCores != 0)
        stores |= WritesCores;
    if (c.activeMainThreads != 0 || c.sleepingMainThreads != 0)
        stores |= WritesMainThreads;
    return stores;
}

// Gives a store room for the windows that the visits up to end (in window
// order) will write: each stretch of windows that at() would keep in one
// run is reserved when writing reaches its first window, so that the run
// being written stays the store's last. writes tells which visits write
// the store.
template<typename WindowAt, typename Writes>
class RunsReserver
{
public:
    RunsReserver(HitCountsRuns &runs, std::size_t end, WindowAt windowAt, Writes writes)
        : m_runs(runs), m_end(end), m_windowAt(windowAt), m_writes(writes)
    {
    }

    // Called for each visit k, in order, before it is written.
    void reach(std::size_t k)
    {
        if (k < m_stretchEnd || !m_writes(k))
            return;
        const int from = m_windowAt(k);
        int to = from;
        for (++k; k < m_end; ++k) {
            if (!m_writes(k))
                continue;
            // A window one or two past the run's end extends it.
            if (m_windowAt(k) > to + 2)
                break;
            to = m_windowAt(k);
        }
        m_stretchEnd = k;
        // A window alone gets a run of one, not room for ten trimmed when
        // the next run starts.
        if (from >= 0 && from < m_runs.windowCount())
            m_runs.reserveAhead(from, to);
    }

private:
    HitCountsRuns &m_runs;
    std::size_t m_end = 0;
    WindowAt m_windowAt;
    Writes m_writes;
    // The visits before it are in stretches already reserved.
    std::size_t m_stretchEnd = 0;
};

quint32 threadKindOfSpecial(quint32 kind, quint32 parentThreadKind)
{
    switch (kind) {
    case OrqSpecialMain:
        return ThreadKindMain;
    case OrqSpecialThread:
        return ThreadKindOther;
    case OrqSpecialMpiThread:
        return ThreadKindMpiWorker;
    case OrqSpecialOmpThread:
        return ThreadKindOpenMp;
    case OrqSpecialMpiMonitor:
        return ThreadKindMpiMonitor;
    case OrqSpecialOmpMonitor:
        return ThreadKindOpenMpMonitor;
    default:
        return parentThreadKind;
    }
}

CategoryRef threadStartCategory(quint32 threadKind)
{
    const ApplicationActivityCategoryPhylum *phylum = activityPhylum();
    switch (threadKind) {
    case ThreadKindOther:
        return phylum->pthreadCompute;
    case ThreadKindMpiWorker:
        return phylum->mpiWorker;
    case ThreadKindOpenMp:
        return phylum->ompRuntimeOutOfRegion;
    case ThreadKindMpiMonitor:
        return phylum->mpiMonitor;
    case ThreadKindOpenMpMonitor:
        return phylum->ompMonitor;
    default:
        return phylum->none;
    }
}

bool hasNoSource(const Position &position) { return position.file.isEmpty() || position.line < 1; }

} // namespace

// ---- Construction ------------------------------------------------------

MultiSamplePSVModelItem::MultiSamplePSVModelItem(int windowCount) { initialiseRuns(windowCount); }

MultiSamplePSVModelItem::MultiSamplePSVModelItem(std::unique_ptr<MultiSamplePSVModelItem> existing)
{
    initialiseRuns(existing->windowCount());
    setThreadKind(existing->threadKind());
    setFoldedNameCount(1);
    existing->m_root = this;
    const CategoryRef none = activityPhylum()->none;
    const auto addWindow = [none](HitCounts &target, const HitCounts &source) {
        addEntries(target, source);
        target.category = none;
    };
    combineActivityStores(*existing, [&addWindow](HitCounts &totals, HitCountsRuns &target,
                                                  const HitCounts &sourceTotals, const HitCountsRuns &source) {
        addWindow(totals, sourceTotals);
        target.combine(source, addWindow);
    });
    appendChild(std::move(existing));
}

MultiSamplePSVModelItem::MultiSamplePSVModelItem(MultiSamplePSVModelItem *root, const OrqPSVModelItem &sampleNode)
    : m_root(root)
{
    initialiseRuns(root ? root->windowCount() : 0);
    setPosition(sampleNode.position());
    // Interning it again would take the cache's lock for every node the
    // merge makes, on every thread.
    setLibraryOf(sampleNode);
    setThreadKind(root ? root->threadKind() : ThreadKindNone);
    quint32 kind = sampleNode.specialKind();
    if (kind == OrqSpecialNone && sampleNode.position().function == partialTraceName())
        kind = OrqSpecialPartial;
    setSpecial(kind);
}

MultiSamplePSVModelItem::MultiSamplePSVModelItem(MultiSamplePSVModelItem *root, quint32 kind, quint32 threadKind)
    : m_root(root)
{
    setThreadKind(threadKind);
    initialiseRuns(root ? root->windowCount() : 0);
    setSpecial(kind);
}

MultiSamplePSVModelItem::~MultiSamplePSVModelItem() = default;

void MultiSamplePSVModelItem::initialiseRuns(int windowCount)
{
    m_windowCounts = HitCountsRuns(windowCount);
    if (m_sparse) {
        m_sparse->totals.reset();
        m_sparse->mainThreads.reset();
        m_sparse->sideRuns.reset();
    }
}

void MultiSamplePSVModelItem::setThreadKind(quint32 kind)
{
    Q_ASSERT(kind <= ThreadKindMask);
    setFlagField(ThreadKindShift, ThreadKindMask, kind);
}

void MultiSamplePSVModelItem::setFoldedNameCount(int count)
{
    setFlagField(FoldedCountShift, FoldedCountMask, quint32(qBound(0, count, int(FoldedCountMask))));
}

// ---- Virtual operations ------------------------------------------------

void MultiSamplePSVModelItem::mergeChild(PSVModelItem *child, void *context)
{
    OrqPSVModelItem::mergeChild(child, context);
}

qint64 MultiSamplePSVModelItem::expectedSamples(int scope) const
{
    const MultiSamplePSVModelRootItem *top = root();
    return top ? top->expectedSamples(scope) : 1;
}

bool MultiSamplePSVModelItem::regionsActive() const
{
    const MultiSamplePSVModelRootItem *top = root();
    return top && top->regionsActive();
}

MultiSamplePSVModelRootItem *MultiSamplePSVModelItem::root() const { return m_root ? m_root->root() : nullptr; }

// ---- Tree ----------------------------------------------------------------

MultiSamplePSVModelItem *MultiSamplePSVModelItem::multiParent() const
{
    return static_cast<MultiSamplePSVModelItem *>(parent());
}

MultiSamplePSVModelItem *MultiSamplePSVModelItem::multiChild(int index) const
{
    return static_cast<MultiSamplePSVModelItem *>(child(index));
}

MultiSamplePSVModelItem *MultiSamplePSVModelItem::appendNewChild(std::unique_ptr<MultiSamplePSVModelItem> child)
{
    return adopt(std::move(child));
}

int MultiSamplePSVModelItem::depth() const
{
    int n = 0;
    for (const PSVModelItem *item = parent(); item; item = item->parent())
        ++n;
    return n;
}

bool MultiSamplePSVModelItem::allChildrenExternal() const
{
    for (int i = 0; i < childCount(); ++i) {
        if (!multiChild(i)->isExternal())
            return false;
    }
    return true;
}

// ---- Counts ----------------------------------------------------------------

const HitCounts &MultiSamplePSVModelItem::scopeTotalCounts(int scope) const
{
    return scope == 2 ? mainThreadTotalCounts() : totalCounts();
}

const HitCountsRuns &MultiSamplePSVModelItem::scopeWindowCounts(int scope) const
{
    return scope == 2 ? windowMainThreadCounts() : m_windowCounts;
}

const HitCountsRuns &MultiSamplePSVModelItem::scopeWindowRegionCounts(int scope) const
{
    return scope == 2 ? windowRegionMainThreadCounts() : windowRegionCounts();
}

const HitCountsRuns &MultiSamplePSVModelItem::footprintHits(int table) const
{
    return table == 2 ? windowFootprintMainThreadCounts() : windowFootprintCounts();
}

int MultiSamplePSVModelItem::windowCount() const { return m_windowCounts.windowCount(); }

qint64 MultiSamplePSVModelItem::totalSamples() const { return totalCounts().totalCount(); }

// ---- Categories ----------------------------------------------------------------

CategoryRef MultiSamplePSVModelItem::category() const
{
    if (const CategoryRef own = totalCounts().category)
        return own;
    if (const MainThreadCounts *main = mainThreads(); main && main->totals.category)
        return main->totals.category;
    return activityPhylum()->none;
}

CategoryRef MultiSamplePSVModelItem::effectiveCategory() const
{
    const PSVModelItem *up = parent();
    if (specialKind() == OrqSpecialOmp && up) {
        for (int i = 0; i < up->childCount(); ++i) {
            const auto *sibling = static_cast<const MultiSamplePSVModelItem *>(up->child(i));
            if (sibling != this && sibling->specialKind() != OrqSpecialOmp
                && sibling->position().function == position().function)
                return sibling->category();
        }
    }
    return category();
}

bool MultiSamplePSVModelItem::isIo() const
{
    const CategoryGroup *group = categoryGroup(category());
    return group && group == activityPhylum()->ioGroup;
}

bool MultiSamplePSVModelItem::isMpi() const
{
    const CategoryGroup *group = categoryGroup(category());
    const ApplicationActivityCategoryPhylum *phylum = activityPhylum();
    return group
        && (group == phylum->mpiNormalGroup || group == phylum->mpiInOmpGroup || group == phylum->mpiOnPthreadGroup);
}

bool MultiSamplePSVModelItem::isAccelerator() const { return category() == activityPhylum()->accelerator; }

bool MultiSamplePSVModelItem::isOpenMp() const { return category() == activityPhylum()->omp; }

int MultiSamplePSVModelItem::rescaledWindowCount() const
{
    const MultiSamplePSVModelRootItem *top = root();
    if (!top)
        return 0;
    const QVector<HitCountsScaling> &weights = top->activitySummaries(0);
    int n = 0;
    for (auto it = m_windowCounts.begin(); it != m_windowCounts.end(); ++it) {
        if (it.window() < weights.size() && weights.at(it.window()).rescaling && it->totalCount() != 0)
            ++n;
    }
    return n;
}

// ---- Merging samples -------------------------------------------------------

MultiSamplePSVModelItem *MultiSamplePSVModelItem::childForFrame(const OrqPSVModelItem &sampleChild)
{
    auto *match = static_cast<MultiSamplePSVModelItem *>(
        findChildWithSpecial(sampleChild.position(), sampleChild.specialKind()));
    if (!match)
        match = appendNewChild(std::make_unique<MultiSamplePSVModelItem>(root(), sampleChild));
    return match;
}

template<typename Visit>
void MultiSamplePSVModelItem::matchSampleTree(const OrqPSVModelItem *sampleNode, Visit visit)
{
    // (node, sample node) pairs still to merge, taken depth first in child
    // order; the children of a node are found or made before any of them
    // is descended into, exactly as a recursive merge would.
    std::vector<std::pair<MultiSamplePSVModelItem *, const OrqPSVModelItem *>> pending;
    pending.emplace_back(this, sampleNode);
    while (!pending.empty()) {
        const auto [node, sample] = pending.back();
        pending.pop_back();
        visit(node, sample);
        const std::size_t mark = pending.size();
        for (int i = 0; i < sample->childCount(); ++i) {
            const auto *sampleChild = static_cast<const OrqPSVModelItem *>(sample->child(i));
            pending.emplace_back(node->childForFrame(*sampleChild), sampleChild);
        }
        std::reverse(pending.begin() + std::ptrdiff_t(mark), pending.end());
    }
}

void MultiSamplePSVModelItem::addSample(const OrqPSVModelItem *sampleNode, int window)
{
    if (!sampleNode)
        return;
    matchSampleTree(sampleNode, [window](MultiSamplePSVModelItem *node, const OrqPSVModelItem *sample) {
        node->writeTotals([node, sample, window](HitCounts &totals) { node->addSampleData(*sample, window, totals); });
    });
}

// Merges a batch of windows' sample trees into a merged tree. Each merged
// node is written from every frame that merges into it, in the order a walk
// of the windows one after the other, each tree depth first, meets them, and
// finds or makes its children from those frames' children in that order: a
// node's records and children depend on its own frames only, so that
// subtrees are merged on several threads, in any order, with the same tree.
class SampleTreeMerge
{
public:
    // One window's frame that merges into a node.
    struct Frame
    {
        const OrqPSVModelItem *sample;
        int window;
        quint32 stores;
    };
    // A merged node and its frames, [begin, end) of a frame buffer.
    struct Group
    {
        MultiSamplePSVModelItem *node;
        std::size_t begin;
        std::size_t end;
    };

    static Frame frameOf(const OrqPSVModelItem *sample, int window)
    {
        return {sample, window, storesWritten(sample->sampleCounts())};
    }

    // The node's records from its frames, each window in turn.
    static void writeNode(MultiSamplePSVModelItem &node, const Frame *frames, std::size_t count)
    {
        const auto windowAt = [frames](std::size_t k) { return frames[k].window; };
        // Made a store of its own before room is made in either: the copy
        // would take the all-cores store's room for the windows to come.
        for (std::size_t k = 0; !node.mainThreads() && k < count; ++k) {
            const OrqPSVModelItem &sample = *frames[k].sample;
            if (!addsAlikeToBothStores(sample.sampleCounts(), calleeCounts(sample)))
                node.separateMainThreadCounts();
        }
        RunsReserver cores(node.m_windowCounts, count, windowAt,
                           [frames](std::size_t k) { return (frames[k].stores & WritesCores) != 0; });
        HitCountsRuns none(0);
        MultiSamplePSVModelItem::MainThreadCounts *const separate = node.mainThreads();
        RunsReserver mainThreads(separate ? separate->windows : none, count, windowAt,
                                 [frames](std::size_t k) { return (frames[k].stores & WritesMainThreads) != 0; });
        node.writeTotals([&](HitCounts &totals) {
            for (std::size_t k = 0; k < count; ++k) {
                // The sample nodes lie anywhere: the next ones are asked for early.
                if (k + 8 < count)
                    __builtin_prefetch(frames[k + 8].sample);
                cores.reach(k);
                // A shared store has no records of its own to make room for.
                if (node.mainThreads())
                    mainThreads.reach(k);
                node.addSampleData(*frames[k].sample, frames[k].window, totals);
            }
        });
    }

    // The group of each child met while one node's children are matched,
    // from the groups made for them so far: a node's few children are
    // found by a scan of those, a wide node's in a table made for it.
    class ChildGroups
    {
    public:
        void start(std::size_t firstGroup)
        {
            m_first = firstGroup;
            if (!m_table.empty())
                m_table.clear();
        }
        // The place in `groups` of the child's group, appended when it has
        // none.
        std::size_t groupOf(MultiSamplePSVModelItem *child, std::vector<Group> &groups)
        {
            if (m_table.empty()) {
                for (std::size_t g = m_first; g < groups.size(); ++g) {
                    if (groups[g].node == child)
                        return g;
                }
                if (groups.size() - m_first < ScannedGroups) {
                    groups.push_back({child, 0, 0});
                    return groups.size() - 1;
                }
                for (std::size_t g = m_first; g < groups.size(); ++g)
                    m_table.emplace(groups[g].node, g);
            }
            const auto [at, made] = m_table.try_emplace(child, groups.size());
            if (made)
                groups.push_back({child, 0, 0});
            return at->second;
        }

    private:
        static constexpr std::size_t ScannedGroups = 16;
        std::size_t m_first = 0;
        std::unordered_map<const MultiSamplePSVModelItem *, std::size_t> m_table;
    };

    // Finds or makes the children of the group's node for its frames'
    // children and appends a group for each, in the order they were first
    // met, to `groups`, their frames in order to `frames`. `matched` and
    // `found` are room for the work.
    static void matchChildren(const Group &group, const std::vector<Frame> &in,
                              std::vector<std::pair<std::size_t, Frame>> &matched, ChildGroups &found,
                              std::vector<Frame> &frames, std::vector<Group> &groups)
    {
        MultiSamplePSVModelItem *node = group.node;
        const std::size_t firstGroup = groups.size();
        matched.clear();
        found.start(firstGroup);
        for (std::size_t k = group.begin; k < group.end; ++k) {
            const OrqPSVModelItem *sample = in[k].sample;
            for (int i = 0; i < sample->childCount(); ++i) {
                const auto *sampleChild = static_cast<const OrqPSVModelItem *>(sample->child(i));
                const std::size_t slot = found.groupOf(node->childForFrame(*sampleChild), groups);
                ++groups[slot].end;
                matched.emplace_back(slot, frameOf(sampleChild, in[k].window));
            }
        }
        // Each child's frames in the order they came (a counting sort).
        std::size_t next = frames.size();
        for (std::size_t g = firstGroup; g < groups.size(); ++g) {
            const std::size_t count = groups[g].end;
            groups[g].begin = groups[g].end = next;
            next += count;
        }
        frames.resize(next);
        for (const auto &[slot, frame] : matched)
            frames[groups[slot].end++] = frame;
    }

    // The group's node and its whole subtree, depth first.
    static void mergeSubtree(const Group &top, const std::vector<Frame> &in)
    {
        // The frames of the groups still to merge, the last group's last:
        // a group's frames make room for its children's.
        std::vector<Frame> buffer(in.begin() + std::ptrdiff_t(top.begin), in.begin() + std::ptrdiff_t(top.end));
        std::vector<Group> pending{{top.node, 0, buffer.size()}};
        std::vector<std::pair<std::size_t, Frame>> matched;
        ChildGroups found;
        std::vector<Frame> childFrames;
        std::vector<Group> children;
        while (!pending.empty()) {
            const Group group = pending.back();
            pending.pop_back();
            Q_ASSERT(group.end == buffer.size());
            writeNode(*group.node, buffer.data() + group.begin, group.end - group.begin);
            childFrames.clear();
            children.clear();
            matchChildren(group, buffer, matched, found, childFrames, children);
            buffer.resize(group.begin);
            buffer.insert(buffer.end(), childFrames.begin(), childFrames.end());
            for (Group child : children) {
                child.begin += group.begin;
                child.end += group.begin;
                pending.push_back(child);
            }
        }
    }
};

void MultiSamplePSVModelItem::addSamples(const std::vector<std::pair<const OrqPSVModelItem *, int>> &samples)
{
    using Merge = SampleTreeMerge;
    std::vector<Merge::Frame> frames;
    for (const auto &[sampleNode, window] : samples)
        if (sampleNode)
            frames.push_back(Merge::frameOf(sampleNode, window));
    if (frames.empty())
        return;
    std::vector<Merge::Group> groups{{this, 0, frames.size()}};
    // The top levels are merged here, one after the other, until there are
    // subtrees enough to share out; each is then merged on one thread.
    const std::size_t enough = Restructuring::subtreesToShare();
    std::vector<std::pair<std::size_t, Merge::Frame>> matched;
    Merge::ChildGroups found;
    while (!groups.empty() && groups.size() < enough) {
        std::vector<Merge::Frame> nextFrames;
        std::vector<Merge::Group> nextGroups;
        for (const Merge::Group &group : groups) {
            Merge::writeNode(*group.node, frames.data() + group.begin, group.end - group.begin);
            Merge::matchChildren(group, frames, matched, found, nextFrames, nextGroups);
        }
        frames.swap(nextFrames);
        groups.swap(nextGroups);
    }
    // A subtree's frames tell roughly how much merging it holds.
    SharedRanges::forEach(
        groups.size(), frames.size(), 2, [&groups](std::size_t i) { return groups[i].end - groups[i].begin; },
        [&](std::size_t i) { Merge::mergeSubtree(groups[i], frames); });
}

void MultiSamplePSVModelItem::keepTotals(HitCounts &&totals)
{
    const HitCounts *sole = m_windowCounts.soleValue();
    const bool stored = sole ? *sole == totals : !m_windowCounts.hasRuns() && totals == HitCounts();
    if (!stored)
        sparse().totals = std::make_unique<HitCounts>(std::move(totals));
}

void MultiSamplePSVModelItem::addSampleData(const OrqPSVModelItem &sample, int window, HitCounts &totals)
{
    addSampleCounts(sample, 0);
    if (!sample.otherCompactMetrics().isEmpty() || !sample.compactMetrics().isEmpty()) {
        mergeMainThreadCompactMetrics(sample.otherCompactMetrics());
        mergeCompactMetrics(sample.compactMetrics());
        if (MultiSamplePSVModelRootItem *top = root())
            top->noteNodeMetrics();
    }

    const SampleCounts &counts = sample.sampleCounts();
    const SampleCounts below = calleeCounts(sample);
    // The main-thread store stays shared while every window adds to it what
    // it adds to the all-cores store.
    if (!mainThreads() && !addsAlikeToBothStores(counts, below))
        separateMainThreadCounts(totals);
    const CategoryRef none = activityPhylum()->none;
    // The self counts are differences of unsigned counts; a child that
    // counted more than its parent wraps as the counts themselves would.
    if (counts.activeCores != 0 || counts.sleepingCores != 0) {
        const qint64 selfActive = qint64(counts.activeCores - below.activeCores);
        const qint64 selfSleeping = qint64(counts.sleepingCores - below.sleepingCores);
        totals.addHits(qint64(counts.activeCores), qint64(counts.sleepingCores), selfActive, selfSleeping, none);
        m_windowCounts.at(window).addHits(qint64(counts.activeCores), qint64(counts.sleepingCores), selfActive,
                                          selfSleeping, none);
    }
    if (counts.activeMainThreads != 0 || counts.sleepingMainThreads != 0) {
        const qint64 selfActive = qint64(counts.activeMainThreads - below.activeMainThreads);
        const qint64 selfSleeping = qint64(counts.sleepingMainThreads - below.sleepingMainThreads);
        if (MainThreadCounts *main = mainThreads()) {
            main->totals.addHits(qint64(counts.activeMainThreads), qint64(counts.sleepingMainThreads), selfActive,
                                 selfSleeping, none);
            main->windows.at(window).addHits(qint64(counts.activeMainThreads), qint64(counts.sleepingMainThreads),
                                             selfActive, selfSleeping, none);
        }
    }

    MultiSamplePSVModelRootItem *top = root();
    if (!top || !top->footprintCategories())
        return;
    const FootprintCategoryPhylumPtr &footprints = top->footprintCategories();
    const FootprintCounts byFootprint = sample.footprints();
    if (!byFootprint.isEmpty())
        top->markFootprintHits();
    for (auto it = byFootprint.cbegin(); it != byFootprint.cend(); ++it) {
        const CategoryRef footprint = footprints->categoryForFootprint(it.key());
        const SampleCounts &c = it.value();
        if (c.activeCores + c.sleepingCores != 0)
            windowFootprintCounts().at(window).addChildHits(qint64(c.activeCores), qint64(c.sleepingCores), footprint);
        if (c.activeMainThreads + c.sleepingMainThreads != 0)
            windowFootprintMainThreadCounts().at(window).addChildHits(qint64(c.activeMainThreads),
                                                                      qint64(c.sleepingMainThreads), footprint);
    }
}

// ---- Categorising ------------------------------------------------------------

void MultiSamplePSVModelItem::categoriseSubtree(CategoryRef parentCategory, quint32 parentThreadKind,
                                                RegionsCategorisationPolicy *policy,
                                                MultiSamplePSVModelProgress *progress)
{
    // A node is classified on the way down (its children inherit its
    // category and thread kind) and takes its children's categories into
    // its counts on the way up.
    struct Step
    {
        MultiSamplePSVModelItem *node;
        CategoryRef parentCategory;
        quint32 parentThreadKind;
        bool leaving;
        CategoryRef category;
    };
    const bool regions = regionsActive() && policy;
    if (!regions) {
        categoriseByLevels(parentCategory, parentThreadKind, progress);
        return;
    }
    std::vector<Step> pending;
    pending.push_back({this, parentCategory, parentThreadKind, false, nullptr});
    while (!pending.empty()) {
        Step step = pending.back();
        pending.pop_back();
        MultiSamplePSVModelItem *node = step.node;
        if (step.leaving) {
            for (int i = 0; i < node->childCount(); ++i)
                node->absorbChild(*node->multiChild(i));
            node->categoriseNode(step.category, regions ? policy : nullptr);
            if (progress)
                progress->hitCalculated();
            continue;
        }
        if (progress && progress->isCancelled())
            continue;
        if (regions) {
            const int mode = policy->seedMode();
            if (mode == 1 || mode == 2) {
                const auto fold = mode == 1 ? &HitCounts::foldWithSelfHits : &HitCounts::foldWithoutSelfHits;
                combineHitCounts(node->windowRegionCounts(), node->m_windowCounts, nullptr, fold);
                combineHitCounts(node->windowRegionMainThreadCounts(), node->scopeWindowCounts(2), nullptr, fold);
            }
        }
        const QPair<CategoryRef, quint32> classified = node->classifyNode(step.parentCategory, step.parentThreadKind);
        const CategoryRef category = classified.first;
        const quint32 threadKind = classified.second;
        node->setThreadKind(threadKind);
        pending.push_back({node, step.parentCategory, step.parentThreadKind, true, category});
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.push_back({node->multiChild(i), category, threadKind, false, nullptr});
    }
}

void MultiSamplePSVModelItem::categoriseByLevels(CategoryRef parentCategory, quint32 parentThreadKind,
                                                 MultiSamplePSVModelProgress *progress)
{
    // Without region tables a node's classification reads its own counts
    // and the positions of its parent and children, which no other node's
    // steps change: each node is classified on the way down, and takes its
    // children's categories into its own counts once their subtrees are
    // done, so that subtrees are categorised on several threads.
    struct Item
    {
        MultiSamplePSVModelItem *node;
        CategoryRef parentCategory;
        quint32 parentThreadKind;
        // Set when the node is classified (not once the build is cancelled).
        CategoryRef category;
        bool classified;
    };
    Restructuring::NodeCount counted;
    Restructuring::workTopDown(
        Item{this, parentCategory, parentThreadKind, nullptr, false}, counted,
        [progress](Item &item, std::vector<Item> &next, Restructuring::NodeCount &tally) {
            if (progress && progress->isCancelled())
                return;
            MultiSamplePSVModelItem *node = item.node;
            const QPair<CategoryRef, quint32> classified =
                node->classifyNode(item.parentCategory, item.parentThreadKind);
            node->setThreadKind(classified.second);
            item.category = classified.first;
            item.classified = true;
            ++tally.nodes;
            for (int i = 0; i < node->childCount(); ++i)
                next.push_back({node->multiChild(i), classified.first, classified.second, nullptr, false});
        },
        [](const Item &item) {
            if (!item.classified)
                return;
            MultiSamplePSVModelItem *node = item.node;
            for (int c = 0; c < node->childCount(); ++c)
                node->absorbChild(*node->multiChild(c));
            node->categoriseNode(item.category, nullptr);
        },
        [](Restructuring::NodeCount &) {});
    if (progress)
        progress->hitsCalculated(counted.nodes);
}

void MultiSamplePSVModelItem::absorbChild(const MultiSamplePSVModelItem &child)
{
    const CategoryRef none = activityPhylum()->none;
    combineActivityStores(child, [none](HitCounts &totals, HitCountsRuns &target, const HitCounts &childTotals,
                                        const HitCountsRuns &source) {
        HitCounts::absorbChildCategories(totals, childTotals, none);
        combineHitCounts(target, source, none, &HitCounts::absorbChildCategories);
    });
    if (regionsActive()) {
        // The region tables are seeded with every hit under no region (the
        // null category, not "NONE"): the hits the child has in a region
        // move out of there.
        combineHitCounts(windowRegionCounts(), child.windowRegionCounts(), nullptr, &HitCounts::absorbChildCategories);
        combineHitCounts(windowRegionMainThreadCounts(), child.windowRegionMainThreadCounts(), nullptr,
                         &HitCounts::absorbChildCategories);
    }
}

void MultiSamplePSVModelItem::categoriseNode(CategoryRef category, RegionsCategorisationPolicy *policy)
{
    const CategoryRef none = activityPhylum()->none;
    if (category != none) {
        const auto change = [category, none](HitCounts &counts) { counts.changeCategory(category, none); };
        forEachActivityStore([&change](HitCounts &totals, HitCountsRuns &runs) {
            change(totals);
            forEachStored(runs, change);
        });
    }
    clearTimeCaches();
    if (policy)
        policy->categoriseNode(windowRegionCounts(), windowRegionMainThreadCounts(), this);
}

QPair<CategoryRef, quint32> MultiSamplePSVModelItem::classifyNode(CategoryRef parentCategory, quint32 parentThreadKind)
{
    const ApplicationActivityCategoryPhylum *phylum = activityPhylum();
    const quint32 kind = specialKind();
    const quint32 threadKind = parentThreadKind == ThreadKindNone || parentThreadKind == ThreadKindOther
                                   ? threadKindOfSpecial(kind, parentThreadKind)
                                   : parentThreadKind;
    CategoryRef category = ::isThreadSpecial(kind) ? threadStartCategory(threadKind) : parentCategory;

    const MultiSamplePSVModelRootItem *top = root();
    if (!(top && top->isFrameIdentificationDisabled())) {
        // Read in place: a copy would count a reference on the name's and
        // the file's texts, which the nodes of every thread share.
        static const Position noPosition;
        const Position &parentPosition = parent() ? parent()->position() : noPosition;
        category = phylum->categorise(position().function, library(), parentPosition, category);
        qint64 ownSamples = 0;
        if (hasNoSource(position())) {
            ownSamples = categoryIncludesCallees(this->category())
                             ? totalCounts().totalCount()
                             : totalCounts().activeSelfHits + totalCounts().sleepingSelfHits;
        }
        if (ownSamples != 0) {
            if (hasNoSource(parentPosition) && isOpenMPRegionFunction(position().function, parentPosition)
                && specialKind() == OrqSpecialNone) {
                setSpecial(OrqSpecialOmp);
                if (MultiSamplePSVModelRootItem *r = root())
                    r->markOpenMpRegions();
            }
        } else {
            for (int i = 0; i < childCount(); ++i) {
                if (isOpenMPRegionFunction(child(i)->position().function, position())) {
                    if (specialKind() == OrqSpecialNone) {
                        setSpecial(OrqSpecialOmp);
                        if (MultiSamplePSVModelRootItem *r = root())
                            r->markOpenMpRegions();
                    }
                    break;
                }
            }
        }
    }
    const quint32 settled = specialKind();
    if (settled == OrqSpecialOmp || settled == OrqSpecialProgram) {
        if (MultiSamplePSVModelRootItem *r = root())
            r->markRegionTreeNode();
    }
    switch (settled) {
    case OrqSpecialOmp:
        category = phylum->omp;
        break;
    case OrqSpecialPythonNode:
        category = phylum->pythonInterpreter;
        break;
    case OrqSpecialCallsiteTracingOverhead:
        category = phylum->callsiteTracingOverhead;
        break;
    default:
        break;
    }
    return qMakePair(category, threadKind);
}

void MultiSamplePSVModelItem::copyCategorySlice(const MultiSamplePSVModelItem &other, CategoryRef category)
{
    const auto slice = [category](HitCounts &target, const HitCounts &source) {
        target = source.forCategory(category);
    };
    combineActivityStores(other, [&slice](HitCounts &totals, HitCountsRuns &target, const HitCounts &otherTotals,
                                          const HitCountsRuns &source) {
        slice(totals, otherTotals);
        target.combine(source, slice);
    });
    if (regionsActive()) {
        windowRegionCounts().combine(other.windowRegionCounts(), slice);
        windowRegionMainThreadCounts().combine(other.windowRegionMainThreadCounts(), slice);
    }
    clearTimeCaches();
}

// ---- Metric maps ---------------------------------------------------------------

void MultiSamplePSVModelItem::addChildCompactMetrics(const CompactScalarMetricMap &metrics)
{
    mergeCompactScalarMetrics(rare().childMetrics, metrics);
}

void MultiSamplePSVModelItem::addChildOtherCompactMetrics(const CompactScalarMetricMap &metrics)
{
    mergeCompactScalarMetrics(rare().childOtherMetrics, metrics);
}
