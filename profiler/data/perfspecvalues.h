#pragma once

// The values that the perf metrics description's grammar carries besides
// texts and numbers: an event's three codes and the two parts of a report
// statement (a summary line's sample value and its aggregation).

#include <cstdint>
#include <iosfwd>

namespace morvane {
namespace CpuMetricParserTypes {

enum class QuilletLineSampleValue : int { Min = 0, Max = 1, Mean = 2, Sum = 3 };

enum class QuilletLineAggregation : int { Min = 0, Max = 1, Mean = 2 };

// "min", "max", "mean" or "sum"; nothing for any other value.
std::ostream &operator<<(std::ostream &out, QuilletLineSampleValue value);
// "min", "max" or "mean"; nothing for any other value.
std::ostream &operator<<(std::ostream &out, QuilletLineAggregation value);

} // namespace CpuMetricParserTypes
} // namespace morvane

// The codes of an event written with numbers: config/config1/config2.
struct PerfEventCode
{
    uint64_t config = 0;
    uint64_t config1 = 0;
    uint64_t config2 = 0;
};

// "(config,config1,config2)" in decimal, as the parser's trace writes it.
std::ostream &operator<<(std::ostream &out, const PerfEventCode &code);
