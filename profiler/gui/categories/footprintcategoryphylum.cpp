/*
 * Turns a table of footprints into one category each and keeps maps between hash, category and
 * labels. The base constructor builds the records from the table first; the body then walks the
 * same table again and pairs entries with categories by position. The queries afterwards are plain
 * hash lookups that insert nothing.
 */
#include "profiler/gui/categories/footprintcategoryphylum.h"

#include "common/texthelpers.h"

#include <QObject>
#include <QSet>

#include <algorithm>

namespace {

QString footprintKeyText(quint64 footprint)
{
    // Lower-case hex without prefix or padding: 255 becomes "ff".
    return QString::number(footprint, 16);
}

std::vector<Category> footprintCategories(const FootprintHashTable &footprints)
{
    std::vector<Category> list;
    list.reserve(std::size_t(footprints.size()));
    for (auto it = footprints.cbegin(); it != footprints.cend(); ++it) {
        const QString hex = footprintKeyText(it.key());
        const QString joined = it.value().join(QLatin1Char(','));
        // The labels come from the profiled program; the tool tip and the
        // description are rich text.
        const QString escaped = htmlEscape(joined);
        // The hash is the key, so footprints whose labels join to the same text still differ. The
        // two-argument arg() substitutes in one pass, so a "%2" inside a label stays as it is.
        list.emplace_back(hex, joined, joined, QObject::tr("%1 (hex hash %2)").arg(escaped, hex),
                          QObject::tr("The sequence of region labels: <tt>%1</tt>").arg(escaped), 0);
    }
    return list;
}

} // namespace

FootprintCategoryPhylum::FootprintCategoryPhylum(const FootprintHashTable &footprints)
    : CategoryPhylum({}, footprintCategories(footprints))
{
    // The categories were built in the table's iteration order, so the i-th
    // entry is the i-th category.
    int index = 0;
    // Points at the table's own lists, which outlive this constructor call.
    QVector<const QStringList *> byLength;
    for (auto it = footprints.cbegin(); it != footprints.cend(); ++it, ++index) {
        const CategoryRef category = categories().at(index);
        mCategoryByFootprint.insert(it.key(), category);
        mFootprintByCategory.insert(category, it.key());
        mLabelsByCategory.insert(category, it.value());
        byLength.append(&it.value());
    }
    // Being stable, the sort keeps table order among equal lengths. Footprints (a, b) and (b) give
    // the region labels b, a.
    std::stable_sort(byLength.begin(), byLength.end(),
                     [](const QStringList *a, const QStringList *b) { return a->size() < b->size(); });
    QSet<QString> seen;
    for (const QStringList *labels : byLength) {
        for (const QString &label : *labels) {
            if (!seen.contains(label)) {
                seen.insert(label);
                mRegionLabels.append(label);
            }
        }
    }
}

CategoryRef FootprintCategoryPhylum::categoryForFootprint(quint64 footprint) const
{
    return mCategoryByFootprint.value(footprint);
}

QStringList FootprintCategoryPhylum::labelsOf(CategoryRef category) const
{
    return mLabelsByCategory.value(category);
}

quint64 FootprintCategoryPhylum::footprintOf(CategoryRef category) const
{
    // A result of 0 is ambiguous if the table itself holds a footprint with hash 0.
    return mFootprintByCategory.value(category, 0);
}
