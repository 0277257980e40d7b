#pragma once

// What the screenshot-scene tests check in the images they read back.

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QRgb>

namespace ShotTesting {

// The colour of the title bar drawn over annotated window images.
inline QRgb titleBarColour()
{
    return qRgb(85, 152, 215);
}

// The share (0 to 1) of the pixels that have the image's commonest colour;
// a blank image is near 1.
inline double commonestColourShare(const QImage &image)
{
    QHash<QRgb, int> counts;
    int most = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            most = qMax(most, ++counts[image.pixel(x, y)]);
    }
    const int pixels = image.width() * image.height();
    return pixels ? double(most) / pixels : 1.0;
}

// The height the drawn title bar adds: the 10-point bold "Sans" line and 7.
inline int titleBarHeight()
{
    return QFontMetrics(QFont(QStringLiteral("Sans"), 10, QFont::Bold)).height() + 7;
}

} // namespace ShotTesting
