#include "debugger/gui/arrays/graph/graph3dgl.h"

#include "debugger/gui/arrays/graph/datasurface.h"

#include <QtGlobal>

#include <algorithm>
#include <cfloat>
#include <limits>

namespace {

// The vector as unsigned subscripts, `size` long (cut, or padded with 0).
QVector<quint64> graphSubscriptsOf(const QVector<qint64> &vector, int size)
{
    QVector<quint64> result(size, 0);
    for (int d = 0; d < std::min(size, vector.size()); ++d)
        result[d] = quint64(vector[d]);
    return result;
}

// Moves `index` to the next subscript vector of the block; false when
// every dimension wrapped around (the block is done).
bool graphAdvanceOdometer(QVector<quint64> &index, const QVector<quint64> &from, const QVector<quint64> &to,
                     bool columnMajor)
{
    const int dimensions = index.size();
    for (int step = 0; step < dimensions; ++step) {
        const int d = columnMajor ? step : dimensions - 1 - step;
        index[d] += 1;
        if (index[d] <= to[d])
            return true;
        index[d] = from[d];
    }
    return false;
}

// The value as a float; one beyond the float range becomes an infinity of
// its sign (the surface stores that at the float limit).
float graphValueAsFloat(double value)
{
    if (value > double(FLT_MAX))
        return std::numeric_limits<float>::infinity();
    if (value < -double(FLT_MAX))
        return -std::numeric_limits<float>::infinity();
    return float(value);
}

} // namespace

Graph3DGL::Graph3DGL(QWidget *parent)
    : GLView(parent, nullptr)
{
    setMinimumHeight(400);
    setMinimumWidth(600);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    show();
}

std::unique_ptr<DataSurface> Graph3DGL::surfaceOfRun(const QVector<qint64> &start, const QVector<qint64> &from,
                                                     const QVector<qint64> &to, bool columnMajor,
                                                     const double *values, int count, const QColor &colour)
{
    // Shorter vectors than two plot their missing subscripts at 0; from and
    // to follow the start's length.
    const int dimensions = std::max(2, start.size());
    QVector<quint64> index = graphSubscriptsOf(start, dimensions);
    const QVector<quint64> low = graphSubscriptsOf(from, dimensions);
    const QVector<quint64> high = graphSubscriptsOf(to, dimensions);

    auto surface = std::make_unique<DataSurface>();
    surface->setColor(colour);
    surface->resetPoints(count);
    for (int k = 0; k < count; ++k) {
        surface->addPoint(float(index[1]), float(index[0]), graphValueAsFloat(values[k]));
        if (!graphAdvanceOdometer(index, low, high, columnMajor) && k != count - 1) {
            qWarning("More elements than expected in visualisation data block - got %d", count);
            break;
        }
    }
    surface->updateBounds();
    return surface;
}

int Graph3DGL::addBlock(QVector<qint64> start, QVector<qint64>, QVector<qint64> from, QVector<qint64> to,
                        bool columnMajor, const double *values, int count, QColor colour, int id)
{
    surfaceSet().insert(SurfaceSet::surfaceName(id),
                        surfaceOfRun(start, from, to, columnMajor, values, count, colour));
    refresh();
    return id;
}

void Graph3DGL::removeSurface(int id)
{
    surfaceSet().remove(SurfaceSet::surfaceName(id));
    refresh();
}

void Graph3DGL::hideSurface(int id)
{
    surfaceSet().setVisible(SurfaceSet::surfaceName(id), false);
    refresh();
}

void Graph3DGL::showSurface(int id)
{
    surfaceSet().setVisible(SurfaceSet::surfaceName(id), true);
    refresh();
}

void Graph3DGL::setAutoUpdate(bool on)
{
    m_autoUpdate = on;
}

void Graph3DGL::refresh()
{
    if (m_autoUpdate)
        update();
}
