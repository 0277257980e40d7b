#pragma once

// The colours the main-window scene paints two source lines in.

#include <QColor>

// A group's line colour washed towards light grey: each of red, green and
// blue is (2 x 192 + the group's) / 3, rounded toward zero; opaque.
QColor screenshotBlendedLineColour(const QColor &groupColour);
