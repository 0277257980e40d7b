#pragma once

// The time glyph of a stack-tree node, a source line or a region: per sample
// window of a range, how many of the node's samples fell into each activity
// category. A glyph is a plain value: built once by a merged tree, then
// copied into item-data roles, hashes and delegates, summed over lines and
// rows with add(), painted and explained in tooltips.
//
// The bins are stored sparsely in runs of consecutive windows and their
// per-category maps are implicitly shared, so a copy costs no bin data until
// one side changes.

#include "profiler/data/windowruns.h"
#include "profiler/gui/categories/categoryphylum.h"
#include "profiler/gui/categories/timeglyphbin.h"

#include <QCoreApplication>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>

class CategoryShares;
class OrqNomenclature;
class TimeGlyphDataCategoryInfo;

// Where a glyph is shown; it chooses the header sentences of its tooltip.
enum TimeGlyphSite : int {
    TimeGlyphSiteLine = 0,
    TimeGlyphSiteBlock = 1,
    TimeGlyphSiteFunction = 2, // a kernel for GPU glyphs
    TimeGlyphSiteProgram = 3,
    TimeGlyphSiteNone = 4, // no header sentences
};

class TimeGlyphData
{
    Q_DECLARE_TR_FUNCTIONS(TimeGlyphData)

public:
    typedef TimeGlyphBins Bins;

    TimeGlyphData() = default;
    TimeGlyphData(const TimeGlyphData &other) = default;
    TimeGlyphData &operator=(const TimeGlyphData &other) = default;
    virtual ~TimeGlyphData();

    // The category information (colours, glyph order) and the category
    // family of the glyph's kind.
    virtual const TimeGlyphDataCategoryInfo *categoryInfo() const = 0;
    // A heap copy of the same kind, owned by the caller.
    virtual TimeGlyphData *clone() const = 0;
    // The category shares of bins firstBin .. lastBin (-1: the last bin) as
    // rich text, inline or as table rows; empty for kinds without one.
    virtual QString shareSummary(bool asTable, int firstBin = 0, int lastBin = -1) const;
    // The glyph's rich-text tooltip; the nomenclature may be null.
    virtual QString tooltip(const OrqNomenclature *nomenclature, int site) const;
    // Stored bins that were rescaled and hold samples.
    virtual int rescaledBinCount() const;
    // True when the node's share of the range is below the profiler's
    // insignificant-node threshold (always for null totals).
    virtual bool isInsignificant() const;
    virtual const CategoryPhylum *phylum() const = 0;
    // One tooltip line: the share value / expectedSamples as a bold
    // percentage filling the lowest open placeholder of the rich text;
    // empty for a value of 0 or less.
    virtual QString formatShare(double value, const QString &text, const QString &colour) const;
    // The tooltip lines of one category (and of its group the first time
    // the group is met).
    virtual QStringList categoryLines(CategoryRef category, QSet<const CategoryGroup *> &shownGroups,
                                      const OrqNomenclature *nomenclature) const;

    // The same test against a given threshold (a fraction of 0 to 1).
    bool isInsignificant(double threshold) const;

    bool isEmpty() const;
    int binCount() const;

    // Accumulates another glyph of the same kind into this one: an empty
    // glyph takes the other whole; otherwise the other's bins are merged in
    // window by window and expectedSamples and the window count stay.
    void add(const TimeGlyphData &other);

    // Sets totals to the summing accumulation of every stored bin, starting
    // from the null bin (the builders' last step).
    void updateTotals();

    // The denominator of every percentage: the samples the node could have
    // received over the whole range; 0 means no data.
    qint64 expectedSamples = 0;
    // The whole range in one bin.
    TimeGlyphBin totals;
    // One bin per sample window of the range.
    Bins bins;

protected:
    // The base tooltip: the category lines over the phylum's display table.
    QString categoryTooltip(const OrqNomenclature *nomenclature) const;
    // The share summary of the CPU and regions glyphs over a display table
    // (groups listed once); GPU glyphs pass withGroups false.
    QString groupedShareSummary(bool asTable, int firstBin, int lastBin, bool withGroups) const;
    // The rescaling note of the CPU and regions tooltips ("" without
    // rescaled bins).
    QString rescalingNote() const;
    // A tooltip's leading "<br/>" becomes a paragraph that keeps its spaces.
    static QString startParagraph(const QString &text);

    // The texts of a category and of a group as rich text: the sentence
    // phrase and the label. The fixed families' texts are the program's own
    // rich text; a family made from a profile's names escapes them.
    virtual QString categorySentence(CategoryRef category) const;
    virtual QString categoryLabel(CategoryRef category) const;
    virtual QString groupSentence(const CategoryGroup *group) const;
    virtual QString groupLabel(const CategoryGroup *group) const;

    // The word for the measured quantity: the nomenclature's time or range
    // term, or "time" without one.
    static QString timeTerm(const OrqNomenclature *nomenclature);
    static QString rangeTerm(const OrqNomenclature *nomenclature);

private:
    void mergeBins(const Bins &other);
};

// The category shares of a glyph's bins firstBin .. lastBin (-1: the last
// bin), summed per category of the glyph's category information; covered,
// when given, receives expectedSamples x (bins in the range / binCount).
void accumulateCategoryShares(CategoryShares &shares, const TimeGlyphData &glyph, int firstBin, int lastBin,
                              float *covered = nullptr);
