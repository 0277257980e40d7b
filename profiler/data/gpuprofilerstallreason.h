#pragma once

// Why a GPU warp was found stalled when the GPU profiler sampled it. Values
// 0 to 12 follow the PC-sampling stall reasons of the GPU vendor's
// profiling interface. The texts are also the XML attribute names under
// which the GPU kernel stack items keep one figure per reason.

#include <QString>

enum GpuProfilerStallReason : int {
    GpuStallUnknown = -1,
    GpuStallInvalid = 0,
    GpuStallNone = 1,
    GpuStallInstFetch = 2,
    GpuStallExecDep = 3,
    GpuStallMemDep = 4,
    GpuStallTexture = 5,
    GpuStallSync = 6,
    GpuStallConstMem = 7,
    GpuStallPipeBusy = 8,
    GpuStallMemThrottle = 9,
    GpuStallNotSelected = 10,
    GpuStallOther = 11,
    GpuStallSleeping = 12,
    GpuStallDropped = 13,
    GpuStallInvalidLast = 14,
};

// The reason's text ("unknown" to "invalid_last"); for any other value the
// text "Internal error: unhandled GpuProfilerStallReason - %1".
QString gpuProfilerStallReasonToString(GpuProfilerStallReason reason);
// The reason of exactly that text; GpuStallUnknown for any other.
GpuProfilerStallReason gpuProfilerStallReasonFromString(const QString &text);
