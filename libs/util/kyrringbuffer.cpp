/*
 * Holds a byte queue as a list of chunks: data enters at the end as adopted arrays or reserved
 * space, and leaves at the front by advancing an offset or dropping whole chunks. `head` is the
 * offset of the first live byte in chunk 0, `tail` the end of the live bytes in chunk
 * `tailBuffer`, and `bufferSize` the total; chunks before the last end exactly where their data
 * ends. Searches and positioned reads turn a logical position into a chunk and an offset, helped
 * by a remembered chunk that changes at the front must shift or forget. Even const lookups write
 * that memory, so concurrent readers need a lock.
 */
#include "libs/util/kyrringbuffer.h"

#include "libs/util/bytesearch.h"

#include <climits>
#include <cstdio>
#include <cstring>

// The block size is at least 1 because ungetChar() puts its byte at index `basicBlockSize - 1` of
// a new chunk.
KyrRingBuffer::KyrRingBuffer(int basicBlockSize)
    : basicBlockSize(qMax(1, basicBlockSize))
{
    buffers.append(QByteArray());
}

KyrRingBuffer::KyrRingBuffer(const KyrRingBuffer &other)
    : buffers(other.buffers),
      searchBuffer(other.searchBuffer),
      head(other.head),
      tail(other.tail),
      tailBuffer(other.tailBuffer),
      basicBlockSize(other.basicBlockSize),
      bufferSize(other.bufferSize),
      rememberedChunk(other.rememberedChunk),
      rememberedOrigin(other.rememberedOrigin)
{
    // Cursors stay registered with the buffer they were made on; a copy
    // starts without any, so it never holds pointers it does not own.
}

KyrRingBuffer::KyrRingBuffer(KyrRingBuffer &&other) noexcept
    : buffers(std::move(other.buffers)),
      cursors(std::move(other.cursors)),
      searchBuffer(std::move(other.searchBuffer)),
      head(other.head),
      tail(other.tail),
      tailBuffer(other.tailBuffer),
      basicBlockSize(other.basicBlockSize),
      bufferSize(other.bufferSize),
      rememberedChunk(other.rememberedChunk),
      rememberedOrigin(other.rememberedOrigin)
{
    // The moved-from buffer is left with no chunk at all, not even an empty one, which is why the
    // other methods test buffers.isEmpty() before touching a chunk.
    other.buffers.clear();
    other.cursors.clear();
    other.head = other.tail = other.tailBuffer = other.bufferSize = 0;
    other.forgetChunk();
    // Cursors point back at their buffer, so they must be redirected here; otherwise their
    // destructors would unregister from the old object.
    for (RingBufferCursor *cursor : qAsConst(cursors))
        cursor->m_buffer = this;
}

// Cursors already registered here stay registered and keep their positions; those of `other` stay
// with `other`.
KyrRingBuffer &KyrRingBuffer::operator=(const KyrRingBuffer &other)
{
    if (this != &other) {
        buffers = other.buffers;
        searchBuffer = other.searchBuffer;
        head = other.head;
        tail = other.tail;
        tailBuffer = other.tailBuffer;
        basicBlockSize = other.basicBlockSize;
        bufferSize = other.bufferSize;
        rememberedChunk = other.rememberedChunk;
        rememberedOrigin = other.rememberedOrigin;
    }
    return *this;
}

KyrRingBuffer &KyrRingBuffer::operator=(KyrRingBuffer &&other) noexcept
{
    if (this != &other) {
        buffers = std::move(other.buffers);
        searchBuffer = std::move(other.searchBuffer);
        head = other.head;
        tail = other.tail;
        tailBuffer = other.tailBuffer;
        basicBlockSize = other.basicBlockSize;
        bufferSize = other.bufferSize;
        rememberedChunk = other.rememberedChunk;
        rememberedOrigin = other.rememberedOrigin;
        // The cursors of `other` join the ones already registered here, so both groups follow
        // later removals from this buffer.
        for (RingBufferCursor *cursor : qAsConst(other.cursors)) {
            cursor->m_buffer = this;
            cursors.append(cursor);
        }
        other.buffers.clear();
        other.cursors.clear();
        other.head = other.tail = other.tailBuffer = other.bufferSize = 0;
        other.forgetChunk();
    }
    return *this;
}

// Cursors are not told that the buffer goes away, and their destructors call into it, so they must
// be destroyed first.
KyrRingBuffer::~KyrRingBuffer() = default;

// Keeps the first chunk's allocation for the next write and leaves cursors alone, unlike clear(),
// which does neither.
void KyrRingBuffer::resetToEmpty()
{
    while (buffers.size() > 1)
        buffers.removeLast();
    if (buffers.isEmpty())
        buffers.append(QByteArray());
    head = tail = tailBuffer = 0;
    bufferSize = 0;
    forgetChunk();
}

// Finds the chunk that holds `pos` and its origin, the logical position of that chunk's array
// offset 0. Chunk 0 has origin -head: with head 3 and arrays of 10 and 5 bytes, chunk 0 covers
// positions 0 to 6 and chunk 1 has origin 7, so position 9 is offset 2 in chunk 1. A position past
// the end yields the last chunk.
KyrRingBuffer::ChunkAt KyrRingBuffer::locate(int pos) const
{
    int index = 0;
    int origin = -head;
    // The walk can start at the remembered chunk only if that chunk still exists and does not
    // begin after `pos`, since the loop only moves forward.
    if (rememberedChunk > 0 && rememberedChunk <= tailBuffer && rememberedOrigin <= pos) {
        index = rememberedChunk;
        origin = rememberedOrigin;
    }
    for (;;) {
        const int end = origin + chunkEnd(index);
        if (pos < end || index >= tailBuffer)
            break;
        origin = end;
        ++index;
    }
    rememberChunk(index, origin);
    return {index, origin};
}

// Keeps chunk 0 readable: chunks whose data was removed in place are dropped
// once nothing lies before them, and a drained buffer is in the empty state.
void KyrRingBuffer::dropDrainedHead()
{
    if (buffers.isEmpty())
        return;
    while (buffers.size() > 1 && headRun() <= 0) {
        buffers.removeFirst();
        --tailBuffer;
        head = 0;
        forgetChunk();
    }
    if (bufferSize == 0 && (head != 0 || tail != 0 || tailBuffer != 0)) {
        resetToEmpty();
    } else if (tailBuffer == 0 && head == tail) {
        head = tail = 0;
        forgetChunk();
    }
}

void KyrRingBuffer::addCursor(RingBufferCursor *cursor)
{
    cursors.append(cursor);
}

void KyrRingBuffer::removeCursor(RingBufferCursor *cursor)
{
    cursors.removeOne(cursor);
}

// Adjusts cursors for `len` bytes removed at `pos`. After removing 4 bytes at 10, a cursor at 20
// moves to 16, one at 12 lands on 10, and one at 10 or before stays.
void KyrRingBuffer::updateCursors(int pos, int len)
{
    for (RingBufferCursor *cursor : qAsConst(cursors)) {
        if (cursor->m_position > pos)
            cursor->m_position -= qMin(cursor->m_position - pos, len);
    }
}

// Adds the array as a chunk of its own, which shares its bytes through QByteArray's implicit
// sharing instead of copying them.
void KyrRingBuffer::append(const QByteArray &data)
{
    if (bufferSize != 0 || buffers.isEmpty()) {
        if (buffers.isEmpty()) {
            buffers.append(data);
            tailBuffer = 0;
            head = 0;
            forgetChunk();
        } else {
            // Spare room after `tail` has to go before another chunk follows, because the size of
            // a chunk that is not last is taken as the end of its data.
            if (buffers.last().size() != tail)
                buffers.last().resize(tail);
            buffers.append(data);
            ++tailBuffer;
        }
    } else {
        resetToEmpty();
        buffers[0] = data;
    }
    tail = data.size();
    bufferSize += data.size();
}

// Makes room for `bytes` at the end and returns where to write them. They count as content at
// once, so the caller must fill them before anything is read, and must not use the pointer after
// another change to the buffer.
char *KyrRingBuffer::reserve(int bytes)
{
    if (bytes < 0)
        bytes = 0;
    if (buffers.isEmpty())
        buffers.append(QByteArray());
    if (bufferSize == 0) {
        resetToEmpty();
        QByteArray &chunk = buffers[0];
        const int wanted = qMax(basicBlockSize, bytes);
        if (chunk.size() != wanted)
            chunk.resize(wanted);
        tail = bytes;
        bufferSize += bytes;
        return chunk.data();
    }
    bufferSize += bytes;
    QByteArray &last = buffers[tailBuffer];
    if (last.size() >= tail + bytes) {
        char *writePtr = last.data() + tail;
        tail += bytes;
        return writePtr;
    }
    // A chunk less than half used is grown in place, as few bytes have to move. With 4096-byte
    // chunks, tail 1000 and a request for 5000, it grows to 6000; with tail 4000 and a request for
    // 200, it is trimmed to 4000 and a new chunk starts.
    if (tail < last.size() / 2) {
        last.resize(tail + bytes);
        char *writePtr = last.data() + tail;
        tail += bytes;
        return writePtr;
    }
    last.resize(tail);
    buffers.append(QByteArray(qMax(basicBlockSize, bytes), Qt::Uninitialized));
    ++tailBuffer;
    tail = bytes;
    return buffers[tailBuffer].data();
}

void KyrRingBuffer::putChar(char c)
{
    *reserve(1) = c;
}

void KyrRingBuffer::ungetChar(char c)
{
    if (buffers.isEmpty())
        buffers.append(QByteArray());
    // Every position moves up by one byte.
    forgetChunk();
    --head;
    if (head < 0) {
        // The byte goes at the far end of the new chunk, so further calls can fill it backwards
        // without another allocation.
        buffers.prepend(QByteArray(basicBlockSize, Qt::Uninitialized));
        head = basicBlockSize - 1;
        ++tailBuffer;
    }
    buffers[0][head] = c;
    ++bufferSize;
}

int KyrRingBuffer::size() const
{
    return bufferSize;
}

// Looks at the offsets rather than `bufferSize`, so code that drains the buffer must bring `tail`
// and `tailBuffer` back to 0.
bool KyrRingBuffer::isEmpty() const
{
    return tailBuffer == 0 && tail == 0;
}

int KyrRingBuffer::nextDataBlockSize() const
{
    return headRun();
}

const char *KyrRingBuffer::readPointer() const
{
    return buffers.isEmpty() ? nullptr : buffers.first().constData() + head;
}

// Gives a pointer to the byte at `pos` and, in `length`, how many bytes follow contiguously in the
// same chunk, itself included. With 7 and 5 live bytes in two chunks, position 9 gives length 3.
// Outside the contents the result is null with length 0.
const char *KyrRingBuffer::readPointerAtPosition(qint64 pos, qint64 &length) const
{
    if (buffers.isEmpty() || pos < 0 || pos >= bufferSize) {
        length = 0;
        return nullptr;
    }
    const int first = headRun();
    if (pos < first) {
        length = first - pos;
        return buffers.first().constData() + head + pos;
    }
    if (tailBuffer == 0) {
        length = 0;
        return nullptr;
    }
    const ChunkAt at = locate(int(pos));
    const int offset = int(pos) - at.origin;
    length = chunkEnd(at.index) - offset;
    return buffers.at(at.index).constData() + offset;
}

// Returns a zero byte outside the contents, which a caller cannot tell from a stored zero.
char KyrRingBuffer::at(qint64 pos) const
{
    qint64 length = 0;
    const char *p = readPointerAtPosition(pos, length);
    return p ? *p : '\0';
}

// Drops bytes from the front. A count above the size simply drains the buffer, and a negative one
// counts as 0.
void KyrRingBuffer::free(int bytes)
{
    if (buffers.isEmpty())
        return;
    if (bytes < 0)
        bytes = 0;
    if (!cursors.isEmpty())
        updateCursors(0, bytes);
    bufferSize = qMax(0, bufferSize - bytes);

    const int freed = bytes;
    int droppedChunks = 0;
    for (;;) {
        const int n = headRun();
        // The strict comparison also drops a chunk that is used up exactly or already empty. With
        // chunks of 7 and 5 bytes, free(7) removes the first, then stops at the second with 0
        // bytes left to free.
        if (bytes < n) {
            head += bytes;
            if (head == tail && tailBuffer == 0)
                break;
            if (tailBuffer == 0 && tail == 0)
                clear();
            else
                shiftRememberedChunk(freed, droppedChunks);
            return;
        }
        if (buffers.size() == 1) {
            if (buffers.first().size() != basicBlockSize)
                buffers.first().resize(basicBlockSize);
            tailBuffer = 0;
            break;
        }
        buffers.removeFirst();
        --tailBuffer;
        ++droppedChunks;
        head = 0;
        bytes -= n;
    }
    head = tail = 0;
    forgetChunk();
    if (isEmpty())
        clear();
}

void KyrRingBuffer::skip(int bytes)
{
    free(bytes);
}

int KyrRingBuffer::getChar()
{
    if (bufferSize == 0)
        return -1;
    qint64 length = 0;
    const char *p = readPointerAtPosition(0, length);
    if (!p)
        return -1;
    // The cast keeps byte 0xFF as 255, distinct from the -1 that means empty.
    const int c = static_cast<unsigned char>(*p);
    free(1);
    return c;
}

// Copies and frees one contiguous run at a time. With a null `data` the bytes are consumed and
// counted but not copied.
int KyrRingBuffer::read(char *data, int maxLength)
{
    if (maxLength <= 0)
        return 0;
    const int n = qMin(bufferSize, maxLength);
    int done = 0;
    while (done < n) {
        const int piece = qMin(n - done, headRun());
        if (piece > 0 && data)
            std::memcpy(data + done, readPointer(), size_t(piece));
        free(piece);
        done += piece;
    }
    return done;
}

QByteArray KyrRingBuffer::read(int maxLength)
{
    const int n = qMax(0, qMin(maxLength, bufferSize));
    QByteArray result(n, Qt::Uninitialized);
    const int done = read(result.data(), n);
    if (done != n)
        result.resize(done);
    return result;
}

QByteArray KyrRingBuffer::readAll()
{
    return read(size());
}

// Takes the contents of the first chunk in one piece, whatever its size. With `head` at 0 the
// array itself is handed over; otherwise the live part is copied out, since the array still has
// consumed bytes in front.
QByteArray KyrRingBuffer::read()
{
    if (bufferSize == 0 || buffers.isEmpty())
        return QByteArray();
    // Without this, an already drained first chunk would give an empty result while data still
    // follows.
    dropDrainedHead();
    forgetChunk();

    QByteArray result;
    if (head != 0) {
        const int n = headRun();
        result = QByteArray(readPointer(), n);
        buffers.removeFirst();
        head = 0;
        if (tailBuffer == 0) {
            buffers.append(QByteArray());
            tail = 0;
        } else {
            --tailBuffer;
        }
        updateCursors(0, n);
        bufferSize -= n;
    } else if (tailBuffer > 0) {
        result = buffers.takeFirst();
        --tailBuffer;
        updateCursors(0, result.size());
        bufferSize -= result.size();
    } else {
        result = buffers.takeFirst();
        // The only chunk may have reserved room after `tail`, which must not reach the caller.
        result.resize(tail);
        buffers.append(QByteArray());
        updateCursors(0, bufferSize);
        bufferSize = 0;
        tail = 0;
    }
    dropDrainedHead();
    return result;
}

qint64 KyrRingBuffer::readData(char *data, qint64 maxSize)
{
    if (maxSize == 1 && bufferSize > 0) {
        const int c = getChar();
        if (data)
            *data = char(c);
        return 1;
    }
    const int limit = int(qBound<qint64>(0, maxSize, INT_MAX));
    return read(data, qMin(bufferSize, limit));
}

// With a newline present, reads through it but at most `maxLength - 1` bytes, then adds a zero:
// for "ab\ncd", a length of 10 gives 3 bytes and a length of 3 gives "ab", leaving the newline
// queued. Without a newline it reads up to `maxLength` bytes and adds no zero, so go by the
// returned count.
int KyrRingBuffer::readLine(char *data, int maxLength)
{
    const int i = indexOf('\n', 0);
    if (i < 0)
        return read(data, maxLength);
    if (maxLength <= 0)
        return -1;
    const int n = qMin(i + 1, maxLength - 1);
    const int done = read(data, n);
    if (data)
        data[done] = '\0';
    return done;
}

bool KyrRingBuffer::canReadLine() const
{
    return indexOf('\n', 0) != -1;
}

QByteArray KyrRingBuffer::peek(int maxLength) const
{
    if (maxLength <= 0)
        return QByteArray();
    const int n = qMin(bufferSize, maxLength);
    QByteArray result(n, Qt::Uninitialized);
    int done = 0;
    for (int i = 0; i <= tailBuffer && done < n; ++i) {
        const int start = chunkStart(i);
        const int piece = qMin(n - done, chunkEnd(i) - start);
        if (piece <= 0)
            continue;
        std::memcpy(result.data() + done, buffers.at(i).constData() + start, size_t(piece));
        done += piece;
    }
    return result;
}

// A `len` of -1 means up to the end, other negative lengths give an empty array, and a length past
// the end is cut to what is there.
QByteArray KyrRingBuffer::mid(int pos, int len) const
{
    if (pos < 0 || bufferSize == 0 || pos >= bufferSize || len == 0 || (len < 0 && len != -1))
        return QByteArray();
    const int n = (len == -1) ? bufferSize - pos : qMin(len, bufferSize - pos);
    if (tailBuffer == 0)
        return buffers.first().mid(head + pos, n);

    QByteArray result(n, Qt::Uninitialized);
    int done = 0;
    while (done < n) {
        qint64 length = 0;
        const char *p = readPointerAtPosition(pos + done, length);
        if (!p || length <= 0)
            break;
        const int piece = int(qMin<qint64>(length, n - done));
        std::memcpy(result.data() + done, p, size_t(piece));
        done += piece;
    }
    if (done != n)
        result.resize(done);
    return result;
}

int KyrRingBuffer::indexOf(char c, int from) const
{
    if (from < 0)
        from = 0;
    if (from >= bufferSize || buffers.isEmpty())
        return -1;
    const ChunkAt at = locate(from);
    int origin = at.origin;
    int offset = from - origin;
    for (int i = at.index; i <= tailBuffer; ++i) {
        if (i != at.index)
            offset = chunkStart(i);
        const int end = chunkEnd(i);
        const int hit = kyrFindChar(buffers.at(i).constData(), end, c, offset);
        if (hit >= 0) {
            // Remembering the chunk of the hit lets a following read or search from there skip the
            // walk from the front.
            rememberChunk(i, origin);
            return origin + hit;
        }
        if (i < tailBuffer)
            origin += end;
    }
    // After a miss `origin` belongs to the last chunk, so a search resumed near the end once more
    // data has arrived starts there.
    rememberChunk(tailBuffer, origin);
    return -1;
}

int KyrRingBuffer::indexOf(const QByteArray &data, int from) const
{
    if (from < 0)
        from = 0;
    if (data.isEmpty())
        return from <= bufferSize ? from : -1;
    if (from >= bufferSize || buffers.isEmpty())
        return -1;

    // A match that crosses a boundary starts in the last `k` bytes of a chunk. For 4 bytes and a
    // chunk ending at 100, matches inside it start at 96 or before and crossing ones at 97 or
    // after, so searching inside first finds the earliest.
    const int k = data.size() - 1;
    const ChunkAt at = locate(from);
    int origin = at.origin;
    int offset = from - origin;
    for (int i = at.index; i <= tailBuffer; ++i) {
        if (i != at.index)
            offset = chunkStart(i);
        const int end = chunkEnd(i);
        const QByteArray &chunk = buffers.at(i);
        int hit = kyrFindByteArray(chunk.constData(), end, offset, data.constData(), data.size());
        // The larger of the two starts keeps the window from reaching before `from`, or before the
        // data of a chunk shorter than `k`.
        if (hit < 0 && i < tailBuffer && k > 0)
            hit = findAcrossBoundary(i, qMax(end - k, offset), data);
        if (hit >= 0) {
            rememberChunk(i, origin);
            return origin + hit;
        }
        if (i < tailBuffer)
            origin += end;
    }
    rememberChunk(tailBuffer, origin);
    return -1;
}

// A match that begins in the last bytes of chunk `index`, from array offset
// `windowStart` on, and runs on into the following chunks. Returns its
// array offset in chunk `index`, or -1.
int KyrRingBuffer::findAcrossBoundary(int index, int windowStart, const QByteArray &data) const
{
    const int k = data.size() - 1;
    const int own = chunkEnd(index) - windowStart;
    if (own <= 0)
        return -1;
    // The scratch array only grows and is reused between searches; `filled` below, not its size,
    // bounds the valid bytes.
    if (searchBuffer.size() < own + k)
        searchBuffer.resize(own + k);
    std::memcpy(searchBuffer.data(), buffers.at(index).constData() + windowStart, size_t(own));
    int filled = own;
    // Short or empty chunks may follow, so the `k` extra bytes can come from several. Taking no
    // more than `k` means that any hit begins in chunk `index`.
    for (int j = index + 1; j <= tailBuffer && filled < own + k; ++j) {
        const int s = chunkStart(j);
        const int piece = qMin(own + k - filled, chunkEnd(j) - s);
        if (piece <= 0)
            continue;
        std::memcpy(searchBuffer.data() + filled, buffers.at(j).constData() + s, size_t(piece));
        filled += piece;
    }
    const int w = kyrFindByteArray(searchBuffer.constData(), filled, 0, data.constData(), data.size());
    return w >= 0 ? windowStart + w : -1;
}

// Drops bytes from the end. With head 3 and arrays of 10 and 5 bytes, chop(6) removes the second
// chunk, then moves `tail` from 10 to 9, leaving 6 bytes.
void KyrRingBuffer::chop(int bytes)
{
    if (buffers.isEmpty())
        return;
    if (bytes < 0)
        bytes = 0;
    updateCursors(qMax(0, bufferSize - bytes), qMin(bytes, bufferSize));
    bufferSize = qMax(0, bufferSize - bytes);

    // Chunks that stay keep their positions.
    while (tailBuffer != 0) {
        if (bytes <= tail) {
            tail -= bytes;
            if (rememberedChunk > tailBuffer)
                forgetChunk();
            dropDrainedHead();
            return;
        }
        bytes -= tail;
        buffers.removeLast();
        --tailBuffer;
        tail = buffers.last().size();
    }
    forgetChunk();
    // When more is chopped than was held, `tail` falls below `head`; both return to 0, the empty
    // state.
    tail -= bytes;
    if (tail <= head)
        head = tail = 0;
}

void KyrRingBuffer::truncate(int pos)
{
    if (pos < size())
        chop(size() - qMax(0, pos));
}

// Removes a range that may span chunks. A negative `pos` uses up part of `len`, so remove(-2, 5)
// acts as remove(0, 3), and a range past the end is cut.
void KyrRingBuffer::remove(int pos, int len)
{
    if (buffers.isEmpty())
        return;
    if (pos < 0) {
        len += pos;
        pos = 0;
    }
    if (pos >= bufferSize)
        return;
    if (len > bufferSize - pos)
        len = bufferSize - pos;
    if (len <= 0)
        return;

    // This must come before the loop, which uses up `pos` and `len`.
    updateCursors(pos, len);
    bufferSize -= len;
    forgetChunk();

    // From here `pos` is relative to chunk `i`. With three chunks of 10 bytes, remove(8, 15) cuts
    // 2 bytes from the first, empties the second and takes 3 from the third. The emptied middle
    // chunk stays in the list, so the indexes hold during the loop.
    int i = 0;
    while (len > 0 && i <= tailBuffer) {
        const int start = chunkStart(i);
        const int end = chunkEnd(i);
        const int span = end - start;
        if (pos >= span) {
            pos -= span;
            ++i;
            continue;
        }
        const int r = qMin(span - pos, len);
        // At the very front or very end only an offset moves; elsewhere the bytes behind the gap
        // are shifted within their array.
        if (i == 0 && pos == 0) {
            head += r;
            if (tailBuffer == 0 && head == tail)
                head = tail = 0;
        } else if (i == tailBuffer && start + pos + r == end) {
            tail -= r;
            if (i != 0 && tail == 0) {
                buffers.removeLast();
                --tailBuffer;
                tail = buffers.last().size();
            }
        } else {
            buffers[i].remove(start + pos, r);
            if (i == tailBuffer)
                tail -= r;
        }
        len -= r;
        pos = 0;
        ++i;
    }

    if (bufferSize == 0)
        resetToEmpty();
    else
        dropDrainedHead();
}

// Moves cursors to 0 and gives up the remaining chunk's storage as well.
void KyrRingBuffer::clear()
{
    updateCursors(0, bufferSize);
    while (buffers.size() > 1)
        buffers.removeLast();
    if (buffers.isEmpty())
        buffers.append(QByteArray());
    buffers.first() = QByteArray();
    head = tail = tailBuffer = 0;
    bufferSize = 0;
    forgetChunk();
}

void KyrRingBuffer::dump() const
{
    std::printf("bufferSize: %d\n", bufferSize);
    std::printf("head: %d\n", head);
    std::printf("tail: %d\n", tail);
    std::printf("tailBuffer: %d\n", tailBuffer);
    for (int i = 0; i < buffers.size(); ++i) {
        const QByteArray &chunk = buffers.at(i);
        // Shows the start of the raw array, including bytes before `head`; the copy supplies the
        // terminating zero that printf needs.
        const QByteArray shown(chunk.constData(), qMin(50, chunk.size()));
        std::printf("buffers[%d] = \"%s%s\"\n", i, shown.constData(), chunk.size() > 50 ? "..." : "");
    }
    std::fflush(stdout);
}

RingBufferCursor::RingBufferCursor(KyrRingBuffer *buffer)
    : m_buffer(buffer)
{
    if (m_buffer)
        m_buffer->addCursor(this);
}

RingBufferCursor::RingBufferCursor(const RingBufferCursor &other)
    : m_buffer(other.m_buffer), m_position(other.m_position)
{
    if (m_buffer)
        m_buffer->addCursor(this);
}

// A cursor without a buffer joins that of `other`; one that has a buffer stays with it and takes
// over only the position.
RingBufferCursor &RingBufferCursor::operator=(const RingBufferCursor &other)
{
    if (this == &other)
        return *this;
    if (!m_buffer && other.m_buffer) {
        m_buffer = other.m_buffer;
        m_buffer->addCursor(this);
    }
    m_position = other.m_position;
    return *this;
}

RingBufferCursor::~RingBufferCursor()
{
    if (m_buffer)
        m_buffer->removeCursor(this);
}
