#pragma once

// A range of consecutive GPU threads that share one call stack: the first
// and the last thread (inclusive), the number of threads and the stack.
//
// XML: <range threadcount="N"><low .../><high .../><stack ...>stack
// body</stack></range>; the GPU threads part also uses the type for its
// "current_range" element, whose thread count is not read. The stack is
// shared between copies of a range (reference counted).

#include "protocol/replies/gputhreadidx.h"
#include "protocol/replies/saxhandler.h"
#include "protocol/replies/stackresponse.h"

#include <QExplicitlySharedDataPointer>

class GpuThreadRange : public SaxHandler
{
public:
    GpuThreadRange();
    // A range without a stack.
    GpuThreadRange(const GpuThreadIdx &low, const GpuThreadIdx &high, int threadCount);
    GpuThreadRange(const GpuThreadRange &other);
    GpuThreadRange &operator=(const GpuThreadRange &other);
    ~GpuThreadRange() override;

    const GpuThreadIdx &low() const { return m_low; }
    const GpuThreadIdx &high() const { return m_high; }
    int threadCount() const { return m_threadCount; }
    // The shared stack, or null.
    StackResponse *stack() const { return m_stack.data(); }
    // Shares `stack` (null for none), dropping the earlier one.
    void setStack(StackResponse *stack);

    // Whether the valid `index`, inside the grid `dimensions`, lies between
    // low and high.
    bool contains(const GpuThreadIdx &index, const GpuThreadIdx &dimensions) const;
    // Whether this range contains both bounds of `other`.
    bool contains(const GpuThreadRange &other, const GpuThreadIdx &dimensions) const;

    // "low", "high": the bounds; "stack": a new stack replacing the
    // earlier one.
    SaxHandler *getNestedStruct(const QString &elementName) override;
    // Reads "threadcount" for the element name "range" only.
    void readAttributes(const QString &elementName, const SaxAttributes &attributes) override;

private:
    GpuThreadIdx m_low;
    GpuThreadIdx m_high;
    int m_threadCount = 0;
    QExplicitlySharedDataPointer<StackResponse> m_stack;
};
