#pragma once

// One reassignment of the region colours: the regions with the largest
// shares take the sixteen region colours of the code viewer's scheme (text
// styles 70 to 85), the next ten get greys from dark to light and any more
// are black.

#include "editor/colorscheme.h"

#include <QColor>
#include <QList>

class RegionsModelItem;

class RegionColourAssigner
{
public:
    explicit RegionColourAssigner(const Scrivel::ColorScheme &scheme);

    // Colours every item (silently), by share, largest first; items of
    // equal share keep their given order.
    void assign(const QList<RegionsModelItem *> &items) const;
    // count opaque greys, darkest first, then black for what the grey
    // levels do not cover.
    QList<QColor> greys(int count) const;

private:
    Scrivel::ColorScheme m_scheme;
    int m_schemeColourCount = 16;
    int m_greyCount = 10;
    int m_lightestGrey = 212;
    int m_darkestGrey = 62;
};
