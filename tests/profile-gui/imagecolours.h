#pragma once

// Whether a grabbed window shows anything: a blank window has one colour,
// an explored profile's views, panels and texts many.

#include <QImage>
#include <QSet>

namespace ImageColours {

// How many distinct colours the image holds (counting stops at `enough`).
inline int count(const QImage &image, int enough)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            colours.insert(image.pixel(x, y));
            if (colours.size() >= enough)
                return int(colours.size());
        }
    }
    return int(colours.size());
}

} // namespace ImageColours
