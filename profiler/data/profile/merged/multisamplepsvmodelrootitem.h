#pragma once

// The root of a merged CPU call tree: it merges the CPU trees of the sample
// windows first..last into itself, keeps per window and scope the weights
// (HitCountsScaling) that every node's times and glyphs are scaled by, and
// drives the passes that turn the merged tree into the trees the views show
// (finishTree: frame identification, categorising, the flat functions and
// OpenMP region trees, folding and labels).
//
// Weights by scope: 0 and 1 are the two computed variants over all cores
// (the thread view and the OpenMP view), 2 the unscaled main-thread set.
// A root that another root owns the weights of (the functions and region
// roots) reads the owner's sets, except its own main-thread set.

#include "profiler/data/profile/merged/multisamplepsvmodelitem.h"
#include "profiler/gui/categories/footprintcategoryphylum.h"
#include "profiler/gui/categories/hitcountsscaling.h"

#include <QList>
#include <QSharedPointer>
#include <QVariant>
#include <QVector>

#include <atomic>

class ApplicationActivityCategoryPhylum;
class CategoryPhylum;
class Sample;
class SourceLinesCache;

class MultiSamplePSVModelRootItem : public MultiSamplePSVModelItem
{
    Q_DECLARE_TR_FUNCTIONS(MultiSamplePSVModelRootItem)

public:
    // When a merging constructor works out the root's weights: once the
    // windows are merged, or not until setCoresPerProcess(), for a builder
    // that sets the threads per process straight after construction (the
    // weights of one cores-per-process would be thrown away unread).
    enum class Weighing { OnConstruction, OnCoresSet };

    // Merges the CPU trees of samples[first..last] as windows 0.. of the
    // root. With a progress object that is cancelled part way the root is
    // left unfinished (isFinished() false). `owner` is the root whose
    // weights this one uses (null: its own).
    MultiSamplePSVModelRootItem(int processCount, const QList<Sample *> &samples, int first, int last,
                                const QSharedPointer<CategoryPhylum> &regionsPhylum,
                                const FootprintCategoryPhylumPtr &footprintCategories,
                                MultiSamplePSVModelProgress *progress = nullptr,
                                MultiSamplePSVModelRootItem *owner = nullptr,
                                Weighing weighing = Weighing::OnConstruction);
    // The same over variants holding Sample values; a variant that holds
    // none stands for an empty sample.
    MultiSamplePSVModelRootItem(int processCount, const QVariantList &samples, int first, int last,
                                const QSharedPointer<CategoryPhylum> &regionsPhylum,
                                const FootprintCategoryPhylumPtr &footprintCategories,
                                MultiSamplePSVModelProgress *progress = nullptr,
                                MultiSamplePSVModelRootItem *owner = nullptr);
    // An empty root over one window (a placeholder).
    MultiSamplePSVModelRootItem();
    // A root above an existing root, which becomes its only child and whose
    // weights this root owns from then on.
    explicit MultiSamplePSVModelRootItem(std::unique_ptr<MultiSamplePSVModelRootItem> existing);
    ~MultiSamplePSVModelRootItem() override;

    // Runs the passes over a merged root in one go; each derived tree is
    // built (a new root the caller owns) only when its out-pointer is given.
    static void finishTree(MultiSamplePSVModelRootItem *root, double significanceFraction, ProjectFilesIndex *index,
                           int scope, MultiSamplePSVModelRootItem **ompRegionRoot,
                           MultiSamplePSVModelRootItem **functionsRoot, RegionsCategorisationPolicy *policy,
                           MultiSamplePSVModelProgress *progress);

    // The root becomes the program's main frame: `main` when it has a file
    // and a line, else the most sampled child that is no partial trace.
    void promoteMainPosition(const Position &main);
    // Stores the threads per process and recomputes the weights; a new
    // count clears the times every node of the tree kept (this root's
    // nodes read the owner's weights, so each root of a selection is given
    // the count).
    void setCoresPerProcess(qint64 cores);
    // The source line texts the tree's nodes read theirs from (null until
    // a cache is given): a node with a file and a line looks its text up
    // when asked.
    void setSourceLinesCache(const SourceLinesCache &cache);
    const SourceLinesCache *sourceLinesCache() const { return m_sourceLines.get(); }
    // Categorises the whole tree.
    void categorise(RegionsCategorisationPolicy *policy, MultiSamplePSVModelProgress *progress);
    // Recomputes the per-window weights (only in a root that owns them).
    void computeWindowSummaries();
    void markOpenMpRegions() { m_hasOpenMpRegions.store(true, std::memory_order_relaxed); }
    // A node classified in the tree is one that the region tree copies (a
    // region or a program): without one that tree has nothing to walk for.
    void markRegionTreeNode()
    {
        if (!m_hasRegionTreeNodes.load(std::memory_order_relaxed))
            m_hasRegionTreeNodes.store(true, std::memory_order_relaxed);
    }
    // A node of the tree was given footprint hits.
    void markFootprintHits()
    {
        if (!m_hasFootprintHits.load(std::memory_order_relaxed))
            m_hasFootprintHits.store(true, std::memory_order_relaxed);
    }

    // ---- Virtual operations ------------------------------------------
    qint64 expectedSamples(int scope) const override;
    bool isRootItem() const override { return true; }
    bool regionsActive() const override { return m_regionsActive; }
    bool isTopRoot() const override { return parent() == nullptr; }
    MultiSamplePSVModelRootItem *root() const override;

    // ---- Queries ----------------------------------------------------------
    const ApplicationActivityCategoryPhylum *phylum() const { return m_phylum; }
    int processCount() const { return m_processCount; }
    qint64 coresPerProcess() const { return m_coresPerProcess; }
    int numSamples() const { return m_windowCount; }
    bool isFrameIdentificationDisabled() const { return m_frameIdentificationDisabled; }
    bool rawFunctionNames() const { return m_rawFunctionNames; }
    bool hasOmpRegions() const { return m_hasOpenMpRegions.load(std::memory_order_relaxed); }
    // No node of the tree holds footprint hits unless this is true.
    bool hasFootprintHits() const { return m_hasFootprintHits.load(std::memory_order_relaxed); }
    bool hasRegions() const { return m_regionsActive; }
    // Set once finishing started (and for a root built from no samples).
    bool isRestructured() const { return m_built; }
    void setRestructured(bool built) { m_built = built; }
    // All windows were merged (false after a cancelled construction).
    bool isFinished() const { return m_finished; }
    // The tree spent time in an OpenMP category in scope 0.
    bool hasOmpTime() const;
    MultiSamplePSVModelRootItem *owner() const { return m_owner; }
    void setOwner(MultiSamplePSVModelRootItem *owner);
    QSharedPointer<CategoryPhylum> regionsPhylum() const { return m_regionsPhylum; }
    const FootprintCategoryPhylumPtr &footprintCategories() const { return m_footprintCategories; }
    // Weight sets by scope: 0 and 1 from the owner, 2 this root's own.
    const QVector<HitCountsScaling> &activitySummaries(int scope) const;
    const QVector<HitCountsScaling> &regionsByMode(int scope) const;

    // Whether a node of the tree took metrics from a window's sample.
    // Metrics reach a merged tree so alone: a tree whose windows had none
    // has none to gather into its functions tree. Nodes are merged on
    // several threads, so the note is atomic.
    bool holdsNodeMetrics() const { return m_holdsNodeMetrics.load(std::memory_order_relaxed); }
    void noteNodeMetrics() { m_holdsNodeMetrics.store(true, std::memory_order_relaxed); }

    // The metric totals of a functions tree (scopes 0 and 1, scope 2).
    CompactScalarMetricMap treeCompactMetrics() const { return m_treeCompactMetrics; }
    CompactScalarMetricMap treeOtherCompactMetrics() const { return m_treeOtherCompactMetrics; }
    void addTreeCompactMetrics(const CompactScalarMetricMap &metrics);
    void addTreeOtherCompactMetrics(const CompactScalarMetricMap &metrics);

private:
    void initialiseRoot(int windowCount, int processCount, const QSharedPointer<CategoryPhylum> &regionsPhylum,
                        const FootprintCategoryPhylumPtr &footprintCategories, MultiSamplePSVModelRootItem *owner);
    template<typename SampleAt, typename BatchMerged>
    void mergeSamples(int count, int first, int last, MultiSamplePSVModelProgress *progress, SampleAt sampleAt,
                      int batchSize, BatchMerged batchMerged);
    void finishConstruction(MultiSamplePSVModelProgress *progress);
    // Clears the kept times of every node of the tree, this root's too.
    void clearTreeTimeCaches();
    // Debug builds report a plain item found in the tree.
    void checkNoPlainItems() const;
    void runFinishing(double significanceFraction, ProjectFilesIndex *index, int scope,
                      MultiSamplePSVModelRootItem **ompRegionRoot, MultiSamplePSVModelRootItem **functionsRoot,
                      RegionsCategorisationPolicy *policy, MultiSamplePSVModelProgress *progress);
    // An empty root over this tree's windows and processes, weighed on the
    // cores set, for a tree made from this one.
    std::unique_ptr<MultiSamplePSVModelRootItem> newDerivedRoot(MultiSamplePSVModelRootItem *owner) const;
    // The OpenMP region tree of this categorised tree, finished.
    std::unique_ptr<MultiSamplePSVModelRootItem> makeRegionsTree(double significanceFraction, ProjectFilesIndex *index,
                                                                 int scope, RegionsCategorisationPolicy *policy,
                                                                 MultiSamplePSVModelProgress *progress);

    const ApplicationActivityCategoryPhylum *m_phylum = nullptr;
    int m_windowCount = 0;
    int m_processCount = 0;
    qint64 m_coresPerProcess = 1;
    MultiSamplePSVModelRootItem *m_owner = this;
    // Scopes 0, 1, 2 of the activity and of the region weights.
    QVector<HitCountsScaling> m_activityWeights[3];
    QVector<HitCountsScaling> m_regionWeights[3];
    bool m_built = false;
    bool m_finished = false;
    // The weights wait for setCoresPerProcess() (Weighing::OnCoresSet).
    bool m_weighingDeferred = false;
    bool m_frameIdentificationDisabled = false;
    bool m_rawFunctionNames = false;
    CompactScalarMetricMap m_treeCompactMetrics;
    CompactScalarMetricMap m_treeOtherCompactMetrics;
    // Marked by nodes classified on several threads.
    std::atomic<bool> m_hasOpenMpRegions{false};
    std::atomic<bool> m_hasFootprintHits{false};
    std::atomic<bool> m_hasRegionTreeNodes{false};
    bool m_regionsActive = false;
    std::atomic<bool> m_holdsNodeMetrics{false};
    QSharedPointer<CategoryPhylum> m_regionsPhylum;
    FootprintCategoryPhylumPtr m_footprintCategories;
    std::unique_ptr<SourceLinesCache> m_sourceLines;
};
