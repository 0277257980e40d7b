#pragma once

// Drawing helpers of the array viewer's layout preview: the projection of a
// 3-D point into widget pixels, label placement beside an anchor, arrows and
// dimension lines. They keep no state; the preview shapes and scenes share
// them.

#include <QMatrix4x4>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QVector3D>

class QPainter;

namespace MDAPreview {

// The point through `model`, then `projection`, into the viewport's pixels;
// y grows downwards. Nothing is clipped.
QPointF projectPoint(const QVector3D &point, const QRect &viewport, const QMatrix4x4 &projection,
                     const QMatrix4x4 &model);

// Moves `rect` to the side of `anchor` that `alignment` names (left, right,
// above or below), `margin` pixels away; centred on the other axis.
void placeLabel(QRect &rect, const QPointF &anchor, int alignment, int margin);

void drawArrow(QPainter *painter, const QPointF &from, const QPointF &to, const QString &label, int alignment,
               int margin);
// Two barbs of `length` pixels at `angle` (radians) from the line's direction.
void drawArrowHead(QPainter *painter, const QPointF &from, const QPointF &to, double length, double angle);
// A line with end ticks (tickMode 2 horizontal ticks, otherwise vertical)
// and its label on a patch of the painter's background.
void drawDimensionLine(QPainter *painter, const QPointF &from, const QPointF &to, const QString &label,
                       int alignment, int tickMode, int margin);

} // namespace MDAPreview
