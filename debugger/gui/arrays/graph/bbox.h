#pragma once

// The bounding box by which the 3-D graph scales its scene: the lowest and
// highest x, y and value (z) of the points it draws. The empty box has every
// minimum above its maximum, so the first point combined into it sets both.

#include <cfloat>

struct BBox
{
    float xmin = FLT_MAX;
    float xmax = -FLT_MAX;
    float ymin = FLT_MAX;
    float ymax = -FLT_MAX;
    float zmin = FLT_MAX;
    float zmax = -FLT_MAX;

    // A minimum above its maximum on any axis.
    bool isEmpty() const { return xmin > xmax || ymin > ymax || zmin > zmax; }

    // Widens the box to hold (x, y, z). A NaN coordinate never enters it:
    // every comparison with NaN is false.
    void include(float x, float y, float z)
    {
        if (xmin > x)
            xmin = x;
        if (xmax < x)
            xmax = x;
        if (ymin > y)
            ymin = y;
        if (ymax < y)
            ymax = y;
        if (zmin > z)
            zmin = z;
        if (zmax < z)
            zmax = z;
    }

    // Widens the box to hold another one (an empty one changes nothing).
    void unite(const BBox &other)
    {
        xmin = other.xmin < xmin ? other.xmin : xmin;
        ymin = other.ymin < ymin ? other.ymin : ymin;
        zmin = other.zmin < zmin ? other.zmin : zmin;
        xmax = other.xmax > xmax ? other.xmax : xmax;
        ymax = other.ymax > ymax ? other.ymax : ymax;
        zmax = other.zmax > zmax ? other.zmax : zmax;
    }
};
