/*
 * Writes the parser's semantic values as text, looking up the two enums by their number in one
 * shared table of names.
 */
#include "profiler/data/perfspecvalues.h"

#include <ostream>

namespace morvane {
namespace CpuMetricParserTypes {

namespace {

// The table's order must match the enumerators. The count cuts it short for aggregations, so 3
// gives an empty text there, not "sum".
const char *name(int value, int count)
{
    static const char *const names[] = {"min", "max", "mean", "sum"};
    return value >= 0 && value < count ? names[value] : "";
}

} // namespace

std::ostream &operator<<(std::ostream &out, QuilletLineSampleValue value)
{
    return out << name(static_cast<int>(value), 4);
}

std::ostream &operator<<(std::ostream &out, QuilletLineAggregation value)
{
    return out << name(static_cast<int>(value), 3);
}

} // namespace CpuMetricParserTypes
} // namespace morvane

std::ostream &operator<<(std::ostream &out, const PerfEventCode &code)
{
    return out << '(' << code.config << ',' << code.config1 << ',' << code.config2 << ')';
}
