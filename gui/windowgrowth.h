#pragma once

// A shown window grown towards the size its contents ask for, as far as the
// screen that shows it lets it: a window whose contents arrive after it
// opened (a gathering, an evaluation, a list of processes) shows them whole
// where the screen has room. It never shrinks, so a size the user chose
// holds.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The window system's frame round the window (its title bar and borders):
// the window's own once the window system has framed it, else that of the
// window it belongs to, which the window system frames alike.
QMargins frameMarginsOf(const QWidget *window);

// What the window system adds round the window, in all: the size of
// frameMarginsOf.
QSize frameOf(const QWidget *window);

// The window's frame, as frameMarginsOf counts it, where the window is: the
// window system's word on it. QWidget::frameGeometry can lag behind it: a
// window shown again can go on counting no frame, as before the window
// system first framed it.
QRect frameRectOf(const QWidget *window);

// The available size of the screen that shows the window (or of the
// primary screen), less the frame the window system puts round the window:
// a window of this size shows whole, its title bar and its buttons.
QSize screenRoom(const QWidget *window);

// Lays out afresh the widgets of a window that is hidden, innermost first, so
// that its size hint is the one they settle at: hidden, a widget's layout
// tells the one round it of a change only once it shows, one level each turn
// of the event loop, and a window sized as it shows would take the hint they
// had before and then, mapped, grow or shrink to the new one. A shown window
// is left to its layouts.
void layOutWhileHidden(QWidget *window);

// Lays the window out, then grows it towards `wanted` within `room`. Nothing
// while the window is hidden.
void growTowards(QWidget *window, const QSize &wanted, const QSize &room);

// Moves the window, and shrinks it where it is larger, so that its frame lies
// within the available area of its screen: its title bar and its buttons
// can be reached. A maximised or full-screen window is the window system's.
void keepOnScreen(QWidget *window);

// Where a frame of size `whole` at `at` goes to lie within `room`: moved no
// further than it has to be, to the room's top-left corner where it is
// larger than the room.
QPoint placeWithin(const QRect &room, const QPoint &at, const QSize &whole);

// Puts the window's frame, as frameMarginsOf counts it, at `topLeft`:
// also before the window system has framed the window, where QWidget::move
// would put the window's inside there and its title bar above. The window's
// mark of a place the program chose (Qt::WA_Moved) stays as it was: a dialog
// nobody placed is placed again each time it opens.
void placeFrameAt(QWidget *window, const QPoint &topLeft);

// Places the window's frame centred over the frame of `over`'s window,
// then within its screen.
void centreOver(QWidget *window, const QWidget *over);

// Places the window's frame centred on the centre of `target`, then within
// its screen.
void centreOn(QWidget *window, const QRect &target);
