#include "protocol/stream/xmlframing.h"

#include "libs/util/bytesearch.h"
#include "libs/util/utf8piecedecoder.h"

#include <QIODevice>

#include <climits>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Copies the run of ASCII characters at `src` (up to `end`) as bytes and
// returns where the output stopped.
uchar *copyAscii(const ushort *&src, const ushort *end, uchar *dst)
{
#if defined(__SSE2__)
    const __m128i nonAsciiBits = _mm_set1_epi16(short(0xff80));
    const __m128i zero = _mm_setzero_si128();
    while (end - src >= 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 8));
        const __m128i nonAscii = _mm_and_si128(_mm_or_si128(low, high), nonAsciiBits);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(nonAscii, zero)) != 0xffff)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), _mm_packus_epi16(low, high));
        src += 16;
        dst += 16;
    }
#endif
    for (; src < end && *src < 0x80; ++src)
        *dst++ = uchar(*src);
    return dst;
}

// Writes the text as UTF-8 at `out`, which has room for three bytes a
// character, and returns the number of bytes written; -1 for a text with a
// lone surrogate, which QString::toUtf8 replaces (everything else comes out
// as toUtf8 writes it).
int encodeUtf8(const ushort *src, int length, char *out)
{
    uchar *dst = reinterpret_cast<uchar *>(out);
    const ushort *const end = src + length;
    for (;;) {
        dst = copyAscii(src, end, dst);
        if (src == end)
            break;
        const uint unit = *src++;
        if (unit < 0x800) {
            *dst++ = uchar(0xc0 | (unit >> 6));
            *dst++ = uchar(0x80 | (unit & 0x3f));
        } else if (unit < 0xd800 || unit > 0xdfff) {
            *dst++ = uchar(0xe0 | (unit >> 12));
            *dst++ = uchar(0x80 | ((unit >> 6) & 0x3f));
            *dst++ = uchar(0x80 | (unit & 0x3f));
        } else if (unit < 0xdc00 && src < end && *src >= 0xdc00 && *src <= 0xdfff) {
            const uint codePoint = 0x10000 + ((unit - 0xd800) << 10) + (*src++ - 0xdc00);
            *dst++ = uchar(0xf0 | (codePoint >> 18));
            *dst++ = uchar(0x80 | ((codePoint >> 12) & 0x3f));
            *dst++ = uchar(0x80 | ((codePoint >> 6) & 0x3f));
            *dst++ = uchar(0x80 | (codePoint & 0x3f));
        } else {
            return -1;
        }
    }
    return int(dst - reinterpret_cast<uchar *>(out));
}

} // namespace

namespace XmlFraming {

const QByteArray startMarker = QByteArrayLiteral("<KYR_MESSAGE>");
const QByteArray endMarker = QByteArrayLiteral("</KYR_MESSAGE>");

QByteArray frame(const QString &message)
{
    const int length = message.size();
    if (length <= (INT_MAX - startMarkerSize - endMarkerSize) / 3) {
        // The text is encoded straight into the frame, between the markers.
        QByteArray bytes(startMarkerSize + 3 * length + endMarkerSize, Qt::Uninitialized);
        char *out = bytes.data();
        std::memcpy(out, startMarker.constData(), startMarkerSize);
        const int written = encodeUtf8(message.utf16(), length, out + startMarkerSize);
        if (written >= 0) {
            std::memcpy(out + startMarkerSize + written, endMarker.constData(), endMarkerSize);
            bytes.resize(startMarkerSize + written + endMarkerSize);
            return bytes;
        }
    }
    QByteArray bytes = message.toUtf8();
    bytes.prepend(startMarker.constData(), startMarkerSize);
    bytes.append(endMarker.constData(), endMarkerSize);
    return bytes;
}

QString tooLargeReason(qint64 bytes, bool complete, int limit)
{
    const QString limitText = limit % (1024 * 1024) == 0
        ? QStringLiteral("%1 MiB").arg(limit / (1024 * 1024))
        : QStringLiteral("%1 bytes").arg(limit);
    if (complete)
        return QStringLiteral("a message of %1 bytes is larger than the limit of %2").arg(bytes).arg(limitText);
    return QStringLiteral("%1 bytes arrived without the end of a message, more than the limit of %2")
        .arg(bytes)
        .arg(limitText);
}

void writeFrame(QIODevice *device, const QString &message)
{
    if (!device || !device->isOpen())
        return;
    // One write per frame, so that a frame reaches a pipe or socket whole
    // whenever the device can take it.
    device->write(frame(message));
}

} // namespace XmlFraming

using XmlFraming::endMarker;
using XmlFraming::endMarkerSize;
using XmlFraming::startMarker;
using XmlFraming::startMarkerSize;

static void reportJunk(const QByteArray &junk)
{
    qDebug("Junk in input: %s", junk.constData());
}

XmlFrameScan::Piece XmlFrameScan::headPiece() const
{
    if (!headKnown) {
        qint64 size = 0;
        knownHead.data = buffer.readPointerAtPosition(0, size);
        knownHead.size = int(size);
        headKnown = true;
    }
    return knownHead;
}

int XmlFrameScan::findEndMarker(const Piece &head, int from) const
{
    // Most frames lie in the chunk at the head: search its bytes directly.
    if (from + endMarkerSize <= head.size) {
        const int e = kyrFindByteArray(head.data, head.size, from, endMarker.constData(), endMarkerSize);
        if (e >= 0 || head.size == buffer.size())
            return e;
        // On from where a marker could begin in the head chunk's last bytes.
        from = head.size - (endMarkerSize - 1);
    }
    return buffer.indexOf(endMarker, from);
}

// The start marker's 13 bytes at `p`, compared as two overlapping words.
static bool isStartMarker(const char *p)
{
    static const char marker[] = "<KYR_MESSAGE>";
    static_assert(sizeof(marker) == startMarkerSize + 1, "the start marker has 13 bytes");
    quint64 head;
    quint64 tail;
    quint64 markerHead;
    quint64 markerTail;
    std::memcpy(&head, p, 8);
    std::memcpy(&tail, p + startMarkerSize - 8, 8);
    std::memcpy(&markerHead, marker, 8);
    std::memcpy(&markerTail, marker + startMarkerSize - 8, 8);
    return head == markerHead && tail == markerTail;
}

bool XmlFrameScan::startMarkerAt(const Piece &head, int pos) const
{
    const char *p = head.data + pos;
    if (pos + startMarkerSize > head.size) {
        qint64 contiguous = 0;
        p = buffer.readPointerAtPosition(pos, contiguous);
        if (!p || contiguous < startMarkerSize)
            return false;
    }
    return isStartMarker(p);
}

int XmlFrameScan::findStart()
{
    return startPos >= 0 ? startPos : findStart(headPiece());
}

int XmlFrameScan::findStart(const Piece &head)
{
    if (startPos >= 0)
        return startPos;
    // Frames follow each other directly, so the next one usually starts
    // right where the search would begin.
    if (startFrom + startMarkerSize <= head.size && isStartMarker(head.data + startFrom)) {
        startPos = startFrom;
        return startPos;
    }
    const int size = buffer.size();
    if (size - startFrom >= startMarkerSize) {
        const int s = startMarkerAt(head, startFrom) ? startFrom : buffer.indexOf(startMarker, startFrom);
        if (s >= 0) {
            startPos = s;
            return s;
        }
        // A marker may still begin in the last 12 bytes.
        startFrom = qMax(0, size - (startMarkerSize - 1));
    }
    return -1;
}

void XmlFrameScan::consume(int n, int &searchFrom)
{
    if (n <= 0)
        return;
    buffer.free(n);
    headKnown = false;
    startFrom = qMax(0, startFrom - n);
    if (startPos >= 0) {
        startPos -= n;
        if (startPos < 0)
            startPos = -1;
    }
    searchFrom = qMax(0, searchFrom - n);
}

int XmlFrameScan::findEnd(int &searchFrom, int *droppedCount, QByteArray *dropped)
{
    for (;;) {
        const int size = buffer.size();
        // Search only when at least a whole end marker lies at or after searchFrom.
        if (searchFrom >= size - (endMarkerSize - 1))
            return -1;
        const Piece head = headPiece();
        const int e = findEndMarker(head, searchFrom);
        if (e < 0) {
            // Resume next time where a split marker could begin.
            searchFrom = qMax(0, size - (endMarkerSize - 1));
            return -1;
        }
        const int s = findStart(head);
        if (s >= 0 && s + startMarkerSize <= e)
            return e;

        // An end marker without a start marker of its own: the bytes up to
        // and including it are junk. A later frame stays as it is.
        const int n = e + endMarkerSize;
        if (dropped)
            dropped->append(buffer.peek(n));
        if (droppedCount)
            *droppedCount += n;
        consume(n, searchFrom);
        // Nothing after the marker has been searched yet.
        searchFrom = 0;
    }
}

int XmlFrameScan::unfinishedBytes()
{
    const int s = findStart();
    return s >= 0 ? buffer.size() - s - startMarkerSize : buffer.size();
}

void XmlFrameScan::reset(int &searchFrom)
{
    buffer.clear();
    headKnown = false;
    searchFrom = 0;
    startFrom = 0;
    startPos = -1;
}

QString XmlFrameScan::decodeBody(int pos, int length) const
{
    if (length == 0)
        return QString(QLatin1String(""));
    const Piece head = headPiece();
    if (pos + length <= head.size)
        return QString::fromUtf8(head.data + pos, length);

    // The body spans chunks: decode it piece by piece into one string.
    Utf8PieceDecoder decoder(length);
    bool fed = true;
    for (int done = 0; fed && done < length;) {
        qint64 contiguous = 0;
        const char *p = buffer.readPointerAtPosition(pos + done, contiguous);
        const int piece = int(qMin<qint64>(contiguous, length - done));
        fed = p && piece > 0 && decoder.feed(p, piece);
        done += piece;
    }
    QString body = fed ? decoder.finish() : QString();
    if (body.isNull()) {
        // Not plain well-formed UTF-8: the replacement rules of
        // QString::fromUtf8 apply to the whole body at once.
        const QByteArray bytes = buffer.mid(pos, length);
        body = QString::fromUtf8(bytes.constData(), bytes.size());
    }
    return body;
}

QString XmlFrameScan::takeFrame(int endPos, QByteArray *junk, int &searchFrom)
{
    const int s = findStart();
    Q_ASSERT(s >= 0 && s + startMarkerSize <= endPos);
    if (junk && s >= 14)
        *junk = buffer.peek(s + startMarkerSize);

    const int bodyStart = s + startMarkerSize;
    QString body = decodeBody(bodyStart, endPos - bodyStart);
    buffer.free(endPos + endMarkerSize);
    headKnown = false;

    searchFrom = 0;
    startFrom = 0;
    startPos = -1;
    return body;
}

// ---------------------------------------------------------------- XmlReader

XmlReader::XmlReader(QObject *parent)
    : QObject(parent), buffer(4096), scan(buffer)
{
}

XmlReader::~XmlReader() = default;

void XmlReader::fail(const QString &reason)
{
    scan.reset(searchFrom);
    endPos = -1;
    failed = true;
    failure = reason;
    emit error();
}

// False (after failing) when the bytes held exceed what a frame may hold.
// Called with no end marker found yet, or with the next end marker at endPos.
bool XmlReader::checkSize()
{
    if (endPos >= 0) {
        const int body = endPos - scan.findStart() - startMarkerSize;
        if (body > maximumBody) {
            fail(XmlFraming::tooLargeReason(body, true, maximumBody));
            return false;
        }
        return true;
    }
    // The last bytes may be the beginning of the end marker.
    const int unfinished = scan.unfinishedBytes();
    if (unfinished - (endMarkerSize - 1) > maximumBody) {
        fail(XmlFraming::tooLargeReason(unfinished, false, maximumBody));
        return false;
    }
    return true;
}

int XmlReader::unfinishedFrameBytes()
{
    if (failed || hasMessage())
        return -1;
    return scan.findStart() >= 0 ? scan.unfinishedBytes() : -1;
}

void XmlReader::putBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty() || failed)
        return;
    if (qint64(buffer.size()) + bytes.size() > INT_MAX) {
        // Positions in the buffer are ints: this much is never one frame.
        fail(XmlFraming::tooLargeReason(qint64(buffer.size()) + bytes.size(), false, maximumBody));
        return;
    }
    buffer.append(bytes);
    scan.bytesAdded();
    if (messageTaken)
        return;

    int p = scan.findStart();
    if (p < 0) {
        // Hold back a trailing piece that may become the start marker.
        const int size = buffer.size();
        p = size;
        const int n0 = qMin(size, startMarkerSize);
        const QByteArray tailBytes = buffer.mid(size - n0, n0);
        for (int n = n0; n >= 1; --n) {
            if (std::memcmp(tailBytes.constData() + (n0 - n), startMarker.constData(), size_t(n)) == 0) {
                p = size - n;
                break;
            }
        }
    }
    if (initialDataSent < p) {
        const QByteArray data = buffer.mid(initialDataSent, p - initialDataSent);
        // Bytes handed out as initial data are never part of a message:
        // they leave the buffer at once, so a long banner is not kept or
        // searched again.
        scan.consume(p, searchFrom);
        initialDataSent = 0;
        emit initialData(data);
    }
}

bool XmlReader::hasMessage()
{
    if (endPos != -1)
        return true;
    if (failed)
        return false;
    QByteArray dropped;
    endPos = scan.findEnd(searchFrom, nullptr, &dropped);
    if (!dropped.isEmpty() && messageTaken) {
        reportJunk(dropped);
        emit junkDropped(dropped);
    }
    return checkSize() && endPos != -1;
}

QString XmlReader::nextMessage()
{
    if (!hasMessage())
        return QString();
    QByteArray junk;
    QString body = scan.takeFrame(endPos, messageTaken ? &junk : nullptr, searchFrom);
    endPos = -1;
    messageTaken = true;
    if (!junk.isEmpty()) {
        reportJunk(junk);
        emit junkDropped(junk);
    }
    return body;
}

// --------------------------------------------------------------- PXmlReader

PXmlReader::PXmlReader()
    : QObject(nullptr), buffer(4096), scan(buffer)
{
}

PXmlReader::~PXmlReader() = default;

void PXmlReader::putData(const QByteArray &bytes)
{
    if (!bytes.isEmpty()) {
        buffer.append(bytes);
        scan.bytesAdded();
    }
    for (;;) {
        QByteArray dropped;
        const int e = scan.findEnd(searchFrom, nullptr, &dropped);
        if (!dropped.isEmpty())
            reportJunk(dropped);
        if (e < 0)
            break;
        QByteArray junk;
        const QString body = scan.takeFrame(e, &junk, searchFrom);
        if (!junk.isEmpty())
            reportJunk(junk);
        emit getXml(body);
    }
}

#include "moc_xmlframing.cpp"
