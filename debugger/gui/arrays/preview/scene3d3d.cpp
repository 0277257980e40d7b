/*
 * Takes the layered picture from Scene3D2D with deep cells switched on and replaces only the
 * validity check and the visible area.
 */
#include "debugger/gui/arrays/preview/scene3d3d.h"

#include <QDebug>

namespace MDAPreview {

Scene3D3D::Scene3D3D()
    : Scene3D2D(true)
{
}

Scene3D3D::~Scene3D3D() = default;

bool Scene3D3D::isValid() const
{
    if (distributedExtentZ() < 2) {
        qWarning() << Q_FUNC_INFO << "Scene intended for at least two processes along Z axis";
        return false;
    }
    if (arrayExtentZ() < 1) {
        qWarning() << Q_FUNC_INFO << "Scene intended for 3 normal dimensions";
        return false;
    }
    return hasPlanarExtents();
}

QRectF Scene3D3D::viewRect() const
{
    // Reaches x = 6, against 4.6 for flat blocks.
    return QRectF(-5, -3.7, 11, 7.2);
}

} // namespace MDAPreview
