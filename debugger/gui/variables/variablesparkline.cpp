/*
 * Paints a summary's buckets against the summary's whole data range, so one vertical scale holds
 * for the entire picture. The constructor drops empty buckets, spreads the rest over the inner
 * columns and flips the helper's heights, since y grows downwards in a pixmap.
 */
#include "debugger/gui/variables/variablesparkline.h"

#include "protocol/replies/valuesummary.h"

#include <QPainter>
#include <QVector>

#include <cmath>

namespace {

// The heights (from the bottom row) of a bucket's lowest and highest
// numbers.
void sparklineBarEnds(const SummaryBucket &bucket, double low, double high, int top, int *a, int *b)
{
    const bool lowInfinite = std::isinf(bucket.min) && bucket.min < 0;
    const bool highInfinite = std::isinf(bucket.max) && bucket.max > 0;
    // Equal bounds must be caught here, before the division by their difference. A bucket with
    // errors but no numbers also lands here, as a red dot at mid-height.
    if (!bucket.minMaxSet || low == high) {
        *a = *b = top / 2;
    } else if (lowInfinite && highInfinite) {
        *a = 0;
        *b = top;
    } else if (lowInfinite) {
        *a = *b = 0;
    } else if (highInfinite) {
        *a = *b = top;
    } else {
        // With a range of 0 to 6 and top 12 the scale is 2, so a bucket of 1 to 4 spans heights 2
        // to 8.
        const double scale = top / (high - low);
        *a = int((bucket.min - low) * scale);
        *b = int((bucket.max - low) * scale);
    }
}

} // namespace

VariableSparkline::VariableSparkline() : QPixmap(Width, Height)
{
    fill(Qt::transparent);
}

VariableSparkline::VariableSparkline(const ValueSummary &summary) : QPixmap(Width, Height)
{
    fill(QColor(240, 240, 240));
    const int top = Height - 1;
    double low = 0;
    double high = 0;
    summary.dataRange(&low, &high);

    QVector<SummaryBucket> entries;
    for (const SummaryBucket &bucket : summary.buckets()) {
        if (bucket.minMaxSet || bucket.errors)
            entries << bucket;
    }
    if (entries.isEmpty())
        return;

    QPainter painter(this);
    for (int x = 1; x <= Width - 2; ++x) {
        // Three entries get 8 columns each: x = 9 gives 3 * 8 / 24 = 1. With more than 24, some
        // are skipped.
        const SummaryBucket &entry = entries[entries.size() * (x - 1) / (Width - 2)];
        int a = 0;
        int b = 0;
        sparklineBarEnds(entry, low, high, top, &a, &b);
        painter.setPen(entry.errors ? Qt::red : Qt::black);
        if (a == b)
            painter.drawPoint(x, top - a);
        else
            painter.drawLine(x, top - a, x, top - b);
    }
}
