/*
 * Turns a set of region labels into categories, with a lookup by label and a colour store beside
 * them. The constructor makes the categories; later calls set their order and colours. A new order
 * has to reach both the base class and the embedded colour information, as both are given the
 * glyph order.
 */
#include "profiler/gui/categories/regionscategoryphylum.h"

#include "common/texthelpers.h"

#include <QRegExp>

#include <algorithm>

namespace {

QString filledOr(const QString &format, const QString &label, const QString &fallback)
{
    // One arg() call fills the format, so a label that itself contains %1 is not filled again.
    return format.isEmpty() ? fallback : format.arg(label, 0, QLatin1Char(' '));
}

QString regionId(const QString &label)
{
    QString id = label;
    // Spaces are turned first, or the next step would strip them: "my loop<int>" gives
    // "my_loopint".
    id.replace(QLatin1Char(' '), QLatin1Char('_'));
    id.remove(QRegExp(QStringLiteral("[^0-9a-zA-Z_]")));
    return id;
}

std::vector<Category> regionCategories(const QSet<QString> &labels, const QString &nameFormat,
                                       const QString &toolTipFormat, const QString &descriptionFormat)
{
    std::vector<Category> list;
    list.reserve(std::size_t(labels.size()));
    // A QSet has no defined order, so the categories have none to rely on until setRegionOrder()
    // is called.
    for (const QString &label : labels) {
        // Labels come from the profiled program; the tool tip and the
        // description are rich text.
        const QString escaped = htmlEscape(label);
        list.emplace_back(label, regionId(label), filledOr(nameFormat, label, label),
                          filledOr(toolTipFormat, escaped, escaped), filledOr(descriptionFormat, escaped, QString()),
                          Category::CountsSleepingSamples);
    }
    return list;
}

} // namespace

RegionsCategoryPhylum::RegionsCategoryPhylum(const QSet<QString> &labels, const QString &nameFormat,
                                             const QString &toolTipFormat, const QString &descriptionFormat)
    : CategoryPhylum({}, regionCategories(labels, nameFormat, toolTipFormat, descriptionFormat))
{
    for (CategoryRef category : categories())
        mCategoryByLabel.insert(category->key(), category);
    mGlyphInfo.setGlyphOrder(glyphOrder());
}

void RegionsCategoryPhylum::setFixedColours(const QColor &background, const QColor &secondary)
{
    mGlyphInfo.setBackgroundColour(background);
    mGlyphInfo.setSecondaryColour(secondary);
}

void RegionsCategoryPhylum::setRegionOrder(const CategoryList &order)
{
    setCategories(order);
    setScalingOrder(order);
    setDisplayTable(order);
    // Regions A, B, C give the glyph order C, B, A.
    CategoryList reversed = order;
    std::reverse(reversed.begin(), reversed.end());
    setGlyphOrder(reversed);
    mGlyphInfo.setGlyphOrder(reversed);
}
