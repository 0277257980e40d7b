#pragma once

#include "libs/util/kyrutil_global.h"

// Substring and character search over raw bytes.

// Position of the first occurrence of `needle` in `haystack` at or after
// `from`, or -1. A negative `from` counts from the end of the haystack.
KYR_UTIL_EXPORT int kyrFindByteArray(const char *haystack, int haystackLength, int from,
                                     const char *needle, int needleLength);

// Position of the first `ch` in `data` at or after `from`, or -1. A negative
// `from` counts from the end (clamped to 0).
KYR_UTIL_EXPORT int kyrFindChar(const char *data, int length, char ch, int from);
