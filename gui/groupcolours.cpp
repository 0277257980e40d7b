/*
 * Works out row colours in HSV: groupColor() picks a hue by group number, and the variants scale
 * saturation and value.
 */
#include "gui/groupcolours.h"

namespace {

const int kGroupHues[] = {230, 140, 50, 5, 275, 185, 95};

} // namespace

QColor groupColor(int n)
{
    if (n <= 0)
        return QColor(163, 163, 163);
    // Group 1 takes hue 230, group 7 takes 95, and group 8 starts again at 230.
    return QColor::fromHsv(kGroupHues[(n - 1) % 7], 80, 255);
}

QColor lighterColor(const QColor &c)
{
    int h = 0, s = 0, v = 0;
    c.getHsv(&h, &s, &v);
    // A group colour with saturation 80 and value 255 gets 62 and, capped from 283, 255. Grey has
    // hue -1, which fromHsv() accepts.
    return QColor::fromHsv(h, s * 7 / 9, qMin(v * 10 / 9, 255));
}

QColor fadedColor(const QColor &c)
{
    int h = 0, s = 0, v = 0;
    c.getHsv(&h, &s, &v);
    // Saturation 80 and value 255 become 20 and 212.
    return QColor::fromHsv(h, s / 4, v * 160 / 192);
}

QColor lighterGroupColor(int n)
{
    return lighterColor(groupColor(n));
}

QColor fadedGroupColor(int n)
{
    return fadedColor(groupColor(n));
}
