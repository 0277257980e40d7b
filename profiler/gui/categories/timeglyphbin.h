#pragma once

// One bin (one sample window) of a time glyph: the hits per category, the
// hits that fill the bin, whether the window was rescaled, and whether the
// bin is empty (holds nothing to paint). The bins of a glyph are kept in a
// WindowRuns, which the TimeGlyphBinIterator walks over the non-empty ones.

#include "profiler/data/windowruns.h"
#include "profiler/gui/categories/categoryphylum.h"

#include <QMap>

#include <utility>
#include <vector>

class FlatTimeGlyphBin;

class TimeGlyphBin
{
public:
    TimeGlyphBin() = default;
    // Copies the three; the bin is empty exactly when total is 0.
    TimeGlyphBin(const QMap<CategoryRef, float> &values, float total, bool rescaled);

    // Sums other in (used for a glyph's totals): values per category, total,
    // rescaled or other's, empty only when both are.
    void add(const TimeGlyphBin &other);
    TimeGlyphBin &operator+=(const TimeGlyphBin &other)
    {
        add(other);
        return *this;
    }
    // Combines the bins of two nodes' glyphs: an empty other changes nothing;
    // into an empty bin other is copied; otherwise values add. The total is
    // then the larger one, or the sum of the values when that is larger (the
    // bin is then rescaled).
    void merge(const TimeGlyphBin &other);
    // The same of a bin kept without a map.
    void merge(const FlatTimeGlyphBin &other);
    // merge()'s last step: a total below the sum of the values rises to it,
    // and the bin is then rescaled.
    static void raiseTotalToSum(float sum, float &total, bool &rescaled);
    // The values added in map order, in single precision.
    float sumOfValues() const;
    // The value of a category, 0 without one.
    float value(CategoryRef category) const { return values.value(category, 0.0f); }

    bool operator==(const TimeGlyphBin &other) const;
    bool operator!=(const TimeGlyphBin &other) const { return !(*this == other); }

    QMap<CategoryRef, float> values;
    float total = 0;
    bool rescaled = false;
    bool empty = true;

private:
    // merge() of a non-empty bin given by its parts: valuesInto(map) adds
    // its values to a map, copyValues() makes them this bin's.
    template<typename AddValues, typename CopyValues>
    void mergeParts(AddValues valuesInto, CopyValues copyValues, float otherTotal, bool otherRescaled);
};

// A bin's fields with its values as pairs in the map's key order, each
// category once: the work space of a sum that makes no bin of its own,
// whose room clear() keeps. Its operations are TimeGlyphBin's.
class FlatTimeGlyphBin
{
public:
    using Value = std::pair<CategoryRef, float>;

    void clear();
    // values[category] += value.
    void addValue(CategoryRef category, float value);
    // TimeGlyphBin::add().
    void add(const FlatTimeGlyphBin &other);
    float sumOfValues() const;
    QMap<CategoryRef, float> valueMap() const;

    std::vector<Value> values;
    float total = 0;
    bool rescaled = false;
    bool empty = true;
};

template<>
struct WindowValueTraits<TimeGlyphBin>
{
    static bool isNull(const TimeGlyphBin &bin) { return bin.empty; }
};

using TimeGlyphBins = WindowRuns<TimeGlyphBin>;
// Visits the stored non-empty bins in window order; window() is the bin's
// window index.
using TimeGlyphBinIterator = TimeGlyphBins::const_iterator;
