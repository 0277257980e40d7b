/*
 * Puts three points 0.1 apart on the local x axis, which orientation 2 turns 90 degrees about z to
 * stand upright.
 */
#include "debugger/gui/arrays/preview/continuationdots.h"

namespace MDAPreview {

ContinuationDots::ContinuationDots(int orientation, const QColor &color)
{
    addPoint(QVector3D(-0.1f, 0, 0));
    addPoint(QVector3D(0, 0, 0));
    addPoint(QVector3D(0.1f, 0, 0));
    if (orientation == 2)
        setRotation(0, 0, 90);
    if (color.isValid())
        setColor(color);
}

ContinuationDots::~ContinuationDots() = default;

} // namespace MDAPreview
