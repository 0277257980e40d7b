#pragma once

// Per-category sums of a glyph's bins over a range, and the coloured segments
// of one painted glyph column taken from them.

#include "profiler/gui/categories/categoryphylum.h"
#include "profiler/gui/categories/timeglyphbin.h"

#include <QColor>
#include <QPair>
#include <QVector>

class TimeGlyphDataCategoryInfo;

// One stop of a glyph column: a colour and a height in pixels from the base.
struct GlyphColourStop
{
    QColor colour;
    int height = 0;
};

class CategoryShares
{
public:
    using Entry = QPair<CategoryRef, float>;

    void add(CategoryRef category, float value);
    // The entry's value, 0 without one.
    float share(CategoryRef category) const;
    bool contains(CategoryRef category) const;
    bool isEmpty() const { return mEntries.isEmpty(); }
    // The entries ordered by category reference (a map's order).
    const QVector<Entry> &entries() const { return mEntries; }
    // All entries added in that order, in single precision.
    float total() const;

    // Sums bins firstBin..lastBin (lastBin -1: the last bin) of a glyph given
    // by its parts: its bins, bin count, expected samples and the category
    // information of its kind. Only non-empty bins are visited; every
    // category of the information gets an entry once one bin is. rangeTotal,
    // when given, receives expectedSamples × (bins in range ÷ binCount).
    static void accumulate(CategoryShares &shares, const TimeGlyphBins &bins, int binCount, qint64 expectedSamples,
                           const TimeGlyphDataCategoryInfo *info, int firstBin, int lastBin,
                           float *rangeTotal = nullptr);

    // The stops of a column of the given height whose full extent stands for
    // total; rescaled colours when a rescaled bin was summed. The list is
    // cleared, not reallocated.
    void colourStops(QVector<GlyphColourStop> &stops, int height, float total,
                     const TimeGlyphDataCategoryInfo *info) const;

    // Set when a summed bin was rescaled.
    bool rescaled = false;

private:
    // A category of an information's list, with the entry it adds to and
    // how often the list names it.
    struct ListedCategory
    {
        CategoryRef category = nullptr;
        int entry = 0;
        int times = 1;
    };

    // The index of a category's entry, created at 0 when missing.
    int entryIndex(CategoryRef category);
    void mergeEntries(QVector<ListedCategory> &listed);

    // Sorted by reference, one entry a category: a map without a node per
    // entry, since a painted glyph makes one record per pixel column.
    QVector<Entry> mEntries;
};
