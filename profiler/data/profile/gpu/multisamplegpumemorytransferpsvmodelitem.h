#pragma once

// The merged GPU memory-transfer tree of a range of sample windows: the
// memory-transfer call trees of the windows' samples (programs at the top)
// merged into one tree whose nodes keep their transfer statistics per
// window. Folding then gathers each node's insignificant children under one
// "others" node and names every node.
//
// A node's statistics come from its per-window metric maps: hits, calls,
// bytes and transfer time summed, the extremes per call scanned in window
// order. One process counts for hitsPerProcessWindow hits per window, so a
// window holds at most processCount x 1000 hits (the window capacity).
//
// Building, folding, filling source lines and freeing walk the tree with
// work lists, so a tree as deep as a runaway recursion does not overflow the
// stack.

#include "profiler/data/scalarmetricspsvmodelitem.h"
#include "profiler/data/windowruns.h"

#include <QCoreApplication>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class GpuMemoryTransferTimeGlyphData;
class MultiSampleGpuMemoryTransferPSVModelRootItem;
class MultiSamplePSVModelProgress;
class Sample;
class SourceLinesCache;

class MultiSampleGpuMemoryTransferPSVModelItem : public ScalarMetricsPSVModelItem
{
    Q_DECLARE_TR_FUNCTIONS(MultiSampleGpuMemoryTransferPSVModelItem)

public:
    using MetricMap = ScalarMetricMap;
    using WindowMetrics = WindowRuns<MetricMap>;

    MultiSampleGpuMemoryTransferPSVModelItem(const MultiSampleGpuMemoryTransferPSVModelItem &) = delete;
    MultiSampleGpuMemoryTransferPSVModelItem &operator=(const MultiSampleGpuMemoryTransferPSVModelItem &) = delete;
    ~MultiSampleGpuMemoryTransferPSVModelItem() override;

    // The tree's root (the root itself for the root).
    virtual MultiSampleGpuMemoryTransferPSVModelRootItem *root() const { return m_root; }

    // Sums over the window cells; cells without the metric add nothing.
    quint64 hits() const;
    quint64 calls() const;
    double bytes() const;
    double transferTime() const;
    // Extremes per call: the first window cell's value, replaced by later
    // cells that compare beyond it; 0 when undefined (and for the minima
    // when the value is the largest of its type).
    quint64 maxBytesPerCall() const;
    quint64 minBytesPerCall() const;
    double maxTimePerCall() const;
    double minTimePerCall() const;
    // 0 when there are no calls (the rate also when the time is not a
    // normal number).
    double averageBytesPerCall() const;
    double averageTimePerCall() const;
    // The average transfer rate of the calls in bytes per second: bytes /
    // time (0 without calls or when the time is 0 or not a normal number).
    double averageRatePerCall() const;

    // The position of the child with the most hits (the first of equals),
    // when that is above 0; else the default position.
    Position mostHitChildPosition() const;

    QString displayName() const { return m_displayName; }
    QString sourceLine() const { return m_sourceLine; }
    bool hasSourceLine() const { return !m_sourceLine.isNull(); }
    bool isOthersNode() const { return m_isOthersNode; }
    // Gives every node of this subtree with a file and a line above 0 the
    // cache's text of that line.
    void fillSourceLines(const SourceLinesCache &cache);
    // The node's hits per window against the window capacity, scaled by the
    // ZOOM_GPU_MEMORY_TRANSFER_GLYPHS switch (read on every call).
    GpuMemoryTransferTimeGlyphData timeGlyphData() const;

    // The metrics of the sample nodes merged here, per window; windows where
    // the node was never met hold no metric.
    const WindowMetrics &windowMetrics() const { return m_windowMetrics; }

protected:
    // A merged node for `position` with that library, appended to
    // `parent` (not null), in the parent's tree.
    MultiSampleGpuMemoryTransferPSVModelItem(MultiSampleGpuMemoryTransferPSVModelItem *parent,
                                             const Position &position, const QString &library);
    // A node outside any tree (the root, or an others node before it is
    // placed), spanning that many windows.
    MultiSampleGpuMemoryTransferPSVModelItem(MultiSampleGpuMemoryTransferPSVModelRootItem *root, int windowCount);

    // Merges a sample's memory-transfer tree below `sampleNode` into this
    // subtree for window `window`.
    void addSampleNode(const ScalarMetricsPSVModelItem *sampleNode, int window);
    // Sorts the children of every node of this subtree by hits, moves those
    // below `limit` under one others node per parent (when some sibling is
    // not below it) and names the nodes.
    void foldInsignificantChildren(double limit);

private:
    void foldOwnChildren(double limit,
                         std::vector<std::pair<MultiSampleGpuMemoryTransferPSVModelItem *, double>> &next);
    struct FoldHooks;
    static std::unique_ptr<MultiSampleGpuMemoryTransferPSVModelItem> makeOthersNode(
        MultiSampleGpuMemoryTransferPSVModelRootItem *root, int windowCount);
    // Adds the window cells of a node moved under this others node.
    void absorbFolded(const MultiSampleGpuMemoryTransferPSVModelItem &moved);

    MultiSampleGpuMemoryTransferPSVModelRootItem *m_root = nullptr;
    WindowMetrics m_windowMetrics;
    QString m_displayName;
    QString m_sourceLine;
    bool m_isOthersNode = false;
};

class MultiSampleGpuMemoryTransferPSVModelRootItem : public MultiSampleGpuMemoryTransferPSVModelItem
{
public:
    // The merged tree of samples[first] to samples[last] (0 <= first and
    // last < samples.size(), or an empty list). With a progress object the
    // build reports each window and stops early, leaving a partial tree,
    // once it is cancelled. Raises the samples' Exception 21007 for a window
    // without a memory-transfer tree.
    MultiSampleGpuMemoryTransferPSVModelRootItem(int processCount, const QList<Sample *> &samples, int first,
                                                 int last, MultiSamplePSVModelProgress *progress);
    ~MultiSampleGpuMemoryTransferPSVModelRootItem() override;

    MultiSampleGpuMemoryTransferPSVModelRootItem *root() const override;

    // Folds the whole tree against selectionCapacity() x threshold (a
    // fraction of at most 1); a limit of 0 only sorts and names.
    void foldInsignificant(double threshold);
    // processCount() x hitsPerProcessWindow, multiplied in 64 bits.
    double windowCapacity() const;
    // windowCount() x windowCapacity().
    double selectionCapacity() const;

    int windowCount() const { return m_windowCount; }
    int processCount() const { return m_processCount; }

private:
    int m_windowCount = 0;
    int m_processCount = 0;
};
