#pragma once

// The names of the channels of a debugged program's input and output, as
// the logbook's input and output summary writes and reads them.

#include <QString>

enum class OutputChannel {
    Stdin = 0,
    Stdout = 1,
    Stderr = 2,
    // Texts of the tool itself among the program's output.
    Tool = 3,
};

// "stdin", "stdout", "stderr" or "morvane"; an empty text for any other
// value.
QString channelName(OutputChannel channel);
// The inverse, exact and case-sensitive; any other text (the empty one
// included) is standard output.
OutputChannel channelFromName(const QString &name);
