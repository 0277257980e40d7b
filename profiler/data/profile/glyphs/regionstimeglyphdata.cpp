#include "profiler/data/profile/glyphs/regionstimeglyphdata.h"

#include "common/texthelpers.h"
#include "profiler/data/profile/orqnomenclature.h"
#include "profiler/gui/categories/categoryshares.h"
#include "profiler/gui/categories/hitcountsscaling.h"
#include "profiler/gui/categories/hitcounts.h"
#include "profiler/gui/categories/regionscategoryphylum.h"

namespace {

// %1 is the time term, %2 the percentage.
QString regionsHeaderSentence(int site)
{
    switch (site) {
    case TimeGlyphSiteLine:
        return RegionsTimeGlyphData::tr("%2% of %1 in a selected region when this line was sampled");
    case TimeGlyphSiteBlock:
        return RegionsTimeGlyphData::tr("%2% of %1 in a selected region when this block was sampled");
    case TimeGlyphSiteFunction:
        return RegionsTimeGlyphData::tr("%2% of %1 in a selected region when this function was sampled");
    case TimeGlyphSiteProgram:
        return RegionsTimeGlyphData::tr("%2% of %1 in a selected region when this program was sampled");
    default: return QString();
    }
}

// Some entry, active or sleeping, has a category and a count above 0.
bool hasRegionHits(const HitCounts &counts)
{
    for (const HitCountList *list : {&counts.mActiveSelfAndChildHits, &counts.mSleepingSelfAndChildHits})
        for (const HitCountList::Entry &entry : list->entries())
            if (entry.first && entry.second > 0)
                return true;
    return false;
}

// Escaped, with "%" written as a character reference so that no later
// placeholder fill reads it.
QString glyphRichText(const QString &plain)
{
    return htmlEscape(plain).replace(QLatin1Char('%'), QLatin1String("&#37;"));
}

} // namespace

RegionsTimeGlyphData::RegionsTimeGlyphData(const QSharedPointer<RegionsCategoryPhylum> &regionsPhylum)
    : regionsPhylum(regionsPhylum)
{
}

const TimeGlyphDataCategoryInfo *RegionsTimeGlyphData::categoryInfo() const
{
    return regionsPhylum ? regionsPhylum->glyphInfo() : nullptr;
}

TimeGlyphData *RegionsTimeGlyphData::clone() const
{
    return new RegionsTimeGlyphData(*this);
}

const CategoryPhylum *RegionsTimeGlyphData::phylum() const
{
    return regionsPhylum.data();
}

QVariant RegionsTimeGlyphData::toVariant() const
{
    return QVariant::fromValue(*this);
}

void RegionsTimeGlyphData::add(const RegionsTimeGlyphData &other)
{
    if (!regionsPhylum)
        regionsPhylum = other.regionsPhylum;
    TimeGlyphData::add(other);
}

// A region category's name (its label in share summaries) is the region's
// label as the profile gave it, a region, footprint or function name such
// as "operator<": plain text, escaped here. Its description, the phrase of
// the tooltip sentences, is rich text with the label already escaped.
QString RegionsTimeGlyphData::categoryLabel(CategoryRef category) const
{
    return glyphRichText(TimeGlyphData::categoryLabel(category));
}

QString RegionsTimeGlyphData::shareSummary(bool asTable, int firstBin, int lastBin) const
{
    if (!regionsPhylum)
        return QString();
    return groupedShareSummary(asTable, firstBin, lastBin, true);
}

QString RegionsTimeGlyphData::tooltip(const OrqNomenclature *nomenclature, int site) const
{
    if (!regionsPhylum || expectedSamples <= 0)
        return QString();
    CategoryShares shares;
    float covered = 0;
    accumulateCategoryShares(shares, *this, 0, binCount() - 1, &covered);
    if (covered <= 0)
        return QString();
    QString text;
    const QString header = regionsHeaderSentence(site);
    if (!header.isEmpty())
        text += formatShare(shares.total(), header.arg(timeTerm(nomenclature)), QString());
    text += TimeGlyphData::tooltip(nomenclature, site);
    text += rescalingNote();
    return startParagraph(text);
}

bool regionsWindowBin(const HitCounts &regionCounts, const HitCountsScaling &weights, FlatTimeGlyphBin &bin)
{
    bin.clear();
    if (!hasRegionHits(regionCounts) || weights.maxHits == 0)
        return false;
    regionCounts.addBinShares(weights, nullptr, false, bin);
    bin.total = float(weights.maxHits);
    bin.rescaled = weights.rescaling;
    bin.empty = false;
    return true;
}

void regionsWindowFiller(TimeGlyphBin &bin, const HitCounts &regionCounts, const HitCountsScaling &weights)
{
    FlatTimeGlyphBin made;
    if (regionsWindowBin(regionCounts, weights, made))
        bin.merge(made);
}

QDebug operator<<(QDebug debug, const RegionsTimeGlyphData &glyph)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "RegionsTimeGlyphData(" << glyph.expectedSamples << "," << glyph.totals.sumOfValues() << ")";
    return debug;
}
