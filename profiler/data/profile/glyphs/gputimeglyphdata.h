#pragma once

// The time glyph of a node of the merged GPU kernel tree: warp stall
// reasons per sample window.

#include "profiler/data/gpuprofilerstallreason.h"
#include "profiler/data/profile/glyphs/timeglyphdata.h"

#include <QMap>
#include <QMetaType>

class GpuTimeGlyphData : public TimeGlyphData
{
    Q_DECLARE_TR_FUNCTIONS(GpuTimeGlyphData)

public:
    explicit GpuTimeGlyphData(bool hasWarpStalls = true);

    const TimeGlyphDataCategoryInfo *categoryInfo() const override;
    TimeGlyphData *clone() const override;
    QString shareSummary(bool asTable, int firstBin = 0, int lastBin = -1) const override;
    QString tooltip(const OrqNomenclature *nomenclature, int site) const override;
    const CategoryPhylum *phylum() const override;
    virtual QVariant toVariant() const;

    // The base add, then binCount grows by the other's in every case.
    void add(const GpuTimeGlyphData &other);

    // The bin of one window from the node's stall-reason weights: each
    // weight under its reason's category, binCapacity as the maximum; an
    // empty map gives a null bin.
    TimeGlyphBin windowBin(const QMap<GpuProfilerStallReason, double> &stallWeights) const;

    // The samples one bin can hold (the tree's process count).
    qint64 binCapacity = 0;
    // The tooltips speak of warps and list stall reasons; else of GPU
    // activity only.
    bool hasWarpStalls = true;
};

Q_DECLARE_METATYPE(GpuTimeGlyphData)
