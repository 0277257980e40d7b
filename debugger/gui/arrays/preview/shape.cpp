/*
 * Places and paints a tree of shapes. Each node multiplies its own transform onto its parent's and
 * passes the product down to its surfaces and children, so moving a node moves everything below
 * it. Painting and measuring walk the same tree with the same matrices, but only painting heeds
 * visibility.
 */
#include "debugger/gui/arrays/preview/shape.h"

#include "debugger/gui/arrays/preview/drawing.h"
#include "debugger/gui/arrays/preview/surface.h"

#include <QPainter>
#include <QVector4D>

#include <algorithm>

namespace MDAPreview {

Shape::Shape() = default;

// Defined here because the header only forward-declares Surface, and deleting one needs the
// complete type.
Shape::~Shape()
{
    m_surfaces.clear();
    m_children.clear();
}

Surface *Shape::addSurface(std::unique_ptr<Surface> surface)
{
    // Taken before the move, which empties the unique_ptr. The pointer stays good for the shape's
    // life, since growth of the vector moves only the owners.
    Surface *raw = surface.get();
    m_surfaces.push_back(std::move(surface));
    return raw;
}

QMatrix4x4 Shape::transform(const QMatrix4x4 &parent) const
{
    // Each call multiplies on the right, so a point meets them in reverse: it is scaled, turned
    // about z, y and x, and moved last. Another order would let the scale stretch the position.
    QMatrix4x4 m = parent;
    m.translate(m_position);
    m.rotate(m_rotation.x(), 1, 0, 0);
    m.rotate(m_rotation.y(), 0, 1, 0);
    m.rotate(m_rotation.z(), 0, 0, 1);
    m.scale(m_scale);
    return m;
}

QVector3D Shape::mapPoint(const QVector3D &point) const
{
    // The fourth component 1 makes the translation count.
    return (transform() * QVector4D(point, 1.0f)).toVector3D();
}

void Shape::paint(QPainter *painter, const QRect &viewport, const QMatrix4x4 &projection, const QMatrix4x4 &parent)
{
    // Leaving here hides the children and dots as well, whatever their own visibility.
    if (!m_visible)
        return;
    const QMatrix4x4 m = transform(parent);
    const QPen savedPen = painter->pen();
    const QBrush savedBrush = painter->brush();
    // Surfaces draw their outlines with this pen.
    painter->setPen(m_color);
    for (const auto &surface : m_surfaces)
        surface->paint(painter, viewport, projection, m, true);
    for (const auto &child : m_children)
        child->paint(painter, viewport, projection, m);
    // Set again because a child's paint() is virtual and may leave another pen. The dots also need
    // a solid brush.
    painter->setPen(m_color);
    painter->setBrush(QBrush(m_color, Qt::SolidPattern));
    for (const QVector3D &point : m_points)
        painter->drawEllipse(projectPoint(point, viewport, projection, m), 0.5, 0.5);
    painter->setPen(savedPen);
    painter->setBrush(savedBrush);
}

QRectF Shape::boundingRect(const QRect &viewport, const QMatrix4x4 &projection, const QMatrix4x4 &parent) const
{
    if (m_surfaces.empty() && m_children.empty() && m_points.empty())
        return QRectF();
    const QMatrix4x4 m = transform(parent);
    // Starts inside out, with each side at the opposite viewport edge, so that the first item
    // within the viewport sets all four sides.
    double top = viewport.bottom();
    double bottom = viewport.top();
    double left = viewport.right();
    double right = viewport.left();
    const auto widen = [&](const QRectF &r) {
        top = std::min(top, r.top());
        bottom = std::max(bottom, r.bottom());
        left = std::min(left, r.left());
        right = std::max(right, r.right());
    };
    for (const auto &surface : m_surfaces)
        widen(surface->boundingRect(viewport, projection, m));
    for (const auto &child : m_children)
        widen(child->boundingRect(viewport, projection, m));
    for (const QVector3D &point : m_points) {
        const QPointF p = projectPoint(point, viewport, projection, m);
        // A dot counts as a rectangle without extent, so its drawn radius is not included.
        widen(QRectF(p, p));
    }
    return QRectF(left, top, right - left, bottom - top);
}

} // namespace MDAPreview
