/*
 * Draws one kernel's progress as layers: a frame, a white background, a green stretch per range of
 * the process map, and a blue marker for the focused threads. The view supplies dimensions, scale
 * and highest count through setProgressData(), which paint() then uses for every row. The focused
 * range is looked up at paint time from the current process.
 */
#include "debugger/gui/gpu/kernelprogressitemdelegate.h"

#include "common/processmap.h"
#include "debugger/model/vprocess.h"
#include "protocol/replies/gputhreadsresponse.h"

#include <QPainter>
#include <QTableWidget>

#include <cmath>

KernelProgressItemDelegate::KernelProgressItemDelegate(QTableWidget *table)
    : QStyledItemDelegate(table), mKernelTable(table)
{
}

KernelProgressItemDelegate::~KernelProgressItemDelegate() = default;

void KernelProgressItemDelegate::setProgressData(const DimensionMap &dimensions, int scale, int maxCount)
{
    // Only stores the values; no repaint is requested here.
    mKernelDimensions = dimensions;
    mProgressScale = scale;
    mMaxInstanceCount = maxCount;
}

QColor KernelProgressItemDelegate::progressColour(int count, int maxCount)
{
    // The divisor is at least 3, which rules out division by zero and keeps small counts pale.
    // With a maximum of 4, a count of 1 gives green 240 and blue 90, and a count of 4 gives green
    // 80 and blue 20.
    const int d = qMax(maxCount, 4) - 1;
    const float x = float((count - 1.0) / d);
    // Counts below one (which no kernel instance gives) are held to the
    // palest shade, so the colour stays a colour.
    const int green = qBound(0, 240 - int(std::trunc(x * 160)), 255);
    const int blue = qBound(0, 20 - int(std::trunc((x - 1) * 70)), 255);
    return QColor(0, green, blue, 255);
}

GpuThreadRange KernelProgressItemDelegate::currentRange(const QString &kernel) const
{
    VProcess *process = VProcess::current();
    GpuThreadsResponse *gpu = process ? process->currentGpuThreads() : nullptr;
    // Kernels are matched by function name; for any other kernel the range stays unset and no
    // marker is drawn.
    if (gpu && gpu->kernel() && gpu->kernel()->function() == kernel)
        return gpu->currentRangeBounds();
    return GpuThreadRange();
}

void KernelProgressItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    const QVariant data = index.data(Qt::DisplayRole);
    if (!data.canConvert<IntProcessMap>()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Saved only after the early return above, so it pairs with the single restore at the end.
    painter->save();
    const IntProcessMap map = data.value<IntProcessMap>();
    const bool selected = mKernelTable && mKernelTable->selectionModel()
        && mKernelTable->selectionModel()->selectedIndexes().contains(index);
    const QPalette::ColorGroup group = option.state & QStyle::State_Enabled
        ? (option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive)
        : QPalette::Disabled;
    painter->setBrush(option.palette.brush(group, selected ? QPalette::Text : QPalette::Dark));
    const QRect frame = option.rect.adjusted(1, 1, -2, -2);
    painter->drawRect(frame);
    const int left = frame.left();
    const int width = frame.width();
    QRect bar = frame;
    bar.setTop(bar.top() + 1);
    bar.setLeft(left + 1);
    bar.setWidth(width - 2);
    painter->fillRect(bar, Qt::white);
    // Keeps the divisions below valid when the scale is zero or negative.
    const int scale = qMax(mProgressScale, 1);
    for (auto range = map.rangesBegin(); range != map.rangesEnd(); ++range) {
        // Multiplying before dividing keeps the precision of integer arithmetic. With a frame 102
        // wide and a scale of 1000, a range from 250 to 500 starts 25 pixels into the bar and ends
        // at 50.
        bar.setLeft(left + 1 + (width - 2) * range->first / scale);
        bar.setRight(left + 1 + (width - 2) * range->second.end / scale);
        painter->fillRect(bar, progressColour(range->second.value, mMaxInstanceCount));
    }
    const QString kernel = mKernelTable && mKernelTable->item(index.row(), 0)
        ? mKernelTable->item(index.row(), 0)->text()
        : QString();
    const GpuThreadRange current = currentRange(kernel);
    if (current.low().isValid() && current.high().isValid()) {
        const GpuThreadIdx dims = mKernelDimensions.value(kernel);
        QRect marker(option.rect.left(), option.rect.top(), 0, option.rect.height());
        marker.setLeft(current.low().scaleToRange(dims, left + 1, left + width - 1));
        // The right edge is taken from the thread after the last one, so the marker covers the
        // last thread as well.
        marker.setRight(current.high().next(dims).scaleToRange(dims, left + 1, left + width - 1));
        if (marker.width() < 2) {
            // Keeps a tiny range visible: a marker one pixel wide at 50 grows to 50 and 51, then
            // its left edge moves to 49, making three pixels.
            marker.setWidth(2);
            marker.setLeft(marker.left() - 1);
        }
        painter->fillRect(marker, Qt::blue);
    }
    painter->restore();
}

QSize KernelProgressItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), 40);
}
