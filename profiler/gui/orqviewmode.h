#pragma once

// The three layouts of the profiler window: every thread, the main thread
// stretched over its OpenMP threads, and the main thread alone. 0 stands for
// no choice (the command line gave none).

namespace OrqViewMode {

enum Enum { ThreadView = 1, OpenMPView = 2, MainThreadOnlyView = 3 };

} // namespace OrqViewMode
