/*
 * Keeps the numbers and captions a concrete scene draws from and leaves it to the virtual
 * rebuild() to turn them into shapes. A rebuild caused by new extents still sees the previous
 * starts and captions, and new starts show only once a later call rebuilds.
 */
#include "debugger/gui/arrays/preview/scene.h"

namespace MDAPreview {

Scene::Scene(bool is3D)
    : m_is3D(is3D)
{
}

Scene::~Scene() = default;

void Scene::setExtents(qint64 distributedX, qint64 distributedY, qint64 distributedZ, qint64 arrayX, qint64 arrayY,
                       qint64 arrayZ)
{
    m_distributedExtentX = distributedX;
    m_distributedExtentY = distributedY;
    m_distributedExtentZ = distributedZ;
    m_arrayExtentX = arrayX;
    m_arrayExtentY = arrayY;
    m_arrayExtentZ = arrayZ;
    rebuild();
}

void Scene::setStarts(qint64 distributedX, qint64 distributedY, qint64 distributedZ, qint64 arrayX, qint64 arrayY,
                      qint64 arrayZ)
{
    m_distributedStartX = distributedX;
    m_distributedStartY = distributedY;
    m_distributedStartZ = distributedZ;
    m_arrayStartX = arrayX;
    m_arrayStartY = arrayY;
    m_arrayStartZ = arrayZ;
}

void Scene::setLabels(const QString &distributedX, const QString &distributedY, const QString &distributedZ,
                      const QString &arrayX, const QString &arrayY, const QString &arrayZ)
{
    m_distributedLabelX = distributedX;
    m_distributedLabelY = distributedY;
    m_distributedLabelZ = distributedZ;
    m_arrayLabelX = arrayX;
    m_arrayLabelY = arrayY;
    m_arrayLabelZ = arrayZ;
    rebuild();
}

// Spans -2 to 2 on both axes; scenes that spread wider override it.
QRectF Scene::viewRect() const
{
    return QRectF(-2, -2, 4, 4);
}

double Scene::nearPlane() const
{
    return 4;
}

double Scene::farPlane() const
{
    return 15;
}

// Shared by the grid scenes' isValid(), which test Z themselves because their rules for it differ.
// A scene without extents fails.
bool Scene::hasPlanarExtents() const
{
    return m_arrayExtentX >= 1 && m_arrayExtentY >= 1 && m_distributedExtentX >= 1 && m_distributedExtentY >= 1;
}

} // namespace MDAPreview
