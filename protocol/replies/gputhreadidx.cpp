#include "protocol/replies/gputhreadidx.h"

#include <QDomElement>
#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>

namespace {

// n * factor + addend, false when the result does not fit in 64 bits.
bool mulAdd(qint64 &n, qint64 factor, qint64 addend)
{
    qint64 product = 0;
    if (__builtin_mul_overflow(n, factor, &product))
        return false;
    return !__builtin_add_overflow(product, addend, &n);
}

bool fitsInt(qint64 value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

} // namespace

GpuThreadIdx::GpuThreadIdx(int blockX, int blockY, int blockZ, int threadX, int threadY, int threadZ)
    : m_blockX(blockX), m_blockY(blockY), m_blockZ(blockZ), m_threadX(threadX), m_threadY(threadY), m_threadZ(threadZ)
{
}

GpuThreadIdx::~GpuThreadIdx() = default;

bool GpuThreadIdx::isValid() const
{
    return m_blockX >= 0 && m_blockY >= 0 && m_blockZ >= 0 && m_threadX >= 0 && m_threadY >= 0 && m_threadZ >= 0;
}

bool GpuThreadIdx::isValidDimensions() const
{
    return m_blockX >= 1 && m_blockY >= 1 && m_blockZ >= 1 && m_threadX >= 1 && m_threadY >= 1 && m_threadZ >= 1;
}

GpuThreadIdx GpuThreadIdx::operator-(const GpuThreadIdx &other) const
{
    // Differences of extreme components wrap rather than overflow.
    auto diff = [](int a, int b) { return int(quint32(a) - quint32(b)); };
    return GpuThreadIdx(diff(m_blockX, other.m_blockX), diff(m_blockY, other.m_blockY),
                        diff(m_blockZ, other.m_blockZ), diff(m_threadX, other.m_threadX),
                        diff(m_threadY, other.m_threadY), diff(m_threadZ, other.m_threadZ));
}

qint64 GpuThreadIdx::linearIndex(const GpuThreadIdx &d) const
{
    qint64 n = m_blockZ;
    if (!mulAdd(n, d.m_blockY, m_blockY) || !mulAdd(n, d.m_blockX, m_blockX) || !mulAdd(n, d.m_threadZ, m_threadZ)
        || !mulAdd(n, d.m_threadY, m_threadY) || !mulAdd(n, d.m_threadX, m_threadX))
        return -1;
    return n;
}

GpuThreadIdx GpuThreadIdx::fromLinearIndex(qint64 n, const GpuThreadIdx &d)
{
    if (n < 0 || !d.isValidDimensions())
        return GpuThreadIdx();

    const qint64 perPlane = qint64(d.m_threadX) * d.m_threadY;
    qint64 perBlock = 0;
    qint64 t = n;
    qint64 b = 0;
    // A block too large for 64 bits holds every place in its first block.
    if (!__builtin_mul_overflow(perPlane, qint64(d.m_threadZ), &perBlock)) {
        t = n % perBlock;
        b = n / perBlock;
    }

    const qint64 threadZ = t / perPlane;
    const qint64 r = t % perPlane;
    const qint64 threadY = r / d.m_threadX;
    const qint64 threadX = r % d.m_threadX;

    const qint64 blockPlane = qint64(d.m_blockY) * d.m_blockX;
    const qint64 blockZ = b / blockPlane;
    const qint64 s = b % blockPlane;
    const qint64 blockY = s / d.m_blockX;
    const qint64 blockX = s % d.m_blockX;

    // Places far beyond the grid name no index.
    if (!fitsInt(threadZ) || !fitsInt(blockZ))
        return GpuThreadIdx();
    return GpuThreadIdx(int(blockX), int(blockY), int(blockZ), int(threadX), int(threadY), int(threadZ));
}

GpuThreadIdx GpuThreadIdx::next(const GpuThreadIdx &dimensions) const
{
    const qint64 linear = linearIndex(dimensions);
    if (linear < 0 || linear == std::numeric_limits<qint64>::max())
        return GpuThreadIdx();
    return fromLinearIndex(linear + 1, dimensions);
}

int GpuThreadIdx::scaleToRange(const GpuThreadIdx &d, int from, int to) const
{
    if (!d.isValidDimensions())
        return from;
    const qint64 last = (d - GpuThreadIdx(1, 1, 1, 1, 1, 1)).linearIndex(d);
    if (last < 0)
        return from;
    const qint64 total = last + 1;
    const float place = float(linearIndex(d)) / float(total) * float(qint64(to) - qint64(from)) + float(from);
    // Indices outside the grid may land outside the span; keep the
    // conversion defined.
    if (!(place > float(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (!(place < float(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    return int(std::trunc(place));
}

GpuThreadIdx GpuThreadIdx::componentMax(const GpuThreadIdx &a, const GpuThreadIdx &b)
{
    return GpuThreadIdx(qMax(a.m_blockX, b.m_blockX), qMax(a.m_blockY, b.m_blockY), qMax(a.m_blockZ, b.m_blockZ),
                        qMax(a.m_threadX, b.m_threadX), qMax(a.m_threadY, b.m_threadY),
                        qMax(a.m_threadZ, b.m_threadZ));
}

QString GpuThreadIdx::toString() const
{
    return QString::asprintf("<<<(%d,%d,%d),(%d,%d,%d)>>>", m_blockX, m_blockY, m_blockZ, m_threadX, m_threadY,
                             m_threadZ);
}

void GpuThreadIdx::readAttributes(const QString &elementName, const SaxAttributes &attributes)
{
    if (elementName != QLatin1String("current") && elementName != QLatin1String("dimensions")
        && elementName != QLatin1String("high") && elementName != QLatin1String("low")) {
        qWarning("GpuThreadIdx: Can't read attributes for \"%s\"", elementName.toLocal8Bit().constData());
        return;
    }
    auto number = [&](const char *key) { return attributes.value(QLatin1String(key)).toInt(nullptr, 10); };
    m_blockX = number("bx");
    m_blockY = number("by");
    m_blockZ = number("bz");
    m_threadX = number("tx");
    m_threadY = number("ty");
    m_threadZ = number("tz");
}

GpuThreadIdx GpuThreadIdx::fromXmlAttributes(const QXmlStreamAttributes &attributes)
{
    GpuThreadIdx index;
    index.readXmlAttributes(attributes);
    return index;
}

void GpuThreadIdx::readXmlAttributes(const QXmlStreamAttributes &attributes)
{
    auto number = [&](const char *key) { return attributes.value(QLatin1String(key)).toInt(nullptr, 10); };
    m_blockX = number("bx");
    m_blockY = number("by");
    m_blockZ = number("bz");
    m_threadX = number("tx");
    m_threadY = number("ty");
    m_threadZ = number("tz");
}

GpuThreadIdx GpuThreadIdx::fromDomElement(const QDomElement &element)
{
    auto number = [&](const char *key) { return element.attribute(QLatin1String(key)).toInt(nullptr, 10); };
    return GpuThreadIdx(number("bx"), number("by"), number("bz"), number("tx"), number("ty"), number("tz"));
}

void GpuThreadIdx::writeAttributes(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(QStringLiteral("bx"), QString::number(m_blockX));
    writer.writeAttribute(QStringLiteral("by"), QString::number(m_blockY));
    writer.writeAttribute(QStringLiteral("bz"), QString::number(m_blockZ));
    writer.writeAttribute(QStringLiteral("tx"), QString::number(m_threadX));
    writer.writeAttribute(QStringLiteral("ty"), QString::number(m_threadY));
    writer.writeAttribute(QStringLiteral("tz"), QString::number(m_threadZ));
}
