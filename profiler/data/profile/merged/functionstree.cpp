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
#include <unordered_map>
#include <vector>

namespace FunctionsTree {


const QLatin1String samplerWrapperLibrary("liborq-sampler-pmpi");

QString pathKey(const MultiSamplePSVModelItem &node)
{
    return node.position().file.filePath() + QLatin1Char(':') + node.position().function;
}

QString fullKey(const MultiSamplePSVModelItem &node)
{
    return pathKey(node) + QLatin1Char(':') + categoryKeyText(node.effectiveCategory());
}

// The keys of the nodes met in one walk, made once per distinct function,
// file and category. The texts are told apart by their data: copies of a
// text share it, and each entry holds a copy of its two texts, so that no
// other text takes their place while the cache lives: the same data is the
// same text (the same text in separate data only makes a second entry of
// the same keys).
class KeyCache
{
public:
    struct Keys
    {
        QString full;
        QString path;
        QString function;
        QString file;
    };

    const Keys &keysOf(const MultiSamplePSVModelItem &node)
    {
        const QString file = node.position().file.filePath();
        const QString &function = node.position().function;
        const CategoryRef category = node.effectiveCategory();
        const Identity identity{function.constData(), file.constData(), function.size(), file.size(), category};
        auto found = m_keys.find(identity);
        if (found == m_keys.end()) {
            Keys keys;
            keys.path = pathKey(node);
            keys.full = keys.path + QLatin1Char(':') + categoryKeyText(category);
            keys.function = function;
            keys.file = file;
            found = m_keys.emplace(identity, std::move(keys)).first;
        }
        return found->second;
    }

private:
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

// The category map holds a node's category under every key it is entered
// with in the key map; both entries change together.
void setCategoryOf(MultiSamplePSVModelItem *node, const QString &key, const QString &nodePathKey,
                   QHash<QString, MultiSamplePSVModelItem *> &keyMap, QHash<QString, CategoryRef> &categoryMap,
                   CategoryRef category)
{
    categoryMap.insert(key, category);
    if (keyMap.value(nodePathKey) == node)
        categoryMap.insert(nodePathKey, category);
}

// The position a functions-tree node shows for a source node. Frames of the
// sampler's own MPI wrappers are no source of the user's: the functions tree
// shows them without a file (the merged tree keeps its frames as they are).
Position shownPosition(const MultiSamplePSVModelItem &source)
{
    Position position = source.position();
    if (position.file.filePath().contains(samplerWrapperLibrary)) {
        position.file = PathString();
        position.line = -1;
    }
    return position;
}

MultiSamplePSVModelItem *newFunctionNode(const MultiSamplePSVModelItem &source,
                                         MultiSamplePSVModelRootItem *functionsRoot)
{
    auto node = std::make_unique<MultiSamplePSVModelItem>(functionsRoot, OrqSpecialNone, ThreadKindNone);
    node->setLibrary(source.library().contains(samplerWrapperLibrary) ? QStringLiteral("[mpi]") : source.library());
    node->setPosition(shownPosition(source));
    return functionsRoot->appendNewChild(std::move(node));
}

// Step for one source node, whose keys are `keys`; true when it put its
// key on the path.
bool addNode(MultiSamplePSVModelItem &source, const KeyCache::Keys &keys, MultiSamplePSVModelRootItem *functionsRoot,
             QHash<QString, MultiSamplePSVModelItem *> &keyMap, QHash<QString, CategoryRef> &categoryMap,
             QSet<QString> &keysOnPath, RegionsCategorisationPolicy *policy,
             std::vector<Restructuring::PendingRecords> *deferred)
{
    const CategoryRef none = Restructuring::noneCategory();
    const QString &key = keys.full;
    const QString &ownPathKey = keys.path;
    const Position &position = source.position();
    MultiSamplePSVModelItem *node = keyMap.value(key);
    if (node) {
        const Position shown = shownPosition(source);
        node->setPosition(Position(shown.function, shown.file, qMin(shown.line, node->position().line), -1, 0));
        if (categoryMap.value(key) != source.category())
            setCategoryOf(node, key, ownPathKey, keyMap, categoryMap, none);
    } else {
        node = newFunctionNode(source, functionsRoot);
        keyMap.insert(key, node);
        if (MultiSamplePSVModelItem *sameFunction = keyMap.value(ownPathKey)) {
            node->setLabel(source.category() == none ? position.function
                                                     : withCategory(position.function, source.category()));
            const CategoryRef otherCategory = categoryMap.value(ownPathKey);
            const QString otherLabel = sameFunction->label();
            if (otherCategory != none && !otherLabel.contains(QLatin1String(" ("))
                && !otherLabel.endsWith(QLatin1Char(')')))
                sameFunction->setLabel(withCategory(otherLabel, otherCategory));
        } else {
            keyMap.insert(ownPathKey, node);
            categoryMap.insert(ownPathKey, source.category());
            node->setLabel(position.function);
        }
        categoryMap.insert(key, source.category());
    }

    const bool onPath = keysOnPath.contains(key);
    bool policyRan = false;
    if (policy && policy->categorisesMergedNodes()) {
        policy->categoriseMergedNode(node->windowRegionCounts(), node->windowRegionMainThreadCounts(), &source,
                                     onPath);
        policyRan = true;
    }
    const bool withRegions = !policyRan && source.regionsActive();
    const CategoryRef category = categoryMap.value(key);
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
        keysOnPath.insert(key);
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

} // namespace FunctionsTree

void MultiSamplePSVModelItem::buildFunctionsTree(MultiSamplePSVModelRootItem *functionsRoot,
                                                 RegionsCategorisationPolicy *policy,
                                                 MultiSamplePSVModelProgress *progress)
{
    QHash<QString, MultiSamplePSVModelItem *> keyMap;
    QHash<QString, CategoryRef> categoryMap;
    QSet<QString> keysOnPath;
    // The walk decides where each node's records go; writing them, the
    // bulk of the work, follows with each function's records in the walk's
    // order.
    std::vector<Restructuring::PendingRecords> deferred;
    addToFunctionsTree(functionsRoot, keyMap, categoryMap, keysOnPath, policy, progress, &deferred);
    Restructuring::applyPending(deferred);

    CompactScalarMetricMap otherMetrics;
    CompactScalarMetricMap metrics;
    addFunctionsTreeMetrics(keyMap, otherMetrics, metrics);
    functionsRoot->addTreeOtherCompactMetrics(otherMetrics);
    functionsRoot->addTreeCompactMetrics(metrics);

    QHash<const MultiSamplePSVModelItem *, CategoryRef> categoryOfNode;
    for (auto it = keyMap.constBegin(); it != keyMap.constEnd(); ++it)
        categoryOfNode.insert(it.value(), categoryMap.value(it.key()));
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

void MultiSamplePSVModelItem::addToFunctionsTree(MultiSamplePSVModelRootItem *functionsRoot,
                                                 QHash<QString, MultiSamplePSVModelItem *> &keyMap,
                                                 QHash<QString, CategoryRef> &categoryMap, QSet<QString> &keysOnPath,
                                                 RegionsCategorisationPolicy *policy,
                                                 MultiSamplePSVModelProgress *progress,
                                                 std::vector<Restructuring::PendingRecords> *deferred)
{
    // Depth first; a key a node put on the path comes off again once its
    // subtree is done, so every node sees the keys of its ancestors only.
    struct Visit
    {
        MultiSamplePSVModelItem *node;
        bool leaving;
        QString key;
    };
    FunctionsTree::KeyCache keyCache;
    std::vector<Visit> pending{{this, false, QString()}};
    while (!pending.empty()) {
        Visit visit = std::move(pending.back());
        pending.pop_back();
        if (visit.leaving) {
            keysOnPath.remove(visit.key);
            continue;
        }
        MultiSamplePSVModelItem *source = visit.node;
        if (FunctionsTree::takesPart(*source)) {
            const FunctionsTree::KeyCache::Keys &keys = keyCache.keysOf(*source);
            if (FunctionsTree::addNode(*source, keys, functionsRoot, keyMap, categoryMap, keysOnPath, policy,
                                       deferred))
                pending.push_back({source, true, keys.full});
        }
        if (progress)
            progress->flatFunctionNodeAdded();
        if (categoryIncludesCallees(source->category()))
            continue;
        for (int i = source->childCount() - 1; i >= 0; --i)
            pending.push_back({static_cast<MultiSamplePSVModelItem *>(source->child(i)), false, QString()});
    }
}

void MultiSamplePSVModelItem::addFunctionsTreeMetrics(QHash<QString, MultiSamplePSVModelItem *> &keyMap,
                                                      CompactScalarMetricMap &otherMetrics,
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
    stack.push_back({this, 0, {}, {}});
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
        // node nothing: its key is not made.
        const bool hasMetrics = !source->otherCompactMetrics().isEmpty() || !source->compactMetrics().isEmpty()
            || !frame.a.isEmpty() || !frame.b.isEmpty();
        if (hasMetrics && (kind == OrqSpecialNone || kind == OrqSpecialOmp || kind == OrqSpecialPythonNode)) {
            if (MultiSamplePSVModelItem *target = keyMap.value(FunctionsTree::fullKey(*source))) {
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
