#pragma once

// A set of process ranks described with the word of the current process
// model in front: "rank 3", "ranks 0-3,7", "processes 0-3" when the model
// has no rank word of its own.

#include "common/processset.h"

#include <QString>

// "%1 %2": the rank word (singular for a set of one member, capitalised on
// request, never with the model's prefix) and processSetToString() of the
// set with the remaining arguments.
QString describeProcessSet(const ProcessSet &set, bool capitalised, int maxLength = 0, int wrapWidth = 0,
                           bool useStride = false, bool *truncated = nullptr, bool withTotal = false);
