#pragma once

// The words for a process group, a process and a thread in the session's
// programming model, as the shell's widgets use them in their texts. The
// layer that knows the programming models installs its word function at
// start-up; until then (and in tests) the general words are used.

#include <QString>

namespace SessionTerms {

enum Kind { Group = 0, Process = 1, Thread = 2 };

// The singular word for the kind, without an MPI prefix and not the native
// thread form; capitalised on request. Empty when the model has no word.
typedef QString (*Function)(Kind kind, bool capitalised);

void install(Function function);

// The installed function's word, or the general word ("process group",
// "process", "thread") when it gives none or none is installed.
QString singular(Kind kind, bool capitalised = false);

} // namespace SessionTerms
