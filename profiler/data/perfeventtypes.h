#pragma once

// The names of perf's event types as the description language writes
// them: the kernel's long names and the short forms hw, sw, cache and raw.

#include <cstdint>
#include <map>
#include <string>

// Name to type number, process-wide. Empty until fillPerfTypeByName runs;
// read-only afterwards.
const std::map<std::string, uint64_t> &perfTypeByName();
// Fills the table when it is empty (GUI thread, before any reader).
void fillPerfTypeByName();

// The type number of perf's raw events, the default event type.
constexpr uint64_t PerfTypeRaw = 4;
