#pragma once

// The regions of a profile as a category family: one category per region
// label. Its colours and orders are set at run time; the colours live in the
// category information embedded here, which every regions glyph hands out.

#include "profiler/gui/categories/categoryphylum.h"
#include "profiler/gui/categories/timeglyphdatacategoryinfo.h"

#include <QHash>
#include <QSet>
#include <QSharedPointer>

class RegionsCategoryPhylum : public CategoryPhylum
{
public:
    // Formats are filled with the label at %1; an empty name or tool-tip
    // format gives the label itself, an empty description format no text.
    RegionsCategoryPhylum(const QSet<QString> &labels, const QString &nameFormat, const QString &toolTipFormat,
                          const QString &descriptionFormat);

    // Null for a label that was not in the set.
    CategoryRef categoryForLabel(const QString &label) const { return mCategoryByLabel.value(label); }
    QColor colour(CategoryRef category) const { return mGlyphInfo.colour(category); }
    void setColour(CategoryRef category, const QColor &colour) { mGlyphInfo.setColour(category, colour); }
    void setFixedColours(const QColor &background, const QColor &secondary);
    // The list becomes the categories, scaling order and display table; the
    // reversed list the glyph order (the last region is stacked first).
    void setRegionOrder(const CategoryList &order);
    const MutableTimeGlyphDataCategoryInfo *glyphInfo() const { return &mGlyphInfo; }

private:
    QHash<QString, CategoryRef> mCategoryByLabel;
    MutableTimeGlyphDataCategoryInfo mGlyphInfo;
};

using RegionsCategoryPhylumPtr = QSharedPointer<RegionsCategoryPhylum>;
