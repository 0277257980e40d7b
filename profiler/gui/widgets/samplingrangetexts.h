#pragma once

// The sentences that name a sampling window ("Sampling from 10s to 20s",
// "Sampled first 30s" ...) are the configuration summary's; the widgets
// here are handed the two functions that write them rather than reaching
// for the summary themselves.

#include <QString>

// (has start, start seconds, has stop, stop seconds, bold) -> sentence.
using SamplingRangeTextFunction = QString (*)(bool, unsigned, bool, unsigned, bool);

struct SamplingRangeTexts
{
    SamplingRangeTextFunction past = nullptr;    // "Sampled from %1s to %2s" and its variants
    SamplingRangeTextFunction running = nullptr; // "Sampling from %1s to %2s" and its variants
};
