#pragma once

// The small records that a perf metrics description produces: the events
// it selects, its report statements and the kind of request it makes. Their
// canonical texts make up the description string sent to the sampler.

#include <cstdint>
#include <string>

enum class PerfMetricsRequest : int32_t {
    Events = 0, // events were named
    Help = 1,
    List = 2,
    Avail = 3,
    Template = 4,
    Default = 5, // the sampler's default event set
    None = 6,    // nothing requested
};

class PerfEvent
{
public:
    PerfEvent() = default;
    explicit PerfEvent(const std::string &name) : name(name) {}

    // Sets the type and the three codes and marks the event specified.
    void setCode(uint64_t type, uint64_t config, uint64_t config1, uint64_t config2);

    // The name; a specified event adds "{0x<config>[/0x<config1>[/0x<config2>]],<type>}".
    std::string toString() const;

    bool operator==(const PerfEvent &other) const;
    bool operator!=(const PerfEvent &other) const { return !(*this == other); }

    std::string name; // as written (UTF-8)
    uint64_t type = 0;
    uint64_t config = 0;
    uint64_t config1 = 0;
    uint64_t config2 = 0;
    bool specified = false;
};

// One report statement: a summary line for an event, made of a sample
// value (0 min, 1 max, 2 mean, 3 sum) and an aggregation over processes
// (0 min, 1 max, 2 mean), with an expression.
class ReportDefinition
{
public:
    ReportDefinition() = default;
    ReportDefinition(const std::string &name, int firstAggregation, int secondAggregation,
                     const std::string &expression)
        : name(name), firstAggregation(firstAggregation), secondAggregation(secondAggregation), expression(expression)
    {
    }

    // "report(<name>,<first>,<second>,<expression>)" with the aggregations by name.
    std::string toString() const;

    bool operator==(const ReportDefinition &other) const
    {
        return name == other.name && firstAggregation == other.firstAggregation
               && secondAggregation == other.secondAggregation && expression == other.expression;
    }

    std::string name;
    int firstAggregation = 0;
    int secondAggregation = 0;
    std::string expression;
};
