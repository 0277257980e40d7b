#pragma once

// How the stack-tree builders decide which region the samples of a node
// belong to. A concrete policy holds the regions category family, fills the
// regions model and says when its mapping or colours change.

#include "profiler/gui/categories/categoryphylum.h"
#include "profiler/gui/categories/hitcounts.h"

#include <QObject>
#include <QSharedPointer>

class MultiSamplePSVModelItem;
class RegionsModelRootItem;

class RegionsCategorisationPolicy : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(RegionsCategorisationPolicy)

public:
    ~RegionsCategorisationPolicy() override;

    // The family whose categories are the regions (a copy of the pointer).
    QSharedPointer<CategoryPhylum> phylum() const { return mPhylum; }

    // How a node's region tables are seeded from its activity tables before
    // they are categorised: 1 fold with self hits, 2 fold without, any other
    // value no seeding.
    virtual int seedMode() const = 0;
    // Reassigns the seeded hits of a node's own two region tables to regions.
    virtual void categoriseNode(HitCountsRuns &regionTableA, HitCountsRuns &regionTableB,
                                const MultiSamplePSVModelItem *node) = 0;
    // Refills the regions model from a new tree (table mode 0, 1 or 2).
    virtual void rebuildRegionsModel(const MultiSamplePSVModelItem *treeRoot, int mode) = 0;
    virtual RegionsModelRootItem *regionsModel() const = 0;
    // Short name and rich-text description of where the regions come from.
    virtual QString sourceName() const = 0;
    virtual QString sourceDescription() const = 0;
    virtual bool hasEnabledRegions() const = 0;
    // When true the builder calls categoriseMergedNode for every source node
    // it merges into a merged node: on the thread pool, for the tables of
    // several merged nodes at once.
    virtual bool categorisesMergedNodes() const = 0;
    // Adds a source node's region hits into the merged node's region tables;
    // keyAlreadyMerged tells whether a source node of the same call-site key
    // was merged there already. Does nothing here.
    virtual void categoriseMergedNode(HitCountsRuns &regionTableA, HitCountsRuns &regionTableB,
                                      const MultiSamplePSVModelItem *sourceNode, bool keyAlreadyMerged);
    // Gives every region a fresh colour from the code viewer's scheme, by
    // share, and ends with regionsDataChanged. The regions model and the
    // configuration sit above this folder, so the policies that own a
    // model implement it (RegionsFromFootprintCategorisationPolicy).
    virtual void resetRegionColours() = 0;

signals:
    void regionCategorisationChanged();
    void regionsDataChanged(RegionsModelRootItem *regions);
    void glyphColoursChanged();

protected:
    explicit RegionsCategorisationPolicy(const QSharedPointer<CategoryPhylum> &phylum);

private:
    QSharedPointer<CategoryPhylum> mPhylum;
};
