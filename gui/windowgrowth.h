#pragma once

// A shown window grown towards the size its contents ask for, as far as the
// screen that shows it lets it: a window whose contents arrive after it
// opened (a gathering, an evaluation, a list of processes) shows them whole
// where the screen has room. It never shrinks, so a size the user chose
// holds.

#include <QSize>

class QWidget;

// The available size of the screen that shows the window (or of the
// primary screen), less the frame the window system puts round the window:
// a window of this size shows whole, its title bar and its buttons.
QSize screenRoom(const QWidget *window);

// Lays the window out, then grows it towards `wanted` within `room`. Nothing
// while the window is hidden.
void growTowards(QWidget *window, const QSize &wanted, const QSize &room);
