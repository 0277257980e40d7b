#pragma once

#include "libs/util/kyrutil_global.h"

#include <QString>
#include <QTextCodec>

// Decodes UTF-8 text that lies in several pieces (the chunks of a ring
// buffer) into one QString without gathering the pieces first. Each piece
// goes through Qt's own decoder; only a sequence cut by the end of a piece
// is carried over to the next.
//
// It takes only well-formed UTF-8 that does not begin with a byte-order
// mark, and decodes that exactly as QString::fromUtf8 would. Anything else
// (a malformed or truncated sequence, an encoded surrogate, a code point
// past U+10FFFF, a leading byte-order mark) is refused, so that the caller
// can hand the whole text to QString::fromUtf8 and its replacement rules.
class KYR_UTIL_EXPORT Utf8PieceDecoder
{
public:
    // `totalBytes`: the length of all pieces together.
    explicit Utf8PieceDecoder(int totalBytes);

    // Decodes the next piece. False once the text has been refused; later
    // pieces are then ignored.
    bool feed(const char *data, int length);
    // The decoded text, or a null string when the text was refused or ends
    // inside a sequence.
    QString finish();

private:
    bool decodeSlice(const char *data, int length);

    QString m_text;
    QChar *m_begin = nullptr;
    QChar *m_out = nullptr;
    int m_capacity = 0;
    int m_consumed = 0;
    // Qt's decoder state: a sequence cut by the end of a piece, and the
    // count of invalid sequences. The header is kept, so that a leading
    // byte-order mark shows (and is refused).
    QTextCodec::ConverterState m_state{QTextCodec::IgnoreHeader};
    bool m_refused = false;
};
