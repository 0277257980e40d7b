#pragma once

// One run of values of an array slice as the 3-D graph draws it: a point
// record (x, y, value) per element, the colour of the process that sent the
// run and the bounding box of the records. The record vector is sized once
// by resetPoints and filled in place by addPoint.

#include "debugger/gui/arrays/graph/bbox.h"
#include "debugger/gui/arrays/graph/rendertype.h"

#include <QColor>

#include <vector>

class PrimitiveSink;

struct SurfacePoint
{
    float x = 0.0f;
    float y = 0.0f;
    float value = 0.0f;
};

class DataSurface
{
    Q_DISABLE_COPY(DataSurface)

public:
    DataSurface() = default;

    void setColor(const QColor &colour) { m_colour = colour; }
    QColor color() const { return m_colour; }

    // The record vector gets `n` records (none for n < 0), new ones (0, 0,
    // 0); the next addPoint writes the first record.
    void resetPoints(int n);
    // Writes the record at the fill position and advances it; an infinite
    // coordinate is stored as the float limit of its sign. Always true. The
    // caller writes no more records than resetPoints made.
    bool addPoint(float x, float y, float value);
    // The box of every record, written or not (NaN never enters it).
    void updateBounds();
    BBox bounds() const { return m_bounds; }
    const std::vector<SurfacePoint> &points() const { return m_points; }

    // Draws the records in the current OpenGL context: points, lines
    // dropped to z = 0, or bars from `base` to each value; in the surface's
    // colour when `useColour` is set. Another type warns and draws nothing.
    void render(RenderType type, float base, bool useColour) const;
    void render(RenderType type, float base, bool useColour, PrimitiveSink &sink) const;

private:
    void drawPoints(bool useColour, PrimitiveSink &sink) const;
    void drawDropLines(bool useColour, PrimitiveSink &sink) const;
    void drawBars(float base, bool useColour, PrimitiveSink &sink) const;
    void applyColour(bool useColour, PrimitiveSink &sink) const;

    std::vector<SurfacePoint> m_points;
    QColor m_colour;
    BBox m_bounds;
    int m_fill = 0;
};
