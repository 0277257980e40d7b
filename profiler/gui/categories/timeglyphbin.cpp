#include "profiler/gui/categories/timeglyphbin.h"

#include <algorithm>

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

void TimeGlyphBin::merge(const TimeGlyphBin &other)
{
    if (other.empty)
        return;
    if (empty) {
        *this = other;
    } else {
        for (auto it = other.values.cbegin(); it != other.values.cend(); ++it)
            values[it.key()] += it.value();
        empty = false;
    }
    total = std::max(total, other.total);
    rescaled = rescaled || other.rescaled;
    const float sum = sumOfValues();
    if (sum > total) {
        total = sum;
        rescaled = true;
    }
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
    return values == other.values && total == other.total && rescaled == other.rescaled && empty == other.empty;
}
