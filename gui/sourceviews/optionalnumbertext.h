#pragma once

// The text of a figure that may be missing: the number itself, or "n/a"
// when it could not be worked out.

#include <QString>

QString numberOrNotAvailable(int value, bool valid);
// General format with 6 significant digits ("0.1", "1.23457e+07").
QString numberOrNotAvailable(double value, bool valid);
