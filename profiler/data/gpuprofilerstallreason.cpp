/*
 * Converts stall reasons to text and back through one table, where a reason's index is its value
 * plus one.
 */
#include "profiler/data/gpuprofilerstallreason.h"

#include <QCoreApplication>

namespace {

// Reasons -1 to 14, in order.
const char *const reasonTexts[] = {
    "unknown",   "invalid",   "none",         "inst_fetch",   "exec_dep", "mem_dep",  "texture", "sync",
    "const_mem", "pipe_busy", "mem_throttle", "not_selected", "other",    "sleeping", "dropped", "invalid_last",
};

constexpr int firstReason = GpuStallUnknown;
constexpr int lastReason = GpuStallInvalidLast;

} // namespace

// The range check must precede the table access: -1 reads entry 0 and 14 reads entry 15, the last.
QString gpuProfilerStallReasonToString(GpuProfilerStallReason reason)
{
    const int value = int(reason);
    if (value < firstReason || value > lastReason) {
        return QCoreApplication::translate("GpuProfilerStallReason",
                                           "Internal error: unhandled GpuProfilerStallReason - %1")
            .arg(value);
    }
    return QString::fromLatin1(reasonTexts[value - firstReason]);
}

// Case matters in the comparison. The text "unknown" and unmatched text give the same result, so
// callers cannot tell them apart.
GpuProfilerStallReason gpuProfilerStallReasonFromString(const QString &text)
{
    for (int value = firstReason; value <= lastReason; ++value) {
        if (text == QLatin1String(reasonTexts[value - firstReason]))
            return GpuProfilerStallReason(value);
    }
    return GpuStallUnknown;
}
