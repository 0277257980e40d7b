/*
 * Ranks regions by percentage and colours them in that order, first from the scheme's styles, then
 * from a grey ramp computed for the remainder. The ranking is done on a copy of the list, so the
 * caller's order is untouched.
 */
#include "profiler/gui/categories/regions/regioncolourassigner.h"

#include "profiler/gui/categories/regions/regionsmodelitem.h"

#include <algorithm>

namespace {

// The first text style of the scheme's region colours.
const int firstRegionStyle = 70;

} // namespace

RegionColourAssigner::RegionColourAssigner(const Scrivel::ColorScheme &scheme) : m_scheme(scheme) {}

void RegionColourAssigner::assign(const QList<RegionsModelItem *> &items) const
{
    QList<RegionsModelItem *> ordered = items;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const RegionsModelItem *a, const RegionsModelItem *b) { return a->percentage() > b->percentage(); });
    const int n = ordered.size();
    const int fromScheme = std::min(n, m_schemeColourCount);
    for (int k = 0; k < fromScheme; ++k)
        ordered.at(k)->setColour(m_scheme.formatFor(Scrivel::TextStyle(firstRegionStyle + k)).foreground(), false);
    if (n <= m_schemeColourCount)
        return;
    const QList<QColor> rest = greys(n - m_schemeColourCount);
    for (int j = 0; j < rest.size(); ++j)
        ordered.at(m_schemeColourCount + j)->setColour(rest.at(j), false);
}

QList<QColor> RegionColourAssigner::greys(int count) const
{
    QList<QColor> list;
    if (count < 1)
        return list;
    const int levels = std::min(m_greyCount, count);
    // The step is an integer division by the number of greys in use: 4 greys give 150 / 4 = 37 and
    // the values 62, 99, 136 and 173, while a single one gives 62. The lightest value is a bound
    // that is not reached.
    const int step = (m_lightestGrey - m_darkestGrey) / levels;
    for (int j = 0; j < levels; ++j) {
        const int v = m_darkestGrey + j * step;
        list.append(QColor(v, v, v));
    }
    for (int j = levels; j < count; ++j)
        list.append(QColor(Qt::black));
    return list;
}
