#pragma once

#include "libs/util/kyrringbuffer.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QIODevice;

// Frame format, the same in both directions:
//   "<KYR_MESSAGE>" + message text as UTF-8 (no byte-order mark) + "</KYR_MESSAGE>"
// No length field and nothing between frames. Bytes outside frames are not
// part of any message.
namespace XmlFraming {
extern const QByteArray startMarker; // 13 bytes
extern const QByteArray endMarker;   // 14 bytes
constexpr int startMarkerSize = 13;
constexpr int endMarkerSize = 14;
// The largest body a reader takes: 512 MiB, well below what a QString holds
// once the body is decoded. A larger frame, or as many bytes without the end
// of a frame, is refused.
constexpr int maximumBodySize = 512 * 1024 * 1024;

// One framed message as bytes.
QByteArray frame(const QString &message);

// Writes one frame into the device (not flushing the device itself). Nothing
// is written, and nothing reported, when the device is missing or closed.
void writeFrame(QIODevice *device, const QString &message);
} // namespace XmlFraming

// Where frames are cut out of a byte stream. Each byte is searched for a
// marker at most once however the data arrives: a search that finds nothing
// resumes next time where it stopped, less the bytes a split marker may
// occupy.
struct XmlFrameScan
{
    explicit XmlFrameScan(KyrRingBuffer &buffer) : buffer(buffer) {}

    // Finds the end marker of the next frame whose start marker precedes it.
    // End markers without a start marker before them are dropped together
    // with the bytes before them; the dropped bytes are returned through
    // `dropped` (appended) so that callers can report them.
    int findEnd(int &searchFrom, int *droppedCount, QByteArray *dropped);
    // Position of the first start marker in the buffer, or -1.
    int findStart();
    // Removes n bytes from the front, keeping the search positions in step.
    void consume(int n, int &searchFrom);
    // Takes the frame that ends at endPos and starts at the first start
    // marker. The bytes before the start marker go to `junk` (when not null).
    QString takeFrame(int endPos, QByteArray *junk, int &searchFrom);
    // To be called whenever bytes were added to the buffer.
    void bytesAdded() { headKnown = false; }
    // Bytes held that belong to no complete frame, when no end marker lies
    // in the buffer: the body so far after a start marker, or everything
    // when there is no start marker.
    int unfinishedBytes();
    // Drops everything held.
    void reset(int &searchFrom);

    KyrRingBuffer &buffer;
    int startFrom = 0; // no start marker begins before this position
    int startPos = -1; // first start marker, when already found

private:
    // Bytes that lie together in one chunk.
    struct Piece
    {
        const char *data = nullptr;
        int size = 0;
    };
    // The bytes of the head chunk, looked up once between two changes of
    // the buffer (a change may move them).
    Piece headPiece() const;
    int findStart(const Piece &head);
    int findEndMarker(const Piece &head, int from) const;
    bool startMarkerAt(const Piece &head, int pos) const;
    // The body of `length` bytes at `pos`, decoded from UTF-8 where it lies.
    QString decodeBody(int pos, int length) const;

    mutable Piece knownHead;
    mutable bool headKnown = false;
};

// The incremental frame reader of the device streams. Bytes before the first
// start marker are handed out once as initial data (a terminal's prompts, a
// login banner); after the first message, bytes outside frames are junk.
class XmlReader : public QObject
{
    Q_OBJECT

public:
    explicit XmlReader(QObject *parent = nullptr);
    ~XmlReader() override;

    bool hasMessage();
    // The next complete frame's body; a null string when none is complete.
    QString nextMessage();

    // Bytes held and not yet taken.
    int bufferedSize() const { return buffer.size(); }
    // The body bytes of a frame that has begun and not ended, or -1 when
    // none has begun.
    int unfinishedFrameBytes();

    // A frame whose body is larger than this (XmlFraming::maximumBodySize
    // unless set), or as many bytes without the end of a frame, makes the
    // reader fail: it drops what it holds, emits error() once and takes no
    // more bytes.
    void setMaximumBodySize(int bytes) { maximumBody = bytes; }
    bool hasFailed() const { return failed; }
    // What made the reader fail; empty before.
    QString errorString() const { return failure; }

signals:
    void error();
    void initialData(const QByteArray &data);
    // Bytes dropped outside frames after the first message, as they are
    // reported at debug level (at least 14 before a frame, or a run ending
    // in an end marker without a start marker of its own). They may hold a
    // reply whose frame was damaged.
    void junkDropped(const QByteArray &junk);

public slots:
    void putBytes(const QByteArray &bytes);

private:
    bool checkSize();
    void fail(const QString &reason);

    KyrRingBuffer buffer;
    int searchFrom = 0;
    int endPos = -1;
    int initialDataSent = 0;
    bool messageTaken = false;
    XmlFrameScan scan;
    int maximumBody = XmlFraming::maximumBodySize;
    bool failed = false;
    QString failure;
};

// A push-style frame reader: emits every message as soon as its frame is
// complete.
class PXmlReader : public QObject
{
    Q_OBJECT

public:
    PXmlReader();
    ~PXmlReader() override;

signals:
    void getXml(const QString &message);
    void error();

public slots:
    void putData(const QByteArray &bytes);

private:
    int searchFrom = 0;
    KyrRingBuffer buffer;
    XmlFrameScan scan;
};

namespace XmlFraming {
// The reason a reader gives for a frame too large to take: a complete frame
// of `bytes` body bytes, or `bytes` bytes without the end of a frame.
QString tooLargeReason(qint64 bytes, bool complete, int limit);
} // namespace XmlFraming
