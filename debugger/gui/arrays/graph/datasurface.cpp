/*
 * Stores a run of graph points and turns them into GL primitives. The expected order is
 * resetPoints, addPoint for each element, updateBounds, then render. Drawing goes through a
 * PrimitiveSink, so the same code serves the current OpenGL context or another receiver.
 */
#include "debugger/gui/arrays/graph/datasurface.h"

#include "debugger/gui/arrays/graph/primitivesink.h"

#include <QtGlobal>

#include <GL/gl.h>

#include <cmath>

namespace {

// NaN is not infinite and passes through unchanged.
float surfaceFiniteOrLimit(float value)
{
    if (std::isinf(value))
        return value > 0 ? FLT_MAX : -FLT_MAX;
    return value;
}

} // namespace

void DataSurface::resetPoints(int n)
{
    // Old records are replaced, but m_bounds keeps its former box until updateBounds runs.
    m_points.assign(size_t(qMax(0, n)), SurfacePoint());
    m_fill = 0;
}

bool DataSurface::addPoint(float x, float y, float value)
{
    // A point beyond the last record is dropped: after resetPoints(3), a fourth call changes
    // nothing.
    if (m_fill < 0 || size_t(m_fill) >= m_points.size())
        return true;
    SurfacePoint &point = m_points[size_t(m_fill)];
    point.x = surfaceFiniteOrLimit(x);
    point.y = surfaceFiniteOrLimit(y);
    point.value = surfaceFiniteOrLimit(value);
    ++m_fill;
    return true;
}

void DataSurface::updateBounds()
{
    // Starts from the empty box, so old extremes vanish. Unwritten records count as (0, 0, 0):
    // points at x = 5 and 6 in a run of three give xmin = 0.
    m_bounds = BBox();
    for (const SurfacePoint &point : m_points)
        m_bounds.include(point.x, point.y, point.value);
}

void DataSurface::render(RenderType type, float base, bool useColour) const
{
    ImmediateModeSink sink;
    render(type, base, useColour, sink);
}

void DataSurface::render(RenderType type, float base, bool useColour, PrimitiveSink &sink) const
{
    // The switch is on the int value, so a number outside the enum also reaches the default
    // warning.
    switch (int(type)) {
    case Points:
        drawPoints(useColour, sink);
        break;
    case DropLines:
        drawDropLines(useColour, sink);
        break;
    case Bars:
        drawBars(base, useColour, sink);
        break;
    default:
        qWarning("Unsupported render type.");
        break;
    }
}

// Without useColour nothing is sent, and the colour already current in the sink stays in force.
void DataSurface::applyColour(bool useColour, PrimitiveSink &sink) const
{
    // The components are divided by 256, so a full 255 is drawn a little
    // below full intensity.
    if (useColour)
        sink.color(m_colour.red() / 256.0f, m_colour.green() / 256.0f, m_colour.blue() / 256.0f);
}

void DataSurface::drawPoints(bool useColour, PrimitiveSink &sink) const
{
    sink.begin(GL_POINTS);
    applyColour(useColour, sink);
    for (const SurfacePoint &p : m_points)
        sink.vertex(p.x, p.y, p.value);
    sink.end();
}

void DataSurface::drawDropLines(bool useColour, PrimitiveSink &sink) const
{
    // Each line drops to the plane z = 0, whatever the base level.
    sink.begin(GL_LINES);
    applyColour(useColour, sink);
    for (const SurfacePoint &p : m_points) {
        sink.vertex(p.x, p.y, p.value);
        sink.vertex(p.x, p.y, 0.0f);
    }
    sink.end();
}

void DataSurface::drawBars(float base, bool useColour, PrimitiveSink &sink) const
{
    // The box [x, x + 1] x [y, y + 1] x [base, value] as six quads, each
    // after its normal. A corner is (x or x + 1, y or y + 1, value or base).
    struct Corner
    {
        float dx, dy;
        bool top;
    };
    struct Face
    {
        float nx, ny, nz;
        Corner corners[4];
    };
    // For a value above base, each face's corners run counterclockwise as seen from the side its
    // normal points to; keep that order when editing the table. Record (2, 3, 7) starts its top
    // face at (3, 4, 7), then (2, 4, 7), (2, 3, 7) and (3, 3, 7).
    static const Face faces[6] = {
        {0, 0, 1, {{1, 1, true}, {0, 1, true}, {0, 0, true}, {1, 0, true}}},
        {0, 0, -1, {{0, 0, false}, {0, 1, false}, {1, 1, false}, {1, 0, false}}},
        {0, 1, 0, {{1, 1, true}, {1, 1, false}, {0, 1, false}, {0, 1, true}}},
        {0, -1, 0, {{0, 0, false}, {1, 0, false}, {1, 0, true}, {0, 0, true}}},
        {1, 0, 0, {{1, 1, true}, {1, 0, true}, {1, 0, false}, {1, 1, false}}},
        {-1, 0, 0, {{0, 0, false}, {0, 0, true}, {0, 1, true}, {0, 1, false}}},
    };
    sink.begin(GL_QUADS);
    applyColour(useColour, sink);
    for (const SurfacePoint &p : m_points) {
        for (const Face &face : faces) {
            sink.normal(face.nx, face.ny, face.nz);
            for (const Corner &corner : face.corners)
                sink.vertex(p.x + corner.dx, p.y + corner.dy, corner.top ? p.value : base);
        }
    }
    sink.end();
}
