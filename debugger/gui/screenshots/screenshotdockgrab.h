#pragma once

// Saving a dock of the main window at the size its scene gives. A docked
// dock has whatever size the window's layout last gave it, which has
// nothing to do with the picture (a narrow tab beside the code viewer, or
// the first size of a dock never shown); the scenes' size limits alone only
// make it smaller. So the dock is laid out with its body at the scene's
// size for the grab and gets its own size back afterwards.

#include <QSize>

#include <functional>

class QAbstractItemView;
class QDockWidget;
class QString;
class QWidget;
class Screenshots;

namespace ScreenshotDockGrab {

// The size at which the view shows every column and row without scroll
// bars (its header's length and its rows' heights, with the frame).
QSize wholeContent(QAbstractItemView *view);
// The same for a dock body holding the view with other widgets around it,
// at most `maximumWidth` wide (with room for the horizontal scroll bar when
// it is narrower than the columns).
QSize wholeContentIn(QWidget *body, QAbstractItemView *view, int maximumWidth);

// Saves the dock with its body laid out at `bodySize` (within the body's
// own limits), as Screenshots::grabWidget saves a child widget: the log
// line first, pending events processed, no title bar, scaled down to the
// widest image. A hidden dock is shown for the grab; its visibility and
// geometry are restored afterwards.
void grab(Screenshots &driver, QDockWidget *dock, const QSize &bodySize, const QString &fileName);
// The same with the body's size measured once the dock is shown and laid
// out at the size it had (what wholeContentIn reads needs that).
void grab(Screenshots &driver, QDockWidget *dock, const std::function<QSize()> &bodySize, const QString &fileName);

} // namespace ScreenshotDockGrab
