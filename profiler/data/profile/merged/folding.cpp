// The last finishing pass of a merged tree: children ordered by time,
// hidden frames removed, insignificant siblings gathered under one "others"
// node, and the label of every row.

#include "profiler/data/profile/merged/multisamplepsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/merged/restructuring.h"
#include "profiler/data/profile/merged/sharedranges.h"

#include "libs/util/pathstring.h"
#include "profiler/data/functionclassifiers.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace Folding {


// The labels that one pass made of callee names and of the rows gathered
// into an others node, each text kept once: the same frames call the same
// callees under many paths, and every row keeps its label.
class SharedLabels
{
public:
    QString shared(const QString &label)
    {
        const QMutexLocker locked(&m_mutex);
        const auto found = m_labels.constFind(label);
        if (found != m_labels.constEnd())
            return *found;
        m_labels.insert(label);
        return label;
    }

private:
    QMutex m_mutex;
    QSet<QString> m_labels;
};

// The settings of one folding pass that every node shares.
struct Pass
{
    int scope = 0;
    bool omitPartialTraces = false;
    ProjectFilesIndex *index = nullptr;
    SharedLabels *labels = nullptr;
};

// Room the pass reuses from node to node: each child's time with its place.
struct Scratch
{
    std::vector<std::pair<double, int>> order;
};

// One node being folded: where its walk over its children stands.
struct Frame
{
    MultiSamplePSVModelItem *node = nullptr;
    qint64 threshold = 0;
    bool omitInsignificant = false;
    std::vector<MultiSamplePSVModelItem *> children;
    // The children's total times of scope 0, in the same order.
    std::vector<double> times;
    std::size_t next = 0;
    QStringList calleeNames;
    // calleeNames, for finding a name once there are more than a few: most
    // nodes name one or two callees, found faster in the list itself.
    QSet<QString> calleeSet;
    bool anySignificant = false;
    std::unique_ptr<MultiSamplePSVModelItem> others;
    int folded = 0;
    // Where the subtrees taken out of the tree go, to be freed once the
    // walk is over (the step of each node sets it).
    std::vector<std::unique_ptr<MultiSamplePSVModelItem>> *doomed = nullptr;

    void drop(std::unique_ptr<MultiSamplePSVModelItem> subtree) { doomed->push_back(std::move(subtree)); }

    // The frame starts over for another node, keeping the room of its
    // lists (each part of a pass reuses one frame).
    void start(MultiSamplePSVModelItem *at, qint64 limit, bool omit)
    {
        node = at;
        threshold = limit;
        omitInsignificant = omit;
        children.clear();
        times.clear();
        next = 0;
        calleeNames.erase(calleeNames.begin(), calleeNames.end());
        calleeSet.clear();
        anySignificant = false;
        others.reset();
        folded = 0;
    }
};

// A node to fold, with the threshold and omit flag its parent's walk gave
// it, and that parent (null at the top), which learns from the folded node
// whether source lies below.
struct Item
{
    MultiSamplePSVModelItem *node = nullptr;
    MultiSamplePSVModelItem *parent = nullptr;
    qint64 threshold = 0;
    bool omitInsignificant = false;
};

// The nodes folded, and the room reused from node to node, of one part of
// the pass.
struct Tally
{
    quint32 nodes = 0;
    quint32 ompNodes = 0;
    Scratch scratch;
    Frame frame;
    // What this part took out of the tree, freed on the pool once the walk
    // is done: freeing each subtree as it was taken out took longer than
    // the folding itself, the allocator joining the freed blocks as the
    // pass asked it for new ones.
    std::vector<std::unique_ptr<MultiSamplePSVModelItem>> doomed;

    Tally &operator+=(Tally &other)
    {
        nodes += other.nodes;
        ompNodes += other.ompNodes;
        std::move(other.doomed.begin(), other.doomed.end(), std::back_inserter(doomed));
        other.doomed.clear();
        return *this;
    }
};

// Each child's time is summed once, with the child's place, and left in
// `order` in the children's new order; the children keep no time of their
// own, so that only the rows the views show are given caches.
void sortChildrenByTime(MultiSamplePSVModelItem *node, std::vector<std::pair<double, int>> &order)
{
    order.clear();
    order.reserve(std::size_t(node->childCount()));
    for (int i = 0, n = node->childCount(); i < n; ++i)
        order.emplace_back(node->multiChild(i)->summedTotalTime(0), i);
    const auto longer = [](const std::pair<double, int> &a, const std::pair<double, int> &b) {
        return a.first > b.first;
    };
    if (std::is_sorted(order.begin(), order.end(), longer))
        return;
    std::stable_sort(order.begin(), order.end(), longer);
    std::vector<std::unique_ptr<PSVModelItem>> taken = node->takeChildren();
    for (const auto &entry : order) {
        node->appendNewChild(std::unique_ptr<MultiSamplePSVModelItem>(
            static_cast<MultiSamplePSVModelItem *>(taken[std::size_t(entry.second)].release())));
    }
}

bool isNamedFrame(const MultiSamplePSVModelItem &node)
{
    return !node.position().function.isEmpty() && node.specialKind() != OrqSpecialPartial;
}

// Frames the stack views never show: the Python interpreter's own frames,
// and MPI frames (their time stays in the caller).
bool isHiddenFrame(const MultiSamplePSVModelItem &node, bool python)
{
    const QString &function = node.position().function;
    if (python)
        return function.contains(QLatin1String("[PYTHON_"));
    return node.isMpi() || (node.isIo() && isMPIFunction(function));
}

std::unique_ptr<MultiSamplePSVModelItem> takeKeepingFootprints(MultiSamplePSVModelItem *child,
                                                               MultiSamplePSVModelItem *parent)
{
    if (parent->regionsActive())
        Restructuring::absorbFootprints(child, parent);
    return Restructuring::detach(child);
}

void enter(Frame &frame, const Pass &pass, Scratch &scratch)
{
    MultiSamplePSVModelItem *node = frame.node;
    node->collapseExternalCode(pass.index);
    if (pass.omitPartialTraces && node->specialKind() == OrqSpecialPartial)
        while (node->childCount() > 0)
            Restructuring::detach(static_cast<MultiSamplePSVModelItem *>(node->child(0)));
    sortChildrenByTime(node, scratch.order);
    // The tree is built: a wide node's index goes, so that the finished
    // tree holds no more than its nodes.
    node->releaseChildIndex();
    node->setHasSourceBelow(false);
    const int count = node->childCount();
    frame.children.reserve(std::size_t(count));
    frame.times.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        frame.children.push_back(node->multiChild(i));
        frame.times.push_back(scratch.order[std::size_t(i)].first);
    }
    for (int i = 0; i < count; ++i) {
        if (isNamedFrame(*frame.children[std::size_t(i)]) && frame.times[std::size_t(i)] >= double(frame.threshold)) {
            frame.anySignificant = true;
            break;
        }
    }
}

void noteSourceBelow(MultiSamplePSVModelItem *node, const MultiSamplePSVModelItem *child)
{
    const bool ownSource = !Restructuring::lacksSourceInformation(child->position()) && !child->isOthersNode()
        && !child->isExternal();
    if (ownSource || child->hasSourceBelow())
        node->setHasSourceBelow(true);
}

constexpr int CalleesListedOnly = 8;

bool namesCallee(const Frame &frame, const QString &function)
{
    if (frame.calleeNames.size() <= CalleesListedOnly)
        return frame.calleeNames.contains(function);
    return frame.calleeSet.contains(function);
}

void addCallee(Frame &frame, const QString &function)
{
    frame.calleeNames.append(function);
    if (frame.calleeNames.size() == CalleesListedOnly + 1) {
        for (const QString &name : qAsConst(frame.calleeNames))
            frame.calleeSet.insert(name);
    } else if (frame.calleeNames.size() > CalleesListedOnly + 1) {
        frame.calleeSet.insert(function);
    }
}

// Walks on over the children of the frame's node; returns the child to fold
// next (with its threshold and omit flag), or null when the walk is done.
MultiSamplePSVModelItem *nextChildToFold(Frame &frame, const Pass &pass, qint64 &threshold, bool &omit)
{
    MultiSamplePSVModelItem *node = frame.node;
    const double limit = double(frame.threshold);
    while (frame.next < frame.children.size()) {
        const std::size_t at = frame.next++;
        MultiSamplePSVModelItem *child = frame.children[at];
        const QString &function = child->position().function;
        if (isHiddenFrame(*child, true)) {
            frame.drop(takeKeepingFootprints(child, node));
            continue;
        }
        // Only a node with a significant child weighs its children.
        const double time = !frame.anySignificant ? 0
            : pass.scope == 0                     ? frame.times[at]
                                                  : child->summedTotalTime(pass.scope);
        if (isNamedFrame(*child) && !namesCallee(frame, function) && (!frame.anySignificant || time >= limit))
            addCallee(frame, function);
        if (isHiddenFrame(*child, false)) {
            frame.drop(takeKeepingFootprints(child, node));
            continue;
        }
        if (frame.anySignificant && time < limit && !child->isThreadSpecial()) {
            if (!frame.others)
                frame.others = std::make_unique<MultiSamplePSVModelItem>(node->root(), OrqSpecialNone,
                                                                         node->threadKind());
            std::unique_ptr<MultiSamplePSVModelItem> taken = Restructuring::detach(child);
            frame.others->addSampleCounts(*child, 1);
            Restructuring::addRecordsUnderNone(*frame.others, *child);
            ++frame.folded;
            if (frame.omitInsignificant) {
                if (node->regionsActive())
                    Restructuring::absorbFootprints(child, node);
                frame.drop(std::move(taken));
                continue;
            }
            frame.others->appendNewChild(std::move(taken));
            threshold = 0;
            omit = false;
            return child;
        }
        threshold = frame.threshold;
        omit = frame.omitInsignificant;
        return child;
    }
    return nullptr;
}

QString joinedCallees(MultiSamplePSVModelItem *node, const QStringList &callees, SharedLabels &labels)
{
    QStringList names = callees;
    if (node->specialKind() == OrqSpecialOmp) {
        QStringList own;
        for (const QString &name : callees)
            if (!isOpenMPRuntimeFunction(name) && !name.startsWith(QLatin1String("morvane")))
                own.append(name);
        if (!own.isEmpty())
            names = own;
    }
    node->setFoldedNameCount(names.size());
    // One name is its own label, sharing the name's text.
    if (names.size() == 1)
        return names.first();
    return labels.shared(names.join(QStringLiteral(", ")));
}

QString nodeLabel(MultiSamplePSVModelItem *node, const QStringList &callees, SharedLabels &labels)
{
    const MultiSamplePSVModelRootItem *root = node->root();
    const QString &function = node->position().function;
    if (root && root->rawFunctionNames())
        return function;
    switch (node->specialKind()) {
    case OrqSpecialProgram:
        return MultiSamplePSVModelItem::tr("%1 [program]").arg(PathString::fileNameOf(function));
    case OrqSpecialOmpThread:
        return MultiSamplePSVModelItem::tr("[OpenMP overhead (no region active)]");
    case OrqSpecialMpiThread:
        return MultiSamplePSVModelItem::tr("[MPI worker threads]");
    case OrqSpecialOmpMonitor:
        return MultiSamplePSVModelItem::tr("[OpenMP monitor threads]");
    case OrqSpecialMpiMonitor:
        return MultiSamplePSVModelItem::tr("[MPI monitor threads]");
    case OrqSpecialPartial:
        return node->childCount() == 1 ? MultiSamplePSVModelItem::tr("[partial trace]")
                                       : MultiSamplePSVModelItem::tr("[partial traces]");
    case OrqSpecialOverhead:
        return MultiSamplePSVModelItem::tr("[OpenMP overhead]");
    case OrqSpecialCallsiteTracingOverhead:
        return MultiSamplePSVModelItem::tr("[Callsite tracing overhead]");
    case OrqSpecialMain:
    case OrqSpecialThread:
        return function;
    default:
        break;
    }
    if (callees.isEmpty()) {
        if (node->childCount() > 0 || function.startsWith(QLatin1String("<unknown>")))
            return function;
        return QString();
    }
    return joinedCallees(node, callees, labels);
}

void leave(Frame &frame, const Pass &pass, Tally &tally)
{
    MultiSamplePSVModelItem *node = frame.node;
    if (frame.others) {
        QString label = frame.folded < 2 ? MultiSamplePSVModelItem::tr("%1 other").arg(frame.folded)
                                         : MultiSamplePSVModelItem::tr("%1 others").arg(frame.folded);
        if (frame.omitInsignificant)
            label += MultiSamplePSVModelItem::tr(" [to see set env. var. '%1OMIT_INSIGNIFICANT_ITEMS=0']")
                         .arg(QStringLiteral("MORVANE_"));
        frame.others->setLabel(pass.labels->shared(label));
        frame.others->setOthersNode(true);
        node->appendNewChild(std::move(frame.others));
    }
    if (!node->isCollapsedExternal() && !node->isOthersNode())
        node->setLabel(nodeLabel(node, frame.calleeNames, *pass.labels));
    if (node->specialKind() == OrqSpecialOmp)
        ++tally.ompNodes;
    ++tally.nodes;
}

} // namespace Folding

void MultiSamplePSVModelItem::foldInsignificant(qint64 threshold, int scope, MultiSamplePSVModelProgress *progress,
                                                bool omitInsignificant, bool omitPartialTraces,
                                                ProjectFilesIndex *index)
{
    using Folding::Item;
    using Folding::Tally;
    Folding::SharedLabels labels;
    const Folding::Pass pass{scope, omitPartialTraces, index, &labels};
    // A node is folded before its children: its walk over them decides
    // which stay, with what threshold, and names it; its subtree depends on
    // nothing else. Once a child's subtree is done, its parent learns
    // whether source lies below it.
    Tally folded;
    Restructuring::workTopDown(
        Item{this, nullptr, threshold, omitInsignificant}, folded,
        [&pass](const Item &item, std::vector<Item> &next, Tally &tally) {
            Folding::Frame &frame = tally.frame;
            frame.start(item.node, item.threshold, item.omitInsignificant);
            frame.doomed = &tally.doomed;
            Folding::enter(frame, pass, tally.scratch);
            qint64 childThreshold = 0;
            bool childOmit = false;
            while (MultiSamplePSVModelItem *child = Folding::nextChildToFold(frame, pass, childThreshold, childOmit))
                next.push_back({child, item.node, childThreshold, childOmit});
            Folding::leave(frame, pass, tally);
        },
        [](const Item &item) {
            if (item.parent)
                Folding::noteSourceBelow(item.parent, item.node);
        },
        [](Tally &) {});
    std::vector<std::unique_ptr<MultiSamplePSVModelItem>> &doomed = folded.doomed;
    SharedRanges::forEach(
        doomed.size(), doomed.size(), 2, [](std::size_t) { return 1; }, [&doomed](std::size_t i) { doomed[i].reset(); });
    doomed.clear();
    if (progress)
        progress->secondRestructureNodes(folded.nodes, folded.ompNodes);
}
