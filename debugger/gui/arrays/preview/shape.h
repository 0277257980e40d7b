#pragma once

// A node of the layout preview's retained 3-D drawing: planar surfaces,
// child shapes and dots in the node's local coordinates, placed by a
// translation, three rotations (degrees about x, then y, then z) and a
// scale. Painting projects everything by hand through QMatrix4x4 and draws
// it with QPainter: surfaces first, then children in order, then the dots.
// A shape owns its surfaces and children. GUI thread only.

#include <QColor>
#include <QMatrix4x4>
#include <QRect>
#include <QRectF>
#include <QVector3D>

#include <memory>
#include <vector>

class QPainter;

namespace MDAPreview {

class Surface;

class Shape
{
    Q_DISABLE_COPY(Shape)

public:
    Shape();
    virtual ~Shape();

    virtual void paint(QPainter *painter, const QRect &viewport, const QMatrix4x4 &projection,
                       const QMatrix4x4 &parent);
    // The pixel rectangle covering the surfaces, children and dots, visible
    // or not; null when the shape holds nothing.
    virtual QRectF boundingRect(const QRect &viewport, const QMatrix4x4 &projection,
                                const QMatrix4x4 &parent) const;

    // parent × translate × rotate x × rotate y × rotate z × scale.
    QMatrix4x4 transform(const QMatrix4x4 &parent = QMatrix4x4()) const;
    // A local point through this shape's own transform.
    QVector3D mapPoint(const QVector3D &point) const;

    void setPosition(const QVector3D &position) { m_position = position; }
    void setPosition(float x, float y, float z) { m_position = QVector3D(x, y, z); }
    QVector3D position() const { return m_position; }
    void setRotation(const QVector3D &degrees) { m_rotation = degrees; }
    void setRotation(float x, float y, float z) { m_rotation = QVector3D(x, y, z); }
    QVector3D rotation() const { return m_rotation; }
    void setScale(const QVector3D &scale) { m_scale = scale; }
    void setScale(float uniform) { m_scale = QVector3D(uniform, uniform, uniform); }
    void setScale(float x, float y, float z) { m_scale = QVector3D(x, y, z); }
    QVector3D scale() const { return m_scale; }
    void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    void setColor(const QColor &color) { m_color = color; }
    QColor color() const { return m_color; }

    // The shape takes ownership.
    Surface *addSurface(std::unique_ptr<Surface> surface);
    template<typename T> T *addChild(std::unique_ptr<T> child)
    {
        T *raw = child.get();
        m_children.push_back(std::move(child));
        return raw;
    }
    void addPoint(const QVector3D &point) { m_points.push_back(point); }

    int surfaceCount() const { return int(m_surfaces.size()); }
    Surface *surface(int i) const { return m_surfaces.at(std::size_t(i)).get(); }
    int childCount() const { return int(m_children.size()); }
    Shape *child(int i) const { return m_children.at(std::size_t(i)).get(); }
    const std::vector<QVector3D> &points() const { return m_points; }

private:
    std::vector<std::unique_ptr<Surface>> m_surfaces;
    std::vector<std::unique_ptr<Shape>> m_children;
    std::vector<QVector3D> m_points;
    QColor m_color = Qt::black;
    QVector3D m_position = QVector3D(0, 0, 0);
    QVector3D m_rotation = QVector3D(0, 0, 0);
    QVector3D m_scale = QVector3D(1, 1, 1);
    bool m_visible = true;
};

} // namespace MDAPreview
