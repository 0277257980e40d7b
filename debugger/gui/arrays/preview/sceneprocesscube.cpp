/*
 * Pictures the process layout as a box of up to three touching slabs: the first layer, all layers
 * between, and the last. rebuild() scales the slabs to the extents; paint() has them drawn first
 * and then adds the distributed captions along three edges, located from the slabs' current
 * corners.
 */
#include "debugger/gui/arrays/preview/sceneprocesscube.h"

#include "debugger/gui/arrays/preview/cube.h"
#include "debugger/gui/arrays/preview/drawing.h"

#include <QPainter>

#include <algorithm>

namespace MDAPreview {

SceneProcessCube::SceneProcessCube()
    : Scene(true)
{
    const QColor colors[3] = {Qt::cyan, Qt::yellow, QColor(Qt::red).lighter(150)};
    const float xs[3] = {-0.3f, 0, 0.3f};
    Cube *slabs[3] = {};
    for (int i = 0; i < 3; ++i) {
        slabs[i] = addChild(std::make_unique<Cube>(colors[i]));
        slabs[i]->setRotation(0, 90, 0);
        slabs[i]->setSize(1, 1, 0.3);
        slabs[i]->setPosition(xs[i], 0, 0);
    }
    m_first = slabs[0];
    m_middle = slabs[1];
    m_last = slabs[2];
    // Both calls rebuild, so the slab pointers must be set before them; the sizes and positions
    // given above are replaced here.
    setLabels(tr("$a"), tr("$b"), tr("$c"), tr("$d"), tr("$e"), tr("$f"));
    setExtents(6, 10, 10, 5, 6, 0);
}

SceneProcessCube::~SceneProcessCube() = default;

bool SceneProcessCube::isValid() const
{
    return false;
}

void SceneProcessCube::rebuild()
{
    const double a = distributedExtentX() < 2 ? 1 : double(distributedExtentX());
    const double b = distributedExtentY() < 2 ? 1 : double(distributedExtentY());
    const double d = distributedExtentZ() < 2 ? 1 : double(distributedExtentZ());
    // The longest side becomes 1 and the others keep their proportion, but none goes below 0.12,
    // so a thin side can still be seen.
    const double m = std::max({a, b, d});
    const double w = std::max(a / m, 0.12);
    const double h = std::max(b / m, 0.12);
    const double t = std::max(d / m, 0.12);
    // For 6 x 10 x 10, g is 0.1 and k is 0.8, which puts the outer slabs at -0.45 and 0.45 and
    // their outer faces at -0.5 and 0.5.
    const double g = t / d;
    const double k = std::max(d - 2, 0.0) * t / d;

    m_first->setSize(w, h, g);
    m_middle->setSize(w, h, k);
    m_last->setSize(w, h, g);
    m_first->setPosition(float(-(k + g) / 2), 0, 0);
    m_middle->setPosition(0, 0, 0);
    m_last->setPosition(float((k + g) / 2), 0, 0);
    m_last->setVisible(d > 1);
    m_middle->setVisible(d > 2);
}

void SceneProcessCube::paint(QPainter *painter, const QRect &viewport, const QMatrix4x4 &projection,
                             const QMatrix4x4 &parent)
{
    Scene::paint(painter, viewport, projection, parent);
    painter->save();
    const QMatrix4x4 m = transform(parent);
    const Cube *reference = m_last->isVisible() ? m_last : m_middle->isVisible() ? m_middle : m_first;
    const auto at = [&](const Cube *slab, int x, int y, int z) {
        return projectPoint(slab->corner(x, y, z), viewport, projection, m);
    };
    // Added after projection, so the gap to the edge does not change with the scene's rotation.
    const QPointF down(0, 10);
    drawDimensionLine(painter, at(reference, -1, -1, 1) + down, at(reference, 1, -1, 1) + down,
                      distributedLabelX(), Qt::AlignBottom | Qt::AlignRight, 1, 5);
    const QPointF right(10, 0);
    drawDimensionLine(painter, at(reference, 1, -1, 1) + right, at(reference, 1, 1, 1) + right,
                      distributedLabelY(), Qt::AlignRight, 2, 5);
    const QPointF up(0, -10);
    // Starts at the first slab and ends at the reference slab, so the line spans the whole stack.
    drawDimensionLine(painter, at(m_first, 1, 1, -1) + up, at(reference, 1, 1, 1) + up, distributedLabelZ(),
                      Qt::AlignTop | Qt::AlignRight, 1, 5);
    painter->restore();
}

} // namespace MDAPreview
