/*
 * Sums the bins of a glyph per category and turns the sums into the colour stops of a painted
 * column. The sums live in a vector sorted by category address, which lets single lookups use a
 * binary search and lets accumulate walk entries, listed categories and bin values side by side.
 * accumulate first gives each listed category an entry through mergeEntries, then adds the bins by
 * index. colourStops reads the result in glyph order, with the rescaled flag choosing the palette.
 */
#include "profiler/gui/categories/categoryshares.h"

#include "profiler/gui/categories/timeglyphdatacategoryinfo.h"

#include <algorithm>
#include <functional>

namespace {

bool entryBefore(const CategoryShares::Entry &entry, CategoryRef category)
{
    return std::less<CategoryRef>()(entry.first, category);
}

} // namespace

int CategoryShares::entryIndex(CategoryRef category)
{
    const auto at = std::lower_bound(mEntries.begin(), mEntries.end(), category, entryBefore);
    if (at != mEntries.end() && at->first == category)
        return int(at - mEntries.begin());
    // The search stopped at the first entry not before the category, so inserting there keeps the
    // list sorted. Indexes taken earlier for later entries shift by one.
    const int index = int(at - mEntries.begin());
    mEntries.insert(index, Entry(category, 0.0f));
    return index;
}

void CategoryShares::add(CategoryRef category, float value)
{
    mEntries[entryIndex(category)].second += value;
}

float CategoryShares::share(CategoryRef category) const
{
    const auto at = std::lower_bound(mEntries.cbegin(), mEntries.cend(), category, entryBefore);
    return at != mEntries.cend() && at->first == category ? at->second : 0.0f;
}

bool CategoryShares::contains(CategoryRef category) const
{
    const auto at = std::lower_bound(mEntries.cbegin(), mEntries.cend(), category, entryBefore);
    return at != mEntries.cend() && at->first == category;
}

float CategoryShares::total() const
{
    float sum = 0;
    for (const Entry &entry : mEntries)
        sum += entry.second;
    return sum;
}

// Both lists are sorted by reference: one merge gives every listed category
// its entry (created at 0) and tells where it is.
void CategoryShares::mergeEntries(QVector<ListedCategory> &listed)
{
    QVector<Entry> merged;
    merged.reserve(mEntries.size() + listed.size());
    int e = 0;
    for (ListedCategory &category : listed) {
        while (e < mEntries.size() && std::less<CategoryRef>()(mEntries.at(e).first, category.category))
            merged.append(mEntries.at(e++));
        if (e < mEntries.size() && mEntries.at(e).first == category.category)
            merged.append(mEntries.at(e++));
        else
            merged.append(Entry(category.category, 0.0f));
        category.entry = merged.size() - 1;
    }
    while (e < mEntries.size())
        merged.append(mEntries.at(e++));
    mEntries.swap(merged);
}

void CategoryShares::accumulate(CategoryShares &shares, const TimeGlyphBins &bins, int binCount,
                                qint64 expectedSamples, const TimeGlyphDataCategoryInfo *info, int firstBin,
                                int lastBin, float *rangeTotal)
{
    // The default has to be resolved before the range total and the loop bound use it.
    if (lastBin == -1)
        lastBin = binCount - 1;
    // A glyph without bins covers nothing (rather than a NaN share).
    if (rangeTotal)
        *rangeTotal = binCount > 0 ? float(expectedSamples) * (float(lastBin - firstBin + 1) / float(binCount)) : 0.0f;
    if (!info)
        return;
    // Only bins that exist are stored, so the first one found may lie beyond the range; then no
    // entries are created.
    auto it = bins.lowerBound(firstBin);
    if (it == bins.end() || it.window() > lastBin)
        return;

    // Every listed category takes each visited bin's value in turn (0 when
    // the bin has none), as if looked up one by one; walking the sorted list
    // beside the bin's sorted map finds them all in one pass.
    const CategoryList order = info->glyphOrder();
    QVector<ListedCategory> listed;
    listed.reserve(order.size());
    for (CategoryRef category : order)
        listed.append(ListedCategory{category, 0, 1});
    std::sort(listed.begin(), listed.end(), [](const ListedCategory &a, const ListedCategory &b) {
        return std::less<CategoryRef>()(a.category, b.category);
    });
    // Folds repeats in place: sorted A, A, B becomes A with times 2 and B with times 1. The write
    // position never passes the read position.
    int unique = 0;
    for (int k = 0; k < listed.size(); ++k) {
        if (unique > 0 && listed.at(unique - 1).category == listed.at(k).category)
            ++listed[unique - 1].times;
        else
            listed[unique++] = listed.at(k);
    }
    listed.resize(unique);
    shares.mergeEntries(listed);

    // Taken after the merge, which swaps in a new vector. Nothing below inserts, so the pointer
    // and the entry indexes hold.
    Entry *entries = shares.mEntries.data();
    for (; it != bins.end() && it.window() <= lastBin; ++it) {
        const TimeGlyphBin &bin = *it;
        if (bin.rescaled)
            shares.rescaled = true;
        auto value = bin.values.cbegin();
        const auto valuesEnd = bin.values.cend();
        for (const ListedCategory &category : listed) {
            // The iterator is not moved past a match; the next listed category is greater, so this
            // loop skips it then.
            while (value != valuesEnd && std::less<CategoryRef>()(value.key(), category.category))
                ++value;
            const float v = value != valuesEnd && value.key() == category.category ? value.value() : 0.0f;
            float &sum = entries[category.entry].second;
            // Repeated addition rounds as separate lookups would, which one multiplication might
            // not.
            for (int n = 0; n < category.times; ++n)
                sum += v;
        }
    }
}

void CategoryShares::colourStops(QVector<GlyphColourStop> &stops, int height, float total,
                                 const TimeGlyphDataCategoryInfo *info) const
{
    stops.clear();
    if (height <= 0 || !info)
        return;
    // A zero total gives scale 0, so each stop lands at height 0 instead of dividing by zero.
    const float scale = total != 0 ? float(height) / total : 0.0f;
    float running = 0;
    for (CategoryRef category : info->glyphOrder()) {
        // Heights are cumulative and capped at the total. With height 100, total 50 and shares 10
        // and 60, the stops are at 20 and 100.
        running = std::min(total, running + share(category));
        const QColor colour = rescaled ? info->rescaledColour(category) : info->colour(category);
        stops.append(GlyphColourStop{colour, int(running * scale)});
    }
}
