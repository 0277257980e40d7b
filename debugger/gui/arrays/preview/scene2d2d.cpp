/*
 * Draws the ranks as a single grid that the constructor creates and styles once; rebuild() then
 * only passes on captions and extents. The constructor's flag chooses flat or deep cells, so the
 * variant for three-dimensional blocks can reuse all but the validity check.
 */
#include "debugger/gui/arrays/preview/scene2d2d.h"

#include "debugger/gui/arrays/preview/grid3d.h"
#include "debugger/gui/arrays/preview/layerlabels.h"

#include <QDebug>

namespace MDAPreview {

Scene2D2D::Scene2D2D()
    : Scene2D2D(false)
{
}

Scene2D2D::Scene2D2D(bool blocks3D)
    : Scene(blocks3D)
    , m_blocks3D(blocks3D)
{
    m_grid = addChild(std::make_unique<Grid3D>(QColor()));
    QVector<QColor> colors(9, QColor(Qt::cyan));
    // Pure red is already at full brightness, so lighter(150) lowers its saturation instead and
    // gives a pale red.
    colors[0] = QColor(Qt::red).lighter(150);
    m_grid->setCellColors(colors);
    m_grid->setShowAxes(true);
    m_grid->setShowDimensionLabels(true);
    m_grid->setShowPlaneLabel(false);
    m_grid->setThreeDimensionalOrigin(false);
    m_grid->setShowOrigin(false);
    m_grid->setShowContinuation(true);
    m_grid->setFlat(!blocks3D);
    m_grid->setXAxisLabel(QStringLiteral("x"));
    m_grid->setYAxisLabel(QStringLiteral("y"));
    if (blocks3D)
        setRotation(15, 15, 0);
}

Scene2D2D::~Scene2D2D() = default;

bool Scene2D2D::isValid() const
{
    if (distributedExtentZ() != 1) {
        qWarning() << Q_FUNC_INFO << "Scene intended for a single process along Z axis :" << distributedExtentZ();
        return false;
    }
    // A flat block counts as one value deep here, whereas Scene3D2D expects 0 for it.
    if (arrayExtentZ() != 1) {
        qWarning() << Q_FUNC_INFO << "Scene not intended for array dimensions along Z axis :" << arrayExtentZ();
        return false;
    }
    return hasPlanarExtents();
}

void Scene2D2D::rebuild()
{
    m_grid->setILabel(arrayLabelX());
    m_grid->setJLabel(arrayLabelY());
    if (m_blocks3D)
        m_grid->setKLabel(arrayLabelZ());
    labelLayer(m_grid, distributedExtentX(), distributedExtentY(), 0);
}

} // namespace MDAPreview
