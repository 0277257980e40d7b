/*
 * Builds a box out of six child surfaces and keeps plain pointers to them for later changes.
 * setSize computes the eight local corners and refills each face from them, and corner() reads the
 * same array, so faces and reported corners agree. Label calls go to the front face alone, while
 * setFaceColor reaches all six.
 */
#include "debugger/gui/arrays/preview/cube.h"

#include "debugger/gui/arrays/preview/surface.h"

namespace MDAPreview {

namespace {

int cubeCornerIndex(int xSign, int ySign, int zSign)
{
    // Each negative sign sets one bit: (-1, 1, -1) gives 1 + 0 + 4 = 5. setSize decodes the same
    // bits when it fills m_corners, so the two must change together.
    return (xSign < 0 ? 1 : 0) + (ySign < 0 ? 2 : 0) + (zSign < 0 ? 4 : 0);
}

std::unique_ptr<Surface> cubeFace(const QColor &color, const QColor &fallback)
{
    return std::make_unique<Surface>(color.isValid() ? color : fallback);
}

} // namespace

Cube::Cube(const QColor &color)
{
    // Painting order: back, right, bottom, left, top, front.
    m_back = addSurface(cubeFace(color, Qt::blue));
    m_right = addSurface(cubeFace(color, Qt::yellow));
    m_bottom = addSurface(cubeFace(color, Qt::cyan));
    m_left = addSurface(cubeFace(color, Qt::green));
    m_top = addSurface(cubeFace(color, Qt::magenta));
    m_front = addSurface(cubeFace(color, QColor(Qt::red).lighter(150)));
}

Cube::~Cube() = default;

void Cube::setSize(double width, double height, double depth)
{
    m_width = width;
    m_height = height;
    m_depth = depth;
    const float w = float(width / 2), h = float(height / 2), d = float(depth / 2);
    for (int i = 0; i < 8; ++i)
        m_corners[std::size_t(i)] = QVector3D(i & 1 ? -w : w, i & 2 ? -h : h, i & 4 ? -d : d);

    const auto c = [this](int x, int y, int z) { return m_corners[std::size_t(cubeCornerIndex(x, y, z))]; };
    const auto fill = [](Surface *face, std::initializer_list<QVector3D> corners) {
        // Drops the points of an earlier size; without it a second setSize would add to the old
        // outline.
        face->clear();
        for (const QVector3D &p : corners)
            face->addPoint(p);
    };
    // Every face lists its corners counterclockwise as seen from outside the box.
    fill(m_front, {c(-1, -1, 1), c(1, -1, 1), c(1, 1, 1), c(-1, 1, 1)});
    fill(m_right, {c(1, -1, 1), c(1, -1, -1), c(1, 1, -1), c(1, 1, 1)});
    fill(m_back, {c(1, -1, -1), c(-1, -1, -1), c(-1, 1, -1), c(1, 1, -1)});
    fill(m_left, {c(-1, -1, -1), c(-1, -1, 1), c(-1, 1, 1), c(-1, 1, -1)});
    fill(m_top, {c(-1, 1, 1), c(1, 1, 1), c(1, 1, -1), c(-1, 1, -1)});
    fill(m_bottom, {c(-1, -1, 1), c(-1, -1, -1), c(1, -1, -1), c(1, -1, 1)});
}

void Cube::setFaceColor(const QColor &color)
{
    for (Surface *face : {m_front, m_back, m_top, m_left, m_right, m_bottom})
        face->setFillColor(color);
}

void Cube::setLabel(const QString &label)
{
    m_front->setLabel(label);
}

QString Cube::label() const
{
    return m_front->label();
}

void Cube::setLabelColor(const QColor &color)
{
    m_front->setLabelColor(color);
}

QColor Cube::labelColor() const
{
    return m_front->labelColor();
}

QVector3D Cube::corner(int index) const
{
    // An index outside 0..7 makes at() throw. Before the first setSize all eight stored corners
    // are still the zero vector.
    return mapPoint(m_corners.at(std::size_t(index)));
}

QVector3D Cube::corner(int xSign, int ySign, int zSign) const
{
    return corner(cubeCornerIndex(xSign, ySign, zSign));
}

} // namespace MDAPreview
