#pragma once

// A stored camera of the 3-D view: its orientation (a column-major 4 x 4
// matrix), its shift and its distance. Storing and restoring copy the
// values unchanged.

#include "debugger/gui/arrays/graph/glmatrix.h"

struct ViewPoint
{
    GLMatrix rotation{};
    float panX = 0.0f;
    float panY = 0.0f;
    float zoom = 1.0f;

    bool operator==(const ViewPoint &other) const
    {
        return rotation == other.rotation && panX == other.panX && panY == other.panY && zoom == other.zoom;
    }
    bool operator!=(const ViewPoint &other) const { return !(*this == other); }
};
