#pragma once

// A short rich-text summary of the GPU threads the current process has at
// one place (a stack frame, a source line), for tool tips: one paragraph
// per kernel with its number of GPU threads and its first five ranges.

#include "protocol/replies/gputhreadrange.h"

#include <QList>
#include <QMap>
#include <QString>

// Keyed by the debugger thread id of the thread that stands for a kernel.
// Empty without a current process or without any range.
QString gpuThreadRangesHtml(const QMap<int, QList<GpuThreadRange>> &ranges);
