#pragma once

// The icons of the code views' margins.

#include <QIcon>
#include <QPixmap>
#include <QVector>

// The 14 margin pixmaps, square, side `height`: 0 breakpoint of another
// focus, 1 breakpoint preview, 2 and 3 breakpoint and its pale (disabled)
// form, 4 and 5 empty, 6 and 7 tracepoint and pale form, 8 and 9 condition
// overlay and pale form, 10 and 11 tracepoint drawn beside a breakpoint and
// pale form, 12 message, 13 message drawn beside other icons. Cached by
// height.
QVector<QPixmap> marginIconsForHeight(int height);
