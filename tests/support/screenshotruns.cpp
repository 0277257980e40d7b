/*
 * Compares two folders of PNG files by name and reports each mismatch as a line of text. The names
 * of both folders are merged into one sorted list; a name missing on one side is reported at once,
 * and the others are compared by their raw bytes. Only files whose bytes differ are decoded, to
 * describe how the pictures differ.
 */
#include "screenshotruns.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QSet>

namespace {

// A file that cannot be opened gives an empty array, as an empty file does.
QByteArray screenshotRunBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString screenshotRunSize(const QImage &image)
{
    return image.isNull() ? QStringLiteral("unreadable") : QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
}

// How two images of one name differ.
QString screenshotRunDifference(const QString &name, const QImage &first, const QImage &second)
{
    if (first.isNull() || second.isNull() || first.size() != second.size())
        return QStringLiteral("%1: %2 against %3").arg(name, screenshotRunSize(first), screenshotRunSize(second));
    // One common format lets images stored differently, such as palette and true colour, be
    // compared by colour alone.
    const QImage a = first.convertToFormat(QImage::Format_ARGB32);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32);
    // Grows from null to the smallest rectangle around the differing pixels: (2, 3) and (5, 4)
    // give 4x2 at (2, 3).
    QRect where;
    int pixels = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                where |= QRect(x, y, 1, 1);
                ++pixels;
            }
        }
    }
    // Reached when the files differ only in their encoding, such as compression or metadata.
    if (pixels == 0)
        return QStringLiteral("%1: the same pixels in other bytes").arg(name);
    return QStringLiteral("%1: %2 pixels differ in %3x%4 at (%5, %6)")
        .arg(name)
        .arg(pixels)
        .arg(where.width())
        .arg(where.height())
        .arg(where.x())
        .arg(where.y());
}

} // namespace

QStringList TestSupport::ScreenshotRuns::images(const QString &folder)
{
    // The names come without the folder, so they can be matched across two folders.
    return QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
}

QStringList TestSupport::ScreenshotRuns::differences(const QString &first, const QString &second)
{
    const QStringList firstImages = images(first);
    const QStringList secondImages = images(second);
    // With a, b in one folder and b, c in the other, this becomes a, b, c.
    QStringList names = firstImages + secondImages;
    names.sort();
    names.removeDuplicates();
    const QSet<QString> inFirst(firstImages.cbegin(), firstImages.cend());
    const QSet<QString> inSecond(secondImages.cbegin(), secondImages.cend());
    QStringList lines;
    for (const QString &name : qAsConst(names)) {
        if (!inSecond.contains(name)) {
            lines << QStringLiteral("%1: only in the first run").arg(name);
            continue;
        }
        if (!inFirst.contains(name)) {
            lines << QStringLiteral("%1: only in the second run").arg(name);
            continue;
        }
        const QString firstPath = QDir(first).filePath(name);
        const QString secondPath = QDir(second).filePath(name);
        const QByteArray firstBytes = screenshotRunBytes(firstPath);
        if (firstBytes == screenshotRunBytes(secondPath))
            continue;
        lines << screenshotRunDifference(name, QImage(firstPath), QImage(secondPath));
    }
    return lines;
}
