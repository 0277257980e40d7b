#pragma once

// What the debugger's scenes share when they save an image themselves
// rather than through Screenshots::grabWidget: the whole-widget rectangle
// that grab() understands, the red frame that points the reader at one
// widget of a window, and saving a composed pixmap under its file name
// (logged like every other image).

#include <QPoint>
#include <QRect>
#include <QSize>

class QPixmap;
class QString;
class QWidget;
class Screenshots;

namespace ScreenshotImages {

// The rectangle that makes QWidget::grab take the whole widget.
inline QRect wholeWidget() { return QRect(QPoint(0, 0), QSize(-1, -1)); }

// How far the red frame stands off the widget it surrounds, on every side.
const int frameMargin = 4;

// The rectangle of the red frame round `target` in a grab of `window` (the
// whole window, from its top-left corner): the target's own rectangle
// grown by frameMargin, kept inside the window. Empty when the target is
// missing or not inside the window.
QRect frameAround(const QWidget *window, const QWidget *target);
// Draws that frame on the grab: a one-pixel outline in opaque red on the
// rectangle's border pixels. Wherever the fonts and the style put the
// target, the frame surrounds it.
void drawFrameAround(QPixmap &shot, const QWidget *window, const QWidget *target);

// Saves the pixmap at its own size (no scaling, no title bar); logs the
// file name when the driver is verbose, and when the file cannot be written.
void savePixmap(const Screenshots &driver, const QPixmap &pixmap, const QString &fileName);

} // namespace ScreenshotImages
