#include "libs/util/utf8piecedecoder.h"

#include <cstring>

namespace {

const QTextCodec *utf8Codec()
{
    static const QTextCodec *const codec = QTextCodec::codecForMib(106);
    return codec;
}

} // namespace

Utf8PieceDecoder::Utf8PieceDecoder(int totalBytes)
    : m_text(qMax(0, totalBytes), Qt::Uninitialized), m_capacity(qMax(0, totalBytes))
{
    m_begin = m_text.data();
    m_out = m_begin;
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
    // Qt's decoder makes a string of its own for what it is given: slices
    // of a bounded size keep that string small and in the cache.
    constexpr int sliceBytes = 32 * 1024;
    for (qint64 done = 0; done < length; done += sliceBytes) {
        if (!decodeSlice(data + done, int(qMin<qint64>(sliceBytes, length - done)))) {
            m_refused = true;
            return false;
        }
    }
    return true;
}

bool Utf8PieceDecoder::decodeSlice(const char *data, int length)
{
    const QString slice = utf8Codec()->toUnicode(data, length, &m_state);
    // Qt's decoder replaces what is not well-formed; the caller applies
    // QString::fromUtf8's rules to the whole text instead. So does a
    // leading byte-order mark, which QString::fromUtf8 drops.
    if (m_state.invalidChars > 0 || (m_out == m_begin && slice.startsWith(QChar(0xFEFF))))
        return false;
    std::memcpy(static_cast<void *>(m_out), slice.constData(), size_t(slice.size()) * sizeof(QChar));
    m_out += slice.size();
    return true;
}

QString Utf8PieceDecoder::finish()
{
    if (m_refused || m_state.remainingChars > 0)
        return QString();
    m_refused = true; // the text is handed out once
    m_text.resize(int(m_out - m_begin));
    return std::move(m_text);
}
