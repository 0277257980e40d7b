#pragma once

// The time glyph of the regions categorisation: per sample window, the
// node's samples in each selected region. The regions family is made per
// profile and selection, so the glyph shares a reference to the one it was
// built with. Region names come from the profile and are escaped before
// they go into rich text.

#include "profiler/data/profile/glyphs/timeglyphdata.h"

#include <QDebug>
#include <QMetaType>
#include <QSharedPointer>

class FlatTimeGlyphBin;
class HitCountsScaling;
class RegionsCategoryPhylum;
class HitCounts;

class RegionsTimeGlyphData : public TimeGlyphData
{
    Q_DECLARE_TR_FUNCTIONS(RegionsTimeGlyphData)

public:
    RegionsTimeGlyphData() = default;
    explicit RegionsTimeGlyphData(const QSharedPointer<RegionsCategoryPhylum> &regionsPhylum);

    // The regions family's own category information; null without a family.
    const TimeGlyphDataCategoryInfo *categoryInfo() const override;
    TimeGlyphData *clone() const override;
    QString shareSummary(bool asTable, int firstBin = 0, int lastBin = -1) const override;
    QString tooltip(const OrqNomenclature *nomenclature, int site) const override;
    // The regions family; may be null.
    const CategoryPhylum *phylum() const override;
    virtual QVariant toVariant() const;

    // A glyph without a family takes the other's, then the base add.
    void add(const RegionsTimeGlyphData &other);

    // The thread scope the glyph was built for.
    quint32 scope = 0;
    // The regions family whose categories key the bins' hits.
    QSharedPointer<RegionsCategoryPhylum> regionsPhylum;

protected:
    QString categoryLabel(CategoryRef category) const override;
};

Q_DECLARE_METATYPE(RegionsTimeGlyphData)

// The per-window callback of the regions glyph builders: merges into the bin
// the window's region counts weighted by the window's weights; a window
// without counts or without capacity leaves the bin as it is.
void regionsWindowFiller(TimeGlyphBin &bin, const HitCounts &regionCounts, const HitCountsScaling &weights);
// The bin the filler merges in, without a map; false when it merges none
// (`bin` then empty).
bool regionsWindowBin(const HitCounts &regionCounts, const HitCountsScaling &weights, FlatTimeGlyphBin &bin);

// "RegionsTimeGlyphData(" expectedSamples "," total of totals ")".
QDebug operator<<(QDebug debug, const RegionsTimeGlyphData &glyph);
