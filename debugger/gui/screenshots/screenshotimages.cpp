#include "debugger/gui/screenshots/screenshotimages.h"

#include "gui/screenshots.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace ScreenshotImages {

QRect frameAround(const QWidget *window, const QWidget *target)
{
    if (!window || !target || (target != window && !window->isAncestorOf(target)))
        return QRect();
    const QRect own(target->mapTo(window, QPoint(0, 0)), target->size());
    const QRect grown = own.adjusted(-frameMargin, -frameMargin, frameMargin, frameMargin);
    return grown.intersected(window->rect());
}

void drawFrameAround(QPixmap &shot, const QWidget *window, const QWidget *target)
{
    const QRect frame = frameAround(window, target);
    if (frame.isEmpty())
        return;
    QPainter painter(&shot);
    painter.setPen(QPen(QColor(255, 0, 0, 255), 0));
    painter.setBrush(Qt::NoBrush);
    // A cosmetic pen's outline of a rectangle runs one pixel right of and
    // below it; this one lies on the frame's own border pixels.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
}

void savePixmap(const Screenshots &driver, const QPixmap &pixmap, const QString &fileName)
{
    if (driver.isVerbose())
        qDebug("  %s", qPrintable(fileName));
    if (!pixmap.save(fileName))
        qWarning("Could not save the screenshot %s", qPrintable(fileName));
}

} // namespace ScreenshotImages
