#pragma once

// The ticks of one axis of the 3-D view: from a value range and an interval
// count, a first tick rounded down to 1, 2 or 5 times a power of ten, a step
// of one significant digit, and the ticks from the first up to the one that
// reaches the range's end. An integral axis (the x and y index axes) starts
// at 0 or above and steps by whole numbers.

#include <vector>

struct AxisTicks
{
    float start = 0.0f;
    float end = 1.0f;
    std::vector<float> ticks{0.0f, 1.0f};

    static AxisTicks forRange(float lo, float hi, int intervals, bool integral);
};

// x rounded to 1, 2 or 5 times a power of ten, downwards or upwards (toward
// or away from zero by the sign of x); 0 for 0.
float niceRound(float x, bool roundUp);
// x rounded to one significant digit, downwards or upwards; 0 for 0.
float roundOneDigit(float x, bool roundUp);
