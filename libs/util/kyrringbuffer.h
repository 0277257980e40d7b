#pragma once

#include "libs/util/kyrutil_global.h"

#include <QByteArray>
#include <QList>

class RingBufferCursor;

// A byte queue held as a list of chunks. Appended arrays become chunks
// without copying; producers can also reserve space at the tail and write
// into it in place. Positions count bytes from the read head.
class KYR_UTIL_EXPORT KyrRingBuffer
{
public:
    explicit KyrRingBuffer(int basicBlockSize = 4096);
    KyrRingBuffer(const KyrRingBuffer &other);
    KyrRingBuffer(KyrRingBuffer &&other) noexcept;
    KyrRingBuffer &operator=(const KyrRingBuffer &other);
    KyrRingBuffer &operator=(KyrRingBuffer &&other) noexcept;
    ~KyrRingBuffer();

    // Writing
    void append(const QByteArray &data);
    char *reserve(int bytes);
    void putChar(char c);
    void ungetChar(char c);

    // Reading and consuming
    int size() const;
    bool isEmpty() const;
    int nextDataBlockSize() const;
    const char *readPointer() const;
    const char *readPointerAtPosition(qint64 pos, qint64 &length) const;
    char at(qint64 pos) const;
    void free(int bytes);
    void skip(int bytes);
    int getChar();
    int read(char *data, int maxLength);
    QByteArray read(int maxLength);
    QByteArray readAll();
    QByteArray read();
    qint64 readData(char *data, qint64 maxSize);
    int readLine(char *data, int maxLength);
    bool canReadLine() const;
    QByteArray peek(int maxLength) const;
    QByteArray mid(int pos, int len = -1) const;
    int indexOf(char c, int from = 0) const;
    int indexOf(const QByteArray &data, int from = 0) const;

    // Removing
    void chop(int bytes);
    void truncate(int pos);
    void remove(int pos, int len);
    void clear();

    // Diagnostics
    void dump() const;

private:
    friend class RingBufferCursor;
    void addCursor(RingBufferCursor *cursor);
    void removeCursor(RingBufferCursor *cursor);
    void updateCursors(int pos, int len);

    // Start and end of the data of chunk `index` within its array.
    int chunkStart(int index) const { return index == 0 ? head : 0; }
    int chunkEnd(int index) const { return index == tailBuffer ? tail : buffers.at(index).size(); }
    // The bytes readable in one piece at the head (nextDataBlockSize()).
    int headRun() const
    {
        return buffers.isEmpty() ? 0 : (tailBuffer == 0 ? tail : buffers.first().size()) - head;
    }
    void resetToEmpty();
    void dropDrainedHead();

    // Finds the chunk holding position `pos` (0 <= pos < size()) and the
    // position of that chunk's array offset 0, starting from the chunk of
    // the previous lookup when that lies at or before `pos`.
    struct ChunkAt
    {
        int index = 0;
        int origin = 0;
    };
    ChunkAt locate(int pos) const;
    void rememberChunk(int index, int origin) const
    {
        rememberedChunk = index;
        rememberedOrigin = origin;
    }
    void forgetChunk() const { rememberedChunk = -1; }
    // Keeps the remembered chunk in step with `bytes` freed at the head and
    // `chunks` chunks dropped from the front.
    void shiftRememberedChunk(int bytes, int chunks)
    {
        rememberedChunk -= chunks;
        rememberedOrigin -= bytes;
    }
    int findAcrossBoundary(int index, int windowStart, const QByteArray &data) const;

    QList<QByteArray> buffers;
    QList<RingBufferCursor *> cursors;
    mutable QByteArray searchBuffer;
    int head = 0;
    int tail = 0;
    int tailBuffer = 0;
    int basicBlockSize = 4096;
    int bufferSize = 0;
    // The chunk where the last lookup or search ended and the position of
    // its array offset 0 (negative for chunk 0 once bytes were read from
    // it), so that searches and reads that move forwards resume there
    // instead of walking the chunk list from its first chunk. -1: none.
    mutable int rememberedChunk = -1;
    mutable int rememberedOrigin = 0;
};

// A position in a KyrRingBuffer that follows the data when bytes before it
// are removed. A cursor must be destroyed before its buffer.
class KYR_UTIL_EXPORT RingBufferCursor
{
public:
    explicit RingBufferCursor(KyrRingBuffer *buffer = nullptr);
    RingBufferCursor(const RingBufferCursor &other);
    RingBufferCursor &operator=(const RingBufferCursor &other);
    ~RingBufferCursor();

    KyrRingBuffer *buffer() const { return m_buffer; }
    int position() const { return m_position; }
    void setPosition(int position) { m_position = position; }

    RingBufferCursor &operator++() { ++m_position; return *this; }
    RingBufferCursor operator++(int) { RingBufferCursor old(*this); ++m_position; return old; }
    RingBufferCursor &operator--() { --m_position; return *this; }
    RingBufferCursor operator--(int) { RingBufferCursor old(*this); --m_position; return old; }
    RingBufferCursor &operator+=(int n) { m_position += n; return *this; }
    RingBufferCursor &operator-=(int n) { m_position -= n; return *this; }

private:
    friend class KyrRingBuffer;
    KyrRingBuffer *m_buffer;
    int m_position = 0;
};
