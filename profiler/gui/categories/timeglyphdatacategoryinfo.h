#pragma once

// How the categories of one kind of time glyph are drawn: the colour of each
// category in an ordinary and in a rescaled bin, the stacking order, the
// background and a secondary colour.

#include "profiler/gui/categories/categoryphylum.h"

#include <QColor>
#include <QHash>
#include <QPair>
#include <QVector>

namespace Scrivel {
class ColorScheme;
}

class TimeGlyphDataCategoryInfo
{
public:
    TimeGlyphDataCategoryInfo() = default;
    virtual ~TimeGlyphDataCategoryInfo();

    TimeGlyphDataCategoryInfo(const TimeGlyphDataCategoryInfo &) = delete;
    TimeGlyphDataCategoryInfo &operator=(const TimeGlyphDataCategoryInfo &) = delete;

    virtual bool isValidCategory(CategoryRef category) const { return category != nullptr; }
    virtual QColor colour(CategoryRef category) const = 0;
    virtual QColor rescaledColour(CategoryRef category) const = 0;
    // The categories it covers, in stacking order (a copy).
    virtual CategoryList glyphOrder() const = 0;
    virtual QColor backgroundColour() const;
    virtual QColor secondaryColour() const;
    virtual QColor displayColour(CategoryRef category) const;
    virtual QString colourName(CategoryRef category) const;
    // The colour of samples outside every category.
    virtual QColor baseColour() const;
    virtual QString baseColourName() const;
};

// Application activity of CPU threads. One per process.
class CpuTimeGlyphDataCategoryInfo : public TimeGlyphDataCategoryInfo
{
public:
    static CpuTimeGlyphDataCategoryInfo *instance();

    QColor colour(CategoryRef category) const override;
    QColor rescaledColour(CategoryRef category) const override;
    CategoryList glyphOrder() const override;
    QColor backgroundColour() const override { return mBackgroundColour; }
    QColor secondaryColour() const override { return mSecondaryColour; }

    // The category colours from the code viewer's colour scheme: a
    // category whose text style the scheme has takes the style's
    // foreground (its ordinary colour) and background (its rescaled
    // colour), each only when valid; every other category its defaults.
    // Style 51 gives the background and the sleeping colour, style 68 the
    // secondary colour.
    void setColourScheme(const Scrivel::ColorScheme &scheme);

    // The code viewer's text style of a category (38 when it has none).
    int textStyle(CategoryRef category) const;
    // The built-in colour (black, respectively red, for a category without one).
    QColor defaultColour(CategoryRef category, bool rescaled) const;

    CpuTimeGlyphDataCategoryInfo();

private:
    using ColourPair = QPair<CategoryRef, QColor>;
    static QColor findColour(const QVector<ColourPair> &list, CategoryRef category);

    QVector<ColourPair> mColours;
    QVector<ColourPair> mRescaledColours;
    QColor mSecondaryColour = QColor(200, 200, 200);
    QColor mBackgroundColour = QColor(240, 240, 240);
    QHash<CategoryRef, int> mTextStyles;
    QHash<CategoryRef, QColor> mDefaultColours;
    QHash<CategoryRef, QColor> mDefaultRescaledColours;
};

// GPU warp stall reasons. One per process.
class GpuTimeGlyphDataCategoryInfo : public TimeGlyphDataCategoryInfo
{
public:
    static const GpuTimeGlyphDataCategoryInfo *instance();

    QColor colour(CategoryRef category) const override;
    QColor rescaledColour(CategoryRef category) const override;
    CategoryList glyphOrder() const override;

    GpuTimeGlyphDataCategoryInfo();

private:
    QHash<CategoryRef, QColor> mColours;
};

// GPU memory transfers. One per process.
class GpuMemoryTransferTimeGlyphDataCategoryInfo : public TimeGlyphDataCategoryInfo
{
public:
    static const GpuMemoryTransferTimeGlyphDataCategoryInfo *instance();

    QColor colour(CategoryRef category) const override;
    QColor rescaledColour(CategoryRef category) const override;
    CategoryList glyphOrder() const override;

    GpuMemoryTransferTimeGlyphDataCategoryInfo();

private:
    QHash<CategoryRef, QColor> mColours;
};

// Colours set at run time (the regions). Nothing fills the rescaled colours.
class MutableTimeGlyphDataCategoryInfo : public TimeGlyphDataCategoryInfo
{
public:
    QColor colour(CategoryRef category) const override { return mColours.value(category); }
    QColor rescaledColour(CategoryRef category) const override { return mRescaledColours.value(category); }
    CategoryList glyphOrder() const override { return mGlyphOrder; }
    QColor backgroundColour() const override { return mBackgroundColour; }
    QColor secondaryColour() const override { return mSecondaryColour; }

    void setColour(CategoryRef category, const QColor &colour) { mColours.insert(category, colour); }
    void setGlyphOrder(const CategoryList &order) { mGlyphOrder = order; }
    void setBackgroundColour(const QColor &colour) { mBackgroundColour = colour; }
    void setSecondaryColour(const QColor &colour) { mSecondaryColour = colour; }

private:
    QHash<CategoryRef, QColor> mColours;
    QHash<CategoryRef, QColor> mRescaledColours;
    CategoryList mGlyphOrder;
    QColor mBackgroundColour;
    QColor mSecondaryColour;
};
