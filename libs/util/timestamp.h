#pragma once

#include "libs/util/kyrutil_global.h"

#include <QByteArray>
#include <ctime>

// The current calendar time (seconds since the epoch and nanoseconds),
// whatever the clock id; returns 0.
KYR_UTIL_EXPORT int sc_clock_gettime(long clockId, struct timespec *ts);

// Timestamps of the pipe logs and the communications log: seconds counted
// from the start of the thousand-second block holding the time base, with
// nine digits of nanoseconds ("460.500000000").
class KYR_UTIL_EXPORT Timestamp
{
public:
    static QByteArray timestamp();
    static void reset();

    // The text timestamp() gives for the time `now` with the time base `base`.
    static QByteArray format(const struct timespec &base, const struct timespec &now);
};
