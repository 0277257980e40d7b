/*
 * Turns the hit counts of sample windows into bins of application categories, sums glyphs, and
 * words their tooltips. windowBin does its work on a flat bin, and the overload returning a
 * TimeGlyphBin converts that result to a map. The window bins, totals and expected samples live in
 * the base class, while the child and self samples and the thread kind are kept here, so add has
 * to update both sets. The tooltip puts this class's two header shares in front of the base text.
 */
#include "profiler/data/profile/glyphs/cputimeglyphdata.h"

#include "profiler/data/profile/orqnomenclature.h"
#include "profiler/gui/categories/applicationactivitycategoryphylum.h"
#include "profiler/gui/categories/hitcountsscaling.h"
#include "profiler/gui/categories/hitcounts.h"
#include "profiler/gui/categories/timeglyphdatacategoryinfo.h"

namespace {

// The two header sentences of a CPU tooltip by site; %1 is the time term,
// %2 the percentage.
QString cpuChildSentence(int site)
{
    // arg() fills the lowest-numbered marker first, so the tooltip's single arg(term) takes %1 and
    // leaves %2 for the percentage. Translations may reorder the markers but must keep their
    // numbers.
    switch (site) {
    case TimeGlyphSiteLine: return CpuTimeGlyphData::tr("%2% of %1 in functions called from this line");
    case TimeGlyphSiteBlock: return CpuTimeGlyphData::tr("%2% of %1 in functions called from this block");
    case TimeGlyphSiteFunction: return CpuTimeGlyphData::tr("%2% of %1 in functions called from this function");
    case TimeGlyphSiteProgram: return CpuTimeGlyphData::tr("%2% of %1 in functions called in this program");
    default: return QString();
    }
}

QString cpuSelfSentence(int site)
{
    switch (site) {
    case TimeGlyphSiteLine: return CpuTimeGlyphData::tr("%2% of %1 executing instructions on this line");
    case TimeGlyphSiteBlock: return CpuTimeGlyphData::tr("%2% of %1 executing instructions in this block");
    case TimeGlyphSiteFunction: return CpuTimeGlyphData::tr("%2% of %1 executing instructions in this function");
    case TimeGlyphSiteProgram: return CpuTimeGlyphData::tr("%2% of %1 executing instructions in this program");
    default: return QString();
    }
}

} // namespace

const TimeGlyphDataCategoryInfo *CpuTimeGlyphData::categoryInfo() const
{
    return CpuTimeGlyphDataCategoryInfo::instance();
}

TimeGlyphData *CpuTimeGlyphData::clone() const
{
    // The copy constructor carries over the fields of this class as well; the caller owns the new
    // object.
    return new CpuTimeGlyphData(*this);
}

const CategoryPhylum *CpuTimeGlyphData::phylum() const
{
    return ApplicationActivityCategoryPhylum::instance();
}

QVariant CpuTimeGlyphData::toVariant() const
{
    return QVariant::fromValue(*this);
}

void CpuTimeGlyphData::add(const CpuTimeGlyphData &other)
{
    // The whole object is assigned because the base add would copy only expected samples, totals
    // and bins, losing the scope, thread kind and sample counts.
    if (isEmpty()) {
        *this = other;
        return;
    }
    // Leaving here keeps an empty glyph's thread kind from turning this one into a mixed glyph.
    if (other.isEmpty())
        return;
    TimeGlyphData::add(other);
    // Mixed is final while the glyph has content: kinds 1 and 2 give 0, and adding another 1 still
    // leaves 0.
    if (threadKind != other.threadKind)
        threadKind = 0;
    childSamples += other.childSamples;
    selfSamples += other.selfSamples;
}

TimeGlyphBin CpuTimeGlyphData::windowBin(const HitCounts &counts, const HitCountsScaling &weights, bool inclusive)
{
    FlatTimeGlyphBin made;
    if (!windowBin(counts, weights, inclusive, made)) {
        TimeGlyphBin bin;
        // Even a null bin keeps the window's rescaled flag here, whereas the flat overload leaves
        // its bin cleared.
        bin.rescaled = weights.rescaling;
        return bin;
    }
    return TimeGlyphBin(made.valueMap(), made.total, made.rescaled);
}

bool CpuTimeGlyphData::windowBin(const HitCounts &counts, const HitCountsScaling &weights, bool inclusive,
                                 FlatTimeGlyphBin &bin)
{
    // The caller may reuse one bin for many windows, so the previous contents go before any early
    // return.
    bin.clear();
    if (weights.maxHits == 0 || counts.isEmpty())
        return false;
    // Sleeping samples of a category that does not count them as its time
    // are shown as unspecified sleeping.
    const CategoryRef sleeping = ApplicationActivityCategoryPhylum::instance()->unspecifiedSleeping;
    // The third argument asks for the node's own samples only, hence the negation of inclusive.
    counts.addBinShares(weights, sleeping, !inclusive, bin);
    bin.total = float(weights.maxHits);
    bin.rescaled = weights.rescaling;
    bin.empty = false;
    return true;
}

QString CpuTimeGlyphData::tooltip(const OrqNomenclature *nomenclature, int site) const
{
    if (expectedSamples <= 0)
        return QString();
    QString text;
    const QString child = cpuChildSentence(site);
    // Testing one sentence covers both, because the two switches handle the same sites. For
    // another site the header shares are left out and the rest of the tooltip still appears.
    if (!child.isEmpty()) {
        const QString term = timeTerm(nomenclature);
        text += formatShare(childSamples, child.arg(term), QString());
        text += formatShare(selfSamples, cpuSelfSentence(site).arg(term), QString());
    }
    text += TimeGlyphData::tooltip(nomenclature, site);
    text += rescalingNote();
    return startParagraph(text);
}

QString CpuTimeGlyphData::shareSummary(bool asTable, int firstBin, int lastBin) const
{
    return groupedShareSummary(asTable, firstBin, lastBin, true);
}
