#pragma once

// Painting preview shapes into images and reading what they show.

#include <QColor>
#include <QImage>
#include <QMatrix4x4>
#include <QPainter>
#include <QRect>
#include <QVector3D>

#include <functional>

namespace PreviewImages {

// A white image of `size` with `paint` run on a painter over it.
inline QImage render(const QSize &size, const std::function<void(QPainter *)> &paint)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setBackground(QBrush(Qt::white));
    paint(&painter);
    painter.end();
    return image;
}

// The projection that shows scene coordinates -s..s in both directions.
inline QMatrix4x4 orthoProjection(float s)
{
    QMatrix4x4 projection;
    projection.ortho(-s, s, -s, s, -10, 10);
    return projection;
}

inline bool closeTo(const QVector3D &a, const QVector3D &b)
{
    return (a - b).length() < 1e-5f;
}

inline bool isDark(QRgb pixel)
{
    return qGray(pixel) < 100;
}

// Pixels of `rect` darker than mid grey (lines and text).
inline int darkPixels(const QImage &image, const QRect &rect)
{
    int count = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            count += isDark(image.pixel(x, y)) ? 1 : 0;
    }
    return count;
}

// Qt::red lightened by 150, as an RGB colour that compares equal to a pixel.
inline QColor lightRed()
{
    return QColor(QColor(Qt::red).lighter(150).rgb());
}

inline QColor colourAt(const QImage &image, const QPointF &p)
{
    return QColor(image.pixel(p.toPoint()));
}

} // namespace PreviewImages
