#pragma once

// A box of the layout preview, centred on its local origin, with six
// labelled faces. It has geometry only once setSize has been called.

#include "debugger/gui/arrays/preview/shape.h"

#include <QString>

#include <array>

namespace MDAPreview {

class Surface;

class Cube : public Shape
{
public:
    // An invalid colour gives every face its own default colour.
    explicit Cube(const QColor &color = QColor());
    ~Cube() override;

    void setSize(double width, double height, double depth);
    void setWidth(double width) { setSize(width, m_height, m_depth); }
    void setHeight(double height) { setSize(m_width, height, m_depth); }
    void setDepth(double depth) { setSize(m_width, m_height, depth); }
    double width() const { return m_width; }
    double height() const { return m_height; }
    double depth() const { return m_depth; }

    void setFaceColor(const QColor &color);
    // The label is the front face's.
    void setLabel(const QString &label);
    QString label() const;
    void setLabelColor(const QColor &color);
    QColor labelColor() const;

    // Corner `index` (0..7 in the order (+,+,+), (-,+,+), (+,-,+), (-,-,+),
    // (+,+,-), (-,+,-), (+,-,-), (-,-,-) of x, y, z) through mapPoint.
    QVector3D corner(int index) const;
    // The corner on the given sides (each sign negative or not).
    QVector3D corner(int xSign, int ySign, int zSign) const;

    Surface *front() const { return m_front; }
    Surface *back() const { return m_back; }
    Surface *top() const { return m_top; }
    Surface *left() const { return m_left; }
    Surface *right() const { return m_right; }
    Surface *bottom() const { return m_bottom; }

private:
    double m_width = 1;
    double m_height = 1;
    double m_depth = 1;
    std::array<QVector3D, 8> m_corners{};
    Surface *m_front = nullptr;
    Surface *m_back = nullptr;
    Surface *m_top = nullptr;
    Surface *m_left = nullptr;
    Surface *m_right = nullptr;
    Surface *m_bottom = nullptr;
};

} // namespace MDAPreview
