#include "protocol/replies/gputhreadrange.h"

GpuThreadRange::GpuThreadRange() = default;

GpuThreadRange::GpuThreadRange(const GpuThreadIdx &low, const GpuThreadIdx &high, int threadCount)
    : m_low(low), m_high(high), m_threadCount(threadCount)
{
}

GpuThreadRange::GpuThreadRange(const GpuThreadRange &other) = default;

GpuThreadRange &GpuThreadRange::operator=(const GpuThreadRange &other) = default;

GpuThreadRange::~GpuThreadRange() = default;

void GpuThreadRange::setStack(StackResponse *stack)
{
    m_stack = QExplicitlySharedDataPointer<StackResponse>(stack);
}

bool GpuThreadRange::contains(const GpuThreadIdx &index, const GpuThreadIdx &d) const
{
    if (!index.isValid())
        return false;
    if (index.blockX() > d.blockX() || index.blockY() > d.blockY() || index.blockZ() > d.blockZ()
        || index.threadX() > d.threadX() || index.threadY() > d.threadY() || index.threadZ() > d.threadZ())
        return false;
    const qint64 place = index.linearIndex(d);
    return m_low.linearIndex(d) <= place && place <= m_high.linearIndex(d);
}

bool GpuThreadRange::contains(const GpuThreadRange &other, const GpuThreadIdx &dimensions) const
{
    return contains(other.m_low, dimensions) && contains(other.m_high, dimensions);
}

SaxHandler *GpuThreadRange::getNestedStruct(const QString &elementName)
{
    if (elementName == QLatin1String("low"))
        return &m_low;
    if (elementName == QLatin1String("high"))
        return &m_high;
    if (elementName == QLatin1String("stack")) {
        auto *stack = new StackResponse;
        // Read as a thread's own stack is: it holds what the element gives.
        stack->setFilled(true);
        m_stack = QExplicitlySharedDataPointer<StackResponse>(stack);
        return stack;
    }
    return nullptr;
}

void GpuThreadRange::readAttributes(const QString &elementName, const SaxAttributes &attributes)
{
    if (elementName != QLatin1String("range"))
        return;
    m_threadCount = attributes.value(QLatin1String("threadcount")).toInt(nullptr, 10);
}
