#pragma once

// One node of the merged CPU call tree of a selection of sample windows.
// The CPU trees of every selected window are merged into one tree whose
// nodes count, per window and per activity category, the samples taken on
// active and on sleeping cores, over all cores and over main threads only
// (HitCounts in WindowRuns, one value per window that holds samples). The
// top node is a MultiSamplePSVModelRootItem, which holds the per-window
// weights that the time queries and glyphs of every node are scaled by.
//
// Scopes of the time and glyph queries: 0 and 1 read the all-cores counts
// (with the root's first or second weight set), 2 the main-thread counts.
//
// Every pass over a tree (merging, categorising, freeing, the caches) walks
// it with a work list of its own: stacks of runaway recursion make trees
// hundreds of thousands of frames deep.

#include "profiler/data/orqpsvmodelitem.h"
#include "profiler/gui/categories/hitcounts.h"
#include "profiler/gui/categories/timeglyphbin.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class CpuTimeGlyphData;
class MultiSamplePSVModelProgress;
class MultiSamplePSVModelRootItem;
class ProjectFilesIndex;
class RegionsCategorisationPolicy;
class RegionsTimeGlyphData;
class HitCountsScaling;
class SampleTreeMerge;

// Thread context of a node.
enum MultiSampleThreadKind : quint32 {
    ThreadKindNone = 0,
    ThreadKindOther = 1,
    ThreadKindMain = 2,
    ThreadKindMpiWorker = 3,
    ThreadKindOpenMp = 4,
    ThreadKindMpiMonitor = 5,
    ThreadKindOpenMpMonitor = 6,
};

class MultiSamplePSVModelItem : public OrqPSVModelItem
{
    Q_DECLARE_TR_FUNCTIONS(MultiSamplePSVModelItem)
    friend class SampleTreeMerge;

public:
    // The time kinds summed over windows (see kindTime()).
    enum TimeKind {
        ChildActive = 0,
        SelfActive = 1,
        TotalActive = 2,
        ChildSleeping = 3,
        SelfSleeping = 4,
        TotalSleeping = 5,
        RegionTotal = 6,
    };

    // A free node over that many windows (the roots' own base).
    explicit MultiSamplePSVModelItem(int windowCount);
    // A node above an existing top item, which becomes its only child: the
    // existing item's inclusive counts are added here under "NONE".
    explicit MultiSamplePSVModelItem(std::unique_ptr<MultiSamplePSVModelItem> existing);
    // A node for a frame of a sample's tree, counts empty; a "[partial
    // trace]" frame of no kind becomes a partial node.
    MultiSamplePSVModelItem(MultiSamplePSVModelItem *root, const OrqPSVModelItem &sampleNode);
    // A synthetic node with the default position.
    MultiSamplePSVModelItem(MultiSamplePSVModelItem *root, quint32 kind, quint32 threadKind);
    MultiSamplePSVModelItem(const MultiSamplePSVModelItem &) = delete;
    MultiSamplePSVModelItem &operator=(const MultiSamplePSVModelItem &) = delete;
    ~MultiSamplePSVModelItem() override;

    // ---- Virtual operations ------------------------------------------
    void mergeChild(PSVModelItem *child, void *context) override;
    bool isMultiSampleItem() const override { return true; }
    // The samples the whole selection could hold in the scope: the
    // denominator of every share (never below 1).
    virtual qint64 expectedSamples(int scope) const;
    virtual bool isRootItem() const { return false; }
    // The root holds a regions phylum with at least one category.
    virtual bool regionsActive() const;
    virtual bool isTopRoot() const { return false; }
    // The outermost root of the tree (null for a free node).
    virtual MultiSamplePSVModelRootItem *root() const;
    // Copies this tree's OpenMP regions into `target` (the region root).
    virtual void buildRegionsTree(MultiSamplePSVModelRootItem *target, MultiSamplePSVModelProgress *progress);

    // ---- Tree -----------------------------------------------------------
    MultiSamplePSVModelItem *multiParent() const;
    MultiSamplePSVModelItem *multiChild(int index) const;
    // The root pointer as stored (not followed outward).
    MultiSamplePSVModelItem *rootPointer() const { return m_root; }
    void setRootPointer(MultiSamplePSVModelItem *root) { m_root = root; }
    MultiSamplePSVModelItem *appendNewChild(std::unique_ptr<MultiSamplePSVModelItem> child);
    int depth() const;
    bool allChildrenExternal() const;

    // ---- Counts ---------------------------------------------------------
    // The main threads' totals and store read as the all-cores ones while
    // the two hold the same records (a node that ran on main threads only,
    // as most nodes of a program without threads of its own do), and take
    // no memory of their own. Writes go through forEachActivityStore or
    // combineActivityStores, which write shared records once and make the
    // main threads' records their own where the two sides part.
    // The all-cores totals of a node sampled in one window are that
    // window's record, and take no memory of their own either.
    const HitCounts &totalCounts() const
    {
        const HitCounts *own = ownTotals();
        return own ? *own : storedTotals();
    }
    const HitCounts &mainThreadTotalCounts() const
    {
        const MainThreadCounts *main = mainThreads();
        return main ? main->totals : totalCounts();
    }
    const HitCountsRuns &windowCounts() const { return m_windowCounts; }
    const HitCountsRuns &windowMainThreadCounts() const
    {
        const MainThreadCounts *main = mainThreads();
        return main ? main->windows : m_windowCounts;
    }
    bool mainThreadCountsShared() const { return !mainThreads(); }
    // op(totals, store) on the all-cores and the main threads' records; on
    // shared ones once.
    template<typename Op>
    void forEachActivityStore(Op op)
    {
        writeTotals([this, &op](HitCounts &totals) { op(totals, m_windowCounts); });
        if (MainThreadCounts *main = mainThreads())
            op(main->totals, main->windows);
    }
    // op(totals, store, source's totals, source's store) on both sides; once
    // when both nodes share their records.
    template<typename Op>
    void combineActivityStores(const MultiSamplePSVModelItem &source, Op op)
    {
        const auto cores = [this, &source, &op](HitCounts &totals) {
            op(totals, m_windowCounts, source.totalCounts(), source.m_windowCounts);
        };
        if (!mainThreads() && !source.mainThreads()) {
            writeTotals(cores);
            return;
        }
        separateMainThreadCounts();
        writeTotals(cores);
        MainThreadCounts &main = *mainThreads();
        op(main.totals, main.windows, source.mainThreadTotalCounts(), source.windowMainThreadCounts());
    }
    // The region and footprint stores are made when first written (or asked
    // for to be written); until then they read as empty, with no windows.
    HitCountsRuns &windowRegionCounts() { return sideRuns().regions; }
    const HitCountsRuns &windowRegionCounts() const { return readSideRuns().regions; }
    HitCountsRuns &windowRegionMainThreadCounts() { return sideRuns().regionsMainThreads; }
    const HitCountsRuns &windowRegionMainThreadCounts() const { return readSideRuns().regionsMainThreads; }
    HitCountsRuns &windowFootprintCounts() { return sideRuns().footprints; }
    const HitCountsRuns &windowFootprintCounts() const { return readSideRuns().footprints; }
    HitCountsRuns &windowFootprintMainThreadCounts() { return sideRuns().footprintsMainThreads; }
    const HitCountsRuns &windowFootprintMainThreadCounts() const { return readSideRuns().footprintsMainThreads; }
    // By scope: the totals and per-window activity and region counts (2:
    // main threads, any other value: all cores); footprint table 2 gives the
    // main-thread store.
    const HitCounts &scopeTotalCounts(int scope) const;
    const HitCountsRuns &scopeWindowCounts(int scope) const;
    const HitCountsRuns &scopeWindowRegionCounts(int scope) const;
    const HitCountsRuns &footprintHits(int table) const;
    int windowCount() const;
    // Active plus sleeping samples of all cores.
    qint64 totalSamples() const;

    // ---- Categories -----------------------------------------------------
    CategoryRef category() const;
    // For an OpenMP region node, the category of its first sibling of the
    // same function that is no region node; otherwise category().
    CategoryRef effectiveCategory() const;
    bool isIo() const;
    bool isMpi() const;
    bool isAccelerator() const;
    bool isOpenMp() const;
    quint32 threadKind() const { return flagField(ThreadKindShift, ThreadKindMask); }
    void setThreadKind(quint32 kind);
    // The windows stored in windowCounts, with samples, whose scope-0
    // weights were rescaled.
    int rescaledWindowCount() const;

    // ---- Building (merging samples, categorising) ------------------------
    // Merges one window's sample tree into this node and its subtree.
    void addSample(const OrqPSVModelItem *sampleNode, int window);
    // The same for several windows, each (sample tree, window) in order, as
    // that many addSample calls would: each node takes the frames of every
    // window that merge into it at once, its per-window records written in
    // sequence rather than one window of every node at a time, then makes
    // its children from theirs; subtrees are merged on the thread pool.
    void addSamples(const std::vector<std::pair<const OrqPSVModelItem *, int>> &samples);
    // Categorises this subtree: thread kinds, categories, and the inclusive
    // counts split by the categories of what ran below.
    void categoriseSubtree(CategoryRef parentCategory, quint32 parentThreadKind, RegionsCategorisationPolicy *policy,
                           MultiSamplePSVModelProgress *progress);
    // The category and thread kind of this node under a parent of that
    // category and thread kind; may make this node an OpenMP region node.
    QPair<CategoryRef, quint32> classifyNode(CategoryRef parentCategory, quint32 parentThreadKind);
    // This node's counts become `other`'s counts of one category.
    void copyCategorySlice(const MultiSamplePSVModelItem &other, CategoryRef category);

    // ---- Times (weighted samples over the whole selection) --------------
    double childActiveTime(int scope) const;
    double selfActiveTime(int scope) const;
    double totalActiveTime(int scope) const;
    double childSleepingTime(int scope) const;
    double selfSleepingTime(int scope) const;
    double totalSleepingTime(int scope) const;
    double regionTotalTime(int scope) const;
    double childTime(int scope) const;
    double selfTime(int scope) const;
    double totalTime(int scope) const;
    double sleepingTime(int scope) const;
    double categoryTime(int scope, CategoryRef category) const;
    double categoryActiveTime(int scope, CategoryRef category) const;
    double categorySleepingTime(int scope, CategoryRef category) const;
    double ioReadTime(int scope) const;
    double ioWriteTime(int scope) const;
    double ioTime(int scope) const;
    double mpiCollectiveTime(int scope) const;
    double mpiPointToPointTime(int scope) const;
    double openMpRuntimeTime(int scope) const;
    double mpiTime(int scope) const;
    double mpiShare(int scope) const;
    // The sum of one time kind over the stored windows (cached).
    double kindTime(int scope, int kind) const;
    void clearTimeCaches();
    // The child and self times, and the total, as childTime(), selfTime()
    // and totalTime() first find them, summed afresh and not kept: for a
    // pass that meets nodes the views may never show.
    std::pair<double, double> summedChildAndSelfTime(int scope) const;
    double summedTotalTime(int scope) const;
    // Changes whenever any root's weights are set; a time summed under one
    // value and not yet asked is summed again under another.
    static quint64 weightsEpoch();
    static void weightsChanged();
    // The position of the child with the largest total time in the scope;
    // a default position when no child has time.
    Position hottestChildPosition(int scope) const;

    // ---- Glyphs ---------------------------------------------------------
    CpuTimeGlyphData cpuTimeGlyphData(int scope, bool inclusive) const;
    RegionsTimeGlyphData regionsTimeGlyphData(int scope) const;
    // The room the sums below work in, kept from node to node: one for each
    // thread that sums.
    struct GlyphSumSpace
    {
        // A bin of the node's glyph with samples, and the windows its
        // builder's run holds after it.
        struct WindowBin
        {
            int window = 0;
            int runAfter = 0;
            FlatTimeGlyphBin bin;
        };
        std::vector<WindowBin> bins;
        std::size_t used = 0;
        FlatTimeGlyphBin totals;
    };
    // sum.add(cpuTimeGlyphData(scope, inclusive)), and
    // sum.add(regionsTimeGlyphData(scope)), to the same bits, without
    // making the node's glyph once the sum holds samples: for a pass that
    // adds up the glyphs of many nodes.
    void addCpuTimeGlyphTo(CpuTimeGlyphData &sum, int scope, bool inclusive, GlyphSumSpace &space) const;
    void addRegionsTimeGlyphTo(RegionsTimeGlyphData &sum, int scope, GlyphSumSpace &space) const;

    // ---- Texts and flags -------------------------------------------------
    // The text of the node's line from the source lines its tree's root was
    // given; null without them, or for a node without a file or a line.
    QString sourceLine() const;
    bool hasSourceLine() const { return !sourceLine().isNull(); }
    QString label() const { return m_label; }
    void setLabel(const QString &label) { m_label = label; }
    QString groupKey() const { return heldRare() ? heldRare()->groupKey : QString(); }
    void setGroupKey(const QString &key) { rare().groupKey = key; }
    bool isCollapsedExternal() const { return flag(CollapsedExternalBit); }
    void setCollapsedExternal(bool collapsed) { setFlag(CollapsedExternalBit, collapsed); }
    bool isExternal() const { return flag(ExternalBit); }
    void setExternal(bool external) { setFlag(ExternalBit, external); }
    bool hasSourceBelow() const { return flag(SourceBelowBit); }
    void setHasSourceBelow(bool hasSource) { setFlag(SourceBelowBit, hasSource); }
    bool isOthersNode() const { return flag(OthersNodeBit); }
    void setOthersNode(bool others) { setFlag(OthersNodeBit, others); }
    int foldedNameCount() const { return int(flagField(FoldedCountShift, FoldedCountMask)); }
    // Counts past 2^24 - 1 (a row's label would then hold more names than
    // any program has) read as that.
    void setFoldedNameCount(int count);
    CompactScalarMetricMap childCompactMetrics() const
    {
        return heldRare() ? heldRare()->childMetrics : CompactScalarMetricMap();
    }
    CompactScalarMetricMap childOtherCompactMetrics() const
    {
        return heldRare() ? heldRare()->childOtherMetrics : CompactScalarMetricMap();
    }
    void addChildCompactMetrics(const CompactScalarMetricMap &metrics);
    void addChildOtherCompactMetrics(const CompactScalarMetricMap &metrics);

    // ---- Restructuring passes of the finished tree -----------------------
    // Splits runtime wrapper frames by callee (before categorising).
    void identifyOpenMpFrames(MultiSamplePSVModelProgress *progress);
    QList<MultiSamplePSVModelItem *> splitByCallee();
    void collapseExternalCode(ProjectFilesIndex *index);
    // Folds children below the threshold into an "others" node, names the
    // rows, and does the same below.
    void foldInsignificant(qint64 threshold, int scope, MultiSamplePSVModelProgress *progress, bool omitInsignificant,
                           bool omitPartialTraces, ProjectFilesIndex *index);
    // The flat functions tree of this (source) root.
    void buildFunctionsTree(MultiSamplePSVModelRootItem *functionsRoot, RegionsCategorisationPolicy *policy,
                            MultiSamplePSVModelProgress *progress);
    // Merges a copy of this subtree under `target`.
    void mergeCopyInto(MultiSamplePSVModelItem *target) const;
    // The "[OpenMP overhead (no region active)]" node of a region root.
    static std::unique_ptr<MultiSamplePSVModelItem> makeOpenMpOverheadNode(MultiSamplePSVModelRootItem *regionRoot,
                                                                          const MultiSamplePSVModelRootItem *sourceRoot);

protected:
    // The weights of a window in a scope (from the root), null without root.
    const HitCountsScaling *activityWeights(int scope, int window) const;
    const HitCountsScaling *regionWeights(int scope, int window) const;

private:
    void initialiseRuns(int windowCount);
    // The totals while they are those of the store: its one window's
    // record, or an empty record when it holds none.
    const HitCounts &storedTotals() const
    {
        static const HitCounts none;
        const HitCounts *sole = m_windowCounts.soleValue();
        return sole ? *sole : none;
    }
    // write(totals) on the all-cores totals, given as a record of their
    // own, and the writes to the all-cores store it makes: totals that then
    // read as the store's are dropped.
    template<typename Write>
    void writeTotals(Write write)
    {
        if (HitCounts *own = ownTotals()) {
            write(*own);
            return;
        }
        HitCounts totals = storedTotals();
        write(totals);
        keepTotals(std::move(totals));
    }
    void keepTotals(HitCounts &&totals);
    // The main threads' totals and store become copies of the all-cores
    // ones, their own (totals: the all-cores totals as being written).
    void separateMainThreadCounts() { separateMainThreadCounts(totalCounts()); }
    void separateMainThreadCounts(const HitCounts &totals)
    {
        if (!mainThreads())
            sparse().mainThreads = std::make_unique<MainThreadCounts>(MainThreadCounts{totals, m_windowCounts});
    }
    // The child that a sample frame below this node's frame merges into,
    // made when there is none.
    MultiSamplePSVModelItem *childForFrame(const OrqPSVModelItem &sampleChild);
    template<typename Visit>
    void matchSampleTree(const OrqPSVModelItem *sampleNode, Visit visit);
    // totals: the all-cores totals as being written (writeTotals).
    void addSampleData(const OrqPSVModelItem &sample, int window, HitCounts &totals);
    void categoriseNode(CategoryRef category, RegionsCategorisationPolicy *policy);
    void categoriseByLevels(CategoryRef parentCategory, quint32 parentThreadKind, MultiSamplePSVModelProgress *progress);
    void absorbChild(const MultiSamplePSVModelItem &child);
    double sumKind(int scope, int kind) const;
    void sumActivityKinds(int scope, double (&sums)[6]) const;
    double sumCategory(int scope, CategoryRef category, int which) const;

    MultiSamplePSVModelItem *m_root = nullptr;
    // The main threads' totals and store where they part from the
    // all-cores ones; none while the two read alike, as in most nodes.
    struct MainThreadCounts
    {
        HitCounts totals;
        HitCountsRuns windows;
    };
    // The stores that only profiles with regions or footprints fill: most
    // nodes of a merged tree never have them, and four empty stores took 128
    // bytes a node.
    struct SideRuns
    {
        explicit SideRuns(int windowCount)
            : regions(windowCount), regionsMainThreads(windowCount), footprints(windowCount),
              footprintsMainThreads(windowCount)
        {
        }
        HitCountsRuns regions;
        HitCountsRuns regionsMainThreads;
        HitCountsRuns footprints;
        HitCountsRuns footprintsMainThreads;
    };
    // Times by kind of scopes 0 to 2; other scopes go to the map. A kind
    // counts as cached once asked; the six activity kinds are summed in one
    // walk, and a kind not yet asked takes the walk's value only while the
    // weights it was summed with still hold (weightsEpoch()).
    struct KindTimes
    {
        double value[7] = {};
        quint8 asked = 0;
        bool activitySummed = false;
        quint64 epoch = 0;
    };
    struct ScopeTimes
    {
        KindTimes scope[3];
    };
    // The times of other scopes and of categories.
    struct OtherTimes
    {
        QMap<QPair<int, int>, double> kinds;
        QMap<QPair<int, CategoryRef>, double> categoryActive;
        QMap<QPair<int, CategoryRef>, double> categorySleeping;
        QMap<QPair<int, CategoryRef>, double> category;
    };
    // What few nodes hold: the times above (the views ask them of the rows
    // they show), the group key of a wrapper's copy, and the metrics of a
    // function's callees (only the functions tree's nodes have them).
    struct Rare
    {
        OtherTimes times;
        QString groupKey;
        CompactScalarMetricMap childMetrics;
        CompactScalarMetricMap childOtherMetrics;
    };
    // What a node holds beyond its store, each part made when first
    // written, behind one pointer: most nodes of a tree of many distinct
    // paths lie in one window, on main threads only, and are never shown,
    // and have none of them.
    struct Sparse
    {
        // The all-cores totals where they are not the store's
        // (storedTotals()).
        std::unique_ptr<HitCounts> totals;
        std::unique_ptr<MainThreadCounts> mainThreads;
        std::unique_ptr<SideRuns> sideRuns;
        // Made when a time of one of the scopes is first asked: the passes
        // that build a tree sum the times they weigh without keeping them,
        // so that only the rows a view shows have these.
        std::unique_ptr<ScopeTimes> kindTimes;
        std::unique_ptr<Rare> rare;
    };
    Sparse &sparse() const
    {
        if (!m_sparse)
            m_sparse = std::make_unique<Sparse>();
        return *m_sparse;
    }
    HitCounts *ownTotals() const { return m_sparse ? m_sparse->totals.get() : nullptr; }
    MainThreadCounts *mainThreads() const { return m_sparse ? m_sparse->mainThreads.get() : nullptr; }
    SideRuns &sideRuns()
    {
        Sparse &held = sparse();
        if (!held.sideRuns)
            held.sideRuns = std::make_unique<SideRuns>(windowCount());
        return *held.sideRuns;
    }
    const SideRuns &readSideRuns() const
    {
        static const SideRuns none(0);
        return m_sparse && m_sparse->sideRuns ? *m_sparse->sideRuns : none;
    }
    ScopeTimes &scopeTimes() const
    {
        Sparse &held = sparse();
        if (!held.kindTimes)
            held.kindTimes = std::make_unique<ScopeTimes>();
        return *held.kindTimes;
    }
    Rare *heldRare() const { return m_sparse ? m_sparse->rare.get() : nullptr; }
    Rare &rare() const
    {
        Sparse &held = sparse();
        if (!held.rare)
            held.rare = std::make_unique<Rare>();
        return *held.rare;
    }
    OtherTimes &otherTimes() const { return rare().times; }

    // The flags, the thread kind and the folded-name count, in the word the
    // base keeps for them.
    enum : quint32 {
        CollapsedExternalBit = 1u << 0,
        ExternalBit = 1u << 1,
        SourceBelowBit = 1u << 2,
        OthersNodeBit = 1u << 3,
        ThreadKindShift = 4,
        ThreadKindMask = 0xfu,
        FoldedCountShift = 8,
        FoldedCountMask = 0xffffffu,
    };
    bool flag(quint32 bit) const { return (derivedWord() & bit) != 0; }
    void setFlag(quint32 bit, bool on) { setDerivedWord(on ? derivedWord() | bit : derivedWord() & ~bit); }
    quint32 flagField(int shift, quint32 mask) const { return (derivedWord() >> shift) & mask; }
    void setFlagField(int shift, quint32 mask, quint32 value)
    {
        setDerivedWord((derivedWord() & ~(mask << shift)) | ((value & mask) << shift));
    }

    // Null while the totals are the store's and no part above was written:
    // most nodes of a tree of many distinct paths.
    mutable std::unique_ptr<Sparse> m_sparse;
    HitCountsRuns m_windowCounts{0};
    QString m_label;
};
