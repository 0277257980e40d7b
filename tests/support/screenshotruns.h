#pragma once

// Comparing the images two runs of a tool's screenshot mode wrote, each in
// a folder of its own: the same scenes must give the same files, byte for
// byte, whatever the timing, the run's home and folders, or where the
// program is installed.

#include <QString>
#include <QStringList>

namespace TestSupport {
namespace ScreenshotRuns {

// The names of the PNG images in the folder, sorted.
QStringList images(const QString &folder);

// One line per image that only one of the two folders holds or that the
// two hold with other bytes, in name order: the name and, when both decode
// at one size, how many pixels differ and the rectangle around them (else
// the two sizes). Empty when the folders hold the same images.
QStringList differences(const QString &first, const QString &second);

} // namespace ScreenshotRuns
} // namespace TestSupport
