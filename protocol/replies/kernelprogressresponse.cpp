#include "protocol/replies/kernelprogressresponse.h"

#include "protocol/replies/gputhreadrange.h"
#include "protocol/replies/gputhreadsresponse.h"
#include "protocol/replies/responsecreators.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

KYR_REGISTER_RESPONSE("kernel progress", KernelProgressResponse)
KYR_REGISTER_RESPONSE("max_kernel_dimensions", MaxKernelDimensionsResponse)

namespace {

// Calls `read` for every <kernel> start element that follows; any other
// start element ends the body.
template <typename Read>
void readKernelElements(QXmlStreamReader &reader, Read read)
{
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() != QLatin1String("kernel"))
            return;
        read(reader.attributes());
    }
}

// Linear places of a kernel's grid; 0 for dimensions without places.
qint64 kernelThreadTotal(const GpuThreadIdx &dimensions)
{
    const qint64 last = (dimensions - GpuThreadIdx(1, 1, 1, 1, 1, 1)).linearIndex(dimensions);
    return last < 0 ? 0 : last + 1;
}

} // namespace

// ------------------------------------------------------------ kernel progress

KernelProgressResponse::KernelProgressResponse()
    : Response(QStringLiteral("kernel progress"))
{
}

KernelProgressResponse::~KernelProgressResponse() = default;

bool KernelProgressResponse::usesStreamReader() const
{
    return true;
}

bool KernelProgressResponse::merge(const Command *, Response *other)
{
    auto *typed = dynamic_cast<KernelProgressResponse *>(other);
    if (!typed)
        return false;
    for (auto it = typed->m_kernels.constBegin(); it != typed->m_kernels.constEnd(); ++it)
        m_kernels[it.key()].add(it.value());
    mergeFrom(*typed);
    return true;
}

bool KernelProgressResponse::readXml(QXmlStreamReader &reader, QString *)
{
    readKernelElements(reader, [this](const QXmlStreamAttributes &attributes) {
        m_kernels.insert(attributes.value(QLatin1String("name")).toString(),
                         IntProcessMap(attributes.value(QLatin1String("progress")).toString()));
    });
    return true;
}

void KernelProgressResponse::writeBody(QXmlStreamWriter &writer) const
{
    for (auto it = m_kernels.constBegin(); it != m_kernels.constEnd(); ++it) {
        writer.writeStartElement(QStringLiteral("kernel"));
        writer.writeAttribute(QStringLiteral("name"), it.key());
        writer.writeAttribute(QStringLiteral("progress"), it.value().toString());
        writer.writeEndElement();
    }
}

// ------------------------------------------------------------ kernel dimensions

MaxKernelDimensionsResponse::MaxKernelDimensionsResponse()
    : Response(QStringLiteral("max_kernel_dimensions"))
{
}

MaxKernelDimensionsResponse::~MaxKernelDimensionsResponse() = default;

bool MaxKernelDimensionsResponse::usesStreamReader() const
{
    return true;
}

bool MaxKernelDimensionsResponse::merge(const Command *, Response *other)
{
    auto *typed = dynamic_cast<MaxKernelDimensionsResponse *>(other);
    if (!typed)
        return false;
    for (auto it = typed->m_kernels.constBegin(); it != typed->m_kernels.constEnd(); ++it)
        m_kernels.insert(it.key(), GpuThreadIdx::componentMax(m_kernels.value(it.key()), it.value()));
    mergeFrom(*typed);
    return true;
}

bool MaxKernelDimensionsResponse::readXml(QXmlStreamReader &reader, QString *)
{
    readKernelElements(reader, [this](const QXmlStreamAttributes &attributes) {
        m_kernels.insert(attributes.value(QLatin1String("name")).toString(), GpuThreadIdx::fromXmlAttributes(attributes));
    });
    return true;
}

void MaxKernelDimensionsResponse::writeBody(QXmlStreamWriter &writer) const
{
    for (auto it = m_kernels.constBegin(); it != m_kernels.constEnd(); ++it) {
        writer.writeStartElement(QStringLiteral("kernel"));
        writer.writeAttribute(QStringLiteral("name"), it.key());
        it.value().writeAttributes(writer);
        writer.writeEndElement();
    }
}

// ------------------------------------------------------------ helpers

int kernelIndexFromThreadId(int threadId)
{
    if (threadId >= 10000)
        return threadId - 10000;
    qWarning("Invalid thread gid: %d", threadId);
    return threadId;
}

GpuThreadIdx kernelProgressSlotStart(int slot, const GpuThreadIdx &dimensions)
{
    // In 64 bits: slot × total overflows an int for grids of a few million
    // threads.
    const qint64 total = kernelThreadTotal(dimensions);
    return GpuThreadIdx::fromLinearIndex(qint64(slot) * total / KernelProgressResponse::SlotCount, dimensions);
}

GpuThreadIdx gpuThreadInProgressSlot(int slot, const GpuThreadIdx &dimensions, const GpuThreadsResponse &threads)
{
    const GpuThreadIdx lo = kernelProgressSlotStart(slot, dimensions);
    const GpuThreadIdx hi = kernelProgressSlotStart(slot + 1, dimensions);
    const GpuThreadRange slotRange(lo, hi, 0);
    for (const GpuThreadRange &range : threads.ranges()) {
        if (range.contains(lo, dimensions))
            return lo;
        if (range.contains(hi, dimensions))
            return hi;
        if (slotRange.contains(range.low(), dimensions))
            return range.low();
        if (slotRange.contains(range.high(), dimensions))
            return range.high();
    }
    return GpuThreadIdx();
}
