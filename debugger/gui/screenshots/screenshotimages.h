#pragma once

// What the debugger's scenes share when they save an image themselves
// rather than through Screenshots::grabWidget: the whole-widget rectangle
// that grab() understands, and saving a composed pixmap under its file name
// (logged like every other image).

#include <QPoint>
#include <QRect>
#include <QSize>

class QPixmap;
class QString;
class Screenshots;

namespace ScreenshotImages {

// The rectangle that makes QWidget::grab take the whole widget.
inline QRect wholeWidget() { return QRect(QPoint(0, 0), QSize(-1, -1)); }

// Saves the pixmap at its own size (no scaling, no title bar); logs the
// file name when the driver is verbose, and when the file cannot be written.
void savePixmap(const Screenshots &driver, const QPixmap &pixmap, const QString &fileName);

} // namespace ScreenshotImages
