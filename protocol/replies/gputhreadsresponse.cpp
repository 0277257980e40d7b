#include "protocol/replies/gputhreadsresponse.h"

#include <QXmlStreamWriter>

#include <limits>

namespace {

void writeIndex(QXmlStreamWriter &writer, const QString &elementName, const GpuThreadIdx &index)
{
    writer.writeStartElement(elementName);
    index.writeAttributes(writer);
    writer.writeEndElement();
}

// "low" and "high" of a range inside the open range element.
void writeBounds(QXmlStreamWriter &writer, const GpuThreadRange &range)
{
    writeIndex(writer, QStringLiteral("low"), range.low());
    writeIndex(writer, QStringLiteral("high"), range.high());
}

} // namespace

GpuThreadsResponse::GpuThreadsResponse() = default;

GpuThreadsResponse::~GpuThreadsResponse()
{
    delete m_kernel;
}

GpuThreadRange GpuThreadsResponse::currentRange() const
{
    if (m_current.isValid()) {
        for (const GpuThreadRange &range : m_ranges) {
            if (range.contains(m_current, m_dimensions))
                return range;
        }
    } else {
        for (const GpuThreadRange &range : m_ranges) {
            if (range.contains(m_currentRange, m_dimensions))
                return range;
        }
    }
    return GpuThreadRange();
}

bool GpuThreadsResponse::containsThread(const GpuThreadIdx &index) const
{
    if (!index.isValid() || !m_dimensions.isValid())
        return false;
    for (const GpuThreadRange &range : m_ranges) {
        if (range.contains(index, m_dimensions))
            return true;
    }
    return false;
}

void GpuThreadsResponse::selectThread(const GpuThreadIdx &index)
{
    StackResponse *stack = nullptr;
    for (const GpuThreadRange &range : qAsConst(m_ranges)) {
        if (range.contains(index, m_dimensions)) {
            stack = range.stack();
            break;
        }
    }
    m_current = index;
    m_currentRange = GpuThreadRange(index, index, 1);
    m_currentRange.setStack(stack);
}

int GpuThreadsResponse::totalThreadCount() const
{
    qint64 total = 0;
    for (const GpuThreadRange &range : m_ranges)
        total += range.threadCount();
    // Counts come from the backend; keep an absurd sum inside the int.
    return int(qBound<qint64>(std::numeric_limits<int>::min(), total, std::numeric_limits<int>::max()));
}

SaxHandler *GpuThreadsResponse::getNestedStruct(const QString &elementName)
{
    if (elementName == QLatin1String("range")) {
        m_ranges.append(GpuThreadRange());
        return &m_ranges.last();
    }
    if (elementName == QLatin1String("current"))
        return &m_current;
    if (elementName == QLatin1String("current_range"))
        return &m_currentRange;
    if (elementName == QLatin1String("dimensions"))
        return &m_dimensions;
    if (elementName == QLatin1String("kernel")) {
        delete m_kernel;
        m_kernel = new PositionResponse;
        return m_kernel;
    }
    return nullptr;
}

void GpuThreadsResponse::readAttributes(const QString &elementName, const SaxAttributes &attributes)
{
    if (elementName != QLatin1String("gputhreads"))
        return;
    m_cudaDeviceNumber = attributes.value(QLatin1String("cuda_device_number")).toInt(nullptr, 10);
    m_active = attributes.value(QLatin1String("active")).toInt(nullptr, 10) != 0;
}

void GpuThreadsResponse::writeBody(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(QStringLiteral("active"), m_active ? QStringLiteral("1") : QStringLiteral("0"));
    writer.writeAttribute(QStringLiteral("cuda_device_number"), QString::number(m_cudaDeviceNumber));

    writeIndex(writer, QStringLiteral("current"), m_current);

    if (m_currentRange.threadCount() > 1) {
        writer.writeStartElement(QStringLiteral("current_range"));
        writer.writeAttribute(QStringLiteral("threadcount"), QString::number(m_currentRange.threadCount()));
        writeBounds(writer, m_currentRange);
        writer.writeEndElement();
    }

    writeIndex(writer, QStringLiteral("dimensions"), m_dimensions);

    if (m_kernel) {
        writer.writeStartElement(QStringLiteral("kernel"));
        m_kernel->writeBody(writer);
        writer.writeEndElement();
    }

    for (const GpuThreadRange &range : m_ranges) {
        writer.writeStartElement(QStringLiteral("range"));
        writer.writeAttribute(QStringLiteral("threadcount"), QString::number(range.threadCount()));
        writeBounds(writer, range);
        // A range without a stack writes none and reads back without one.
        if (const StackResponse *stack = range.stack()) {
            writer.writeStartElement(QStringLiteral("stack"));
            stack->writeBody(writer);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
}

bool GpuThreadsResponse::fromDocument(QDomElement)
{
    return false;
}
