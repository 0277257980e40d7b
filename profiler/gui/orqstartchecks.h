#pragma once

// The checks a profiling start makes of the far platform and the target
// program before anything is launched, over the facts the preloads probed.
// Each failing check has its own message; an empty text means the program
// may be profiled.

#include <functional>

#include <QString>

struct OrqStartFacts
{
    bool toolSupported = true;
    bool mpiJob = false;
    bool samplerStatic = false;
    bool wrapperStatic = false;
    bool samplerDynamic = false;
    bool wrapperDynamic = false;
    // The program is a statically linked executable, and whether that could
    // be told at all.
    bool staticLinked = false;
    bool staticLinkageKnown = false;
    bool staticMpi = false;
    bool shmem = false;
    // Asked only when a dynamic MPI program links neither library: whether
    // the configured MPI starts its processes directly and cannot preload.
    std::function<bool()> directLaunchWithoutPreload;
};

namespace OrqStartChecks {

// The first failing check's message, or an empty text. `toolName` is the
// tool's short name, `suiteName` the suite's product name.
QString failure(const OrqStartFacts &facts, const QString &toolName, const QString &suiteName);

} // namespace OrqStartChecks
