// The OpenMP region tree of a finished merged tree: the program node, one
// node per OpenMP parallel region holding copies of the subtrees run inside
// it (from every place the region was met), and the node for OpenMP runtime
// time spent outside any region.

#include "profiler/data/profile/merged/multisamplepsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/merged/restructuring.h"

#include "profiler/gui/categories/applicationactivitycategoryphylum.h"

#include <utility>
#include <vector>

namespace RegionTree {


MultiSamplePSVModelItem *appendCopyOf(const MultiSamplePSVModelItem &source, MultiSamplePSVModelItem *target,
                                      quint32 kind)
{
    auto node = std::make_unique<MultiSamplePSVModelItem>(target->root(), kind, ThreadKindNone);
    node->setPosition(source.position());
    node->setLibrary(source.library());
    return target->appendNewChild(std::move(node));
}

MultiSamplePSVModelItem *childAt(const MultiSamplePSVModelItem *target, const MultiSamplePSVModelItem &source,
                                 bool matchGroupKey)
{
    for (MultiSamplePSVModelItem *child : Restructuring::childNodes(target))
        if (child->position() == source.position() && (!matchGroupKey || child->groupKey() == source.groupKey()))
            return child;
    return nullptr;
}

// The node gets the source's samples, all under "NONE", with or without the
// source's own samples, and its footprint window counts.
void addFolded(MultiSamplePSVModelItem &node, const MultiSamplePSVModelItem &source, bool withSelf)
{
    node.addSampleCounts(source, 0);
    Restructuring::applyToRecords(node, source, Restructuring::noneCategory(),
                   withSelf ? &HitCounts::foldWithSelfHits : &HitCounts::foldWithoutSelfHits,
                   source.regionsActive());
    if (withSelf)
        Restructuring::addFootprintWindows(node, source);
}

void addRegion(const MultiSamplePSVModelItem &region, MultiSamplePSVModelItem *target)
{
    MultiSamplePSVModelItem *node = childAt(target, region, false);
    if (!node)
        node = appendCopyOf(region, target, OrqSpecialOmp);
    addFolded(*node, region, true);
    for (auto *above = static_cast<MultiSamplePSVModelItem *>(node->parent()); above;
         above = static_cast<MultiSamplePSVModelItem *>(above->parent()))
        addFolded(*above, region, false);
    for (const MultiSamplePSVModelItem *child : Restructuring::childNodes(&region))
        child->mergeCopyInto(node);
}

} // namespace RegionTree

void MultiSamplePSVModelItem::buildRegionsTree(MultiSamplePSVModelRootItem *target,
                                               MultiSamplePSVModelProgress *progress)
{
    std::vector<std::pair<MultiSamplePSVModelItem *, MultiSamplePSVModelItem *>> pending{{this, target}};
    bool first = true;
    while (!pending.empty()) {
        MultiSamplePSVModelItem *node = pending.back().first;
        MultiSamplePSVModelItem *into = pending.back().second;
        pending.pop_back();
        // Only the node the walk starts at reports to the progress object.
        MultiSamplePSVModelProgress *reportTo = first ? progress : nullptr;
        first = false;
        if (node->specialKind() == OrqSpecialOmp) {
            RegionTree::addRegion(*node, into);
            if (reportTo)
                reportTo->ompRegionNodeAdded();
            continue;
        }
        if (node->specialKind() == OrqSpecialProgram)
            into = RegionTree::appendCopyOf(*node, into, OrqSpecialProgram);
        // Every node of the tree passes here: its children are read in
        // place, not listed.
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.emplace_back(node->multiChild(i), into);
    }
}

void MultiSamplePSVModelItem::mergeCopyInto(MultiSamplePSVModelItem *target) const
{
    std::vector<std::pair<const MultiSamplePSVModelItem *, MultiSamplePSVModelItem *>> pending{{this, target}};
    while (!pending.empty()) {
        const MultiSamplePSVModelItem *source = pending.back().first;
        MultiSamplePSVModelItem *into = pending.back().second;
        pending.pop_back();
        MultiSamplePSVModelItem *node = RegionTree::childAt(into, *source, true);
        if (!node) {
            node = RegionTree::appendCopyOf(*source, into, source->specialKind());
            node->setGroupKey(source->groupKey());
        }
        RegionTree::addFolded(*node, *source, true);
        const QList<MultiSamplePSVModelItem *> children = Restructuring::childNodes(source);
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            pending.emplace_back(*it, node);
    }
}

std::unique_ptr<MultiSamplePSVModelItem>
MultiSamplePSVModelItem::makeOpenMpOverheadNode(MultiSamplePSVModelRootItem *regionRoot,
                                                const MultiSamplePSVModelRootItem *sourceRoot)
{
    auto node = std::make_unique<MultiSamplePSVModelItem>(regionRoot, OrqSpecialOverhead, ThreadKindOpenMp);
    node->setLabel(tr("[OpenMP overhead (no region active)]"));
    node->copyCategorySlice(*sourceRoot, ApplicationActivityCategoryPhylum::instance()->ompRuntimeOutOfRegion);
    return node;
}
