#include "profiler/gui/categories/categoryshares.h"

#include "profiler/gui/categories/timeglyphdatacategoryinfo.h"

#include <algorithm>

void CategoryShares::add(CategoryRef category, float value)
{
    shares[category] += value;
}

float CategoryShares::total() const
{
    float sum = 0;
    for (float value : shares)
        sum += value;
    return sum;
}

void CategoryShares::accumulate(CategoryShares &shares, const TimeGlyphBins &bins, int binCount,
                                qint64 expectedSamples, const TimeGlyphDataCategoryInfo *info, int firstBin,
                                int lastBin, float *rangeTotal)
{
    if (lastBin == -1)
        lastBin = binCount - 1;
    // A glyph without bins covers nothing (rather than a NaN share).
    if (rangeTotal)
        *rangeTotal = binCount > 0 ? float(expectedSamples) * (float(lastBin - firstBin + 1) / float(binCount)) : 0.0f;
    if (!info)
        return;
    const CategoryList categories = info->glyphOrder();
    for (auto it = bins.lowerBound(firstBin); it != bins.end() && it.window() <= lastBin; ++it) {
        const TimeGlyphBin &bin = *it;
        if (bin.rescaled)
            shares.rescaled = true;
        for (CategoryRef category : categories)
            shares.add(category, bin.value(category));
    }
}

void CategoryShares::colourStops(QVector<GlyphColourStop> &stops, int height, float total,
                                 const TimeGlyphDataCategoryInfo *info) const
{
    stops.clear();
    if (height <= 0 || !info)
        return;
    const float scale = total != 0 ? float(height) / total : 0.0f;
    float running = 0;
    for (CategoryRef category : info->glyphOrder()) {
        running = std::min(total, running + share(category));
        const QColor colour = rescaled ? info->rescaledColour(category) : info->colour(category);
        stops.append(GlyphColourStop{colour, int(running * scale)});
    }
}
