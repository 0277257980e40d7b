#pragma once

// Saving a dock of the main window at the size its scene gives. A docked
// dock has whatever size the window's layout last gave it, which has
// nothing to do with the picture (a narrow tab beside the code viewer, or
// the first size of a dock never shown); the scenes' size limits alone only
// make it smaller. So the dock is laid out with its body at the scene's
// size for the grab and gets its own size back afterwards.

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>
#include <limits>

class QAbstractItemView;
class QDockWidget;
class QString;
class Screenshots;

namespace ScreenshotDockGrab {

// No limit on a picture's width: what is wider than the widest image is
// scaled down to it, every column whole.
constexpr int anyWidth = std::numeric_limits<int>::max();

// The size at which the view shows every column and row without scroll
// bars (its header's length and its rows' heights, with the frame).
QSize wholeContent(QAbstractItemView *view);
// The width at which the view shows its columns' headers and texts, a
// last column that stretches over the viewport at what it needs (which
// may be less than it is shown), with its frame and a scroll bar it shows.
int neededWidth(QAbstractItemView *view);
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

// The widget's minimum and maximum sizes as they were, given back when the
// object ends: a limit a scene puts on a dock's body for its picture would
// otherwise hold the whole dock area (and the docks tabbed with it) to
// that size in every later scene.
class SizeLimitsKept
{
    Q_DISABLE_COPY(SizeLimitsKept)

public:
    explicit SizeLimitsKept(QWidget *widget)
        : m_widget(widget), m_minimum(widget ? widget->minimumSize() : QSize()),
          m_maximum(widget ? widget->maximumSize() : QSize())
    {
    }
    ~SizeLimitsKept()
    {
        if (!m_widget)
            return;
        m_widget->setMinimumSize(m_minimum);
        m_widget->setMaximumSize(m_maximum);
    }

private:
    QPointer<QWidget> m_widget;
    QSize m_minimum;
    QSize m_maximum;
};

} // namespace ScreenshotDockGrab
