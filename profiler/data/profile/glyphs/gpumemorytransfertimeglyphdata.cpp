/*
 * Supplies the category family, copying and tooltip for glyphs of GPU memory transfers, leaving
 * bins and summing to the base class. The tooltip adds up the category shares over all windows and
 * states them as one percentage of the covered range.
 */
#include "profiler/data/profile/glyphs/gpumemorytransfertimeglyphdata.h"

#include "common/texthelpers.h"
#include "profiler/data/profile/orqnomenclature.h"
#include "profiler/gui/categories/categoryshares.h"
#include "profiler/gui/categories/gpumemorytransfercategoryphylum.h"
#include "profiler/gui/categories/timeglyphdatacategoryinfo.h"

namespace {

// %1 is the percentage, %2 the range term.
QString transferHeaderSentence(int site)
{
    // The markers are numbered the other way round from the CPU sentences: the percentage comes
    // first here, so the argument order in tooltip() must match.
    switch (site) {
    case TimeGlyphSiteLine:
        return GpuMemoryTransferTimeGlyphData::tr("%1% of the %2, memory transfers were active on this line.");
    case TimeGlyphSiteBlock:
        return GpuMemoryTransferTimeGlyphData::tr("%1% of the %2, memory transfers were active in this block.");
    case TimeGlyphSiteFunction:
        return GpuMemoryTransferTimeGlyphData::tr("%1% of the %2, memory transfers were active in this function.");
    case TimeGlyphSiteProgram:
        return GpuMemoryTransferTimeGlyphData::tr("%1% of the %2, memory transfers were active in this program.");
    default: return QString();
    }
}

} // namespace

const TimeGlyphDataCategoryInfo *GpuMemoryTransferTimeGlyphData::categoryInfo() const
{
    return GpuMemoryTransferTimeGlyphDataCategoryInfo::instance();
}

TimeGlyphData *GpuMemoryTransferTimeGlyphData::clone() const
{
    return new GpuMemoryTransferTimeGlyphData(*this);
}

const CategoryPhylum *GpuMemoryTransferTimeGlyphData::phylum() const
{
    return GpuMemoryTransferCategoryPhylum::instance();
}

QVariant GpuMemoryTransferTimeGlyphData::toVariant() const
{
    return QVariant::fromValue(*this);
}

QString GpuMemoryTransferTimeGlyphData::tooltip(const OrqNomenclature *nomenclature, int site) const
{
    CategoryShares shares;
    float covered = 0;
    // Without windows the range is 0 to -1; accumulateCategoryShares then sets covered to 0, and
    // the check below returns before dividing by it.
    accumulateCategoryShares(shares, *this, 0, binCount() - 1, &covered);
    if (covered <= 0)
        return QString();
    QString header = transferHeaderSentence(site);
    if (!header.isEmpty())
        header = header.arg(htmlBold(QString::number(shares.total() * 100.0 / covered, 'f', 2)),
                            rangeTerm(nomenclature));
    return htmlNoWrapParagraph(header);
}
