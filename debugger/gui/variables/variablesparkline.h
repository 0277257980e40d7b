#pragma once

// The small picture in a variable view's value column that shows how a
// value spreads over the processes or threads: one column per bucket of
// the value's summary, a dot where every member holds the same number, a
// bar from the lowest to the highest number of a bucket, red where a bucket
// holds errors. 26 by 13 pixels for the summary's 24 buckets.

#include <QPixmap>

class ValueSummary;

class VariableSparkline : public QPixmap
{
public:
    static constexpr int Width = 24 + 2;
    static constexpr int Height = 24 * 9 / 16;

    // Transparent, of the same size: shown where there is nothing to draw.
    VariableSparkline();
    explicit VariableSparkline(const ValueSummary &summary);
};
