#pragma once

// Small glyphs for the glyph tests: bins from (window, {category: value})
// lists and a one-line dump of the stored bins.

#include "profiler/data/profile/glyphs/timeglyphdata.h"
#include "profiler/gui/categories/applicationactivitycategoryphylum.h"
#include "profiler/gui/categories/regionscategoryphylum.h"

#include <QColor>
#include <QStringList>

#include <initializer_list>
#include <utility>

namespace GlyphTesting {

typedef QMap<CategoryRef, float> Values;

inline const ApplicationActivityCategoryPhylum *app()
{
    return ApplicationActivityCategoryPhylum::instance();
}

// A regions family over the labels in their order (after a separator when
// asked), its first region coloured.
inline RegionsCategoryPhylumPtr regions(const QStringList &labels, bool leadingSeparator = false)
{
    RegionsCategoryPhylumPtr phylum(new RegionsCategoryPhylum(QSet<QString>(labels.begin(), labels.end()),
                                                              QStringLiteral("%1"),
                                                              QStringLiteral("The instrumented region <tt>%1</tt>"),
                                                              QStringLiteral("in the instrumented region <tt>%1</tt>")));
    CategoryList order;
    if (leadingSeparator)
        order << nullptr;
    for (const QString &label : labels)
        order << phylum->categoryForLabel(label);
    phylum->setRegionOrder(order);
    phylum->setColour(phylum->categoryForLabel(labels.first()), QColor(10, 20, 30));
    return phylum;
}

inline TimeGlyphBin bin(const Values &values, float total, bool rescaled = false)
{
    return TimeGlyphBin(values, total, rescaled);
}

// Fills a glyph over windowCount windows; totals summed at the end.
inline void fill(TimeGlyphData &glyph, qint64 expectedSamples, int windowCount,
                 std::initializer_list<std::pair<int, TimeGlyphBin>> stored)
{
    glyph.expectedSamples = expectedSamples;
    glyph.bins = TimeGlyphBins(windowCount);
    for (const auto &[window, value] : stored)
        glyph.bins.at(window) = value;
    glyph.updateTotals();
}

inline QString binText(const TimeGlyphBin &value)
{
    QStringList parts;
    for (auto it = value.values.cbegin(); it != value.values.cend(); ++it)
        parts << QStringLiteral("%1=%2").arg(categoryKeyText(it.key())).arg(double(it.value()));
    return QStringLiteral("{%1 /%2%3%4}")
        .arg(parts.join(QLatin1Char(' ')))
        .arg(double(value.total))
        .arg(value.rescaled ? QStringLiteral(" r") : QString())
        .arg(value.empty ? QStringLiteral(" e") : QString());
}

// "n=<windows> w<window>{...} ... T{...}": the stored non-empty bins in
// window order, then the totals.
inline QString dump(const TimeGlyphData &glyph)
{
    QStringList parts;
    parts << QStringLiteral("x=%1 n=%2").arg(glyph.expectedSamples).arg(glyph.binCount());
    for (auto it = glyph.bins.begin(); it != glyph.bins.end(); ++it)
        parts << QStringLiteral("w%1%2").arg(it.window()).arg(binText(*it));
    parts << QStringLiteral("T") + binText(glyph.totals);
    return parts.join(QLatin1Char(' '));
}

} // namespace GlyphTesting
