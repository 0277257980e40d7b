/*
 * Projects 3-D points to pixels and draws the preview's arrows and dimension lines. Both line
 * functions draw the line first, then measure the label, let placeLabel move its rectangle beside
 * the line's midpoint and draw the text there. An empty label ends them after the line and its
 * ends.
 */
#include "debugger/gui/arrays/preview/drawing.h"

#include <QFontMetrics>
#include <QPainter>
#include <QVector4D>

#include <cmath>

namespace MDAPreview {

QPointF projectPoint(const QVector3D &point, const QRect &viewport, const QMatrix4x4 &projection,
                     const QMatrix4x4 &model)
{
    const QVector4D p = projection * (model * QVector4D(point, 1.0f));
    // Dividing by w gives coordinates in -1..1 for visible points. In a 200 x 100 viewport at (0,
    // 0), the divided pair (0, 1) lands on pixel (100, 0).
    const double w = p.w();
    const double x = viewport.x() + viewport.width() * ((p.x() / w + 1.0) * 0.5);
    const double y = viewport.height() - (viewport.y() + viewport.height() * ((p.y() / w + 1.0) * 0.5));
    return QPointF(x, y);
}

void placeLabel(QRect &rect, const QPointF &anchor, int alignment, int margin)
{
    // With anchor x 100 and margin 5, left puts the right edge at 95 and right puts the left edge
    // at 105. Otherwise a rect 40 wide starts at 80 and the margin is not used.
    if (alignment & (Qt::AlignLeft | Qt::AlignJustify))
        rect.moveRight(int(anchor.x() - margin));
    else if (alignment & Qt::AlignRight)
        rect.moveLeft(int(anchor.x() + margin));
    else
        rect.moveLeft(int(anchor.x() - rect.width() / 2));

    if (alignment & Qt::AlignTop)
        rect.moveBottom(int(anchor.y() - margin));
    else if (alignment & Qt::AlignBottom)
        rect.moveTop(int(anchor.y() + margin));
    else
        rect.moveBottom(int(anchor.y() + rect.height() / 2));
}

void drawArrowHead(QPainter *painter, const QPointF &from, const QPointF &to, double length, double angle)
{
    // The arguments are dx, dy, so theta is measured from the y axis; that is why x takes the sine
    // and y the cosine below.
    const double theta = std::atan2(to.x() - from.x(), to.y() - from.y());
    painter->drawLine(QPointF(to.x() + length * std::sin(theta + angle), to.y() + length * std::cos(theta + angle)),
                      to);
    painter->drawLine(QPointF(to.x() + length * std::sin(theta - angle), to.y() + length * std::cos(theta - angle)),
                      to);
}

void drawArrow(QPainter *painter, const QPointF &from, const QPointF &to, const QString &label, int alignment,
               int margin)
{
    painter->drawLine(from, to);
    // 225 degrees from the line's direction points each barb backwards, 45 degrees off the shaft.
    // For a line running right, the barbs end about 2.8 pixels behind the tip, above and below it.
    drawArrowHead(painter, from, to, 4.0, 5.0 * M_PI / 4.0);
    if (label.isEmpty())
        return;
    // Only the size matters here, as placeLabel sets both coordinates. drawText takes the
    // baseline's left end, so the baseline sits on the rect's bottom edge.
    QRect rect = painter->fontMetrics().boundingRect(label);
    placeLabel(rect, (from + to) / 2.0, alignment, margin);
    painter->drawText(rect.bottomLeft(), label);
}

void drawDimensionLine(QPainter *painter, const QPointF &from, const QPointF &to, const QString &label,
                       int alignment, int tickMode, int margin)
{
    painter->drawLine(from, to);
    for (const QPointF &end : {from, to}) {
        if (tickMode == 2)
            painter->drawLine(QPointF(end.x() - 3, end.y()), QPointF(end.x() + 3, end.y()));
        else
            painter->drawLine(QPointF(end.x(), end.y() - 3), QPointF(end.x(), end.y() + 3));
    }
    if (label.isEmpty())
        return;
    QRect rect = painter->fontMetrics().boundingRect(label);
    placeLabel(rect, (from + to) / 2.0, alignment, margin);
    // One pixel larger than the label on each side. It is filled after the line and before the
    // text, so it can blank the line but not the label.
    QRectF patch(0, 0, rect.width() + 2, rect.height() + 2);
    patch.moveCenter(QRectF(rect).center());
    painter->fillRect(patch, painter->background());
    painter->drawText(rect.bottomLeft(), label);
}

} // namespace MDAPreview
