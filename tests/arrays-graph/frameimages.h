#pragma once

// Reading the frames of the 3-D view: how many pixels lie near a colour.

#include <QColor>
#include <QImage>

#include <cstdlib>

namespace FrameImages {

// Pixels whose red, green and blue each lie within `tolerance` of the
// colour's. OpenGL is handed each component divided by 256, so a
// surface's 191 reaches the frame as 190.
inline int pixelsNear(const QImage &image, const QColor &colour, int tolerance = 2)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (std::abs(qRed(pixel) - colour.red()) <= tolerance
                && std::abs(qGreen(pixel) - colour.green()) <= tolerance
                && std::abs(qBlue(pixel) - colour.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

} // namespace FrameImages
