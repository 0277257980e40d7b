#pragma once

// Which threads the merged trees, the time queries and the glyph sets count:
// every thread, the OpenMP view (the main thread stretched over its OpenMP
// threads) or the main thread alone. Follows from the profiler's view mode.

#include "profiler/gui/orqviewmode.h"

namespace DataScope {

enum Enum { AllThreads = 0, OpenMpView = 1, MainThreadOnly = 2 };

// View mode 2 gives the OpenMP scope, 3 the main-thread scope, any other
// value every thread.
inline Enum fromViewMode(int mode)
{
    switch (mode) {
    case OrqViewMode::OpenMPView:
        return OpenMpView;
    case OrqViewMode::MainThreadOnlyView:
        return MainThreadOnly;
    default:
        return AllThreads;
    }
}

} // namespace DataScope
