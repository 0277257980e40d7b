#include "libs/util/timestamp.h"

#include <cstdio>

int sc_clock_gettime(long clockId, struct timespec *ts)
{
    Q_UNUSED(clockId);
    if (!ts)
        return 0;
    if (::clock_gettime(CLOCK_REALTIME, ts) != 0) {
        ts->tv_sec = std::time(nullptr);
        ts->tv_nsec = 0;
    }
    return 0;
}

namespace {
struct timespec sBase = {0, 0};
bool sBaseSet = false;
} // namespace

void Timestamp::reset()
{
    sc_clock_gettime(0, &sBase);
    sBaseSet = true;
}

QByteArray Timestamp::timestamp()
{
    if (!sBaseSet)
        reset();
    struct timespec now;
    sc_clock_gettime(0, &now);
    return format(sBase, now);
}

QByteArray Timestamp::format(const struct timespec &base, const struct timespec &now)
{
    const long blockStart = long(base.tv_sec) / 1000 * 1000;
    char text[64];
    std::snprintf(text, sizeof(text), "%ld.%09ld", long(now.tv_sec) - blockStart, long(now.tv_nsec));
    return QByteArray(text);
}
