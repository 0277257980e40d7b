#pragma once

// How a variable view shows one value: the backend's own format (-1) or
// one of seven forced formats. The number is stored with view settings and
// the word in evaluation files; the format letter goes in front of the
// expression sent to the backend ("/x " for hexadecimal).

#include <QString>

enum VariableViewMode : int {
    ViewModeDefault = -1,
    ViewModeInteger = 0,
    ViewModeHexadecimal = 1,
    ViewModeBinary = 2,
    ViewModeOctal = 3,
    ViewModeFloat = 4,
    ViewModeRaw = 5,
    ViewModeAddress = 6
};

// The mode of a word ("default", "integer", ..., compared exactly); any
// other word warns and gives ViewModeDefault.
int viewModeFromName(const QString &name);
// The word of a mode; a number outside -1..6 warns and gives "".
QString viewModeName(int mode);
// The translated label ("Default", "Hexadecimal", ...); a number outside
// -1..6 warns and gives "".
QString viewModeDisplayName(int mode);
// The format letter ("x" for hexadecimal); "" for the default mode and
// numbers outside the range.
QString viewModeFormatLetter(int mode);
