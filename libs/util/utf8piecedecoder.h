#pragma once

#include "libs/util/kyrutil_global.h"

#include <QString>

// Decodes UTF-8 text that lies in several pieces (the chunks of a ring
// buffer) into one QString, reading each byte once and writing each
// character once, without gathering the pieces first.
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
    static ushort *copyAscii(const uchar *&p, const uchar *end, ushort *out);
    bool decodeSequence(const uchar *sequence, int continuationBytes);
    bool completePending(const uchar *&p, const uchar *end);

    QString m_text;
    ushort *m_begin = nullptr;
    ushort *m_out = nullptr;
    int m_capacity = 0;
    int m_consumed = 0;
    // A sequence cut by the end of a piece: its bytes so far and how many
    // continuation bytes it needs in all.
    uchar m_pending[4] = {0, 0, 0, 0};
    int m_pendingBytes = 0;
    int m_pendingNeeds = 0;
    bool m_refused = false;
};
