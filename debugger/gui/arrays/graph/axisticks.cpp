#include "debugger/gui/arrays/graph/axisticks.h"

#include <cmath>

namespace {

// The power of ten p at or below |x| and the mantissa |x| / p, as the
// float arithmetic gives them (the mantissa can come out a little below 1,
// 2 or 5 near those values).
void axisSplitDecimal(float x, float *power, float *mantissa)
{
    const float ln10 = std::log(10.0f);
    const float magnitude = std::fabs(x);
    *power = std::exp(std::floor(std::log(magnitude) / ln10) * ln10);
    *mantissa = magnitude / *power;
}

// Rounding down a positive number, or up a negative one, goes toward zero.
bool axisRoundsTowardZero(float x, bool roundUp)
{
    return (x > 0 && !roundUp) || (x < 0 && roundUp);
}

} // namespace

float niceRound(float x, bool roundUp)
{
    // A value beyond the float range (a sum of two limits) has no power of
    // ten to round to; it stays as it is.
    if (x == 0.0f || !std::isfinite(x))
        return x;
    float p = 0, m = 0;
    axisSplitDecimal(x, &p, &m);
    float factor;
    if (axisRoundsTowardZero(x, roundUp))
        factor = m >= 5 ? 5.0f : m >= 2 ? 2.0f : 1.0f;
    else
        factor = m <= 2 ? 2.0f : m <= 5 ? 5.0f : 10.0f;
    const float result = factor * p;
    return x < 0 ? -result : result;
}

float roundOneDigit(float x, bool roundUp)
{
    if (x == 0.0f || !std::isfinite(x))
        return x;
    float p = 0, m = 0;
    axisSplitDecimal(x, &p, &m);
    const float rounded = axisRoundsTowardZero(x, roundUp) ? std::floor(m) : std::ceil(m);
    if (!std::isfinite(rounded))
        return x;
    const float result = float(int(rounded)) * p;
    return x < 0 ? -result : result;
}

AxisTicks AxisTicks::forRange(float lo, float hi, int intervals, bool integral)
{
    AxisTicks axis;
    axis.ticks.clear();
    int n = intervals;
    axis.start = niceRound(lo, false);
    if (integral && axis.start < 0)
        axis.start = 0;
    float step = roundOneDigit((hi - axis.start) / float(n), true);
    if (integral) {
        step = std::fmax(1.0f, step);
        const float m = roundOneDigit(hi - axis.start, true);
        if (float(n) > m)
            n = int(m);
    }
    axis.end = axis.start + float(n) * step;
    for (int i = 0; i <= n; ++i) {
        const float value = axis.start + float(i) * step;
        if (value >= hi + step)
            break;
        axis.ticks.push_back(value);
        axis.end = value;
    }
    return axis;
}
