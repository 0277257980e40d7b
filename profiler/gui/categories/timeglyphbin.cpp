/*
 * Combines the hits per category of time glyph bins, held either in a map or in a sorted vector.
 * add() sums values and totals alike, while merge() sums the values but keeps the larger total
 * unless the values outgrow it. Both stores go through the categories in address order, so
 * single-precision sums are formed in the same order.
 */
#include "profiler/gui/categories/timeglyphbin.h"

#include <algorithm>
#include <functional>

TimeGlyphBin::TimeGlyphBin(const QMap<CategoryRef, float> &values, float total, bool rescaled)
    : values(values)
    , total(total)
    , rescaled(rescaled)
    , empty(total == 0)
{
}

void TimeGlyphBin::add(const TimeGlyphBin &other)
{
    for (auto it = other.values.cbegin(); it != other.values.cend(); ++it)
        values[it.key()] += it.value();
    total += other.total;
    rescaled = rescaled || other.rescaled;
    empty = empty && other.empty;
}

template<typename AddValues, typename CopyValues>
void TimeGlyphBin::mergeParts(AddValues valuesInto, CopyValues copyValues, float otherTotal, bool otherRescaled)
{
    // Copying replaces whatever the empty bin held. Two bins with totals of 10 and values summing
    // to 6 and 7 end with a total of 13 and are rescaled; with sums of 3 and 4 the total stays 10.
    if (empty) {
        copyValues();
        total = otherTotal;
        rescaled = otherRescaled;
    } else {
        valuesInto(values);
    }
    // Cleared only after the branch above has tested it.
    empty = false;
    total = std::max(total, otherTotal);
    rescaled = rescaled || otherRescaled;
    raiseTotalToSum(sumOfValues(), total, rescaled);
}

void TimeGlyphBin::raiseTotalToSum(float sum, float &total, bool &rescaled)
{
    // A sum equal to the total just fills the bin and does not mark it rescaled.
    if (sum > total) {
        total = sum;
        rescaled = true;
    }
}

void TimeGlyphBin::merge(const TimeGlyphBin &other)
{
    if (other.empty)
        return;
    mergeParts(
        [&other](QMap<CategoryRef, float> &into) {
            for (auto it = other.values.cbegin(); it != other.values.cend(); ++it)
                into[it.key()] += it.value();
        },
        [this, &other] { values = other.values; }, other.total, other.rescaled);
}

void TimeGlyphBin::merge(const FlatTimeGlyphBin &other)
{
    if (other.empty)
        return;
    mergeParts(
        [&other](QMap<CategoryRef, float> &into) {
            for (const FlatTimeGlyphBin::Value &value : other.values)
                into[value.first] += value.second;
        },
        [this, &other] { values = other.valueMap(); }, other.total, other.rescaled);
}

float TimeGlyphBin::sumOfValues() const
{
    float sum = 0;
    for (float value : values)
        sum += value;
    return sum;
}

bool TimeGlyphBin::operator==(const TimeGlyphBin &other) const
{
    // The floats are compared exactly, so bins summed in different orders may differ.
    return values == other.values && total == other.total && rescaled == other.rescaled && empty == other.empty;
}

void FlatTimeGlyphBin::clear()
{
    values.clear();
    total = 0;
    rescaled = false;
    empty = true;
}

void FlatTimeGlyphBin::addValue(CategoryRef category, float value)
{
    // The map's order: std::less of the categories' addresses.
    const auto at = std::lower_bound(values.begin(), values.end(), category, [](const Value &held, CategoryRef key) {
        // The built-in < gives no guaranteed order for unrelated pointers; std::less does.
        return std::less<CategoryRef>()(held.first, key);
    });
    // lower_bound() gives the first category not below the key, which may be a different one;
    // inserting there keeps the order. Starting from 0.0f matches a map entry that begins at zero.
    if (at != values.end() && at->first == category)
        at->second += value;
    else
        values.insert(at, Value(category, 0.0f + value));
}

void FlatTimeGlyphBin::add(const FlatTimeGlyphBin &other)
{
    for (const Value &value : other.values)
        addValue(value.first, value.second);
    total += other.total;
    rescaled = rescaled || other.rescaled;
    empty = empty && other.empty;
}

float FlatTimeGlyphBin::sumOfValues() const
{
    float sum = 0;
    for (const Value &value : values)
        sum += value.second;
    return sum;
}

QMap<CategoryRef, float> FlatTimeGlyphBin::valueMap() const
{
    QMap<CategoryRef, float> map;
    // The pairs ascend, so the end is the right hint and no insertion needs a search.
    for (const Value &value : values)
        map.insert(map.cend(), value.first, value.second);
    return map;
}
