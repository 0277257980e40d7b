#pragma once

// The time glyph of a node of the merged GPU memory-transfer tree: one
// category, memory transfer, per sample window.

#include "profiler/data/profile/glyphs/timeglyphdata.h"

#include <QMetaType>

class GpuMemoryTransferTimeGlyphData : public TimeGlyphData
{
    Q_DECLARE_TR_FUNCTIONS(GpuMemoryTransferTimeGlyphData)

public:
    GpuMemoryTransferTimeGlyphData() = default;

    const TimeGlyphDataCategoryInfo *categoryInfo() const override;
    TimeGlyphData *clone() const override;
    QString tooltip(const OrqNomenclature *nomenclature, int site) const override;
    const CategoryPhylum *phylum() const override;
    virtual QVariant toVariant() const;
};

Q_DECLARE_METATYPE(GpuMemoryTransferTimeGlyphData)
