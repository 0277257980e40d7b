/*
 * Projects a polygon's corners to pixels, draws it and fits a label into it. paint() passes the
 * projected polygon to fitLabel(), which finds a box inside it and tries font sizes, and then
 * draws with exactly the size, flags and rectangle returned.
 */
#include "debugger/gui/arrays/preview/surface.h"

#include "debugger/gui/arrays/preview/drawing.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>

namespace MDAPreview {

namespace {

// The polygon's bounding box pulled in to the corners that lie inside it,
// so that a projected face's label stays clear of its slanted edges.
QRect surfaceLabelBox(const QPolygonF &polygon)
{
    QRectF r = polygon.boundingRect();
    // Fixed before the loop: the box shrinks below, and a moving centre would change which side a
    // corner belongs to.
    const QPointF c = r.center();
    for (const QPointF &p : polygon) {
        // Each corner strictly between the centre and a side pulls that side in. For (0,0),
        // (10,2), (10,12), (0,10) the centre is (5,6): the second corner moves the top to 2 and
        // the last moves the bottom to 10.
        if (c.x() < p.x() && p.x() < r.right())
            r.setRight(p.x());
        if (p.x() < c.x() && p.x() > r.left())
            r.setLeft(p.x());
        if (p.y() > c.y() && p.y() < r.bottom())
            r.setBottom(p.y());
        if (p.y() < c.y() && p.y() > r.top())
            r.setTop(p.y());
    }
    // Leaves one pixel free at the left and right; the corners above give x 1, y 2, 8 wide and 8
    // high.
    return QRect(int(r.left()) + 1, int(r.top()), int(r.width()) - 2, int(r.height()));
}

} // namespace

Surface::Surface(const QColor &fillColor)
    : m_fillColor(fillColor)
{
}

Surface::~Surface() = default;

Surface::LabelFit Surface::fitLabel(const QPolygonF &polygon, const QFont &font, QPaintDevice *device,
                                    const QString &label)
{
    LabelFit fit;
    fit.box = surfaceLabelBox(polygon);
    QFont f = font;
    // Records every attempt, even one that does not fit, so the result holds the last size tried.
    const auto measure = [&](int size, int flags) {
        f.setPointSize(size);
        fit.pointSize = size;
        fit.flags = flags;
        fit.measured = QFontMetrics(f, device).boundingRect(fit.box, flags, label);
        return fit.measured.width() <= fit.box.width() && fit.measured.height() <= fit.box.height();
    };
    const int centred = Qt::AlignHCenter | Qt::AlignVCenter;
    // Takes the largest size that fits on both axes. If none does, 12 points remain.
    for (int size = 20; size >= 12; --size) {
        if (measure(size, centred))
            break;
    }
    // Only a label that is too wide is wrapped. One that is merely too high keeps 12 points, and a
    // wrapped one that never fits ends at 3.
    if (fit.measured.width() > fit.box.width()) {
        for (int size = 16; size >= 3; --size) {
            if (measure(size, centred | Qt::TextWordWrap | Qt::TextWrapAnywhere))
                break;
        }
    }
    return fit;
}

void Surface::paint(QPainter *painter, const QRect &viewport, const QMatrix4x4 &projection, const QMatrix4x4 &model,
                    bool fill)
{
    if (!m_visible)
        return;
    painter->save();
    QPolygonF polygon;
    for (const QVector3D &corner : m_corners)
        polygon << projectPoint(corner, viewport, projection, model);
    // Without fill, the painter's current brush stays in force.
    if (fill)
        painter->setBrush(QBrush(m_fillColor, Qt::SolidPattern));
    // Must come before the label's pen is set, because the outline uses the pen the caller chose.
    painter->drawPolygon(polygon, Qt::OddEvenFill);
    if (!m_label.isEmpty()) {
        const LabelFit fit = fitLabel(polygon, painter->font(), painter->device(), m_label);
        QFont f = painter->font();
        f.setPointSize(fit.pointSize);
        painter->setFont(f);
        painter->setPen(m_labelColor);
        // Uses the flags that were measured, so the text breaks into lines as it did in the fit.
        painter->drawText(fit.measured, fit.flags, m_label);
    }
    painter->restore();
}

QRectF Surface::boundingRect(const QRect &viewport, const QMatrix4x4 &projection, const QMatrix4x4 &model) const
{
    if (m_corners.empty())
        return QRectF();
    // Each side starts at the opposite viewport edge, so a corner within the viewport replaces all
    // four.
    double top = viewport.bottom();
    double bottom = viewport.top();
    double left = viewport.right();
    double right = viewport.left();
    for (const QVector3D &corner : m_corners) {
        const QPointF p = projectPoint(corner, viewport, projection, model);
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
        left = std::min(left, p.x());
        right = std::max(right, p.x());
    }
    return QRectF(left, top, right - left, bottom - top);
}

} // namespace MDAPreview
