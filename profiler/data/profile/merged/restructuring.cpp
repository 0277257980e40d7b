/*
 * Moves hit counts between tree nodes and takes nodes out of the tree, for the passes that split,
 * fold or collapse frames. Adding and subtracting records both go through applyToRecords, which
 * hands one operation to the totals and the window counts alike, so the two change together.
 * Footprint windows take a separate path, because that operation never reaches them. A caller that
 * moves a child's samples to another node pairs the add on one side with the subtract on the
 * other.
 */
#include "profiler/data/profile/merged/restructuring.h"

#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/merged/sharedranges.h"
#include "profiler/gui/categories/applicationactivitycategoryphylum.h"

#include <vector>

namespace Restructuring {

CategoryRef noneCategory()
{
    return ApplicationActivityCategoryPhylum::instance()->none;
}

void applyToRecords(MultiSamplePSVModelItem &target, const MultiSamplePSVModelItem &source, CategoryRef c,
                    RecordOperation operation, bool withRegions)
{
    target.combineActivityStores(source, [c, operation](HitCounts &totals, HitCountsRuns &to,
                                                        const HitCounts &sourceTotals, const HitCountsRuns &from) {
        operation(totals, sourceTotals, c);
        combineHitCounts(to, from, c, operation);
    });
    // The callers in this file pass the source's regionsActive() here, so a source without active
    // regions leaves the target's region windows untouched.
    if (withRegions) {
        combineHitCounts(target.windowRegionCounts(), source.windowRegionCounts(), c, operation);
        combineHitCounts(target.windowRegionMainThreadCounts(), source.windowRegionMainThreadCounts(), c, operation);
    }
}

void addRecordsUnderNone(MultiSamplePSVModelItem &target, const MultiSamplePSVModelItem &source)
{
    applyToRecords(target, source, noneCategory(), &HitCounts::addListsSetCategory, source.regionsActive());
}

void subtractRecords(MultiSamplePSVModelItem &target, const MultiSamplePSVModelItem &source)
{
    // The lambda only adapts subtract to the three-argument RecordOperation; it ignores the
    // category, which is why null can be passed. It must stay free of captures to convert to a
    // function pointer.
    applyToRecords(
        target, source, nullptr, [](HitCounts &t, const HitCounts &s, CategoryRef) { HitCounts::subtract(t, s); },
        source.regionsActive());
}

namespace {

void recategoriseWindows(HitCountsRuns &runs, CategoryRef newCategory, CategoryRef oldCategory)
{
    // Windows are addressed by absolute index: a run with firstWindow 5 and size 3 changes windows
    // 5, 6 and 7. Gaps between runs are not visited.
    for (const auto &run : runs.runs())
        for (int offset = 0; offset < run.size(); ++offset)
            runs.at(run.firstWindow + offset).changeCategory(newCategory, oldCategory);
}

} // namespace

void recategoriseRecords(MultiSamplePSVModelItem &node, CategoryRef newCategory, CategoryRef oldCategory)
{
    node.forEachActivityStore([newCategory, oldCategory](HitCounts &totals, HitCountsRuns &runs) {
        totals.changeCategory(newCategory, oldCategory);
        recategoriseWindows(runs, newCategory, oldCategory);
    });
}

void addFootprintWindows(MultiSamplePSVModelItem &target, const MultiSamplePSVModelItem &source)
{
    // Returning before the root is marked keeps a source without footprint windows from flagging
    // the whole tree.
    if (!source.windowFootprintCounts().hasRuns() && !source.windowFootprintMainThreadCounts().hasRuns())
        return;
    if (MultiSamplePSVModelRootItem *top = target.root())
        top->markFootprintHits();
    const auto add = [](HitCounts &t, const HitCounts &s) { t.add(s); };
    target.windowFootprintCounts().combine(source.windowFootprintCounts(), add);
    target.windowFootprintMainThreadCounts().combine(source.windowFootprintMainThreadCounts(), add);
}

void absorbFootprints(const MultiSamplePSVModelItem *source, MultiSamplePSVModelItem *target)
{
    std::vector<const MultiSamplePSVModelItem *> pending{source};
    while (!pending.empty()) {
        const MultiSamplePSVModelItem *node = pending.back();
        pending.pop_back();
        // Adding with footprints and taking the counts away again leaves
        // the target's sample counts as they were.
        target->addSampleCounts(*node, 0);
        target->subtractSampleCounts(*node, 1);
        addFootprintWindows(*target, *node);
        const QList<MultiSamplePSVModelItem *> children = childNodes(node);
        // Pushed last to first, so that the first child is popped next and nodes are taken in
        // preorder.
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            pending.push_back(*it);
    }
}

std::unique_ptr<MultiSamplePSVModelItem> detach(MultiSamplePSVModelItem *node)
{
    // Ownership passes through release() into the typed pointer; a caller that drops the result
    // deletes the node.
    std::unique_ptr<PSVModelItem> item = node->removeFromParent();
    return std::unique_ptr<MultiSamplePSVModelItem>(static_cast<MultiSamplePSVModelItem *>(item.release()));
}

QList<MultiSamplePSVModelItem *> childNodes(const MultiSamplePSVModelItem *node)
{
    // The list is a snapshot, so callers can detach or append children while looping over it.
    QList<MultiSamplePSVModelItem *> nodes;
    const int count = node->childCount();
    nodes.reserve(count);
    for (int i = 0; i < count; ++i)
        nodes.append(static_cast<MultiSamplePSVModelItem *>(node->child(i)));
    return nodes;
}

bool hasNoSamples(const MultiSamplePSVModelItem &node)
{
    return node.totalCounts().totalCount() == 0 && node.mainThreadTotalCounts().totalCount() == 0;
}

bool lacksSourceInformation(const Position &position)
{
    return position.file.isEmpty() || position.line < 1;
}

} // namespace Restructuring
