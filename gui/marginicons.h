#pragma once

// The pictures of the code views' margins and the icons of the breakpoint
// and tracepoint actions.

#include <QIcon>
#include <QPixmap>
#include <QVector>

// The 14 margin pixmaps, square, side `height`, each a 16 by 16 picture
// scaled smoothly: 0 dark grey ball (a breakpoint of another focus), 1 light
// grey ball (breakpoint preview), 2 red ball (breakpoint) and 3 its greyed
// copy, 4 and 5 empty, 6 green ball (tracepoint) and 7 greyed, 8 yellow
// corner star (condition overlay) and 9 greyed, 10 green corner wedge (a
// tracepoint beside a breakpoint) and 11 greyed, 12 warning triangle
// filling the square, 13 small warning triangle in the top-left corner.
// Built once per height and kept for the life of the process.
QVector<QPixmap> marginIconsForHeight(int height);

// One pixmap of a set: kind 0 breakpoint (variant 0 coloured, 1 greyed),
// kind 1 the dark grey ball, kind 2 tracepoint (overlay 1: the corner wedge
// drawn beside a breakpoint); any other kind the breakpoint.
QPixmap marginIcon(const QVector<QPixmap> &set, int kind, int variant, int overlay);

// The breakpoint and tracepoint action icons, each loaded once.
QIcon breakpointIcon(bool conditional);
QIcon tracepointIcon(bool conditional);
QIcon addBreakpointIcon();
QIcon addTracepointIcon();
