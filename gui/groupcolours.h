#pragma once

// The colours of the process groups: group n's own colour, and the lighter
// (highlighted) and faded variants of a row colour.

#include <QColor>

// Group 0 is grey; groups from 1 cycle through seven hues.
QColor groupColor(int n);
// HSV (h, s * 7 / 9, min(v * 10 / 9, 255)).
QColor lighterColor(const QColor &c);
// HSV (h, s / 4, v * 160 / 192).
QColor fadedColor(const QColor &c);
QColor lighterGroupColor(int n);
QColor fadedGroupColor(int n);
