/*
 * Draws a flat arrangement of ranks as one block with a marker in the corner cell, plus a
 * dimension line for each caption that has text. rebuild() turns the two distributed extents into
 * the sizes and positions of the two cubes. paint() then lets the base scene draw and adds the
 * captions over it, taking their end points from the block's corners, so they follow whatever
 * rebuild() last set.
 */
#include "debugger/gui/arrays/preview/sceneprocessgrid.h"

#include "debugger/gui/arrays/preview/cube.h"
#include "debugger/gui/arrays/preview/drawing.h"

#include <QPainter>

#include <algorithm>

namespace MDAPreview {

SceneProcessGrid::SceneProcessGrid()
    : Scene(false)
{
    // addChild() takes the cubes over, and the members are plain pointers to them. rebuild() and
    // paint() use the pointers unchecked, so both cubes must be made here.
    m_block = addChild(std::make_unique<Cube>(QColor(Qt::cyan)));
    m_block->setSize(1, 1, 1);
    m_marker = addChild(std::make_unique<Cube>(QColor(Qt::red).lighter(150)));
    m_marker->setSize(0.1, 0.1, 0.1);
    setLabels(tr("$a"), tr("$b"), tr("$c"), tr("$d"), tr("$e"), tr("$f"));
    setExtents(6, 10, 10, 5, 6, 0);
}

SceneProcessGrid::~SceneProcessGrid() = default;

bool SceneProcessGrid::isValid() const
{
    return false;
}

void SceneProcessGrid::rebuild()
{
    // An extent below 2 counts as one rank, which also keeps the divisions below away from zero.
    const double a = distributedExtentX() < 2 ? 1 : double(distributedExtentX());
    const double b = distributedExtentY() < 2 ? 1 : double(distributedExtentY());
    const double m = std::max(a, b);
    // The longer side becomes 1 and the other keeps its proportion, but not below 0.12, so a long
    // thin grid stays visible: 4 by 2 ranks give 1 by 0.5, while 100 by 1 gives 1 by 0.12.
    const double w = std::max(a / m, 0.12);
    const double h = std::max(b / m, 0.12);
    m_block->setSize(w, h, 1);
    m_block->setPosition(0, 0, 0);
    // One rank's cell: for 4 by 2 ranks it is 0.25 by 0.25. The marker is placed from the block's
    // corner, moved inwards by half a cell (0.125 each way), so the block must have its new size
    // first.
    m_marker->setSize(w / a, h / b, 1);
    m_marker->setPosition(m_block->corner(-1, -1, 1) + QVector3D(float(w / a * 0.5), float(h / b * 0.5), 0));
}

void SceneProcessGrid::paint(QPainter *painter, const QRect &viewport, const QMatrix4x4 &projection,
                             const QMatrix4x4 &parent)
{
    Scene::paint(painter, viewport, projection, parent);
    painter->save();
    const QMatrix4x4 m = transform(parent);
    // Projects the block corner picked by the signs of x, y and z, through this scene's own
    // transform.
    const auto at = [&](int x, int y, int z) {
        return projectPoint(m_block->corner(x, y, z), viewport, projection, m);
    };
    if (!distributedLabelX().isEmpty()) {
        // The offset is added after projection, so the gap stays 10 pixels whatever the scene's
        // scale.
        const QPointF down(0, 10);
        drawDimensionLine(painter, at(-1, -1, 1) + down, at(1, -1, 1) + down, distributedLabelX(), Qt::AlignBottom,
                          1, 5);
    }
    if (!distributedLabelY().isEmpty()) {
        const QPointF right(10, 0);
        drawDimensionLine(painter, at(1, -1, 1) + right, at(1, 1, 1) + right, distributedLabelY(), Qt::AlignRight, 2,
                          5);
    }
    painter->restore();
}

} // namespace MDAPreview
