#pragma once

// The regions of code instrumentation: the profiled program labels stretches
// of its code at run time, and every sample carries the sequence of labels
// that was active (its footprint). Each distinct label is a region. In the
// stack trees and their glyphs a footprint counts for one region, the last
// label of its sequence whose region the user enabled (none when no label is
// enabled); in the regions model it counts for every region of its sequence.
// All regions start disabled; every change of an enabled flag recomputes
// the mapping and asks the owner to rebuild the trees.

#include "profiler/gui/categories/footprintcategoryphylum.h"
#include "profiler/gui/categories/regionscategorisationpolicy.h"
#include "profiler/gui/categories/regionscategoryphylum.h"

#include <QHash>
#include <QList>

#include <memory>

class RegionsModelItem;

class RegionsFromFootprintCategorisationPolicy : public RegionsCategorisationPolicy
{
    Q_OBJECT
    Q_DISABLE_COPY(RegionsFromFootprintCategorisationPolicy)

public:
    // A null footprint family gives an inert policy with an empty model.
    explicit RegionsFromFootprintCategorisationPolicy(const FootprintCategoryPhylumPtr &footprints);
    ~RegionsFromFootprintCategorisationPolicy() override;

    // The regions family over every label of the footprints.
    static QSharedPointer<RegionsCategoryPhylum> makeRegionsPhylum(const FootprintCategoryPhylumPtr &footprints);

    int seedMode() const override { return 2; }
    void categoriseNode(HitCountsRuns &regionTableA, HitCountsRuns &regionTableB,
                        const MultiSamplePSVModelItem *node) override;
    void rebuildRegionsModel(const MultiSamplePSVModelItem *treeRoot, int mode) override;
    RegionsModelRootItem *regionsModel() const override { return m_root.get(); }
    QString sourceName() const override;
    QString sourceDescription() const override;
    bool hasEnabledRegions() const override { return m_anyFootprintEnabled; }
    bool categorisesMergedNodes() const override { return true; }
    void categoriseMergedNode(HitCountsRuns &regionTableA, HitCountsRuns &regionTableB,
                              const MultiSamplePSVModelItem *sourceNode, bool keyAlreadyMerged) override;
    void resetRegionColours() override;

    // The region a footprint's hits count for in the trees; null when none
    // of its labels is enabled.
    CategoryRef enabledRegionForFootprint(CategoryRef footprint) const
    {
        return m_enabledRegionForFootprint.value(footprint);
    }

public slots:
    void updateEnabledRegionForFootprintTable();

private:
    RegionsFromFootprintCategorisationPolicy(const FootprintCategoryPhylumPtr &footprints,
                                             const QSharedPointer<RegionsCategoryPhylum> &regions);
    RegionsCategoryPhylum *regionsPhylum() const;
    void buildItems();
    void categoriseTable(HitCountsRuns &regionTable, const HitCountsRuns &footprintTable) const;
    void addMergedTable(HitCountsRuns &regionTable, const HitCountsRuns &footprintTable) const;
    void addMergedNode(HitCountsRuns &regionTableA, HitCountsRuns &regionTableB,
                       const MultiSamplePSVModelItem *node) const;
    void accumulateRegionHits(const MultiSamplePSVModelItem *node, int mode);

    std::unique_ptr<RegionsModelRootItem> m_root;
    QHash<CategoryRef, RegionsModelItem *> m_itemForRegion;
    QHash<CategoryRef, QList<RegionsModelItem *>> m_itemsForFootprint;
    QHash<CategoryRef, CategoryRef> m_enabledRegionForFootprint;
    FootprintCategoryPhylumPtr m_footprints;
    bool m_anyFootprintEnabled = false;
};
