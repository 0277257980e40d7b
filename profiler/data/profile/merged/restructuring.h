#pragma once

// Small steps shared by the passes that reshape a finished merged CPU tree
// (frame identification, external code, folding, the functions and region
// trees): moving counts between nodes record by record, taking nodes out of
// the tree, and keeping footprint data when a node is deleted.
//
// Nothing here recurses per tree level: merged trees can be hundreds of
// thousands of frames deep.

#include "profiler/data/profile/merged/multisamplepsvmodelitem.h"

#include <memory>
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
// An applyToRecords call kept to be made later, with the others.
struct PendingRecords
{
    MultiSamplePSVModelItem *target;
    const MultiSamplePSVModelItem *source;
    CategoryRef category;
    RecordOperation operation;
    bool withRegions;
};
// Makes the kept calls: each target's in the order they were kept, the
// targets on the thread pool when there is enough to share. A source is
// only read; nothing but the targets' records changes.
void applyPending(const std::vector<PendingRecords> &pending);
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

} // namespace Restructuring
