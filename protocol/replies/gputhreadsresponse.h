#pragma once

// The GPU threads part of a GPU thread's reply (the element "gputhreads"):
// the kernel's grid, its position, the ranges of GPU threads with one stack
// per range, and the current GPU thread or range. It takes the place of the
// thread's own stack.
//
// It is read element by element only (it has no document form) and belongs
// to the thread that holds it; it owns its kernel position and its ranges.

#include "protocol/replies/gputhreadidx.h"
#include "protocol/replies/gputhreadrange.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/response.h"

#include <QList>

class GpuThreadsResponse : public Response
{
public:
    GpuThreadsResponse();
    GpuThreadsResponse(const GpuThreadsResponse &) = delete;
    GpuThreadsResponse &operator=(const GpuThreadsResponse &) = delete;
    ~GpuThreadsResponse() override;

    // The range holding the current GPU thread, else the one holding both
    // bounds of the current range, else a default range.
    GpuThreadRange currentRange() const;
    // Whether a range holds the index (false for an invalid index or
    // invalid dimensions).
    bool containsThread(const GpuThreadIdx &index) const;
    // The sum of the ranges' thread counts.
    int totalThreadCount() const;
    // Makes the index the current GPU thread, and the current range one of
    // that thread alone with the stack of the range that holds it.
    void selectThread(const GpuThreadIdx &index);
    int cudaDeviceNumber() const { return m_cudaDeviceNumber; }

    // Whether the part applies; when not, the thread has no stack.
    bool isActive() const { return m_active; }
    const GpuThreadIdx &current() const { return m_current; }
    // The current range as read (not looked up in the ranges).
    const GpuThreadRange &currentRangeBounds() const { return m_currentRange; }
    const GpuThreadIdx &dimensions() const { return m_dimensions; }
    // The kernel's position, or null; the part keeps ownership.
    PositionResponse *kernel() const { return m_kernel; }
    const QList<GpuThreadRange> &ranges() const { return m_ranges; }

    // "range" (a new range), "current", "current_range", "dimensions",
    // "kernel" (a new position replacing the earlier one).
    SaxHandler *getNestedStruct(const QString &elementName) override;
    // "active" and "cuda_device_number" of the element "gputhreads".
    void readAttributes(const QString &elementName, const SaxAttributes &attributes) override;
    void writeBody(QXmlStreamWriter &writer) const override;
    // No document form: always false.
    bool fromDocument(QDomElement element) override;

private:
    bool m_active = true;
    int m_cudaDeviceNumber = -1;
    GpuThreadIdx m_current;
    GpuThreadRange m_currentRange;
    GpuThreadIdx m_dimensions;
    PositionResponse *m_kernel = nullptr;
    // QList keeps its elements at fixed addresses while it grows, so a
    // range handed out by getNestedStruct stays put while later ones are
    // appended.
    QList<GpuThreadRange> m_ranges;
};
