#pragma once

// Small steps shared by the passes that reshape a finished merged CPU tree
// (frame identification, external code, folding, the functions and region
// trees): moving counts between nodes record by record, taking nodes out of
// the tree, and keeping footprint data when a node is deleted.
//
// Nothing here recurses per tree level: merged trees can be hundreds of
// thousands of frames deep.

#include "profiler/data/profile/merged/multisamplepsvmodelitem.h"
#include "profiler/data/profile/merged/sharedranges.h"

#include <QThreadPool>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace Restructuring {

// The activity phylum's "NONE" category.
CategoryRef noneCategory();

// A per-record operation of HitCounts (target, source, category).
using RecordOperation = void (*)(HitCounts &, const HitCounts &, CategoryRef);

// Applies `operation` with category `c` to each counts record of `target`
// from the same record of `source`: the two totals and the all-cores and
// main-thread window counts, and the two region window counts when
// `withRegions`.
void applyToRecords(MultiSamplePSVModelItem &target, const MultiSamplePSVModelItem &source, CategoryRef c,
                    RecordOperation operation, bool withRegions);
// Adds every entry of every counts record of `source` to `target`'s,
// whose records then take the category "NONE" (used when a node gathers
// other nodes: the others node, collapsed external code, callee copies).
void addRecordsUnderNone(MultiSamplePSVModelItem &target, const MultiSamplePSVModelItem &source);
// Subtracts every entry of every counts record of `source` from `target`'s;
// a record left with no samples loses its category.
void subtractRecords(MultiSamplePSVModelItem &target, const MultiSamplePSVModelItem &source);
// Changes the category of the totals and of every stored window of the
// all-cores and main-thread window counts.
void recategoriseRecords(MultiSamplePSVModelItem &node, CategoryRef newCategory, CategoryRef oldCategory);
// Adds every stored window of `source`'s two footprint window counts to
// `target`'s.
void addFootprintWindows(MultiSamplePSVModelItem &target, const MultiSamplePSVModelItem &source);

// `target` gains the footprints of `source` and of its whole subtree, with
// their window counts; its sample counts do not change.
void absorbFootprints(const MultiSamplePSVModelItem *source, MultiSamplePSVModelItem *target);

// Takes a node out of its parent; the caller owns it.
std::unique_ptr<MultiSamplePSVModelItem> detach(MultiSamplePSVModelItem *node);
// The children of a node as merged-tree nodes, in order.
QList<MultiSamplePSVModelItem *> childNodes(const MultiSamplePSVModelItem *node);

// No sample is left in the all-cores or main-thread totals.
bool hasNoSamples(const MultiSamplePSVModelItem &node);
// The position has no file name or a line below 1.
bool lacksSourceInformation(const Position &position);

// How many subtrees a pass over a tree shares out over the pool's threads:
// eight a thread, so that a few large ones leave no thread idle for long;
// 0 when there is no one to share with.
inline std::size_t subtreesToShare()
{
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    return threads < 2 ? 0 : std::size_t(threads) * 8;
}

// The depth below `top` of the first level of the tree that holds nodes
// enough to share out over the pool's threads (subtreesToShare()), or -1
// when none does or there is no one to share with. The children of a node
// that `descends` refuses are left out of the levels below it.
template<typename Descends>
int sharedDepth(const PSVModelItem *top, Descends descends)
{
    const std::size_t enough = subtreesToShare();
    if (enough == 0)
        return -1;
    std::vector<const PSVModelItem *> level{top};
    std::vector<const PSVModelItem *> below;
    for (int depth = 0; !level.empty(); ++depth) {
        if (level.size() >= enough)
            return depth;
        below.clear();
        for (const PSVModelItem *node : level) {
            if (!descends(node))
                continue;
            for (int i = 0, count = node->childCount(); i < count; ++i)
                below.push_back(node->child(i));
        }
        level.swap(below);
    }
    return -1;
}

// A tally of workTopDown that counts the nodes its steps work.
struct NodeCount
{
    quint32 nodes = 0;
    NodeCount &operator+=(const NodeCount &other)
    {
        nodes += other.nodes;
        return *this;
    }
};

// Works a tree from the top down, a node after the one that put it up for
// work: step(item, next, tally) works one item's node, may note in the item
// what done will need, and appends the items to work after it to `next`;
// done(item) follows once the items it put up, and theirs, are done. A step
// may change only its node and what lies below it; done may also change the
// node of the item that put it up. The top levels are worked here, one after
// the other, until a level holds items enough to share out;
// topLevelsDone(tally) follows (at once on a pool of one thread, which works
// everything here); each item of that level is then worked depth first on
// one thread, all but its own done call, and the done calls of that level
// and of the top levels come last, here, deepest first. The top levels count
// in `tally`, each shared item in a Tally of its own, added to it at the end.
template<typename Tally, typename Item, typename Step, typename Done, typename TopLevelsDone>
void workTopDown(const Item &top, Tally &tally, Step step, Done done, TopLevelsDone topLevelsDone)
{
    // Works `from` and everything it puts up; the done call of `from`
    // itself is left to the caller (with the item as its step left it)
    // unless `own`.
    const auto depthFirst = [&step, &done](Item &from, Tally &counted, bool own) {
        std::vector<std::pair<Item, bool>> pending;
        std::vector<Item> next;
        step(from, next, counted);
        if (own)
            pending.emplace_back(from, true);
        for (auto it = next.rbegin(); it != next.rend(); ++it)
            pending.emplace_back(std::move(*it), false);
        while (!pending.empty()) {
            auto [item, stepped] = std::move(pending.back());
            pending.pop_back();
            if (stepped) {
                done(item);
                continue;
            }
            next.clear();
            step(item, next, counted);
            pending.emplace_back(std::move(item), true);
            for (auto it = next.rbegin(); it != next.rend(); ++it)
                pending.emplace_back(std::move(*it), false);
        }
    };
    const std::size_t enough = subtreesToShare();
    if (enough == 0) {
        topLevelsDone(tally);
        Item first = top;
        depthFirst(first, tally, true);
        return;
    }
    std::vector<std::vector<Item>> levels{{top}};
    while (!levels.back().empty() && levels.back().size() < enough) {
        std::vector<Item> level;
        for (Item &item : levels.back())
            step(item, level, tally);
        levels.push_back(std::move(level));
    }
    topLevelsDone(tally);
    std::vector<Item> &shared = levels.back();
    std::vector<Tally> tallies(shared.size());
    SharedRanges::forEach(
        shared.size(), shared.size(), 2, [](std::size_t) { return 1; },
        [&](std::size_t i) { depthFirst(shared[i], tallies[i], false); });
    for (Tally &counted : tallies)
        tally += counted;
    for (auto level = levels.rbegin(); level != levels.rend(); ++level)
        for (const Item &item : *level)
            done(item);
}

} // namespace Restructuring
