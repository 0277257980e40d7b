/*
 * Checks a chunked byte buffer against plain QByteArray results. Small cases fix how space is
 * reserved, when chunks are shared, cut or dropped, and how searches, removals and cursors behave
 * across chunk borders. Most of them build their input with chunked(), because the place of the
 * borders decides which path the buffer takes. The random tests apply the same operation to the
 * buffer and to a flat model, then compare size, content and lookups. Their seeds are fixed, so a
 * failure comes back at the same step.
 */
#include <QTest>
#include <QTemporaryFile>

#include "libs/util/kyrringbuffer.h"
#include "testmain.h"

#include <cstdio>
#include <random>
#include <unistd.h>

namespace {

// Everything the buffer holds, read through the random-access interface.
QByteArray contentsByAt(const KyrRingBuffer &buffer)
{
    QByteArray out;
    // at() has to locate every byte on its own, while peek() and mid() copy ranges. Comparing both
    // routes with the same expectation shows errors in either.
    for (int i = 0; i < buffer.size(); ++i)
        out.append(buffer.at(i));
    return out;
}

// A buffer with the given pieces appended as separate chunks.
KyrRingBuffer chunked(const QList<QByteArray> &pieces)
{
    // append() keeps each array apart, whereas reserve() and putChar() use up the free space of
    // the last chunk. That makes append() the way to place borders exactly.
    KyrRingBuffer buffer;
    for (const QByteArray &piece : pieces)
        buffer.append(piece);
    return buffer;
}

// Runs `fn` with standard output redirected and returns what it printed.
QByteArray captureStdout(const std::function<void()> &fn)
{
    QTemporaryFile file;
    // An empty result stands for failure here, and the caller's comparison then fails.
    if (!file.open())
        return QByteArray();
    // Whatever stdio still holds belongs to the real output. Without this flush it would end up in
    // the file once the descriptor is switched.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(file.handle(), STDOUT_FILENO);
    // Has to return normally, since standard output is restored only by the lines after it.
    fn();
    // The printed text must reach the file before the descriptor is switched back, or it would go
    // to the real output.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    // The redirected output moved the file offset, which both descriptors share after dup2, so
    // reading has to start over at 0.
    file.seek(0);
    return file.readAll();
}

} // namespace

class TestRingBuffer : public QObject
{
    Q_OBJECT

private slots:
    void newBufferIsEmpty();
    void reserveGrowth();
    void appendKeepsChunksWithoutCopying();
    void freeAndSkip();
    void ungetCharPrependsChunk();
    void readLine_data();
    void readLine();
    void indexOfAcrossChunks_data();
    void indexOfAcrossChunks();
    void midAndPeek();
    void removeRanges_data();
    void removeRanges();
    void removeAtHeadThenRead();
    void dumpFormat();
    void cursors();
    void copyAndMove();
    void randomOperationsAgainstModel();
    void resumedSearch_data();
    void resumedSearch();
    void forwardLookupsAfterEveryOperation();
};

void TestRingBuffer::newBufferIsEmpty()
{
    KyrRingBuffer buffer;
    QCOMPARE(buffer.size(), 0);
    QVERIFY(buffer.isEmpty());
    // getChar() returns an int so that -1 can mean "empty" without clashing with a byte value from
    // 0 to 255.
    QCOMPARE(buffer.getChar(), -1);
    QVERIFY(buffer.read().isNull());
    QCOMPARE(buffer.nextDataBlockSize(), 0);
    QCOMPARE(buffer.indexOf('a'), -1);
    QVERIFY(!buffer.canReadLine());
}

void TestRingBuffer::reserveGrowth()
{
    {
        KyrRingBuffer buffer;
        char *p = buffer.reserve(10);
        memcpy(p, "0123456789", 10);
        // Reserved space counts as data at once, so the caller has to fill it before anything
        // reads the buffer.
        QCOMPARE(buffer.size(), 10);
        // Chunk 0 got the basic block size: further space follows in place.
        QCOMPARE(static_cast<void *>(buffer.reserve(100)), static_cast<void *>(p + 10));
        // Takes back the 100 bytes that were reserved but never filled. chop(4) then removes
        // "6789" and leaves six bytes.
        buffer.chop(100);
        buffer.chop(4);
        QCOMPARE(buffer.size(), 6);
        QCOMPARE(buffer.readAll(), QByteArray("012345"));
    }
    {
        // 3000 of 4096 used is not below half: a new chunk is started and
        // the old one is cut to its data.
        KyrRingBuffer buffer;
        char *first = buffer.reserve(3000);
        memset(first, 'a', 3000);
        // 3000 + 2000 = 5000 bytes do not fit into 4096, and 3000 is more than the half, 2048, so
        // the first chunk is not enlarged.
        char *second = buffer.reserve(2000);
        memset(second, 'b', 2000);
        // The new space has to lie outside the 4096 bytes of the first chunk.
        QVERIFY(second < first || second >= first + 4096);
        // The first block ends after its 3000 bytes of data: the 1096 unused bytes must not show
        // up between the two chunks.
        QCOMPARE(buffer.nextDataBlockSize(), 3000);
        QCOMPARE(buffer.size(), 5000);
        QCOMPARE(buffer.readAll(), QByteArray(3000, 'a') + QByteArray(2000, 'b'));
    }
    {
        // 1000 of 4096 used: the chunk grows in place to exactly 6000.
        KyrRingBuffer buffer;
        memset(buffer.reserve(1000), 'a', 1000);
        // 1000 + 5000 = 6000 bytes do not fit either, but 1000 is below 2048, so the data stays
        // together in one block.
        memset(buffer.reserve(5000), 'b', 5000);
        QCOMPARE(buffer.nextDataBlockSize(), 6000);
        QCOMPARE(buffer.readAll(), QByteArray(1000, 'a') + QByteArray(5000, 'b'));
    }
    {
        // 1000 used, 2000 more fit into the existing space.
        KyrRingBuffer buffer;
        char *p = buffer.reserve(1000);
        QCOMPARE(static_cast<void *>(buffer.reserve(2000)), static_cast<void *>(p + 1000));
        QCOMPARE(buffer.nextDataBlockSize(), 3000);
    }
    {
        KyrRingBuffer buffer;
        buffer.putChar('x');
        buffer.putChar('y');
        QCOMPARE(buffer.getChar(), int('x'));
        QCOMPARE(buffer.getChar(), int('y'));
        QCOMPARE(buffer.getChar(), -1);
        QVERIFY(buffer.isEmpty());
    }
}

void TestRingBuffer::appendKeepsChunksWithoutCopying()
{
    const QByteArray first("first chunk");
    const QByteArray second("second");
    KyrRingBuffer buffer;
    buffer.append(first);
    QCOMPARE(static_cast<const void *>(buffer.readPointer()), static_cast<const void *>(first.constData())); // replaced the single chunk
    buffer.append(second);
    QCOMPARE(buffer.size(), first.size() + second.size());
    const QByteArray got = buffer.read();
    QCOMPARE(got, first);
    QCOMPARE(static_cast<const void *>(got.constData()), static_cast<const void *>(first.constData())); // handed out without a copy
    QCOMPARE(buffer.read(), second);
    QVERIFY(buffer.isEmpty());

    // Writing through reserve after an append never touches the caller's array.
    const QByteArray shared("abc");
    KyrRingBuffer b2;
    b2.append(shared);
    b2.chop(1);
    // After chop(1) the free place in the chunk is where the caller's array has its 'c'. The chunk
    // must detach before it writes there, or shared would turn into "abZ".
    b2.putChar('Z');
    QCOMPARE(shared, QByteArray("abc"));
    QCOMPARE(b2.readAll(), QByteArray("abZ"));

    // read() with the head inside a chunk copies the rest of that chunk.
    KyrRingBuffer b3 = chunked({"hello", "world"});
    b3.free(2);
    QCOMPARE(b3.read(), QByteArray("llo"));
    QCOMPARE(b3.read(), QByteArray("world"));
    QVERIFY(b3.read().isNull());
}

void TestRingBuffer::freeAndSkip()
{
    KyrRingBuffer buffer = chunked({"abc", "defg", "hi"});
    // More than the nine bytes held: free() stops at the end of the data and does not let the size
    // go negative.
    buffer.free(100);
    QCOMPARE(buffer.size(), 0);
    QVERIFY(buffer.isEmpty());

    KyrRingBuffer b2 = chunked({"abc", "defg", "hi"});
    // Takes "abc" and two bytes of "defg", so the head stands inside the second chunk and its
    // block has only "fg" left.
    b2.skip(5);
    QCOMPARE(b2.size(), 4);
    QCOMPARE(b2.nextDataBlockSize(), 2);
    QCOMPARE(b2.readAll(), QByteArray("fghi"));

    // A chunk 0 emptied by remove is dropped by free(0).
    KyrRingBuffer b3 = chunked({"abc", "defg"});
    b3.remove(0, 3);
    b3.free(0);
    QCOMPARE(b3.nextDataBlockSize(), 4);
    QCOMPARE(b3.readPointer()[0], 'd');
    QCOMPARE(b3.size(), 4);
}

void TestRingBuffer::ungetCharPrependsChunk()
{
    KyrRingBuffer buffer(16);
    buffer.append("xyz");
    // The head is at the very start of "xyz" with no room before it, so a chunk is put in front.
    // The byte goes to its end, which leaves room before it for further calls.
    buffer.ungetChar('w');
    QCOMPARE(buffer.size(), 4);
    QCOMPARE(buffer.nextDataBlockSize(), 1); // last byte of a new 16-byte chunk
    QCOMPARE(buffer.peek(10), QByteArray("wxyz"));
    buffer.free(2);
    // free(2) took 'w' and 'x', so the head is now one byte into "xyz" and 'X' has to come
    // directly before 'y'.
    buffer.ungetChar('X');
    QCOMPARE(buffer.readAll(), QByteArray("Xyz"));

    KyrRingBuffer empty;
    // Prepending to an empty buffer has to make it non-empty for both size() and isEmpty().
    empty.ungetChar('q');
    QCOMPARE(empty.size(), 1);
    QVERIFY(!empty.isEmpty());
    QCOMPARE(empty.getChar(), int('q'));
    QVERIFY(empty.isEmpty());
}

void TestRingBuffer::readLine_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("written"); // including the zero byte where one is written
    QTest::addColumn<QByteArray>("left");

    // The explicit length keeps the zero byte in the expected array; a plain literal would end
    // before it.
    QTest::newRow("whole line") << QList<QByteArray>{"ab\ncd"} << 10 << 3 << QByteArray("ab\n\0", 4)
                                << QByteArray("cd");
    // If the buffer holds a newline, one of the maxLength bytes is kept for the zero byte. With
    // maxLength 2 that leaves one byte of data, and the result does not count the zero.
    QTest::newRow("limited") << QList<QByteArray>{"ab\ncd"} << 2 << 1 << QByteArray("a\0", 2)
                             << QByteArray("b\ncd");
    // Without a newline all three bytes are data and no zero byte is written, so a caller must go
    // by the result and not look for a terminator.
    QTest::newRow("no newline reads like read") << QList<QByteArray>{"abcd"} << 3 << 3 << QByteArray("abc")
                                                << QByteArray("d");
    QTest::newRow("line across chunks") << QList<QByteArray>{"ab", "c", "d\nrest"} << 20 << 5
                                        << QByteArray("abcd\n\0", 6) << QByteArray("rest");
    // No room even for the zero byte: the result is -1, and neither the target nor the buffer
    // changes.
    QTest::newRow("zero max length") << QList<QByteArray>{"a\n"} << 0 << -1 << QByteArray()
                                     << QByteArray("a\n");
}

void TestRingBuffer::readLine()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(int, maxLength);
    QFETCH(int, result);
    QFETCH(QByteArray, written);
    QFETCH(QByteArray, left);

    KyrRingBuffer buffer = chunked(pieces);
    // The '#' filling makes a stray write visible. 32 bytes are more than the largest maxLength in
    // the rows, which is 20.
    QByteArray out(32, '#');
    QCOMPARE(buffer.readLine(out.data(), maxLength), result);
    // In the row with maxLength 0 nothing is expected, and the check after this one then covers
    // the very first byte.
    QCOMPARE(out.left(written.size()), written);
    QCOMPARE(out.at(written.size()), '#'); // nothing written beyond
    QCOMPARE(buffer.readAll(), left);
}

void TestRingBuffer::indexOfAcrossChunks_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<int>("skip");
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("expected");

    // The first chunk holds positions 0 to 9. The needle starts at 7, so three bytes lie in this
    // chunk and the 'd' in the next.
    QTest::newRow("starts in last 3 bytes of a chunk") << QList<QByteArray>{"0123456abc", "dxyz"} << 0
                                                       << QByteArray("abcd") << 0 << 7;
    // Positions count from the head: with two bytes freed, the same hit moves from 7 to 5.
    QTest::newRow("same after head moved") << QList<QByteArray>{"0123456abc", "dxyz"} << 2
                                           << QByteArray("abcd") << 0 << 5;
    QTest::newRow("spans three chunks") << QList<QByteArray>{"xxa", "b", "cdyy"} << 0 << QByteArray("abcd")
                                        << 0 << 2;
    QTest::newRow("inside second chunk") << QList<QByteArray>{"aaaa", "bbXYZ"} << 0 << QByteArray("XYZ") << 0
                                         << 6;
    // Hits start at 0, 2 and 4. A search from 1 must neither return the first nor skip the second.
    QTest::newRow("from past first hit") << QList<QByteArray>{"ab", "ab", "ab"} << 0 << QByteArray("ab") << 1
                                         << 2;
    // The only match starts at 1. A search that looks across the border for split needles must
    // still respect the start at 2.
    QTest::newRow("cross match not before from") << QList<QByteArray>{"xab", "cx"} << 0 << QByteArray("abc")
                                                 << 2 << -1;
    // Zero bytes are ordinary data. Two end the first chunk and two begin the second, so the
    // needle of four is found at 4.
    QTest::newRow("frame marker") << QList<QByteArray>{QByteArray("<a/>\0\0", 6), QByteArray("\0\0<b", 4)} << 0
                                  << QByteArray("\0\0\0\0", 4) << 0 << 4;
    QTest::newRow("absent") << QList<QByteArray>{"abc", "def"} << 0 << QByteArray("cdx") << 0 << -1;
    // An empty needle is found at the start position itself as long as that is not past the size
    // of 6, as with QByteArray.
    QTest::newRow("empty needle") << QList<QByteArray>{"abc", "def"} << 0 << QByteArray() << 4 << 4;
    QTest::newRow("empty needle at size") << QList<QByteArray>{"abc", "def"} << 0 << QByteArray() << 6 << 6;
    QTest::newRow("empty needle past size") << QList<QByteArray>{"abc", "def"} << 0 << QByteArray() << 7 << -1;
}

void TestRingBuffer::indexOfAcrossChunks()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(int, skip);
    QFETCH(QByteArray, needle);
    QFETCH(int, from);
    QFETCH(int, expected);

    KyrRingBuffer buffer = chunked(pieces);
    buffer.free(skip);
    QCOMPARE(buffer.indexOf(needle, from), expected);
    if (needle.size() == 1)
        QCOMPARE(buffer.indexOf(needle.at(0), from), expected);
    // The single-byte search agrees with a flat copy.
    const QByteArray flat = buffer.peek(buffer.size());
    // Looks for every byte that occurs and expects its first position, wherever the chunk borders
    // fall.
    for (int i = 0; i < flat.size(); ++i)
        QCOMPARE(buffer.indexOf(flat.at(i), 0), flat.indexOf(flat.at(i)));
}

void TestRingBuffer::midAndPeek()
{
    KyrRingBuffer buffer = chunked({"abc", "defg", "hi"});
    QCOMPARE(buffer.mid(2, -1), QByteArray("cdefghi"));
    QCOMPARE(buffer.mid(2, 4), QByteArray("cdef"));
    QCOMPARE(buffer.mid(5, 100), QByteArray("fghi"));
    // Position 9 equals the size, so there is nothing to return even with "up to the end" as the
    // length.
    QVERIFY(buffer.mid(9, -1).isEmpty());
    QVERIFY(buffer.mid(12, 1).isEmpty());
    // Differs from QByteArray::mid(), which would cut the range to its valid part and return "a".
    // Here a negative position yields nothing.
    QVERIFY(buffer.mid(-1, 2).isEmpty());
    QVERIFY(buffer.mid(1, 0).isEmpty());
    // Only -1 is shown to stand for "up to the end"; a length of -2 gives an empty result.
    QVERIFY(buffer.mid(1, -2).isEmpty());
    QCOMPARE(buffer.peek(5), QByteArray("abcde"));
    QVERIFY(buffer.peek(0).isNull());
    QCOMPARE(buffer.size(), 9);
    qint64 length = 0;
    // Position 4 is the 'e' in "defg". The length tells how many bytes can be read from the
    // pointer without leaving the chunk, here the three of "efg".
    QCOMPARE(buffer.readPointerAtPosition(4, length)[0], 'e');
    QCOMPARE(length, qint64(3));
    // At the size there is no byte to point to: the pointer is null and the length is set to 0,
    // not left at 3.
    QVERIFY(!buffer.readPointerAtPosition(9, length));
    QCOMPARE(length, qint64(0));

    KyrRingBuffer single = chunked({"0123456789"});
    single.free(3);
    // With the head at 3, position 2 is the byte at offset 5 of the chunk.
    QCOMPARE(single.mid(2, 3), QByteArray("567"));
}

void TestRingBuffer::removeRanges_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("len");
    QTest::addColumn<QByteArray>("expected");

    const QList<QByteArray> three{"abc", "defg", "hij"};
    QTest::newRow("everything") << three << 0 << 10 << QByteArray();
    // Covers positions 2 to 6: the last byte of the first chunk and all of the second.
    QTest::newRow("middle range") << three << 2 << 5 << QByteArray("abhij");
    QTest::newRow("inside one chunk") << three << 4 << 2 << QByteArray("abcdghij");
    QTest::newRow("head") << three << 0 << 2 << QByteArray("cdefghij");
    QTest::newRow("whole first chunk") << three << 0 << 3 << QByteArray("defghij");
    // The range reaches past the end and is cut to the two bytes at 8 and 9.
    QTest::newRow("tail") << three << 8 << 5 << QByteArray("abcdefgh");
    QTest::newRow("whole last chunk") << three << 7 << 3 << QByteArray("abcdefg");
    QTest::newRow("whole middle chunk") << three << 3 << 4 << QByteArray("abchij");
    // The range runs from -2 to 1, and only its valid part, positions 0 and 1, is removed. The
    // length is not applied anew from 0, which would take four bytes.
    QTest::newRow("negative pos") << three << -2 << 4 << QByteArray("cdefghij");
    QTest::newRow("pos past end") << three << 10 << 4 << QByteArray("abcdefghij");
    // The range ends at -3, before the first byte, so the buffer must stay as it is.
    QTest::newRow("nothing left to remove") << three << -5 << 3 << QByteArray("abcdefghij");
}

void TestRingBuffer::removeRanges()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(int, pos);
    QFETCH(int, len);
    QFETCH(QByteArray, expected);

    KyrRingBuffer buffer = chunked(pieces);
    buffer.remove(pos, len);
    QCOMPARE(buffer.size(), expected.size());
    QCOMPARE(buffer.isEmpty(), expected.isEmpty());
    QCOMPARE(contentsByAt(buffer), expected);
    QCOMPARE(buffer.mid(0, -1), expected);
    // peek() with more than the content returns what is there.
    QCOMPARE(buffer.peek(100), expected);
    // The buffer stays usable for writing after the removal.
    buffer.putChar('!');
    QCOMPARE(buffer.readAll(), expected + '!');
    QVERIFY(buffer.isEmpty());
}

// Removing the readable bytes of chunk 0 must not leave a chunk without
// data at the head: getChar, read() and readPointer all see the next byte.
void TestRingBuffer::removeAtHeadThenRead()
{
    KyrRingBuffer buffer = chunked({"abc", "", "def"});
    buffer.remove(0, 3);
    QCOMPARE(buffer.getChar(), int('d'));
    KyrRingBuffer b2 = chunked({"abc", "xy", "def"});
    // The middle chunk goes as a whole. read() has to pass from "abc" straight to "def", since an
    // empty array in between would look like the end of the data.
    b2.remove(3, 2);
    QCOMPARE(b2.read(), QByteArray("abc"));
    QCOMPARE(b2.read(), QByteArray("def"));
    KyrRingBuffer b3 = chunked({"abc", "def"});
    b3.remove(0, 3);
    QCOMPARE(b3.nextDataBlockSize(), 3);
    QCOMPARE(QByteArray(b3.readPointer(), 3), QByteArray("def"));

    // Chopping everything after a removal at the head leaves an empty buffer.
    KyrRingBuffer b4 = chunked({"abc", "def"});
    b4.remove(0, 3);
    b4.chop(3);
    QCOMPARE(b4.size(), 0);
    QVERIFY(b4.isEmpty());
    // Space reserved now must line up with the head again, or the two bytes would not be what
    // readAll() returns.
    memcpy(b4.reserve(2), "ok", 2);
    QCOMPARE(b4.readAll(), QByteArray("ok"));
}

void TestRingBuffer::dumpFormat()
{
    KyrRingBuffer buffer;
    // Longer than the 50 bytes that dump() prints of a chunk, hence the "..." in the expected
    // text.
    buffer.append(QByteArray(60, 'x'));
    // The zero byte ends the printed text after "ab", while the tail of 5 and the total of 65
    // still count all five bytes.
    buffer.append(QByteArray("ab\0cd", 5));
    const QByteArray out = captureStdout([&] { buffer.dump(); });
    QCOMPARE(out, QByteArray("bufferSize: 65\nhead: 0\ntail: 5\ntailBuffer: 1\n"
                             "buffers[0] = \"") + QByteArray(50, 'x') + "...\"\n"
                             "buffers[1] = \"ab\"\n");
}

void TestRingBuffer::cursors()
{
    KyrRingBuffer buffer;
    buffer.append(QByteArray("0123456789abcdefghij"));
    {
        RingBufferCursor cursor(&buffer);
        QCOMPARE(cursor.position(), 0);
        cursor.setPosition(10);
        // Bytes taken off the front shift the cursor with its byte: 10 - 4 = 6.
        buffer.free(4);
        QCOMPARE(cursor.position(), 6);

        cursor.setPosition(10);
        // The cursor lies inside the removed range 8 to 12 and falls back to where the range
        // began.
        buffer.remove(8, 5);
        QCOMPARE(cursor.position(), 8);

        cursor.setPosition(10);
        // The removed range lies before the cursor, which moves down by its full length: 10 - 3 =
        // 7.
        buffer.remove(2, 3);
        QCOMPARE(cursor.position(), 7);

        cursor.setPosition(5);
        // Eight bytes become six. The cursor at 5 is still within them and does not move.
        buffer.chop(2);
        QCOMPARE(cursor.position(), 5);

        // Adopted by assignment, then shifted like the first.
        RingBufferCursor other;
        QVERIFY(!other.buffer());
        other = cursor;
        QCOMPARE(other.buffer(), &buffer);
        // A cursor is not held to the content: 5 + 1 + 2 - 1 = 7, although the buffer has six
        // bytes by now.
        ++other;
        other += 2;
        other -= 1;
        QCOMPARE(other.position(), 7);
        // A null target discards the bytes. It still is a removal at the front, so both cursors
        // move, from 7 to 4 and from 5 to 2.
        buffer.read(nullptr, 3);
        QCOMPARE(other.position(), 4);
        QCOMPARE(cursor.position(), 2);

        buffer.clear();
        QCOMPARE(cursor.position(), 0);
    }
    // Both cursors unregistered themselves: further removals touch nothing.
    buffer.append("abc");
    buffer.free(1);
    QCOMPARE(buffer.size(), 2);
}

void TestRingBuffer::copyAndMove()
{
    KyrRingBuffer original = chunked({"abc", "def"});
    // On the heap so that the test can destroy it at a chosen moment, while the buffer it belongs
    // to lives on.
    auto *cursor = new RingBufferCursor(&original);
    cursor->setPosition(4);
    {
        KyrRingBuffer copy(original);
        QCOMPARE(copy.readAll(), QByteArray("abcdef"));
        QCOMPARE(cursor->position(), 4); // the copy does not move the original's cursors
    }
    QCOMPARE(original.size(), 6);

    // The move has to take the cursors along. One that still pointed to original would miss the
    // removals from moved.
    KyrRingBuffer moved(std::move(original));
    QCOMPARE(cursor->buffer(), &moved);
    moved.free(1);
    QCOMPARE(cursor->position(), 3);
    delete cursor;
    moved.free(1); // the cursor is gone from the moved buffer's list
    QCOMPARE(moved.readAll(), QByteArray("cdef"));

    // Assignment gives the moved-from object new content; nothing is read from it before that.
    original = chunked({"xy"});
    QCOMPARE(original.readAll(), QByteArray("xy"));
}

// A long random sequence of operations checked against a flat QByteArray.
void TestRingBuffer::randomOperationsAgainstModel()
{
    std::mt19937 rng(12345);
    // Blocks of 64 bytes against pieces of up to 149 make chunk borders and growth frequent.
    KyrRingBuffer buffer(64);
    QByteArray model;
    auto randomBytes = [&](int n) {
        QByteArray b(n, Qt::Uninitialized);
        // With just four values, needles of one to six bytes hit often or match in part, and
        // newlines are common for readLine().
        for (char &c : b)
            c = "ab\nc"[rng() % 4];
        return b;
    };
    for (int step = 0; step < 20000; ++step) {
        const int op = int(rng() % 13);
        const int n = int(rng() % 150);
        switch (op) {
        case 0: case 1: {
            const QByteArray b = randomBytes(n);
            buffer.append(b);
            model += b;
            break;
        }
        case 2: {
            const QByteArray b = randomBytes(n);
            memcpy(buffer.reserve(n), b.constData(), size_t(n));
            model += b;
            break;
        }
        case 3: {
            // chop() is never asked for more than the content here, whereas free() and remove() do
            // get lengths that reach past it.
            const int k = qMin(n, model.size());
            buffer.chop(k);
            model.chop(k);
            break;
        }
        case 4:
            buffer.free(n);
            model.remove(0, n);
            break;
        case 5: {
            // The test for an empty model avoids a division by zero in the modulo.
            const int pos = model.isEmpty() ? 0 : int(rng() % model.size());
            buffer.remove(pos, n);
            model.remove(pos, n);
            break;
        }
        case 6: {
            // How much read() returns depends on the chunks, which the model does not know. So the
            // result is compared as a prefix, and it may be empty only if no data is left.
            const QByteArray got = buffer.read();
            QVERIFY(!got.isEmpty() || model.isEmpty());
            QCOMPARE(got, model.left(got.size()));
            model.remove(0, got.size());
            break;
        }
        case 7:
            buffer.ungetChar('u');
            model.prepend('u');
            break;
        case 8: {
            const int c = buffer.getChar();
            // Through uchar, because a char above 127 may be negative and would not equal the
            // value from getChar().
            QCOMPARE(c, model.isEmpty() ? -1 : int(uchar(model.at(0))));
            model.remove(0, 1);
            break;
        }
        case 9: {
            char line[64];
            const int got = buffer.readLine(line, 40);
            const int nl = model.indexOf('\n');
            // Without a newline all 40 bytes may be data. With one, the zero byte needs a place
            // and 39 remain: a newline at 5 gives 6 bytes, one at 50 gives 39.
            const int expected = nl < 0 ? qMin(40, model.size()) : qMin(nl + 1, 39);
            QCOMPARE(got, expected);
            QCOMPARE(QByteArray(line, got), model.left(got));
            model.remove(0, got);
            break;
        }
        case 10: {
            const QByteArray needle = randomBytes(1 + n % 6);
            const int from = model.isEmpty() ? 0 : int(rng() % model.size());
            QCOMPARE(buffer.indexOf(needle, from), model.indexOf(needle, from));
            break;
        }
        case 11: {
            const int pos = model.isEmpty() ? 0 : int(rng() % model.size());
            QCOMPARE(buffer.mid(pos, n), model.mid(pos, n));
            break;
        }
        case 12: {
            const int k = qMin(n, model.size());
            QByteArray out(k, Qt::Uninitialized);
            QCOMPARE(buffer.read(out.data(), k), k);
            QCOMPARE(out, model.left(k));
            model.remove(0, k);
            break;
        }
        }
        QCOMPARE(buffer.size(), model.size());
        QCOMPARE(buffer.isEmpty(), model.isEmpty());
        // Comparing the whole content takes time in proportion to its size, so it is done at every
        // 50th step; the sizes are checked at each.
        if (step % 50 == 0) {
            QCOMPARE(buffer.peek(model.size() + 1), model);
            QCOMPARE(contentsByAt(buffer), model);
        }
    }
}

// A frame reader's use of the buffer: pieces arrive one by one; after each
// the needle is searched from where the previous search stopped, less the
// bytes a split needle may occupy, and everything up to a hit is taken.
// Every search must agree with a flat copy.
void TestRingBuffer::resumedSearch_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<int>("hits");

    const QByteArray marker("</KYR_MESSAGE>");
    // The marker has 14 bytes, so k from 1 to 13 covers every place where a border can cut it.
    for (int k = 1; k < marker.size(); ++k) {
        QTest::addRow("split after %d bytes", k) << QList<QByteArray>{"abc" + marker.left(k), marker.mid(k) + "xy"}
                                                 << marker << 1;
        // One byte of the marker forms a chunk of its own. At k = 13 this is the last byte, and
        // the third chunk holds only "z".
        QTest::addRow("split over three chunks after %d bytes", k)
            << QList<QByteArray>{"ab" + marker.left(k), marker.mid(k, 1), marker.mid(k + 1) + "z"} << marker << 1;
    }
    QList<QByteArray> bytes;
    // Every byte becomes a chunk, so a single hit spans 14 of them.
    for (char c : QByteArray("xx" + marker + "yy" + marker + "z"))
        bytes << QByteArray(1, c);
    QTest::newRow("one byte at a time") << bytes << marker << 2;
    // The '<' that ends the second piece is a false start directly before the real marker. The
    // last piece completes one marker and brings another.
    QTest::newRow("misses, then more data")
        << QList<QByteArray>{"no marker here", " still none <", marker.left(5), marker.mid(5) + marker} << marker << 2;
    QTest::newRow("empty pieces between")
        << QList<QByteArray>{"ab", QByteArray(), marker.left(3), QByteArray(), marker.mid(3)} << marker << 1;
    QList<QByteArray> fives;
    const QByteArray text = QByteArray("some text ") + marker + "more text, longer " + marker + marker + "end";
    // With pieces of five bytes a marker always touches at least three chunks. The last two
    // markers follow each other without a gap.
    for (int i = 0; i < text.size(); i += 5)
        fives << text.mid(i, 5);
    QTest::newRow("hits in later chunks") << fives << marker << 3;
    // The second start matches 13 bytes and fails at the last, where '<' stands for '>'. That same
    // '<' begins the real hit, so the search must not skip it.
    QTest::newRow("partial matches before the hit") << QList<QByteArray>{"</KYR_</KYR_MESS", "AGE</KYR_MESSAGE>"}
                                                    << marker << 1;
}

void TestRingBuffer::resumedSearch()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QByteArray, needle);
    QFETCH(int, hits);

    KyrRingBuffer buffer;
    QByteArray model;
    // No needle starts before this position in the bytes now held, so earlier ones need not be
    // searched again.
    int searchFrom = 0;
    int found = 0;
    for (const QByteArray &piece : pieces) {
        buffer.append(piece);
        model += piece;
        // One piece can complete more than one needle, so the search repeats until it misses.
        for (;;) {
            const int hit = buffer.indexOf(needle, searchFrom);
            QCOMPARE(hit, model.indexOf(needle, searchFrom));
            if (hit < 0) {
                // The last needle.size() - 1 bytes may be the start of a needle that the next
                // piece completes. With 20 bytes held and a needle of 14 the next search starts at
                // 7; with 13 or fewer it starts at 0.
                searchFrom = qMax(0, model.size() - (needle.size() - 1));
                break;
            }
            ++found;
            buffer.free(hit + needle.size());
            model.remove(0, hit + needle.size());
            // Freeing the hit moves the head, so old positions no longer apply and the search
            // restarts at the new front.
            searchFrom = 0;
        }
        QCOMPARE(buffer.peek(buffer.size()), model);
    }
    QCOMPARE(found, hits);
}

namespace {

// One random change of the buffer, made to the flat copy as well.
void changeBoth(std::mt19937 &rng, KyrRingBuffer &buffer, QByteArray &model)
{
    const int n = int(rng() % 40);
    QByteArray bytes(n, Qt::Uninitialized);
    // Few values, so that '<' and "z<", which the caller searches for, turn up often.
    for (char &c : bytes)
        c = "xyz<"[rng() % 4];
    switch (rng() % 10) {
    case 0: case 1: case 2:
        buffer.append(bytes);
        model += bytes;
        break;
    case 3:
        memcpy(buffer.reserve(n), bytes.constData(), size_t(n));
        model += bytes;
        break;
    case 4: case 5:
        buffer.free(n);
        model.remove(0, n);
        break;
    case 6:
        // Both lines arrive at the same count, because the model still has its old size when each
        // is computed.
        buffer.chop(qMin(n, model.size()));
        model.chop(qMin(n, model.size()));
        break;
    case 7: {
        const int pos = model.isEmpty() ? 0 : int(rng() % model.size());
        // At most seven bytes, less than a block of 16, so many removals begin and end within one
        // chunk.
        buffer.remove(pos, n % 8);
        model.remove(pos, n % 8);
        break;
    }
    case 8:
        buffer.ungetChar('u');
        model.prepend('u');
        break;
    case 9:
        // The model drops as many bytes as read() returned. Their content is not compared here;
        // the caller's lookups check what remains.
        model.remove(0, buffer.read().size());
        break;
    }
}

} // namespace

// The buffer remembers where its last lookup ended. After every kind of
// change, lookups that move forwards from anywhere must still find the
// bytes a flat copy holds there.
void TestRingBuffer::forwardLookupsAfterEveryOperation()
{
    std::mt19937 rng(777);
    KyrRingBuffer buffer(16);
    QByteArray model;
    for (int step = 0; step < 4000; ++step) {
        changeBoth(rng, buffer, model);
        QCOMPARE(buffer.size(), model.size());
        // With no bytes there is nothing to look up, and the modulo below would divide by zero.
        if (model.isEmpty())
            continue;

        // Piece by piece from a random position to the end.
        int pos = int(rng() % model.size());
        while (pos < model.size()) {
            qint64 length = 0;
            const char *p = buffer.readPointerAtPosition(pos, length);
            // A length of 0 would keep pos where it is and the loop would never end, so it has to
            // fail here.
            QVERIFY(p && length > 0 && pos + length <= model.size());
            QCOMPARE(QByteArray(p, int(length)), model.mid(pos, int(length)));
            pos += int(length);
        }
        // Searches from positions that only grow.
        for (int from = int(rng() % model.size()); from < model.size(); from += 1 + int(rng() % 9)) {
            QCOMPARE(buffer.indexOf('<', from), model.indexOf('<', from));
            // The two bytes of this needle can lie on both sides of a chunk border, which the
            // search for a single byte cannot cover.
            QCOMPARE(buffer.indexOf(QByteArray("z<"), from), model.indexOf("z<", from));
        }
    }
}

CORVETH_TEST_GUILESS_MAIN(TestRingBuffer)
#include "tst_ringbuffer.moc"
