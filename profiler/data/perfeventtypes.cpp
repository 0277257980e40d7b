/*
 * Keeps one process-wide map, created on the first call of table(), which fillPerfTypeByName fills
 * once and perfTypeByName hands out read-only.
 */
#include "profiler/data/perfeventtypes.h"

namespace {

std::map<std::string, uint64_t> &table()
{
    static std::map<std::string, uint64_t> types;
    return types;
}

} // namespace

const std::map<std::string, uint64_t> &perfTypeByName()
{
    return table();
}

void fillPerfTypeByName()
{
    std::map<std::string, uint64_t> &types = table();
    if (!types.empty())
        return;
    // The long names go in first: the short ones copy their values, and operator[] would insert a
    // missing name as 0.
    types["PERF_TYPE_HARDWARE"] = 0;
    types["PERF_TYPE_SOFTWARE"] = 1;
    types["PERF_TYPE_HW_CACHE"] = 3;
    types["PERF_TYPE_RAW"] = PerfTypeRaw;
    // The short names stand for the long ones.
    types["hw"] = types["PERF_TYPE_HARDWARE"];
    types["sw"] = types["PERF_TYPE_SOFTWARE"];
    types["cache"] = types["PERF_TYPE_HW_CACHE"];
    types["raw"] = types["PERF_TYPE_RAW"];
}
