/*
 * Takes the single grid, with deep cells and a slight turn, from Scene2D2D and changes only which
 * block depths are accepted.
 */
#include "debugger/gui/arrays/preview/scene2d3d.h"

#include <QDebug>

namespace MDAPreview {

Scene2D3D::Scene2D3D()
    : Scene2D2D(true)
{
}

Scene2D3D::~Scene2D3D() = default;

bool Scene2D3D::isValid() const
{
    if (distributedExtentZ() != 1) {
        qWarning() << Q_FUNC_INFO << "Scene intended for a single process along Z axis :" << distributedExtentZ();
        return false;
    }
    // A depth of 1 passes both here and in Scene2D2D.
    if (arrayExtentZ() < 1) {
        qWarning() << Q_FUNC_INFO << "Scene intended for array dimensions along Z axis :" << arrayExtentZ();
        return false;
    }
    return hasPlanarExtents();
}

} // namespace MDAPreview
