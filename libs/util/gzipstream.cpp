#include "libs/util/gzipstream.h"

#include <algorithm>
#include <limits>

#include <zlib.h>

namespace {

// Window bits 15 plus 16: a 32 KiB window with the gzip header and trailer,
// as gzip::gzip and gzip::ungzip use.
constexpr int StreamWindowBits = 31;
// Text gathered before it is compressed, and the size of each compressed
// piece handed to the target.
constexpr int PendingSize = 256 * 1024;
constexpr int OutputSize = 256 * 1024;
// Compressed bytes read from the source at a time.
constexpr int InputSize = 64 * 1024;

} // namespace

// ---- Compressing

GzipOutputDevice::GzipOutputDevice(QIODevice *target, QObject *parent)
    : QIODevice(parent), m_target(target), m_stream(std::make_unique<z_stream_s>())
{
}

GzipOutputDevice::~GzipOutputDevice()
{
    if (m_started)
        deflateEnd(m_stream.get());
}

bool GzipOutputDevice::open(OpenMode mode)
{
    if ((mode & ReadWrite) != WriteOnly || m_started || !m_target)
        return false;
    *m_stream = z_stream_s{};
    // The same parameters as gzip::gzip, so that the bytes are the same.
    if (deflateInit2(m_stream.get(), Z_DEFAULT_COMPRESSION, Z_DEFLATED, StreamWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    m_started = true;
    m_pending.reserve(PendingSize);
    m_output.resize(OutputSize);
    return QIODevice::open(mode | Unbuffered);
}

qint64 GzipOutputDevice::readData(char *, qint64)
{
    return -1;
}

qint64 GzipOutputDevice::writeData(const char *data, qint64 size)
{
    if (m_failed || m_finished)
        return -1;
    qint64 taken = 0;
    while (taken < size) {
        const qint64 room = PendingSize - m_pending.size();
        const qint64 piece = std::min(room, size - taken);
        m_pending.append(data + taken, int(piece));
        taken += piece;
        if (m_pending.size() >= PendingSize && !compress(Z_NO_FLUSH))
            return -1;
    }
    return size;
}

bool GzipOutputDevice::finish()
{
    if (m_finished || m_failed || !m_started)
        return !m_failed && m_finished;
    if (!compress(Z_FINISH))
        return false;
    m_finished = true;
    return true;
}

// Compresses the pending text and writes every full piece (all of it when
// finishing) to the target.
bool GzipOutputDevice::compress(int flush)
{
    m_stream->next_in = reinterpret_cast<Bytef *>(m_pending.data());
    m_stream->avail_in = uInt(m_pending.size());
    int result = Z_OK;
    do {
        m_stream->next_out = reinterpret_cast<Bytef *>(m_output.data());
        m_stream->avail_out = uInt(m_output.size());
        result = deflate(m_stream.get(), flush);
        if (result == Z_STREAM_ERROR) {
            m_failed = true;
            return false;
        }
        const qint64 produced = m_output.size() - qint64(m_stream->avail_out);
        for (qint64 written = 0; written < produced;) {
            const qint64 n = m_target->write(m_output.constData() + written, produced - written);
            if (n <= 0) {
                m_failed = true;
                m_targetFailed = true;
                setErrorString(m_target->errorString());
                return false;
            }
            written += n;
        }
    } while (m_stream->avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    m_pending.resize(0);
    return true;
}

// ---- Inflating

GzipInputDevice::GzipInputDevice(QIODevice *source, qint64 maxOutput, QObject *parent)
    : QIODevice(parent), m_source(source), m_maxOutput(maxOutput), m_stream(std::make_unique<z_stream_s>())
{
}

GzipInputDevice::~GzipInputDevice()
{
    if (m_started)
        inflateEnd(m_stream.get());
}

bool GzipInputDevice::open(OpenMode mode)
{
    if ((mode & ReadWrite) != ReadOnly || m_started || !m_source)
        return false;
    *m_stream = z_stream_s{};
    if (inflateInit2(m_stream.get(), StreamWindowBits) != Z_OK)
        return false;
    m_started = true;
    m_input.resize(InputSize);
    return QIODevice::open(mode);
}

bool GzipInputDevice::atEnd() const
{
    return (m_ended || m_failed) && QIODevice::bytesAvailable() == 0;
}

qint64 GzipInputDevice::bytesAvailable() const
{
    return QIODevice::bytesAvailable();
}

qint64 GzipInputDevice::consumedInput() const
{
    return m_started ? qint64(m_stream->total_in) : 0;
}

qint64 GzipInputDevice::writeData(const char *, qint64)
{
    return -1;
}

qint64 GzipInputDevice::fail()
{
    m_failed = true;
    return -1;
}

// The next compressed piece from the source; false when there is none.
bool GzipInputDevice::refill()
{
    if (m_sourceDone)
        return false;
    const qint64 n = m_source->read(m_input.data(), m_input.size());
    if (n <= 0) {
        m_sourceDone = true;
        // At the source's end, not a failure to read it.
        m_sourceEnded = n == 0;
        return false;
    }
    m_stream->next_in = reinterpret_cast<Bytef *>(m_input.data());
    m_stream->avail_in = uInt(n);
    return true;
}

qint64 GzipInputDevice::readData(char *data, qint64 maxSize)
{
    if (m_failed)
        return -1;
    if (m_ended)
        return -1;
    qint64 produced = 0;
    while (produced < maxSize) {
        if (m_stream->avail_in == 0 && !refill()) {
            m_cutShort = m_sourceEnded;
            return fail();
        }
        qint64 room = std::min<qint64>(maxSize - produced, std::numeric_limits<uInt>::max());
        // A bounded read is given one byte past the bound at most: output
        // that fills that byte has passed the bound.
        if (m_maxOutput >= 0)
            room = std::min(room, m_maxOutput - m_produced + 1);
        m_stream->next_out = reinterpret_cast<Bytef *>(data + produced);
        m_stream->avail_out = uInt(room);
        const int result = inflate(m_stream.get(), Z_NO_FLUSH);
        const qint64 got = room - qint64(m_stream->avail_out);
        produced += got;
        m_produced += got;
        if (m_maxOutput >= 0 && m_produced > m_maxOutput)
            return fail();
        if (result == Z_STREAM_END) {
            m_ended = true;
            break;
        }
        if (result != Z_OK && result != Z_BUF_ERROR)
            return fail();
        // Return what there is once a piece of input is used up, so that a
        // reader sees the text as it comes.
        if (m_stream->avail_in == 0 && produced > 0)
            break;
    }
    return produced > 0 || !m_ended ? produced : -1;
}

bool GzipInputDevice::readToEnd()
{
    char scratch[16384];
    while (!m_failed && !m_ended) {
        if (read(scratch, sizeof scratch) < 0)
            break;
    }
    return m_ended && !m_failed;
}

namespace {

// The length of the gzip header at the front of `front`, or -1 when it is
// not a gzip header or does not end within `front`.
int gzipHeaderLength(const QByteArray &front)
{
    enum : unsigned char { HeaderCrc = 0x02, Extra = 0x04, Name = 0x08, Comment = 0x10, Reserved = 0xE0 };
    const auto byte = [&front](int i) { return static_cast<unsigned char>(front.at(i)); };
    if (front.size() < 10 || byte(0) != 0x1f || byte(1) != 0x8b || byte(2) != 8)
        return -1;
    const unsigned char flags = byte(3);
    if (flags & Reserved)
        return -1;
    int at = 10;
    if (flags & Extra) {
        if (front.size() < at + 2)
            return -1;
        at += 2 + (byte(at) | byte(at + 1) << 8);
    }
    for (const unsigned char field : {Name, Comment}) {
        if (!(flags & field))
            continue;
        const int zero = front.indexOf('\0', at);
        if (zero < 0)
            return -1;
        at = zero + 1;
    }
    if (flags & HeaderCrc)
        at += 2;
    return at <= front.size() ? at : -1;
}

} // namespace

qint64 GzipInputDevice::statedContentsSize(QIODevice *file)
{
    // The header's file name and comment are looked for this far.
    constexpr int MaxHeader = 64 * 1024;
    constexpr int TrailerSize = 8;
    if (!file || file->isSequential() || !file->isReadable())
        return -1;
    const qint64 size = file->size();
    const int header = gzipHeaderLength(file->peek(MaxHeader));
    if (header < 0)
        return -1;
    // The smallest deflate stream (one empty final block) is two bytes.
    const qint64 deflated = size - header - TrailerSize;
    if (deflated < 2)
        return -1;
    const qint64 start = file->pos();
    QByteArray last;
    if (file->seek(size - 4))
        last = file->read(4);
    if (!file->seek(start) || last.size() != 4)
        return -1;
    const auto byte = [&last](int i) { return qint64(static_cast<unsigned char>(last.at(i))); };
    const qint64 stated = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
    // What does not pack is stored, in blocks of five bytes of framing; a
    // compressor's blocks of 320 bytes or more keep the framing within a
    // sixty-fourth of the stream. Packing does not better 1032 to 1 (a
    // match of 258 bytes in two bits), so a small file states no more.
    const qint64 least = deflated - deflated / 64 - 64;
    const qint64 most = 1032 * (deflated + 1);
    if (stated < least)
        return -1;
    if (most < (qint64(1) << 32) && stated > most)
        return -1;
    return stated;
}
