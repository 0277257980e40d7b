// The flat functions tree of a finished merged tree: one node per function,
// file and category directly under its root, holding that function's samples
// from every place it was called from.

#include "profiler/data/profile/merged/multisamplepsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/merged/restructuring.h"
#include "profiler/data/profile/merged/sharedranges.h"

#include "profiler/gui/categories/regionscategorisationpolicy.h"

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
    bool onPath = false;
};

// The keys of the nodes met in one walk, made once per distinct function,
// file and category, each with the state of its full and of its path key
// text. The texts of a node are told apart by their data: copies of a text
// share it, and each entry holds a copy of its two texts, so that no other
// text takes their place while the cache lives: the same data is the same
// text (the same text in separate data only makes a second entry of the
// same states).
class KeyCache
{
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

    const Keys &keysOf(const MultiSamplePSVModelItem &node)
    {
        const QString &file = node.position().file.text();
        const QString &function = node.position().function;
        const CategoryRef category = node.effectiveCategory();
        const Identity identity{function.constData(), file.constData(), function.size(), file.size(), category};
        auto found = m_keys.find(identity);
        if (found == m_keys.end()) {
            const QString path = pathKey(node);
            KeyState *pathState = stateOf(path);
            KeyState *fullState = stateOf(path + QLatin1Char(':') + categoryKeyText(category));
            Keys keys{fullState, pathState, function, file, isSamplerWrapper(file)};
            found = m_keys.emplace(identity, std::move(keys)).first;
        }
        return found->second;
    }

    // Every key text with a node, in the order the texts were first met.
    template<typename Visit>
    void forEachEntered(Visit visit) const
    {
        for (const auto &state : m_states)
            if (state->node)
                visit(*state);
    }

private:
    KeyState *stateOf(const QString &text)
    {
        KeyState *&state = m_byText[text];
        if (!state) {
            m_states.push_back(std::make_unique<KeyState>());
            state = m_states.back().get();
        }
        return state;
    }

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
void mergePosition(MultiSamplePSVModelItem &node, const MultiSamplePSVModelItem &source, const KeyCache::Keys &keys)
{
    const Position &own = node.position();
    const int shownLine = keys.wrapperFile ? -1 : source.position().line;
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

// Step for one source node, whose keys are `keys`; true when it put its
// key on the path.
bool addNode(MultiSamplePSVModelItem &source, const KeyCache::Keys &keys, MultiSamplePSVModelRootItem *functionsRoot,
             RegionsCategorisationPolicy *policy, std::vector<Restructuring::PendingRecords> *deferred)
{
    const CategoryRef none = Restructuring::noneCategory();
    KeyState &state = *keys.full;
    MultiSamplePSVModelItem *node = state.node;
    if (node) {
        mergePosition(*node, source, keys);
        // A category the function's sources disagree on becomes "NONE",
        // under the path key too while that names this node.
        if (state.category != source.category()) {
            state.category = none;
            if (keys.path->node == node)
                keys.path->category = none;
        }
    } else {
        node = newFunctionNode(source, functionsRoot);
        state.node = node;
        labelNewNode(node, source, *keys.path);
        state.category = source.category();
    }

    const bool onPath = state.onPath;
    bool policyRan = false;
    if (policy && policy->categorisesMergedNodes()) {
        policy->categoriseMergedNode(node->windowRegionCounts(), node->windowRegionMainThreadCounts(), &source,
                                     onPath);
        policyRan = true;
    }
    const bool withRegions = !policyRan && source.regionsActive();
    const CategoryRef category = state.category;
    // The records are kept to be written after the walk, which reads none
    // of them (the policy writes only the node's region tables, which the
    // records of a node it ran for leave alone).
    const auto apply = [&](Restructuring::RecordOperation operation) {
        if (deferred)
            deferred->push_back({node, &source, category, operation, withRegions});
        else
            Restructuring::applyToRecords(*node, source, category, operation, withRegions);
    };
    if (!onPath) {
        state.onPath = true;
        node->addSampleCounts(source, 0);
        apply(source.specialKind() == OrqSpecialOmp ? &HitCounts::addLists : &HitCounts::mergeReattributingSelfHits);
        return true;
    }
    // A recursive call: the inclusive samples were counted at the outer
    // occurrence.
    if (source.specialKind() != OrqSpecialOmp)
        apply(&HitCounts::reattributeSelfHits);
    return false;
}

// Adds every node of the tree under `top` to the functions tree, depth
// first; a key a node put on the path comes off again once its subtree is
// done, so every node sees the keys of its ancestors only.
void addTree(MultiSamplePSVModelItem *top, KeyCache &keyCache, MultiSamplePSVModelRootItem *functionsRoot,
             RegionsCategorisationPolicy *policy, MultiSamplePSVModelProgress *progress,
             std::vector<Restructuring::PendingRecords> *deferred)
{
    struct Visit
    {
        MultiSamplePSVModelItem *node;
        // The key to take off the path (the node's subtree is done), or
        // null for a node to add.
        KeyState *leaving;
    };
    std::vector<Visit> pending{{top, nullptr}};
    while (!pending.empty()) {
        const Visit visit = pending.back();
        pending.pop_back();
        if (visit.leaving) {
            visit.leaving->onPath = false;
            continue;
        }
        MultiSamplePSVModelItem *source = visit.node;
        if (takesPart(*source)) {
            const KeyCache::Keys &keys = keyCache.keysOf(*source);
            if (addNode(*source, keys, functionsRoot, policy, deferred))
                pending.push_back({source, keys.full});
        }
        if (progress)
            progress->flatFunctionNodeAdded();
        if (categoryIncludesCallees(source->category()))
            continue;
        for (int i = source->childCount() - 1; i >= 0; --i)
            pending.push_back({static_cast<MultiSamplePSVModelItem *>(source->child(i)), nullptr});
    }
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
    // The walk decides where each node's records go; writing them, the
    // bulk of the work, follows with each function's records in the walk's
    // order.
    std::vector<Restructuring::PendingRecords> deferred;
    FunctionsTree::addTree(this, keyCache, functionsRoot, policy, progress, &deferred);
    Restructuring::applyPending(deferred);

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
