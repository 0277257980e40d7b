/*
 * Merges the stall trees of several samples into one tree, then sorts, folds and names it. The
 * root's constructor feeds each window's sample tree to addSampleNode, which pairs sample nodes
 * with merged nodes, adding to both the whole-range counters and the window's cell.
 * foldInsignificant runs as a second step on the built tree and turns its threshold into an
 * absolute weight that every node's fold starts from. The sorting and moving of children is done
 * by a shared helper, which reaches this class through FoldHooks.
 */
#include "profiler/data/profile/gpu/multisamplegpupsvmodelitem.h"

#include "libs/util/pathstring.h"
#include "profiler/data/profile/gpu/insignificantfolding.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"
#include "profiler/data/profile/sourcelinescache.h"
#include "profiler/data/sample.h"
#include "profiler/gui/categories/gpustallreasoncategoryphylum.h"

#include <QSet>

#include <algorithm>
#include <memory>

namespace {

MultiSampleGpuPSVModelItem *asGpuItem(PSVModelItem *item)
{
    // Unchecked: it relies on children being added only by addSampleNode and foldOwnChildren,
    // which both create this type.
    return static_cast<MultiSampleGpuPSVModelItem *>(item);
}

} // namespace

// parent->root() has to be the virtual call, because the root's own m_root is null. The first
// nodes are created from the body of the root's constructor, where the call already reaches the
// override and windowCount() is already set. m_root must stay declared before m_windowStallCounts,
// whose size is read through it.
MultiSampleGpuPSVModelItem::MultiSampleGpuPSVModelItem(MultiSampleGpuPSVModelItem *parent, const Position &position,
                                                       quint32 kind)
    : GpuProfilePSVModelItem(parent, position, kind),
      m_root(parent->root()),
      m_windowStallCounts(m_root->windowCount())
{
}

MultiSampleGpuPSVModelItem::MultiSampleGpuPSVModelItem(MultiSampleGpuPSVModelRootItem *root, int windowCount,
                                                       quint32 kind)
    : GpuProfilePSVModelItem(Position(), kind, 0, 0, StallReasonCounts()),
      m_root(root),
      m_windowStallCounts(windowCount)
{
}

MultiSampleGpuPSVModelItem::~MultiSampleGpuPSVModelItem() = default;

double MultiSampleGpuPSVModelItem::categorisedStallWeight() const
{
    const GpuStallReasonCategoryPhylum *phylum = GpuStallReasonCategoryPhylum::instance();
    const StallReasonCounts stalls = stallReasonCounts();
    double sum = 0;
    // A reason that two categories stand for counts twice, and a reason without a category is left
    // out, so the sum can differ from weight().
    for (CategoryRef category : phylum->categories())
        sum += stalls.value(phylum->reasonForCategory(category));
    return sum;
}

Position MultiSampleGpuPSVModelItem::mostHitChildPosition() const
{
    const MultiSampleGpuPSVModelItem *heaviest = nullptr;
    double heaviestWeight = 0;
    for (int i = 0; i < childCount(); ++i) {
        const auto *item = asGpuItem(child(i));
        const double itemWeight = item->weight();
        // Strictly greater, so the first of equals wins: weights 3, 5, 5 give the second child.
        if (itemWeight > heaviestWeight) {
            heaviest = item;
            heaviestWeight = itemWeight;
        }
    }
    return heaviest ? heaviest->position() : Position();
}

void MultiSampleGpuPSVModelItem::fillSourceLines(const SourceLinesCache &cache)
{
    std::vector<MultiSampleGpuPSVModelItem *> work{this};
    while (!work.empty()) {
        MultiSampleGpuPSVModelItem *node = work.back();
        work.pop_back();
        const Position &where = node->position();
        if (!where.file.isEmpty() && where.line > 0)
            node->m_sourceLine = cache.lineText(where.file.filePath(), where.line);
        // Pushed last to first, so that the first child is popped next.
        for (int i = node->childCount() - 1; i >= 0; --i)
            work.push_back(asGpuItem(node->child(i)));
    }
}

void MultiSampleGpuPSVModelItem::addSampleNode(const GpuProfilePSVModelItem *sampleNode, int window)
{
    std::vector<std::pair<MultiSampleGpuPSVModelItem *, const GpuProfilePSVModelItem *>> work{{this, sampleNode}};
    while (!work.empty()) {
        // A copy, not a reference: the entry is popped at once and the pushes below may move the
        // list's storage.
        const auto [node, sample] = work.back();
        work.pop_back();
        node->m_windowStallCounts.at(window, -1) += sample->stallReasonCounts();
        // The counters and the whole-range stall weights; the children are
        // matched below, by kind as well as by frame.
        node->GpuProfilePSVModelItem::mergeData(const_cast<GpuProfilePSVModelItem *>(sample), nullptr);
        // Marks where this node's children start, so that the reversal below leaves waiting
        // entries alone. With X waiting and children A and B, the list X, A, B becomes X, B, A,
        // and A is taken next.
        const int firstNew = int(work.size());
        for (int i = 0; i < sample->childCount(); ++i) {
            const auto *sampleChild = dynamic_cast<const GpuProfilePSVModelItem *>(sample->child(i));
            if (!sampleChild)
                continue;
            // Sample siblings with the same position and kind find the same merged node, so their
            // weights add up in one window cell.
            auto *merged = static_cast<MultiSampleGpuPSVModelItem *>(
                node->findChildWithSpecial(sampleChild->position(), sampleChild->gpuSpecial()));
            if (!merged)
                merged = new MultiSampleGpuPSVModelItem(node, sampleChild->position(), sampleChild->gpuSpecial());
            work.emplace_back(merged, sampleChild);
        }
        // Children in the sample's order, first child on top.
        std::reverse(work.begin() + firstNew, work.end());
    }
}

void MultiSampleGpuPSVModelItem::foldInsignificantChildren(double limit)
{
    std::vector<std::pair<MultiSampleGpuPSVModelItem *, double>> work{{this, limit}};
    while (!work.empty()) {
        const auto [node, nodeLimit] = work.back();
        work.pop_back();
        node->foldOwnChildren(nodeLimit, work);
    }
}

struct MultiSampleGpuPSVModelItem::FoldHooks
{
    MultiSampleGpuPSVModelRootItem *root;
    int windowCount;

    double weight(const MultiSampleGpuPSVModelItem *item) const { return item->weight(); }
    std::unique_ptr<MultiSampleGpuPSVModelItem> makeOthers() const
    {
        return MultiSampleGpuPSVModelItem::makeOthersNode(root, windowCount);
    }
    void absorb(MultiSampleGpuPSVModelItem *others, const MultiSampleGpuPSVModelItem *moved) const
    {
        others->absorbFolded(*moved);
    }
};

std::unique_ptr<MultiSampleGpuPSVModelItem> MultiSampleGpuPSVModelItem::makeOthersNode(
    MultiSampleGpuPSVModelRootItem *root, int windowCount)
{
    // Not std::make_unique, which cannot reach the protected constructor.
    return std::unique_ptr<MultiSampleGpuPSVModelItem>(
        new MultiSampleGpuPSVModelItem(root, windowCount, GpuSpecialInsignificant));
}

void MultiSampleGpuPSVModelItem::absorbFolded(const MultiSampleGpuPSVModelItem &moved)
{
    GpuProfilePSVModelItem::mergeData(const_cast<MultiSampleGpuPSVModelItem *>(&moved), nullptr);
    for (auto cell = moved.m_windowStallCounts.begin(); cell != moved.m_windowStallCounts.end(); ++cell) {
        if (!cell->isZero())
            m_windowStallCounts.at(cell.window(), -1) += *cell;
    }
}

void MultiSampleGpuPSVModelItem::foldOwnChildren(double limit,
                                                 std::vector<std::pair<MultiSampleGpuPSVModelItem *, double>> &next)
{
    std::unique_ptr<MultiSampleGpuPSVModelItem> others;
    // Leaves `others` null when nothing was folded, and queues in `next` the children still to be
    // folded.
    const QStringList names = foldInsignificantChildrenOf(
        this, limit, FoldHooks{root(), m_windowStallCounts.windowCount()}, next, others);
    if (others) {
        // Counted before the node is handed over below. One moved child reads "1 other", three
        // read "3 others".
        const int moved = others->childCount();
        others->m_displayName = tr("%1 other%2").arg(moved).arg(moved < 2 ? QString() : tr("s"));
        appendChild(std::move(others));
    }

    const QString &function = position().function;
    switch (gpuSpecial()) {
    case GpuSpecialProgram:
        m_displayName = PathString::fileNameOf(function) + tr(" [program]");
        break;
    case GpuSpecialCuda:
        m_displayName = function;
        break;
    case GpuSpecialNone:
        // A node with callee names is labelled by them, not by its own function. Without names, a
        // leaf gets an empty label unless its function starts with "<unknown>".
        if (!names.isEmpty())
            m_displayName = names.join(QLatin1String(", "));
        else if (childCount() == 0 && !function.startsWith(QLatin1String("<unknown>")))
            m_displayName = QString();
        else
            m_displayName = function;
        break;
    // An others node keeps the label its parent gave it above.
    default:
        break;
    }
}

// ------------------------------------------------------------ root

MultiSampleGpuPSVModelRootItem::MultiSampleGpuPSVModelRootItem(int processCount, bool cudaUsed,
                                                               const QList<Sample *> &samples, int first, int last,
                                                               MultiSamplePSVModelProgress *progress)
    : MultiSampleGpuPSVModelItem(nullptr, std::max(0, last - first + 1), GpuSpecialNone),
      m_windowCount(std::max(0, last - first + 1)),
      m_processCount(processCount),
      m_cudaUsed(cudaUsed)
{
    if (progress)
        progress->startGpuSamples(m_windowCount);
    if (!samples.isEmpty()) {
        // k numbers the window within the range, index the sample: first 4 and last 6 give windows
        // 0 to 2 from samples 4 to 6.
        for (int k = 0; k < m_windowCount; ++k) {
            if (progress) {
                // Checked between windows, so a window already begun is merged whole. The window
                // count keeps its full value, and gpuSamplesAdded is not reported.
                if (progress->isCancelled())
                    return;
                progress->gpuSampleAdded(k);
            }
            const int index = first + k;
            if (index < 0 || index >= samples.size())
                break;
            addSampleNode(samples.at(index)->gpuTree(), k);
        }
    }
    if (progress)
        progress->gpuSamplesAdded();
}

MultiSampleGpuPSVModelRootItem::~MultiSampleGpuPSVModelRootItem() = default;

MultiSampleGpuPSVModelRootItem *MultiSampleGpuPSVModelRootItem::root() const
{
    // The root was built with a null m_root, so it has to answer with itself.
    return const_cast<MultiSampleGpuPSVModelRootItem *>(this);
}

void MultiSampleGpuPSVModelRootItem::foldInsignificant(double threshold)
{
    // With 3 windows, 4 processes and a threshold of 0.05 the limit is 12 x 0.05 = 0.6, so a child
    // weighing 0.5 is folded if a sibling reaches 0.6.
    foldInsignificantChildren(expectedSamples() * threshold);
}

double MultiSampleGpuPSVModelRootItem::expectedSamples() const
{
    // In 64 bits: a long run over many processes passes 2^31 samples.
    return double(qint64(m_windowCount) * qint64(m_processCount));
}
