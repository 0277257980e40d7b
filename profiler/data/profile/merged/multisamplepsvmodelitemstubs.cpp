// Placeholders for the restructuring passes of the merged CPU tree (frame
// identification, external code, folding, the functions and region trees)
// until they are built; each leaves the tree as it is.

#include "profiler/data/profile/merged/multisamplepsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"

// Gives the finishing sequence of a merged tree bodies to call while changing no node. The root
// runs frame identification, the functions tree, the region tree and folding in that order, and
// here none of them adds, moves or removes an item or reports to the progress object it is given.
// A significance threshold handed to the folding therefore has no effect.
void MultiSamplePSVModelItem::identifyOpenMpFrames(MultiSamplePSVModelProgress *) {}

QList<MultiSamplePSVModelItem *> MultiSamplePSVModelItem::splitByCallee() { return {}; }

void MultiSamplePSVModelItem::collapseExternalCode(ProjectFilesIndex *) {}

void MultiSamplePSVModelItem::foldInsignificant(qint64, int, MultiSamplePSVModelProgress *, bool, bool,
                                                ProjectFilesIndex *)
{
}

// The root passed in gains no children here, so the caller hands on a functions tree with no rows.
void MultiSamplePSVModelItem::buildFunctionsTree(MultiSamplePSVModelRootItem *, RegionsCategorisationPolicy *,
                                                 MultiSamplePSVModelProgress *)
{
}

void MultiSamplePSVModelItem::addToFunctionsTree(MultiSamplePSVModelRootItem *, QHash<QString, MultiSamplePSVModelItem *> &,
                                                 QHash<QString, CategoryRef> &, QSet<QString> &,
                                                 RegionsCategorisationPolicy *, MultiSamplePSVModelProgress *)
{
}

void MultiSamplePSVModelItem::addFunctionsTreeMetrics(QHash<QString, MultiSamplePSVModelItem *> &,
                                                      CompactScalarMetricMap &, CompactScalarMetricMap &)
{
}

void MultiSamplePSVModelItem::buildRegionsTree(MultiSamplePSVModelRootItem *, MultiSamplePSVModelProgress *) {}

void MultiSamplePSVModelItem::mergeCopyInto(MultiSamplePSVModelItem *) const {}

std::unique_ptr<MultiSamplePSVModelItem>
MultiSamplePSVModelItem::makeOpenMpOverheadNode(MultiSamplePSVModelRootItem *regionRoot,
                                                const MultiSamplePSVModelRootItem *)
{
    // The caller owns the new node until it appends it to the region tree.
    return std::make_unique<MultiSamplePSVModelItem>(regionRoot, OrqSpecialNone, ThreadKindNone);
}
