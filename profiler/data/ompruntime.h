#pragma once

// The OpenMP runtimes the backend can find in a profiled program, and the
// comma-separated text form of a set of them ("gcc,icc").

#include <QSet>
#include <QString>

enum class OmpRuntime { UNKNOWN = 0, GCC = 1, ICC = 2, PGI = 3, CRAY = 4 };

inline uint qHash(OmpRuntime runtime, uint seed = 0)
{
    return ::qHash(int(runtime), seed);
}

// The runtime whose text is exactly `text` ("gcc", "icc", "pgi", "cray",
// "unknown"); anything else is UNKNOWN.
OmpRuntime ompRuntimeFromString(const QString &text);
// Empty for a number outside the enumeration.
QString ompRuntimeToString(OmpRuntime runtime);

// Parts between commas, untrimmed; empty parts are dropped and repeated
// names collapse.
QSet<OmpRuntime> ompRuntimesFromString(const QString &text);
// The members' texts joined with ",", in no particular order.
QString ompRuntimesToString(const QSet<OmpRuntime> &runtimes);
