#pragma once

// The merged GPU kernel tree of a range of sample windows: the GPU kernel
// trees of the windows' samples (host frames that launched kernels, the
// kernels and their source positions) merged into one tree whose nodes keep
// their warp-stall weights per window. Folding then gathers each node's
// insignificant children under one "others" node and names every node.
//
// A node's weight is the total of its stall weights; shares are taken
// against the root's expectedSamples() (windows x processes).
//
// Building, folding, filling source lines and freeing walk the tree with
// work lists, so a tree as deep as a runaway recursion does not overflow the
// stack.

#include "profiler/data/gpuprofilepsvmodelitem.h"
#include "profiler/data/windowruns.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class GpuTimeGlyphData;
class MultiSampleGpuPSVModelRootItem;
class MultiSamplePSVModelProgress;
class Sample;
class SourceLinesCache;

class MultiSampleGpuPSVModelItem : public GpuProfilePSVModelItem
{
    Q_DECLARE_TR_FUNCTIONS(MultiSampleGpuPSVModelItem)

public:
    using WindowStallCounts = WindowRuns<StallReasonCounts>;

    MultiSampleGpuPSVModelItem(const MultiSampleGpuPSVModelItem &) = delete;
    MultiSampleGpuPSVModelItem &operator=(const MultiSampleGpuPSVModelItem &) = delete;
    ~MultiSampleGpuPSVModelItem() override;

    // The tree's root (the root itself for the root).
    virtual MultiSampleGpuPSVModelRootItem *root() const { return m_root; }

    QString displayName() const { return m_displayName; }
    QString sourceLine() const { return m_sourceLine; }
    bool hasSourceLine() const { return !m_sourceLine.isNull(); }
    // The node gathering insignificant siblings.
    bool isOthersNode() const { return gpuSpecial() == GpuSpecialInsignificant; }
    // The total of the node's stall weights over the whole range.
    double weight() const { return totalStallWeight(); }
    // The node's stall weights summed over the categories of the stall
    // reason phylum, each category counting the weight of the reason it
    // stands for.
    double categorisedStallWeight() const;
    // The position of the first child heavier than 0 and than every child
    // before it; the default position when no child weighs anything.
    Position mostHitChildPosition() const;
    // Gives every node of this subtree with a file and a line above 0 the
    // cache's text of that line.
    void fillSourceLines(const SourceLinesCache &cache);
    // The node's stall weights per window as a glyph.
    GpuTimeGlyphData gpuTimeGlyphData() const;

    // The stall weights of the sample nodes merged here, per window; windows
    // where the node was never met hold nothing.
    const WindowStallCounts &windowStallCounts() const { return m_windowStallCounts; }

protected:
    // A merged node for `position` of that kind, appended to `parent`, in
    // the parent's tree (`parent` not null).
    MultiSampleGpuPSVModelItem(MultiSampleGpuPSVModelItem *parent, const Position &position, quint32 kind);
    // A node outside any tree (the root, or an others node before it is
    // placed), spanning that many windows.
    MultiSampleGpuPSVModelItem(MultiSampleGpuPSVModelRootItem *root, int windowCount, quint32 kind);

    // Merges a sample's GPU kernel tree below `sampleNode` into this
    // subtree for window `window`.
    void addSampleNode(const GpuProfilePSVModelItem *sampleNode, int window);
    // Sorts the children of every node of this subtree heaviest first,
    // moves those lighter than `limit` under one others node per parent (when
    // some sibling is not) and names the nodes.
    void foldInsignificantChildren(double limit);

private:
    // The folding of one node: sorts and folds its children, names the node
    // and returns the children to fold next with their limits.
    void foldOwnChildren(double limit, std::vector<std::pair<MultiSampleGpuPSVModelItem *, double>> &next);
    struct FoldHooks;
    static std::unique_ptr<MultiSampleGpuPSVModelItem> makeOthersNode(MultiSampleGpuPSVModelRootItem *root,
                                                                      int windowCount);
    // Adds a node moved under this others node to its counters and windows.
    void absorbFolded(const MultiSampleGpuPSVModelItem &moved);

    MultiSampleGpuPSVModelRootItem *m_root = nullptr;
    WindowStallCounts m_windowStallCounts;
    QString m_displayName;
    QString m_sourceLine;
};

class MultiSampleGpuPSVModelRootItem : public MultiSampleGpuPSVModelItem
{
public:
    // The merged tree of samples[first] to samples[last] (0 <= first and
    // last < samples.size(), or an empty list). With a progress object the
    // build reports each window and stops early, leaving a partial tree,
    // once it is cancelled. Raises the samples' Exception 21007 for a window
    // without a GPU kernel tree.
    MultiSampleGpuPSVModelRootItem(int processCount, bool cudaUsed, const QList<Sample *> &samples, int first,
                                   int last, MultiSamplePSVModelProgress *progress);
    ~MultiSampleGpuPSVModelRootItem() override;

    MultiSampleGpuPSVModelRootItem *root() const override;

    // Folds the whole tree against expectedSamples() x threshold (a fraction
    // of at most 1); a limit of 0 only sorts and names.
    void foldInsignificant(double threshold);
    // windowCount() x processCount(), multiplied in 64 bits.
    double expectedSamples() const;

    int windowCount() const { return m_windowCount; }
    int processCount() const { return m_processCount; }
    bool cudaUsed() const { return m_cudaUsed; }

private:
    int m_windowCount = 0;
    int m_processCount = 0;
    bool m_cudaUsed = false;
};
