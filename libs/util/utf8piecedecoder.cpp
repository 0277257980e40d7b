#include "libs/util/utf8piecedecoder.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// What a lead byte announces: how many continuation bytes follow and the
// range the first of them must lie in, which rules out overlong forms,
// encoded surrogates and code points past U+10FFFF. No continuation bytes:
// not a lead byte.
struct Lead
{
    int continuationBytes;
    uchar low;
    uchar high;
};

Lead leadOf(uchar byte)
{
    if (byte >= 0xC2 && byte <= 0xDF)
        return {1, 0x80, 0xBF};
    if (byte == 0xE0)
        return {2, 0xA0, 0xBF};
    if (byte == 0xED)
        return {2, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF)
        return {2, 0x80, 0xBF};
    if (byte == 0xF0)
        return {3, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3)
        return {3, 0x80, 0xBF};
    if (byte == 0xF4)
        return {3, 0x80, 0x8F};
    return {0, 0, 0};
}

} // namespace

Utf8PieceDecoder::Utf8PieceDecoder(int totalBytes)
    : m_text(qMax(0, totalBytes), Qt::Uninitialized), m_capacity(qMax(0, totalBytes))
{
    m_begin = reinterpret_cast<ushort *>(m_text.data());
    m_out = m_begin;
}

bool Utf8PieceDecoder::decodeSequence(const uchar *sequence, int continuationBytes)
{
    const Lead lead = leadOf(sequence[0]);
    if (lead.continuationBytes != continuationBytes || sequence[1] < lead.low || sequence[1] > lead.high)
        return false;
    uint codePoint = sequence[0] & (0x7Fu >> (continuationBytes + 1));
    for (int i = 1; i <= continuationBytes; ++i) {
        if ((sequence[i] & 0xC0) != 0x80)
            return false;
        codePoint = (codePoint << 6) | (sequence[i] & 0x3Fu);
    }
    if (codePoint >= 0x10000) {
        codePoint -= 0x10000;
        *m_out++ = ushort(0xD800 + (codePoint >> 10));
        *m_out++ = ushort(0xDC00 + (codePoint & 0x3FF));
        return true;
    }
    // QString::fromUtf8 drops a byte-order mark at the very start.
    if (codePoint == 0xFEFF && m_out == m_begin)
        return false;
    *m_out++ = ushort(codePoint);
    return true;
}

// Adds the bytes of a cut sequence that this piece holds, and decodes the
// sequence once it is whole.
bool Utf8PieceDecoder::completePending(const uchar *&p, const uchar *end)
{
    while (m_pendingBytes <= m_pendingNeeds && p < end)
        m_pending[m_pendingBytes++] = *p++;
    if (m_pendingBytes <= m_pendingNeeds)
        return true;
    m_pendingBytes = 0;
    return decodeSequence(m_pending, m_pendingNeeds);
}

// Copies the run of ASCII bytes at `p` (up to `end`) and returns where it
// stopped.
ushort *Utf8PieceDecoder::copyAscii(const uchar *&p, const uchar *end, ushort *out)
{
#if defined(__SSE2__)
    // Sixteen bytes at a time. The units written for the bytes after the
    // first non-ASCII one are overwritten later.
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const int nonAscii = _mm_movemask_epi8(bytes);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(bytes, zero));
        if (nonAscii != 0) {
            const int ascii = __builtin_ctz(unsigned(nonAscii));
            p += ascii;
            return out + ascii;
        }
        p += 16;
        out += 16;
    }
#endif
    for (; p < end && *p < 0x80; ++p)
        *out++ = *p;
    return out;
}

bool Utf8PieceDecoder::feed(const char *data, int length)
{
    if (m_refused)
        return false;
    if (length <= 0)
        return true;
    // Each byte gives at most one UTF-16 unit (four give two), so the
    // output stays within the string as long as the input does.
    if (length > m_capacity - m_consumed) {
        m_refused = true;
        return false;
    }
    m_consumed += length;
    const uchar *p = reinterpret_cast<const uchar *>(data);
    const uchar *const end = p + length;
    if (m_pendingBytes > 0 && !completePending(p, end)) {
        m_refused = true;
        return false;
    }
    for (;;) {
        m_out = copyAscii(p, end, m_out);
        if (p == end)
            return true;
        const int continuationBytes = leadOf(*p).continuationBytes;
        if (continuationBytes == 0)
            break;
        if (end - p <= continuationBytes) {
            // The sequence goes on in the next piece.
            m_pendingBytes = int(end - p);
            std::memcpy(m_pending, p, size_t(m_pendingBytes));
            m_pendingNeeds = continuationBytes;
            return true;
        }
        if (!decodeSequence(p, continuationBytes))
            break;
        p += continuationBytes + 1;
    }
    m_refused = true;
    return false;
}

QString Utf8PieceDecoder::finish()
{
    if (m_refused || m_pendingBytes > 0)
        return QString();
    m_refused = true; // the text is handed out once
    m_text.resize(int(m_out - m_begin));
    return std::move(m_text);
}
