#pragma once

// Display text of a set of process ranks, for labels, message boxes and
// logs: "0-3,7", or a stride phrase such as "every 4th from 0 to 44".

#include "common/processset.h"

#include <QString>

// The set as text.
// - maxLength (0: no limit): when the next range would bring the text to
//   maxLength characters or more, "..." ends it and *truncated is set;
//   with withTotal, " (N total)" follows with the number of members.
// - wrapWidth (0: none): a line break goes before a range that would make
//   its line's ranges longer than wrapWidth characters (commas not
//   counted); a range never wraps onto a line of its own from an empty one.
// - useStride: a set of more than ten single ranks at one even spacing
//   becomes "every Nth from FIRST to LAST".
// A set received with only a member total gives its own display form.
QString processSetToString(const ProcessSet &set, int maxLength = 0, int wrapWidth = 0, bool useStride = false,
                           bool *truncated = nullptr, bool withTotal = false);
