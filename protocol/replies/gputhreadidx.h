#pragma once

// The coordinate of one GPU thread: its block (x, y, z) in the kernel's grid
// and its thread (x, y, z) inside the block. The same type carries the
// extents of a grid (blocks in x, y, z and threads per block in x, y, z),
// called the dimensions below.
//
// In XML an index is an element whose name the container chooses ("current",
// "dimensions", "low", "high" ...) with the six attributes "bx", "by", "bz",
// "tx", "ty", "tz". A missing or malformed number reads as 0.
//
// Linear places count block z slowest and thread x fastest and are computed
// in 64 bits. Dimensions come from the backend: a grid with a dimension
// below 1 has no places, so building an index from such a grid gives the
// invalid default index instead of dividing by zero.

#include "protocol/replies/saxhandler.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>

class Command;
class QDomElement;
class QXmlStreamAttributes;
class QXmlStreamWriter;

class GpuThreadIdx : public SaxHandler
{
public:
    // Block (-1,-1,0), thread (-1,-1,-1): no thread.
    GpuThreadIdx() = default;
    GpuThreadIdx(int blockX, int blockY, int blockZ, int threadX, int threadY, int threadZ);
    GpuThreadIdx(const GpuThreadIdx &other) = default;
    GpuThreadIdx &operator=(const GpuThreadIdx &other) = default;
    ~GpuThreadIdx() override;

    int blockX() const { return m_blockX; }
    int blockY() const { return m_blockY; }
    int blockZ() const { return m_blockZ; }
    int threadX() const { return m_threadX; }
    int threadY() const { return m_threadY; }
    int threadZ() const { return m_threadZ; }

    // All six components >= 0.
    bool isValid() const;
    // As dimensions: all six components >= 1, so the grid has places.
    bool isValidDimensions() const;

    // Component-wise difference, this minus other.
    GpuThreadIdx operator-(const GpuThreadIdx &other) const;

    // The place of this index in a grid of the given dimensions. -1 when the
    // place does not fit in 64 bits.
    qint64 linearIndex(const GpuThreadIdx &dimensions) const;
    // The index at a linear place; the default (invalid) index when the
    // dimensions have a component below 1 or the place is negative.
    static GpuThreadIdx fromLinearIndex(qint64 linear, const GpuThreadIdx &dimensions);
    // The index one place further on (fromLinearIndex rules).
    GpuThreadIdx next(const GpuThreadIdx &dimensions) const;
    // The proportional place of this thread on the span from..to; `from`
    // when the grid has no places.
    int scaleToRange(const GpuThreadIdx &dimensions, int from, int to) const;

    static GpuThreadIdx componentMax(const GpuThreadIdx &a, const GpuThreadIdx &b);

    // "<<<(bx,by,bz),(tx,ty,tz)>>>"
    QString toString() const;

    // Reads the six attributes for the element names "current",
    // "dimensions", "high" and "low"; warns for any other name.
    void readAttributes(const QString &elementName, const SaxAttributes &attributes) override;

    static GpuThreadIdx fromXmlAttributes(const QXmlStreamAttributes &attributes);
    void readXmlAttributes(const QXmlStreamAttributes &attributes);
    static GpuThreadIdx fromDomElement(const QDomElement &element);
    // Writes "bx", "by", "bz", "tx", "ty", "tz" on the open element.
    void writeAttributes(QXmlStreamWriter &writer) const;

    // Sets the command arguments "bx" ... "tz" to the decimal texts of the
    // components. Defined with the command argument encoding.
    void addToCommand(Command &command) const;

private:
    int m_blockX = -1;
    int m_blockY = -1;
    int m_blockZ = 0;
    int m_threadX = -1;
    int m_threadY = -1;
    int m_threadZ = -1;
};

Q_DECLARE_METATYPE(GpuThreadIdx)
