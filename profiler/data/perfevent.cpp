/*
 * Builds the canonical text of an event or a report by joining its fields in a fixed order, and
 * compares events field by field. An event's codes show up in its text once setCode has marked it
 * specified; until then the name is the whole text.
 */
#include "profiler/data/perfevent.h"

#include <cstdio>

namespace {

std::string hex(uint64_t value)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llx", static_cast<unsigned long long>(value));
    return buffer;
}

const char *aggregationName(int value)
{
    static const char *const names[] = {"min", "max", "mean", "sum"};
    return value >= 0 && value < 4 ? names[value] : "";
}

} // namespace

void PerfEvent::setCode(uint64_t type, uint64_t config, uint64_t config1, uint64_t config2)
{
    this->type = type;
    this->config = config;
    this->config1 = config1;
    this->config2 = config2;
    specified = true;
}

std::string PerfEvent::toString() const
{
    if (!specified)
        return name;
    std::string text = name + "{0x" + hex(config);
    // A zero config1 is still written when config2 is set, so that the third code keeps its place:
    // config 0x1c2, config1 0, config2 5 and type 4 give {0x1c2/0x0/0x5,4}.
    if (config1 != 0 || config2 != 0)
        text += "/0x" + hex(config1);
    if (config2 != 0)
        text += "/0x" + hex(config2);
    return text + "," + std::to_string(type) + "}";
}

bool PerfEvent::operator==(const PerfEvent &other) const
{
    return name == other.name && type == other.type && config == other.config && config1 == other.config1
           && config2 == other.config2 && specified == other.specified;
}

std::string ReportDefinition::toString() const
{
    return "report(" + name + "," + aggregationName(firstAggregation) + "," + aggregationName(secondAggregation)
           + "," + expression + ")";
}
