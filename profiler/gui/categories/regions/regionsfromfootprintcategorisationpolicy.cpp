/*
 * Keeps two lookups from footprints to regions: one lists every region item of a footprint and is
 * built once, the other names the single region that currently counts in the trees and is rebuilt
 * when an enabled flag changes. The tree methods read the second and move or add hits per window;
 * rebuildRegionsModel reads the first while it walks a whole tree. The items live under m_root and
 * the hashes hold plain pointers to them, so those pointers are valid only as long as the model
 * is.
 */
#include "profiler/gui/categories/regions/regionsfromfootprintcategorisationpolicy.h"

#include "config/editorconfig.h"
#include "config/kyrconfig.h"
#include "profiler/data/profile/merged/multisamplepsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/gui/categories/regions/regioncolourassigner.h"
#include "profiler/gui/categories/regions/regionsmodelitem.h"
#include "profiler/gui/categories/timeglyphdatacategoryinfo.h"

#include <QSet>

#include <limits>
#include <vector>

namespace {

// The code viewer's colour scheme, or the built-in one without a
// configuration.
Scrivel::ColorScheme codeViewerScheme()
{
    const KyrConfig *config = KyrConfig::instance();
    if (config && config->editorConfig())
        return config->editorConfig()->colourScheme();
    return EditorConfig::builtInColourScheme();
}

// The model's setters take 32-bit counts; one window's count of one
// footprint fits, anything beyond is held at the limit.
int hitCount(qint64 count)
{
    // Clamping before the cast keeps a count above 2147483647 from turning into an unrelated int
    // value.
    return int(qBound<qint64>(std::numeric_limits<int>::min(), count, std::numeric_limits<int>::max()));
}

} // namespace

// Delegating lets one regions family be made once and shared by the base class and the root item.
RegionsFromFootprintCategorisationPolicy::RegionsFromFootprintCategorisationPolicy(
    const FootprintCategoryPhylumPtr &footprints)
    : RegionsFromFootprintCategorisationPolicy(footprints, makeRegionsPhylum(footprints))
{
}

RegionsFromFootprintCategorisationPolicy::RegionsFromFootprintCategorisationPolicy(
    const FootprintCategoryPhylumPtr &footprints, const QSharedPointer<RegionsCategoryPhylum> &regions)
    : RegionsCategorisationPolicy(regions), m_root(std::make_unique<RegionsModelRootItem>(regions)),
      m_footprints(footprints)
{
    if (!m_footprints)
        return;
    buildItems();
    // Disabling the items before the signals are connected keeps the update slot from running
    // during this call; the explicit call afterwards builds the table once.
    m_root->setEnabledRecursively(false, true);
    updateEnabledRegionForFootprintTable();
    connect(m_root.get(), &RegionsModelRootItem::modelItemEnabledStatusChanged, this,
            &RegionsFromFootprintCategorisationPolicy::updateEnabledRegionForFootprintTable);
    connect(m_root.get(), &RegionsModelRootItem::modelItemColourChanged, this,
            &RegionsCategorisationPolicy::glyphColoursChanged);
}

RegionsFromFootprintCategorisationPolicy::~RegionsFromFootprintCategorisationPolicy()
{
    // The model's items are referred to by the hashes; drop those first.
    m_enabledRegionForFootprint.clear();
    m_itemsForFootprint.clear();
    m_itemForRegion.clear();
    m_root.reset();
}

QSharedPointer<RegionsCategoryPhylum>
RegionsFromFootprintCategorisationPolicy::makeRegionsPhylum(const FootprintCategoryPhylumPtr &footprints)
{
    // The set reduces a label shared by several footprints to one region. Null footprints still
    // yield a family, over no labels.
    QSet<QString> labels;
    if (footprints)
        for (CategoryRef footprint : footprints->categories())
            for (const QString &label : footprints->labelsOf(footprint))
                labels.insert(label);
    return QSharedPointer<RegionsCategoryPhylum>::create(labels, tr("%1"), tr("The instrumented region <tt>%1</tt>"),
                                                         tr("in the instrumented region <tt>%1</tt>"));
}

RegionsCategoryPhylum *RegionsFromFootprintCategorisationPolicy::regionsPhylum() const
{
    // The cast is unchecked and relies on the constructor having passed a RegionsCategoryPhylum to
    // the base class.
    return static_cast<RegionsCategoryPhylum *>(phylum().data());
}

void RegionsFromFootprintCategorisationPolicy::buildItems()
{
    const RegionsCategoryPhylum *regions = regionsPhylum();
    // The items must exist before the second loop, which looks them up by region.
    for (const QString &label : m_footprints->regionLabels()) {
        const CategoryRef region = regions->categoryForLabel(label);
        auto *item = new RegionsModelItem(m_root.get(), region);
        m_root->appendChild(item);
        m_itemForRegion.insert(region, item);
    }
    for (CategoryRef footprint : m_footprints->categories()) {
        QList<RegionsModelItem *> &items = m_itemsForFootprint[footprint];
        for (const QString &label : m_footprints->labelsOf(footprint)) {
            RegionsModelItem *item = m_itemForRegion.value(regions->categoryForLabel(label));
            // A label that occurs twice in one sequence, as in a, b, a, has its item listed once;
            // otherwise the footprint's hits would be added twice to that region.
            if (item && !items.contains(item))
                items.append(item);
        }
    }
}

void RegionsFromFootprintCategorisationPolicy::updateEnabledRegionForFootprintTable()
{
    m_enabledRegionForFootprint.clear();
    if (!m_footprints)
        return;
    m_anyFootprintEnabled = false;
    const RegionsCategoryPhylum *regions = regionsPhylum();
    for (CategoryRef footprint : m_footprints->categories()) {
        const QStringList labels = m_footprints->labelsOf(footprint);
        // Going backwards finds the last enabled label: for the sequence main, solve, kernel with
        // main and solve enabled, the footprint maps to solve. A footprint with no enabled label
        // gets no entry, so looking it up returns a null region.
        for (int i = labels.size() - 1; i >= 0; --i) {
            const CategoryRef region = regions->categoryForLabel(labels.at(i));
            const RegionsModelItem *item = m_itemForRegion.value(region);
            if (item && item->isEnabled()) {
                m_enabledRegionForFootprint.insert(footprint, region);
                m_anyFootprintEnabled = true;
                break;
            }
        }
    }
    // Sent once the table is complete, so that a directly connected receiver that categorises
    // again reads the new mapping.
    emit regionCategorisationChanged();
}

// ---- The trees

void RegionsFromFootprintCategorisationPolicy::categoriseTable(HitCountsRuns &regionTable,
                                                               const HitCountsRuns &footprintTable) const
{
    // Stopping at the first window past the table, instead of skipping it, relies on the runs
    // being visited in ascending window order.
    for (auto it = footprintTable.begin(); it != footprintTable.end(); ++it) {
        if (it.window() >= regionTable.windowCount())
            break;
        HitCounts &target = regionTable.at(it.window());
        // Hits are taken from the null category and given to the region, so the target is expected
        // to hold them there already. Footprints that map to no region are passed over and their
        // hits stay where they are.
        const auto move = [this](HitCountList &list, const HitCountList &byFootprint) {
            for (const HitCountList::Entry &entry : byFootprint.entries())
                if (const CategoryRef region = m_enabledRegionForFootprint.value(entry.first))
                    list.moveHits(nullptr, region, entry.second);
        };
        move(target.mActiveSelfAndChildHits, it->mActiveSelfAndChildHits);
        move(target.mSleepingSelfAndChildHits, it->mSleepingSelfAndChildHits);
    }
}

void RegionsFromFootprintCategorisationPolicy::categoriseNode(HitCountsRuns &regionTableA, HitCountsRuns &regionTableB,
                                                              const MultiSamplePSVModelItem *node)
{
    // The first footprint table decides for both: when it has no runs, the second is not read
    // either.
    if (!node || !node->footprintHits(1).hasRuns())
        return;
    categoriseTable(regionTableA, node->footprintHits(1));
    categoriseTable(regionTableB, node->footprintHits(2));
}

void RegionsFromFootprintCategorisationPolicy::addMergedTable(HitCountsRuns &regionTable,
                                                              const HitCountsRuns &footprintTable) const
{
    // In contrast to categoriseTable, the target does not hold these hits yet, so every entry is
    // added, and one without an enabled region goes in under the null category.
    for (auto it = footprintTable.begin(); it != footprintTable.end(); ++it) {
        if (it.window() >= regionTable.windowCount())
            break;
        HitCounts &target = regionTable.at(it.window());
        for (const HitCountList::Entry &entry : it->mActiveSelfAndChildHits.entries())
            target.addChildHits(entry.second, 0, m_enabledRegionForFootprint.value(entry.first));
        for (const HitCountList::Entry &entry : it->mSleepingSelfAndChildHits.entries())
            target.addChildHits(0, entry.second, m_enabledRegionForFootprint.value(entry.first));
    }
}

void RegionsFromFootprintCategorisationPolicy::addMergedNode(HitCountsRuns &regionTableA, HitCountsRuns &regionTableB,
                                                             const MultiSamplePSVModelItem *node) const
{
    if (!node->footprintHits(1).hasRuns())
        return;
    addMergedTable(regionTableA, node->footprintHits(1));
    addMergedTable(regionTableB, node->footprintHits(2));
}

void RegionsFromFootprintCategorisationPolicy::categoriseMergedNode(HitCountsRuns &regionTableA,
                                                                    HitCountsRuns &regionTableB,
                                                                    const MultiSamplePSVModelItem *sourceNode, bool)
{
    if (!sourceNode)
        return;
    addMergedNode(regionTableA, regionTableB, sourceNode);
    // The node's own hits are handled first; those of its descendants follow only when its
    // category includes callees.
    if (!categoryIncludesCallees(sourceNode->category()))
        return;
    // Trees can be very deep: a work list, not recursion.
    std::vector<const MultiSamplePSVModelItem *> pending;
    for (int i = 0; i < sourceNode->childCount(); ++i)
        pending.push_back(sourceNode->multiChild(i));
    while (!pending.empty()) {
        // Taking from the back visits later children first, which does not matter because the hits
        // are only summed.
        const MultiSamplePSVModelItem *node = pending.back();
        pending.pop_back();
        addMergedNode(regionTableA, regionTableB, node);
        for (int i = 0; i < node->childCount(); ++i)
            pending.push_back(node->multiChild(i));
    }
}

// ---- The regions model

void RegionsFromFootprintCategorisationPolicy::rebuildRegionsModel(const MultiSamplePSVModelItem *treeRoot, int mode)
{
    if (!m_footprints || !treeRoot)
        return;
    // Total, mode and scalings are set and the items' hits reset before the walk adds to them;
    // sorting waits until the hits are in, and the signal goes out last. Without a root item there
    // are no scalings and the window count comes from treeRoot itself.
    const MultiSamplePSVModelRootItem *top = treeRoot->root();
    m_root->setTotalHits(treeRoot->scopeTotalCounts(mode).totalCount());
    m_root->setMode(mode);
    m_root->setWindowScalings(top ? top->regionsByMode(mode) : QVector<HitCountsScaling>());
    const int windows = top ? top->numSamples() : treeRoot->windowCount();
    for (RegionsModelItem *item : m_root->children())
        item->resetHits(windows);
    // The walk over the tree adds hits to the items of footprints alone:
    // without them it has nothing to add.
    if (!m_itemsForFootprint.isEmpty()) {
        // The walk starts at the children, so footprint hits held by treeRoot itself are not
        // counted.
        for (int i = 0; i < treeRoot->childCount(); ++i)
            accumulateRegionHits(treeRoot->multiChild(i), mode);
    }
    m_root->sortChildren();
    emit regionsDataChanged(m_root.get());
}

// A footprint's hits go to every region in its sequence: 5 hits under main, solve add 5 to both,
// so the sum over the regions can exceed the total.
void RegionsFromFootprintCategorisationPolicy::accumulateRegionHits(const MultiSamplePSVModelItem *node, int mode)
{
    // Depth first in child order, with a work list (trees can be very deep).
    std::vector<const MultiSamplePSVModelItem *> pending{node};
    while (!pending.empty()) {
        const MultiSamplePSVModelItem *current = pending.back();
        pending.pop_back();
        const quint32 kind = current->threadKind();
        // Skipping here, before the children are pushed, drops the whole subtree of a node whose
        // thread kind is neither main nor none.
        if (mode == 2 && kind != ThreadKindNone && kind != ThreadKindMain)
            continue;
        const HitCountsRuns &table = current->footprintHits(mode == 2 ? 2 : 1);
        for (auto it = table.begin(); it != table.end(); ++it) {
            const int window = it.window();
            for (const HitCountList::Entry &entry : it->mActiveSelfAndChildHits.entries())
                for (RegionsModelItem *item : m_itemsForFootprint.value(entry.first))
                    item->addActiveHits(window, hitCount(entry.second));
            for (const HitCountList::Entry &entry : it->mSleepingSelfAndChildHits.entries())
                for (RegionsModelItem *item : m_itemsForFootprint.value(entry.first))
                    item->addSleepingHits(window, hitCount(entry.second));
        }
        // Pushing in reverse makes child 0 the next one popped.
        for (int i = current->childCount() - 1; i >= 0; --i)
            pending.push_back(current->multiChild(i));
    }
}

// ---- Texts and colours

QString RegionsFromFootprintCategorisationPolicy::sourceName() const
{
    return tr("Code instrumentation");
}

QString RegionsFromFootprintCategorisationPolicy::sourceDescription() const
{
    return tr("Regions defined by code instrumentation using a supported introspection system (e.g. "
              "<a href=\"https://github.com/LLNL/Caliper\">Caliper</a>)");
}

void RegionsFromFootprintCategorisationPolicy::resetRegionColours()
{
    const QList<RegionsModelItem *> items = m_root->children();
    // The assigner sorts its own copy, so items keeps the model's order, and that is the order the
    // phylum receives below. The colours are set silently; the one signal at the end covers them
    // all.
    RegionColourAssigner(codeViewerScheme()).assign(items);
    const CpuTimeGlyphDataCategoryInfo *cpu = CpuTimeGlyphDataCategoryInfo::instance();
    CategoryList order;
    order.reserve(items.size());
    for (const RegionsModelItem *item : items)
        order.append(item->region());
    if (RegionsCategoryPhylum *regions = regionsPhylum()) {
        regions->setFixedColours(cpu->backgroundColour(), cpu->secondaryColour());
        regions->setRegionOrder(order);
    }
    emit regionsDataChanged(m_root.get());
}
