/*
 * Converts the stall-reason weights of GPU sample windows into category bins, sums glyphs, and
 * words their tooltips. binCapacity has to be set before windowBin is called, because it becomes
 * the maximum of the bin. The tooltip first gives the overall active share and then, if
 * hasWarpStalls is set, one line for each stall category with a share. That flag also picks
 * between the warp and the GPU wording of the header.
 */
#include "profiler/data/profile/glyphs/gputimeglyphdata.h"

#include "common/texthelpers.h"
#include "profiler/data/profile/orqnomenclature.h"
#include "profiler/gui/categories/categoryshares.h"
#include "profiler/gui/categories/gpustallreasoncategoryphylum.h"
#include "profiler/gui/categories/timeglyphdatacategoryinfo.h"

namespace {

// The header sentence of a GPU tooltip by site; %1 is the percentage, %2
// the range term.
QString gpuHeaderSentence(int site, bool warps)
{
    // Each site needs both wordings, and they are whole sentences so that translators can order
    // the words freely.
    switch (site) {
    case TimeGlyphSiteLine:
        return warps ? GpuTimeGlyphData::tr("%1% of the %2, warps were active on this line.")
                     : GpuTimeGlyphData::tr("%1% of the %2, GPU was active on this line.");
    case TimeGlyphSiteBlock:
        return warps ? GpuTimeGlyphData::tr("%1% of the %2, warps were active in this block.")
                     : GpuTimeGlyphData::tr("%1% of the %2, GPU was active in this block.");
    case TimeGlyphSiteFunction:
        return warps ? GpuTimeGlyphData::tr("%1% of the %2, warps were active for this kernel.")
                     : GpuTimeGlyphData::tr("%1% of the %2, GPU was active in this kernel.");
    case TimeGlyphSiteProgram:
        return warps ? GpuTimeGlyphData::tr("%1% of the %2, warps were active.")
                     : GpuTimeGlyphData::tr("%1% of the %2, GPU was active.");
    default: return QString();
    }
}

} // namespace

GpuTimeGlyphData::GpuTimeGlyphData(bool hasWarpStalls)
    : hasWarpStalls(hasWarpStalls)
{
}

const TimeGlyphDataCategoryInfo *GpuTimeGlyphData::categoryInfo() const
{
    return GpuTimeGlyphDataCategoryInfo::instance();
}

TimeGlyphData *GpuTimeGlyphData::clone() const
{
    return new GpuTimeGlyphData(*this);
}

const CategoryPhylum *GpuTimeGlyphData::phylum() const
{
    return GpuStallReasonCategoryPhylum::instance();
}

QVariant GpuTimeGlyphData::toVariant() const
{
    return QVariant::fromValue(*this);
}

void GpuTimeGlyphData::add(const GpuTimeGlyphData &other)
{
    // The base add returns early when either glyph is empty, but the capacity is summed
    // regardless: 4 and 8 give 12 even if one has no samples. hasWarpStalls stays as it was in
    // this glyph.
    TimeGlyphData::add(other);
    binCapacity += other.binCapacity;
}

TimeGlyphBin GpuTimeGlyphData::windowBin(const QMap<GpuProfilerStallReason, double> &stallWeights) const
{
    if (stallWeights.isEmpty())
        return TimeGlyphBin();
    const GpuStallReasonCategoryPhylum *reasons = GpuStallReasonCategoryPhylum::instance();
    QMap<CategoryRef, float> hits;
    // Several reasons may fall into one category, so weights are added, not assigned: 2.5 and 1.5
    // under the same category make 4. A new key starts at 0.
    for (auto it = stallWeights.cbegin(); it != stallWeights.cend(); ++it)
        hits[reasons->categoryForReason(it.key())] += float(it.value());
    // The last argument is the rescaled flag; bins made here do not carry it.
    return TimeGlyphBin(hits, float(binCapacity), false);
}

QString GpuTimeGlyphData::tooltip(const OrqNomenclature *nomenclature, int site) const
{
    CategoryShares shares;
    float covered = 0;
    // Covers every window. The same covered amount divides the header and each stall line, so
    // their percentages can be compared directly.
    accumulateCategoryShares(shares, *this, 0, binCount() - 1, &covered);
    if (covered <= 0)
        return QString();
    const QString term = rangeTerm(nomenclature);
    QString header = gpuHeaderSentence(site, hasWarpStalls);
    if (!header.isEmpty())
        header = header.arg(htmlBold(QString::number(shares.total() * 100.0 / covered, 'f', 2)), term);

    QStringList stalls;
    if (hasWarpStalls) {
        const TimeGlyphDataCategoryInfo *info = categoryInfo();
        // The display table sets the order of the lines, and its null entries are skipped.
        for (CategoryRef category : phylum()->displayTable()) {
            if (!category)
                continue;
            const double value = shares.share(category) * 100.0 / covered;
            // Tested before rounding, so a tiny share can still be listed as "0.00".
            if (value > 0)
                stalls << tr("<font color=%1>%2</font>% of the %3, warps were %4")
                              .arg(info->colourName(category), htmlBold(QString::number(value, 'f', 2)), term,
                                   categorySentence(category));
        }
    }
    return htmlNoWrapParagraph(header) + htmlNoWrapParagraph(stalls.join(QStringLiteral("<br/>")));
}

QString GpuTimeGlyphData::shareSummary(bool asTable, int firstBin, int lastBin) const
{
    return groupedShareSummary(asTable, firstBin, lastBin, false);
}
