/*
 * Merges the GPU memory-transfer trees of a range of samples into one tree and answers statistics
 * about its nodes. The root's constructor adds each sample's tree under a window number, so a node
 * keeps its metrics apart per window, and the statistics are computed from these cells on every
 * call. Folding is a later step on the finished tree: it moves light children under others nodes
 * and sets the display names. The walks over whole trees use explicit work lists, so their depth
 * does not use up the call stack.
 */
#include "profiler/data/profile/gpu/multisamplegpumemorytransferpsvmodelitem.h"

#include "libs/util/pathstring.h"
#include "profiler/data/profile/gpu/insignificantfolding.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"
#include "profiler/data/profile/sourcelinescache.h"
#include "profiler/data/sample.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

using Item = MultiSampleGpuMemoryTransferPSVModelItem;
using Cells = Item::WindowMetrics;

// The names are converted to QString once here, as the statistics look them up in cell after cell.
const QString kHits = QLatin1String(kGpuMemHitsMetric);
const QString kBytes = QLatin1String(kGpuMemBytesMetric);
const QString kMinBytes = QLatin1String(kGpuMemMinBytesMetric);
const QString kMaxBytes = QLatin1String(kGpuMemMaxBytesMetric);
const QString kTime = QLatin1String(kGpuMemTimeMetric);
const QString kMinTime = QLatin1String(kGpuMemMinTimeMetric);
const QString kMaxTime = QLatin1String(kGpuMemMaxTimeMetric);
const QString kCalls = QLatin1String(kGpuMemCallsMetric);

// The cast is unchecked. It holds as long as this tree contains nothing but nodes of this class,
// which is what addSampleNode() and makeOthersNode() create.
Item *asTransferItem(PSVModelItem *item)
{
    return static_cast<Item *>(item);
}

quint64 countOf(const MetricValue &value)
{
    return value.isUndefined() ? 0 : value.toUInt64();
}

double amountOf(const MetricValue &value)
{
    return value.isUndefined() ? 0 : value.toDouble();
}

// The sum over the cells of one metric's sum, each cell's converted alone;
// cells without the metric or with an undefined sum add nothing.
template <typename T>
T sumOverCells(const Cells &cells, const QString &name, T (*convert)(const MetricValue &))
{
    T total = 0;
    for (auto cell = cells.begin(); cell != cells.end(); ++cell) {
        if (!cell->isEmpty())
            total += convert(cell->value(name).sum());
    }
    return total;
}

// The extreme of one statistic over the cells in window order: the first
// cell's value, replaced only by a later one beyond it (an undefined value
// compares false both ways, so an undefined first value stays).
enum class Extreme { Largest, Smallest };

// For the largest of 40, undefined and 70 the result is 70; for undefined and then 70 it stays
// undefined, which countOf() and amountOf() turn into 0. Empty cells are passed over before the
// flag is cleared, so they never supply the first value.
MetricValue extremeOverCells(const Cells &cells, const QString &name, Extreme extreme)
{
    bool first = true;
    MetricValue kept;
    for (auto cell = cells.begin(); cell != cells.end(); ++cell) {
        if (cell->isEmpty())
            continue;
        const ScalarMetric metric = cell->value(name);
        const MetricValue value = extreme == Extreme::Largest ? metric.max() : metric.min();
        if (first)
            kept = value;
        else if (extreme == Extreme::Largest ? value > kept : value < kept)
            kept = value;
        first = false;
    }
    return kept;
}

} // namespace

// The parent must not be null, since the root is taken from it. Members are initialised in
// declaration order, so m_root has to be declared ahead of m_windowMetrics, whose size is read
// through it.
MultiSampleGpuMemoryTransferPSVModelItem::MultiSampleGpuMemoryTransferPSVModelItem(
    MultiSampleGpuMemoryTransferPSVModelItem *parent, const Position &position, const QString &library)
    : ScalarMetricsPSVModelItem(parent, position, library),
      m_root(parent->root()),
      m_windowMetrics(m_root->windowCount())
{
}

// For nodes that start without a parent: the root itself and the others nodes. The window count is
// passed in because the root hands over a null root pointer here.
MultiSampleGpuMemoryTransferPSVModelItem::MultiSampleGpuMemoryTransferPSVModelItem(
    MultiSampleGpuMemoryTransferPSVModelRootItem *root, int windowCount)
    : m_root(root), m_windowMetrics(windowCount)
{
}

MultiSampleGpuMemoryTransferPSVModelItem::~MultiSampleGpuMemoryTransferPSVModelItem() = default;

// ------------------------------------------------------------ statistics

quint64 MultiSampleGpuMemoryTransferPSVModelItem::hits() const
{
    // Counts are summed as 64-bit integers and so stay exact; bytes and times are summed as
    // doubles.
    return sumOverCells<quint64>(m_windowMetrics, kHits, countOf);
}

quint64 MultiSampleGpuMemoryTransferPSVModelItem::calls() const
{
    return sumOverCells<quint64>(m_windowMetrics, kCalls, countOf);
}

double MultiSampleGpuMemoryTransferPSVModelItem::bytes() const
{
    return sumOverCells<double>(m_windowMetrics, kBytes, amountOf);
}

double MultiSampleGpuMemoryTransferPSVModelItem::transferTime() const
{
    return sumOverCells<double>(m_windowMetrics, kTime, amountOf);
}

quint64 MultiSampleGpuMemoryTransferPSVModelItem::maxBytesPerCall() const
{
    return countOf(extremeOverCells(m_windowMetrics, kMaxBytes, Extreme::Largest));
}

quint64 MultiSampleGpuMemoryTransferPSVModelItem::minBytesPerCall() const
{
    // The largest count stands for "no call seen".
    const quint64 smallest = countOf(extremeOverCells(m_windowMetrics, kMinBytes, Extreme::Smallest));
    // Without this test a node that saw no call would report an enormous smallest transfer.
    return smallest == std::numeric_limits<quint64>::max() ? 0 : smallest;
}

double MultiSampleGpuMemoryTransferPSVModelItem::maxTimePerCall() const
{
    return amountOf(extremeOverCells(m_windowMetrics, kMaxTime, Extreme::Largest));
}

double MultiSampleGpuMemoryTransferPSVModelItem::minTimePerCall() const
{
    // The largest finite double stands for "no call seen".
    const double shortest = amountOf(extremeOverCells(m_windowMetrics, kMinTime, Extreme::Smallest));
    // An exact comparison is enough, as extremeOverCells() picks one of the values and does no
    // arithmetic on it.
    return shortest == DBL_MAX ? 0 : shortest;
}

double MultiSampleGpuMemoryTransferPSVModelItem::averageBytesPerCall() const
{
    const quint64 count = calls();
    // 600 bytes in 3 calls give 200; without calls the result is 0 instead of a division by zero.
    return count == 0 ? 0 : bytes() / double(count);
}

double MultiSampleGpuMemoryTransferPSVModelItem::averageTimePerCall() const
{
    const quint64 count = calls();
    return count == 0 ? 0 : transferTime() / double(count);
}

double MultiSampleGpuMemoryTransferPSVModelItem::averageRatePerCall() const
{
    const quint64 count = calls();
    const double time = transferTime();
    // The bytes of all calls over the time of all calls (B/s); the calls
    // only decide whether there is a rate at all.
    if (count == 0 || std::fpclassify(time) != FP_NORMAL)
        return 0;
    // 600 bytes in 0.5 s give 1200, which is not the mean of the single calls' rates. The
    // FP_NORMAL test has already turned away zero, subnormal, infinite and NaN times.
    return bytes() / time;
}

Position MultiSampleGpuMemoryTransferPSVModelItem::mostHitChildPosition() const
{
    const Item *most = nullptr;
    quint64 mostHits = 0;
    for (int i = 0; i < childCount(); ++i) {
        const Item *item = asTransferItem(child(i));
        const quint64 itemHits = item->hits();
        // The strict comparison lets the first of equally hit children win and never picks a child
        // without hits; if none has hits, a default Position is returned.
        if (itemHits > mostHits) {
            most = item;
            mostHits = itemHits;
        }
    }
    return most ? most->position() : Position();
}

// ------------------------------------------------------------ source lines

void MultiSampleGpuMemoryTransferPSVModelItem::fillSourceLines(const SourceLinesCache &cache)
{
    std::vector<Item *> work{this};
    while (!work.empty()) {
        Item *node = work.back();
        work.pop_back();
        const Position &where = node->position();
        if (!where.file.isEmpty() && where.line > 0)
            node->m_sourceLine = cache.lineText(where.file.filePath(), where.line);
        // Pushed last to first, so that the first child is popped next and the nodes are visited
        // in tree order.
        for (int i = node->childCount() - 1; i >= 0; --i)
            work.push_back(asTransferItem(node->child(i)));
    }
}

// ------------------------------------------------------------ building and folding

void MultiSampleGpuMemoryTransferPSVModelItem::addSampleNode(const ScalarMetricsPSVModelItem *sampleNode, int window)
{
    // Each entry pairs a merged node with the sample node at the same place in its tree. A
    // position with 5 hits in window 0 and 7 in window 2 becomes one node with two filled cells,
    // and hits() gives 12. The sample node must not be null.
    std::vector<std::pair<Item *, const ScalarMetricsPSVModelItem *>> work{{this, sampleNode}};
    while (!work.empty()) {
        // The pair is copied out, not bound by reference, because the pop and the later insertions
        // would leave a reference dangling.
        const auto [node, sample] = work.back();
        work.pop_back();
        mergeScalarMetricMaps(node->m_windowMetrics.at(window, -1), sample->scalarMetricMap());
        node->mergeScalarMetrics(sample->scalarMetricMap());
        const size_t firstNew = work.size();
        for (int i = 0; i < sample->childCount(); ++i) {
            // A child of another type is skipped together with everything below it.
            const auto *sampleChild = dynamic_cast<const ScalarMetricsPSVModelItem *>(sample->child(i));
            if (!sampleChild)
                continue;
            // Children are matched by position alone, so a node keeps the library it was created
            // with. A new node is handed to its parent through the constructor; nothing else here
            // attaches or owns it.
            auto *merged = asTransferItem(node->findChild(sampleChild->position()));
            if (!merged)
                merged = new Item(node, sampleChild->position(), sampleChild->library());
            work.emplace_back(merged, sampleChild);
        }
        // Children in the sample's order, first child on top.
        std::reverse(work.begin() + std::ptrdiff_t(firstNew), work.end());
    }
}

// Connects this tree to foldInsignificantChildrenOf(). The weight is the hits over all windows, so
// the limit has to be a number of hits too.
struct MultiSampleGpuMemoryTransferPSVModelItem::FoldHooks
{
    MultiSampleGpuMemoryTransferPSVModelRootItem *root;
    int windowCount;

    double weight(const Item *item) const { return double(item->hits()); }
    std::unique_ptr<Item> makeOthers() const { return Item::makeOthersNode(root, windowCount); }
    void absorb(Item *others, const Item *moved) const { others->absorbFolded(*moved); }
};

std::unique_ptr<MultiSampleGpuMemoryTransferPSVModelItem> MultiSampleGpuMemoryTransferPSVModelItem::makeOthersNode(
    MultiSampleGpuMemoryTransferPSVModelRootItem *root, int windowCount)
{
    // The node stays detached while the folding step fills it; foldOwnChildren() attaches it
    // afterwards, which makes it the last child.
    std::unique_ptr<Item> others(new Item(root, windowCount));
    others->m_isOthersNode = true;
    return others;
}

void MultiSampleGpuMemoryTransferPSVModelItem::absorbFolded(const MultiSampleGpuMemoryTransferPSVModelItem &moved)
{
    // Only the window cells: the others node's own whole-range map stays
    // empty, as nothing reads it after the build.
    for (auto cell = moved.m_windowMetrics.begin(); cell != moved.m_windowMetrics.end(); ++cell) {
        // Windows stay apart: two moved nodes with 3 and 2 hits in window 1 give the others node 5
        // hits in window 1. The moved nodes keep their own cells.
        if (!cell->isEmpty())
            mergeScalarMetricMaps(m_windowMetrics.at(cell.window(), -1), *cell);
    }
}

// The limit is an absolute number of hits, the same at every depth and not relative to the parent.
// With limit 10, children of 40, 6 and 3 hits become the 40 and an others node holding the other
// two; children of 6 and 3 alone stay where they are. Below a moved node the limit is 0, which no
// hit count falls under, so nothing folds there again.
void MultiSampleGpuMemoryTransferPSVModelItem::foldInsignificantChildren(double limit)
{
    std::vector<std::pair<Item *, double>> work{{this, limit}};
    while (!work.empty()) {
        const auto [node, nodeLimit] = work.back();
        work.pop_back();
        node->foldOwnChildren(nodeLimit, work);
    }
}

void MultiSampleGpuMemoryTransferPSVModelItem::foldOwnChildren(double limit, std::vector<std::pair<Item *, double>> &next)
{
    std::unique_ptr<Item> others;
    const QStringList names = foldInsignificantChildrenOf(
        this, limit, FoldHooks{root(), m_windowMetrics.windowCount()}, next, others);
    if (others) {
        // The count is read before the move below empties the pointer. The others node never
        // enters the work list, so its label, such as "2 others", is not replaced by the naming
        // rules that follow.
        const int moved = others->childCount();
        others->m_displayName = tr("%1 other%2").arg(moved).arg(moved < 2 ? QString() : tr("s"));
        appendChild(std::move(others));
    }

    const QString &function = position().function;
    // The first rule that fits names the node: a direct child of the root is shown as a program,
    // other nodes list their children's functions, and a leaf gets an empty name unless its
    // function starts with <unknown>. A program that was moved under an others node no longer has
    // the root as parent, so the later rules name it.
    if (parent() && parent() == root() && !function.isEmpty())
        m_displayName = PathString::fileNameOf(function) + tr(" [program]");
    else if (!names.isEmpty())
        m_displayName = names.join(QLatin1String(", "));
    else if (childCount() == 0 && !function.startsWith(QLatin1String("<unknown>")))
        m_displayName = QString();
    else
        m_displayName = function;
}

// ------------------------------------------------------------ root

MultiSampleGpuMemoryTransferPSVModelRootItem::MultiSampleGpuMemoryTransferPSVModelRootItem(
    int processCount, const QList<Sample *> &samples, int first, int last, MultiSamplePSVModelProgress *progress)
    : MultiSampleGpuMemoryTransferPSVModelItem(nullptr, std::max(0, last - first + 1)),
      m_windowCount(std::max(0, last - first + 1)),
      m_processCount(processCount)
{
    if (progress)
        progress->startGpuMemoryTransferSamples(m_windowCount);
    if (!samples.isEmpty()) {
        for (int k = 0; k < m_windowCount; ++k) {
            if (progress) {
                // Cancelling leaves a tree with just the windows added so far and skips the
                // closing progress call.
                if (progress->isCancelled())
                    return;
                progress->gpuMemoryTransferSampleAdded(k);
            }
            // Windows are numbered from 0 within the range: for first 3 and last 7, sample 3 fills
            // window 0 and sample 7 window 4. An index outside the list ends the loop, but the
            // remaining windows still count in windowCount() and in the capacity.
            const int index = first + k;
            if (index < 0 || index >= samples.size())
                break;
            addSampleNode(samples.at(index)->gpuMemoryTransferTree(), k);
        }
    }
    if (progress)
        progress->gpuMemoryTransferSamplesAdded();
}

MultiSampleGpuMemoryTransferPSVModelRootItem::~MultiSampleGpuMemoryTransferPSVModelRootItem() = default;

// The base part was given a null root pointer, so the root answers with itself. This already has
// to work inside the constructor, where new children ask their parent for the root.
MultiSampleGpuMemoryTransferPSVModelRootItem *MultiSampleGpuMemoryTransferPSVModelRootItem::root() const
{
    return const_cast<MultiSampleGpuMemoryTransferPSVModelRootItem *>(this);
}

// The threshold is a fraction of the largest possible hit count: 2 processes at 1000 hits per
// window over 5 windows allow 10000, so 0.01 gives a limit of 100 hits. Fold only after all
// samples are added, as addSampleNode() would no longer find the moved children under their former
// parent.
void MultiSampleGpuMemoryTransferPSVModelRootItem::foldInsignificant(double threshold)
{
    foldInsignificantChildren(selectionCapacity() * threshold);
}

double MultiSampleGpuMemoryTransferPSVModelRootItem::windowCapacity() const
{
    // In 64 bits: 2^31 / 1000 processes would overflow an int.
    return double(qint64(m_processCount) * qint64(hitsPerProcessWindow));
}

// Windows without data count as well. The time glyph takes the same number as its expectedSamples,
// so its percentages and the folding limit share one scale.
double MultiSampleGpuMemoryTransferPSVModelRootItem::selectionCapacity() const
{
    return double(m_windowCount) * windowCapacity();
}
