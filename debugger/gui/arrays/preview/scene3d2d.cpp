/*
 * Shows a stack of rank layers through its first and last layer, each a grid of its own. The
 * constructor builds three grids and the dots, then feeds in sample values; each rebuild() works
 * out captions, positions and rank labels again from the stored extents and starts. The subclass
 * for deep blocks shares all this through the constructor's flag.
 */
#include "debugger/gui/arrays/preview/scene3d2d.h"

#include "debugger/gui/arrays/preview/continuationdots.h"
#include "debugger/gui/arrays/preview/grid3d.h"
#include "debugger/gui/arrays/preview/layerlabels.h"

#include <QDebug>

namespace MDAPreview {

Scene3D2D::Scene3D2D()
    : Scene3D2D(false)
{
}

Scene3D2D::Scene3D2D(bool blocks3D)
    : Scene(true)
    , m_blocks3D(blocks3D)
{
    m_first = addChild(std::make_unique<Grid3D>(QColor(Qt::cyan)));
    m_middle = addChild(std::make_unique<Grid3D>(QColor(Qt::yellow)));
    m_dots = addChild(std::make_unique<ContinuationDots>(1, QColor(Qt::gray)));
    m_last = addChild(std::make_unique<Grid3D>(QColor(Qt::red).lighter(150)));
    m_dots->setVisible(false);

    m_first->setXAxisLabel(tr("x"));
    m_first->setYAxisLabel(tr("y"));
    m_first->setShowAxes(true);
    m_first->setShowOrigin(false);
    m_last->setShowDimensionLabels(true);
    const QPointF offsets[3] = {QPointF(0, 40), QPointF(0, 35), QPointF(0, 20)};
    const bool continuation[3] = {true, false, true};
    Grid3D *layers[3] = {m_first, m_middle, m_last};
    for (int i = 0; i < 3; ++i) {
        layers[i]->setRotation(0, 90, 0);
        layers[i]->setThreeDimensionalOrigin(true);
        layers[i]->setFlat(!blocks3D);
        layers[i]->setShowContinuation(continuation[i]);
        layers[i]->setPlaneLabelOffset(offsets[i]);
    }
    // The shapes must exist by now, since both setters run rebuild(), the first time with all
    // extents still 0. The sample passes isValid() here, but its block depth of 0 fails the check
    // in Scene3D3D until other extents are set.
    setLabels(tr("$a"), tr("$b"), tr("$c"), tr("$d"), tr("$e"), tr("$f"));
    setExtents(3, 50, 100, 5, 6, 0);
    setRotation(240.7f, -150.7f, -90);
}

Scene3D2D::~Scene3D2D() = default;

bool Scene3D2D::isValid() const
{
    if (distributedExtentZ() < 2) {
        qWarning() << Q_FUNC_INFO << "Scene intended for at least two processes along Z axis :"
                   << distributedExtentZ();
        return false;
    }
    if (arrayExtentZ() != 0) {
        qWarning() << Q_FUNC_INFO << "Scene intended for at most 2 normal dimensions :" << arrayExtentZ();
        return false;
    }
    return hasPlanarExtents();
}

QRectF Scene3D2D::viewRect() const
{
    return QRectF(-5, -3.2, 9.6, 6.7);
}

void Scene3D2D::rebuild()
{
    const qint64 nx = distributedExtentX();
    const qint64 ny = distributedExtentY();
    const qint64 nz = distributedExtentZ();
    Grid3D *layers[3] = {m_first, m_middle, m_last};

    m_first->setShowDimensionLabels(nz < 2);
    for (Grid3D *grid : {m_first, m_last}) {
        if (!m_blocks3D && grid == m_first)
            continue;
        grid->setILabel(arrayLabelX());
        grid->setJLabel(arrayLabelY());
        if (m_blocks3D)
            grid->setKLabel(arrayLabelZ());
    }
    const QString z = distributedLabelZ() + QLatin1Char('=');
    const qint64 start = distributedStartZ();
    m_first->setPlaneLabel(z + QString::number(start));
    // Added as unsigned because a start near the qint64 limit could overflow, which is undefined
    // for signed values. Start 5 with 4 layers gives 5, 6 and 8.
    m_middle->setPlaneLabel(z + QString::number(qint64(quint64(start) + 1)));
    m_last->setPlaneLabel(z + QString::number(qint64(quint64(start) + quint64(nz) - 1)));
    for (Grid3D *grid : layers)
        hideUnusedLayerCells(grid, nx, ny);

    m_middle->setVisible(nz > 2);
    m_last->setVisible(nz > 1);
    m_first->setShowPlaneLabel(nz > 1);
    // Depends on the visibility set just above: two or more layers are spread along X, a lone one
    // sits at the origin.
    if (m_last->isVisible()) {
        m_first->setPosition(-3, 0, 0);
        m_middle->setPosition(-1, 0, 0);
        m_dots->setPosition(0.5f, -0.5f, 0.5f);
        m_last->setPosition(2, 0, 0);
    } else {
        m_first->setPosition(0, 0, 0);
    }
    for (Grid3D *grid : layers)
        setLayerLines(grid, nx, ny);

    // Ranks fill a whole layer before the next one begins: with 3 x 50 x 100 ranks a layer holds
    // 150 and the last layer starts at 99 * 150 = 14850. If either product overflows, the false
    // flag goes to the label helper with the base, so that a wrapped number is not presented as
    // valid.
    qint64 layer = 0;
    qint64 lastBase = 0;
    const bool lastBaseValid =
        !__builtin_mul_overflow(nx, ny, &layer) && !__builtin_mul_overflow(nz - 1, layer, &lastBase);
    setLayerRankLabels(m_first, nx, ny, 0);
    setLayerRankLabels(m_middle, nx, ny, layer, lastBaseValid);
    setLayerRankLabels(m_last, nx, ny, lastBase, lastBaseValid);

    // The middle layer is kept configured but not drawn; the dots stay hidden.
    m_middle->setVisible(false);
}

} // namespace MDAPreview
