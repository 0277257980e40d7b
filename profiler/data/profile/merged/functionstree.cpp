// The flat functions tree of a finished merged tree: one node per function,
// file and category directly under its root, holding that function's samples
// from every place it was called from.

#include "profiler/data/profile/merged/multisamplepsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/merged/restructuring.h"
#include "profiler/data/profile/merged/sharedranges.h"

#include "profiler/gui/categories/regionscategorisationpolicy.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace FunctionsTree {


const QLatin1String samplerWrapperLibrary("liborq-sampler-pmpi");

// A file or library of the sampler's own MPI wrappers.
bool isSamplerWrapper(const QString &path) { return path.contains(samplerWrapperLibrary); }

QString pathKey(const MultiSamplePSVModelItem &node)
{
    return node.position().file.filePath() + QLatin1Char(':') + node.position().function;
}

// What the walk knows of one key text: the functions-tree node entered
// under it and that node's category under it, and whether a node of that
// key is on the path being walked. Full keys and path keys share one name
// space, as the two maps made from them do.
struct KeyState
{
    MultiSamplePSVModelItem *node = nullptr;
    CategoryRef category = nullptr;
    // The node's place among the functions (full keys only).
    quint32 slot = 0;
    bool onPath = false;
};

// The keys of the nodes met in one walk, made once per distinct function,
// file and category, each with the state of its full and of its path key
// text. The texts of a node are told apart by their data: copies of a text
// share it, and each entry holds a copy of its two texts, so that no other
// text takes their place while the cache lives: the same data is the same
// text (the same text in separate data only makes a second entry of the
// same states). Walks on several threads look keys up at once, each first
// in a Front of its own; the states are only read and changed by one
// thread at a time.
class KeyCache
{
    struct Identity
    {
        const QChar *function;
        const QChar *file;
        int functionSize;
        int fileSize;
        CategoryRef category;

        bool operator==(const Identity &other) const
        {
            return function == other.function && file == other.file && functionSize == other.functionSize
                && fileSize == other.fileSize && category == other.category;
        }
    };
    struct IdentityHash
    {
        std::size_t operator()(const Identity &identity) const
        {
            std::size_t hash = std::hash<const void *>()(identity.function);
            const auto mix = [&hash](std::size_t value) { hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2); };
            mix(std::hash<const void *>()(identity.file));
            mix(std::size_t(identity.functionSize) * 31 + std::size_t(identity.fileSize));
            mix(std::hash<const void *>()(identity.category));
            return hash;
        }
    };

public:
    struct Keys
    {
        KeyState *full;
        KeyState *path;
        QString function;
        QString file;
        // The file is one of the sampler's MPI wrappers (see shownPosition).
        bool wrapperFile;
    };
    // A walk's own copy of the keys it met.
    class Front
    {
        friend class KeyCache;
        std::unordered_map<Identity, const Keys *, IdentityHash> m_keys;
    };

    const Keys &keysOf(const MultiSamplePSVModelItem &node, Front &front)
    {
        const Identity identity = identityOf(node);
        const auto known = front.m_keys.find(identity);
        if (known != front.m_keys.end())
            return *known->second;
        const Keys &keys = keysOf(node, identity);
        front.m_keys.emplace(identity, &keys);
        return keys;
    }

    const Keys &keysOf(const MultiSamplePSVModelItem &node) { return keysOf(node, identityOf(node)); }

    // Every key text with a node.
    template<typename Visit>
    void forEachEntered(Visit visit) const
    {
        for (const auto &state : m_states)
            if (state->node)
                visit(*state);
    }

private:
    static Identity identityOf(const MultiSamplePSVModelItem &node)
    {
        const QString &file = node.position().file.text();
        const QString &function = node.position().function;
        return Identity{function.constData(), file.constData(), function.size(), file.size(),
                        node.effectiveCategory()};
    }

    const Keys &keysOf(const MultiSamplePSVModelItem &node, const Identity &identity)
    {
        const QMutexLocker lock(&m_mutex);
        auto found = m_keys.find(identity);
        if (found == m_keys.end()) {
            const QString &file = node.position().file.text();
            const QString path = pathKey(node);
            KeyState *pathState = stateOf(path);
            KeyState *fullState = stateOf(path + QLatin1Char(':') + categoryKeyText(identity.category));
            Keys keys{fullState, pathState, node.position().function, file, isSamplerWrapper(file)};
            found = m_keys.emplace(identity, std::move(keys)).first;
        }
        return found->second;
    }

    KeyState *stateOf(const QString &text)
    {
        KeyState *&state = m_byText[text];
        if (!state) {
            m_states.push_back(std::make_unique<KeyState>());
            state = m_states.back().get();
        }
        return state;
    }

    QMutex m_mutex;
    std::unordered_map<Identity, Keys, IdentityHash> m_keys;
    QHash<QString, KeyState *> m_byText;
    std::vector<std::unique_ptr<KeyState>> m_states;
};

bool takesPart(const MultiSamplePSVModelItem &node)
{
    switch (node.specialKind()) {
    case OrqSpecialNone:
    case OrqSpecialOmpThread:
    case OrqSpecialOmp:
    case OrqSpecialPythonNode:
        return !node.position().function.isEmpty();
    default:
        return false;
    }
}

QString withCategory(const QString &text, CategoryRef category)
{
    return MultiSamplePSVModelItem::tr("%1 (%2)").arg(text, categoryName(category));
}

// The position a functions-tree node shows for a source node. Frames of the
// sampler's own MPI wrappers are no source of the user's: the functions tree
// shows them without a file (the merged tree keeps its frames as they are).
Position shownPosition(const MultiSamplePSVModelItem &source)
{
    Position position = source.position();
    if (isSamplerWrapper(position.file.filePath())) {
        position.file = PathString();
        position.line = -1;
    }
    return position;
}

MultiSamplePSVModelItem *newFunctionNode(const MultiSamplePSVModelItem &source,
                                         MultiSamplePSVModelRootItem *functionsRoot)
{
    auto node = std::make_unique<MultiSamplePSVModelItem>(functionsRoot, OrqSpecialNone, ThreadKindNone);
    node->setLibrary(isSamplerWrapper(source.library()) ? QStringLiteral("[mpi]") : source.library());
    node->setPosition(shownPosition(source));
    return functionsRoot->appendNewChild(std::move(node));
}

// A function's node takes the lowest line of its sources, without column
// or address. Most sources leave the position as it is: it is then not
// made again.
void mergePosition(MultiSamplePSVModelItem &node, const MultiSamplePSVModelItem &source, int sourceLine,
                   const KeyCache::Keys &keys)
{
    const Position &own = node.position();
    const int shownLine = keys.wrapperFile ? -1 : sourceLine;
    const bool unchanged = own.column == -1 && own.address == 0 && own.line <= shownLine
        && own.function == keys.function && own.file.text() == (keys.wrapperFile ? QString() : keys.file);
    if (unchanged)
        return;
    const Position shown = shownPosition(source);
    node.setPosition(Position(shown.function, shown.file, qMin(shown.line, own.line), -1, 0));
}

// The label step of a new function node: a second node of the same
// function and file (another category) names its category, and so does the
// first one from then on.
void labelNewNode(MultiSamplePSVModelItem *node, const MultiSamplePSVModelItem &source, KeyState &pathState)
{
    const CategoryRef none = Restructuring::noneCategory();
    const QString &function = source.position().function;
    if (MultiSamplePSVModelItem *sameFunction = pathState.node) {
        node->setLabel(source.category() == none ? function : withCategory(function, source.category()));
        const CategoryRef otherCategory = pathState.category;
        const QString otherLabel = sameFunction->label();
        if (otherCategory != none && !otherLabel.contains(QLatin1String(" (")) && !otherLabel.endsWith(QLatin1Char(')')))
            sameFunction->setLabel(withCategory(otherLabel, otherCategory));
    } else {
        pathState.node = node;
        pathState.category = source.category();
        node->setLabel(function);
    }
}

// One node of the walk that takes part, as the functions' steps need it:
// read from the node on the pool, then given its function and its record
// call by the walk's replay, in the walk's order, and made in that order
// for each function on the pool.
struct Visit
{
    enum Operation : quint8 { NoRecords, AddLists, MergeReattributing, Reattribute };

    MultiSamplePSVModelItem *source;
    // The node's keys; after the replay, its record call's category.
    const KeyCache::Keys *keys;
    CategoryRef category;
    int line;
    // Past the visits of the node's subtree, in the same list.
    quint32 end;
    // The stored windows the record call reads, for sharing the calls out.
    quint32 weight;
    // The function's place, given by the replay.
    quint32 slot;
    bool omp;
    bool regionsActive;
    // Set by the replay.
    bool onPath;
    bool addCounts;
    Operation operation;
};

// The visits of one part of the tree, depth first, each node before its
// subtree; a visit without a source stands for the shared subtree whose
// index is its `end`, worked apart.
struct WalkedPart
{
    std::vector<Visit> visits;
    // The nodes walked, those that take part or not.
    quint32 nodes = 0;
};

// Walks the tree under `top` depth first into `part`, with the children of
// a node whose category includes its callees left out; a node `depth`
// levels below `top` is put in `shared`, when given, in place of its
// subtree.
void walk(MultiSamplePSVModelItem *top, KeyCache &keyCache, WalkedPart &part, int sharedDepth,
          std::vector<MultiSamplePSVModelItem *> *shared)
{
    KeyCache::Front front;
    struct Pending
    {
        MultiSamplePSVModelItem *node;
        int depth;
        // The visit whose subtree ends here, or -1 for a node to walk.
        qint64 closing;
    };
    std::vector<Pending> pending{{top, 0, -1}};
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        if (next.closing >= 0) {
            part.visits[std::size_t(next.closing)].end = quint32(part.visits.size());
            continue;
        }
        MultiSamplePSVModelItem *source = next.node;
        if (shared && next.depth == sharedDepth) {
            part.visits.push_back(Visit{nullptr, nullptr, nullptr, 0, quint32(shared->size()), 0, 0, false, false,
                                        false, false, Visit::NoRecords});
            shared->push_back(source);
            continue;
        }
        ++part.nodes;
        if (takesPart(*source)) {
            const quint32 weight = quint32(source->windowCounts().storedWindowCount()
                                           + source->windowMainThreadCounts().storedWindowCount() + 1);
            pending.push_back({source, next.depth, qint64(part.visits.size())});
            part.visits.push_back(Visit{source, &keyCache.keysOf(*source, front), source->category(),
                                        source->position().line, 0, weight, 0,
                                        source->specialKind() == OrqSpecialOmp, source->regionsActive(), false, false,
                                        Visit::NoRecords});
        }
        if (categoryIncludesCallees(source->category()))
            continue;
        for (int i = source->childCount() - 1; i >= 0; --i)
            pending.push_back({static_cast<MultiSamplePSVModelItem *>(source->child(i)), next.depth + 1, -1});
    }
}

// Gives the visit its function, made when it is the first of its key, and
// its record call: the steps the walk of one thread took node by node.
void replayVisit(Visit &visit, MultiSamplePSVModelRootItem *functionsRoot,
                 std::vector<MultiSamplePSVModelItem *> &functions, bool policyRuns)
{
    const CategoryRef none = Restructuring::noneCategory();
    const KeyCache::Keys &keys = *visit.keys;
    KeyState &state = *keys.full;
    MultiSamplePSVModelItem *node = state.node;
    if (node) {
        mergePosition(*node, *visit.source, visit.line, keys);
        // A category the function's sources disagree on becomes "NONE",
        // under the path key too while that names this node.
        if (state.category != visit.category) {
            state.category = none;
            if (keys.path->node == node)
                keys.path->category = none;
        }
    } else {
        node = newFunctionNode(*visit.source, functionsRoot);
        state.node = node;
        state.slot = quint32(functions.size());
        functions.push_back(node);
        labelNewNode(node, *visit.source, *keys.path);
        state.category = visit.category;
    }
    visit.slot = state.slot;
    visit.onPath = state.onPath;
    visit.regionsActive = !policyRuns && visit.regionsActive;
    visit.category = state.category;
    if (!visit.onPath) {
        state.onPath = true;
        visit.addCounts = true;
        visit.operation = visit.omp ? Visit::AddLists : Visit::MergeReattributing;
        return;
    }
    // A recursive call: the inclusive samples were counted at the outer
    // occurrence.
    visit.operation = visit.omp ? Visit::NoRecords : Visit::Reattribute;
}

// The walk's steps replayed in its order over the parts it was cut into: a
// key a node put on the path comes off again once its subtree is done, so
// every node sees the keys of its ancestors only.
class Replay
{
public:
    // Hands over the shared part of a placeholder, walked, when the replay
    // reaches it; told the placeholder's place once that part is replayed.
    using SharedPart = std::function<WalkedPart &(quint32 index)>;
    using SharedDone = std::function<void(std::size_t place)>;

    Replay(MultiSamplePSVModelRootItem *functionsRoot, bool policyRuns, MultiSamplePSVModelProgress *progress)
        : m_functionsRoot(functionsRoot), m_policyRuns(policyRuns), m_progress(progress)
    {
    }

    void run(WalkedPart &part, const SharedPart &sharedPart, const SharedDone &sharedDone)
    {
        report(part.nodes);
        std::vector<std::pair<quint32, KeyState *>> onPath;
        std::vector<Visit> &visits = part.visits;
        for (std::size_t i = 0; i < visits.size(); ++i) {
            while (!onPath.empty() && onPath.back().first <= i) {
                onPath.back().second->onPath = false;
                onPath.pop_back();
            }
            Visit &visit = visits[i];
            if (!visit.source) {
                run(sharedPart(visit.end), sharedPart, sharedDone);
                sharedDone(i);
                continue;
            }
            replayVisit(visit, m_functionsRoot, m_functions, m_policyRuns);
            if (visit.addCounts)
                onPath.emplace_back(visit.end, visit.keys->full);
        }
        for (const auto &entry : onPath)
            entry.second->onPath = false;
    }

    const std::vector<MultiSamplePSVModelItem *> &functions() const { return m_functions; }

private:
    void report(quint32 nodes)
    {
        if (m_progress)
            m_progress->flatFunctionNodesAdded(nodes);
    }

    MultiSamplePSVModelRootItem *m_functionsRoot;
    bool m_policyRuns;
    MultiSamplePSVModelProgress *m_progress;
    std::vector<MultiSamplePSVModelItem *> m_functions;
};

// The least weight of visits that a batch holds (but the last), and the
// least that is shared out over the pool: every batch is, where a batch of
// this weight applied here alone took several milliseconds.
constexpr std::size_t LeastBatchWeight = std::size_t(1) << 14;

// The replayed visits of the top part's places [from, to), with the shared
// parts of its placeholders in their places: each function's visits in the
// walk's order, their steps made on the thread pool function by function
// (the policy's, the sample counts and the record call). A source is only
// read.
void applyVisits(const std::vector<MultiSamplePSVModelItem *> &functions, std::vector<Visit> &top,
                 std::size_t from, std::size_t to, std::vector<WalkedPart> &shared,
                 RegionsCategorisationPolicy *policy, bool footprintHits)
{
    std::vector<std::size_t> start(functions.size() + 1, 0);
    std::vector<std::size_t> weights(functions.size(), 0);
    std::size_t total = 0;
    const auto forEachVisit = [&](auto visit) {
        for (std::size_t place = from; place < to; ++place) {
            Visit &at = top[place];
            if (at.source) {
                visit(at);
                continue;
            }
            for (Visit &inShared : shared[at.end].visits)
                visit(inShared);
        }
    };
    forEachVisit([&](Visit &visit) {
        ++start[visit.slot + 1];
        weights[visit.slot] += visit.weight;
        total += visit.weight;
    });
    for (std::size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    std::vector<std::size_t> end(start.begin(), start.end() - 1);
    std::vector<const Visit *> bySlot(start.back());
    forEachVisit([&](Visit &visit) { bySlot[end[visit.slot]++] = &visit; });
    // The policy makes region hits of footprint hits alone: a tree without
    // them leaves it nothing to add.
    const bool policyAdds = policy && policy->categorisesMergedNodes() && footprintHits;
    static constexpr Restructuring::RecordOperation operations[] = {
        nullptr, &HitCounts::addLists, &HitCounts::mergeReattributingSelfHits, &HitCounts::reattributeSelfHits};
    SharedRanges::forEach(
        functions.size(), total, LeastBatchWeight, [&weights](std::size_t i) { return weights[i]; },
        [&](std::size_t i) {
            MultiSamplePSVModelItem &node = *functions[i];
            for (std::size_t k = start[i]; k < end[i]; ++k) {
                const Visit &visit = *bySlot[k];
                if (policyAdds)
                    policy->categoriseMergedNode(node.windowRegionCounts(), node.windowRegionMainThreadCounts(),
                                                 visit.source, visit.onPath);
                if (visit.addCounts)
                    node.addSampleCounts(*visit.source, 0);
                if (const Restructuring::RecordOperation operation = operations[visit.operation])
                    Restructuring::applyToRecords(node, *visit.source, visit.category, operation,
                                                  visit.regionsActive);
            }
        });
}

// The visits of a tree cut into parts, replayed part by part and applied a
// batch at a time: the shared parts are walked a few at once, when the
// replay comes to them, and freed once their batch is applied, so that the
// visits held at once stay a small share of the tree's nodes.
class Batches
{
public:
    // Visits of this much weight make a batch: enough to share out, and
    // for a tree of fewer than half a million nodes an eighth of its nodes,
    // so that the visits held at once (48 bytes each) stay a small part of
    // what its build holds. The nodes are those frame identification
    // counted; without them, the most.
    static std::size_t batchWeight(const MultiSamplePSVModelProgress *progress)
    {
        constexpr std::size_t most = std::size_t(1) << 16;
        const std::size_t nodes = progress ? progress->nodeCount() : 0;
        return nodes == 0 ? most : std::clamp(nodes / 8, LeastBatchWeight, most);
    }

    Batches(std::vector<Visit> &top, std::vector<WalkedPart> &shared, const Replay &replay,
            RegionsCategorisationPolicy *policy, bool footprintHits, std::size_t batchWeight)
        : m_top(top), m_shared(shared), m_replay(replay), m_policy(policy), m_footprintHits(footprintHits),
          m_batchWeight(batchWeight)
    {
    }

    // The shared part at `place` of the top part is replayed.
    void sharedDone(std::size_t place)
    {
        for (const Visit &visit : m_shared[m_top[place].end].visits)
            m_weight += visit.weight;
        if (m_weight >= m_batchWeight)
            apply(place + 1);
    }

    void finish() { apply(m_top.size()); }

private:
    void apply(std::size_t to)
    {
        applyVisits(m_replay.functions(), m_top, m_from, to, m_shared, m_policy, m_footprintHits);
        for (std::size_t place = m_from; place < to; ++place)
            if (!m_top[place].source)
                std::vector<Visit>().swap(m_shared[m_top[place].end].visits);
        m_from = to;
        m_weight = 0;
    }

    std::vector<Visit> &m_top;
    std::vector<WalkedPart> &m_shared;
    const Replay &m_replay;
    RegionsCategorisationPolicy *m_policy;
    bool m_footprintHits;
    std::size_t m_batchWeight;
    std::size_t m_from = 0;
    std::size_t m_weight = 0;
};

// Adds every node of the tree under `top` to the functions tree: the tree
// is walked on the pool in parts, the walk's steps that decide each
// function's node, label and category are replayed here in its order, and
// the steps that gather the samples follow on the pool, function by
// function, a batch of parts at a time.
void addTree(MultiSamplePSVModelItem *top, KeyCache &keyCache, MultiSamplePSVModelRootItem *functionsRoot,
             RegionsCategorisationPolicy *policy, MultiSamplePSVModelProgress *progress)
{
    WalkedPart topPart;
    std::vector<MultiSamplePSVModelItem *> sharedTops;
    // A node whose category includes its callees is walked without them.
    const int depth = Restructuring::sharedDepth(top, [](const PSVModelItem *node) {
        return !categoryIncludesCallees(static_cast<const MultiSamplePSVModelItem *>(node)->category());
    });
    walk(top, keyCache, topPart, depth, depth >= 0 ? &sharedTops : nullptr);
    std::vector<WalkedPart> shared(sharedTops.size());
    // The replay meets the placeholders in the order of their parts.
    const std::size_t walkedAtOnce = std::size_t(std::max(QThreadPool::globalInstance()->maxThreadCount(), 2)) * 4;
    std::size_t walked = 0;
    const auto sharedPart = [&](quint32 index) -> WalkedPart & {
        if (index >= walked) {
            const std::size_t first = walked;
            walked = std::min(sharedTops.size(), std::max<std::size_t>(index + 1, first + walkedAtOnce));
            SharedRanges::forEach(
                walked - first, walked - first, 2, [](std::size_t) { return 1; },
                [&](std::size_t i) { walk(sharedTops[first + i], keyCache, shared[first + i], -1, nullptr); });
        }
        return shared[index];
    };
    Replay replay(functionsRoot, policy && policy->categorisesMergedNodes(), progress);
    const MultiSamplePSVModelRootItem *root = top->root();
    Batches batches(topPart.visits, shared, replay, policy, !root || root->hasFootprintHits(),
                    Batches::batchWeight(progress));
    replay.run(topPart, sharedPart, [&batches](std::size_t place) { batches.sharedDone(place); });
    batches.finish();
}

// The compact metrics of the tree under `top`, each node's own given to its
// function's node with its callees' as child metrics (an MPI frame's as its
// own); the whole tree's go to otherMetrics and metrics.
void addMetrics(MultiSamplePSVModelItem *top, KeyCache &keyCache, CompactScalarMetricMap &otherMetrics,
                CompactScalarMetricMap &metrics)
{
    // Children first: each node collects its callees' metrics in a and b
    // before it hands its own and theirs to its parent.
    struct Frame
    {
        MultiSamplePSVModelItem *node;
        int nextChild = 0;
        CompactScalarMetricMap a;
        CompactScalarMetricMap b;
    };
    std::vector<Frame> stack;
    stack.push_back({top, 0, {}, {}});
    while (!stack.empty()) {
        Frame &frame = stack.back();
        if (frame.nextChild < frame.node->childCount()) {
            auto *child = static_cast<MultiSamplePSVModelItem *>(frame.node->child(frame.nextChild++));
            stack.push_back({child, 0, {}, {}});
            continue;
        }
        MultiSamplePSVModelItem *source = frame.node;
        const quint32 kind = source->specialKind();
        // A node with no metrics of its own or below hands its function's
        // node nothing: its key is not looked up.
        const bool hasMetrics = !source->otherCompactMetrics().isEmpty() || !source->compactMetrics().isEmpty()
            || !frame.a.isEmpty() || !frame.b.isEmpty();
        if (hasMetrics && (kind == OrqSpecialNone || kind == OrqSpecialOmp || kind == OrqSpecialPythonNode)) {
            if (MultiSamplePSVModelItem *target = keyCache.keysOf(*source).full->node) {
                target->mergeMainThreadCompactMetrics(source->otherCompactMetrics());
                target->mergeCompactMetrics(source->compactMetrics());
                if (source->isMpi()) {
                    target->mergeMainThreadCompactMetrics(frame.a);
                    target->mergeCompactMetrics(frame.b);
                } else {
                    target->addChildOtherCompactMetrics(frame.a);
                    target->addChildCompactMetrics(frame.b);
                }
            }
        }
        CompactScalarMetricMap &parentA = stack.size() > 1 ? stack[stack.size() - 2].a : otherMetrics;
        CompactScalarMetricMap &parentB = stack.size() > 1 ? stack[stack.size() - 2].b : metrics;
        mergeCompactScalarMetrics(parentA, source->otherCompactMetrics());
        mergeCompactScalarMetrics(parentA, frame.a);
        mergeCompactScalarMetrics(parentB, source->compactMetrics());
        mergeCompactScalarMetrics(parentB, frame.b);
        stack.pop_back();
    }
}

} // namespace FunctionsTree

void MultiSamplePSVModelItem::buildFunctionsTree(MultiSamplePSVModelRootItem *functionsRoot,
                                                 RegionsCategorisationPolicy *policy,
                                                 MultiSamplePSVModelProgress *progress)
{
    FunctionsTree::KeyCache keyCache;
    FunctionsTree::addTree(this, keyCache, functionsRoot, policy, progress);

    // A walk over the whole tree, for metrics that only a tree whose
    // windows had some holds.
    const MultiSamplePSVModelRootItem *top = root();
    if (!top || top->holdsNodeMetrics()) {
        CompactScalarMetricMap otherMetrics;
        CompactScalarMetricMap metrics;
        FunctionsTree::addMetrics(this, keyCache, otherMetrics, metrics);
        functionsRoot->addTreeOtherCompactMetrics(otherMetrics);
        functionsRoot->addTreeCompactMetrics(metrics);
    }

    QHash<const MultiSamplePSVModelItem *, CategoryRef> categoryOfNode;
    keyCache.forEachEntered(
        [&categoryOfNode](const FunctionsTree::KeyState &state) { categoryOfNode.insert(state.node, state.category); });
    const CategoryRef none = Restructuring::noneCategory();
    // Each function's records take its category (on the thread pool), then
    // the root adds them up in order.
    const QList<MultiSamplePSVModelItem *> functions = Restructuring::childNodes(functionsRoot);
    std::vector<std::size_t> weights(std::size_t(functions.size()));
    std::size_t total = 0;
    for (int i = 0; i < functions.size(); ++i) {
        weights[std::size_t(i)] = std::size_t(functions.at(i)->windowCounts().storedWindowCount()
                                              + functions.at(i)->windowMainThreadCounts().storedWindowCount() + 1);
        total += weights[std::size_t(i)];
    }
    SharedRanges::forEach(
        weights.size(), total, std::size_t(1) << 16, [&weights](std::size_t i) { return weights[i]; },
        [&](std::size_t i) {
            MultiSamplePSVModelItem *node = functions.at(int(i));
            Restructuring::recategoriseRecords(*node, categoryOfNode.value(node, none), none);
        });
    for (MultiSamplePSVModelItem *node : functions) {
        functionsRoot->addSampleCounts(*node, 0);
        Restructuring::addRecordsUnderNone(*functionsRoot, *node);
    }
}
