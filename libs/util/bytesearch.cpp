#include "libs/util/bytesearch.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

int kyrFindChar(const char *data, int length, char ch, int from)
{
    if (from < 0)
        from = qMax(from + length, 0);
    if (from >= length || !data)
        return -1;
    const void *hit = std::memchr(data + from, static_cast<unsigned char>(ch), size_t(length - from));
    return hit ? int(static_cast<const char *>(hit) - data) : -1;
}

namespace {

#if defined(__SSE2__)
template <typename Word>
inline Word load(const char *p)
{
    Word word;
    std::memcpy(&word, p, sizeof(word));
    return word;
}

// Compared in place, a word at a time (the last word overlapping the one
// before), rather than with a call to memcmp, so that the search loop
// keeps its registers: candidates are rare, and most of them are the match.
inline bool sameBytes(const char *a, const char *b, int n)
{
    if (n >= 8) {
        for (int i = 0; i < n - 8; i += 8) {
            if (load<quint64>(a + i) != load<quint64>(b + i))
                return false;
        }
        return load<quint64>(a + n - 8) == load<quint64>(b + n - 8);
    }
    if (n >= 4)
        return load<quint32>(a) == load<quint32>(b) && load<quint32>(a + n - 4) == load<quint32>(b + n - 4);
    for (int i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// Sixteen candidate starts at a time: a start is a candidate when the
// needle's first and last bytes both match there, and only candidates are
// compared in full. Costs nothing to set up, so that the many short
// searches of a frame reader stay cheap. `needleLength` is at least 2.
int findFirstAndLast(const char *haystack, int haystackLength, int from, const char *needle, int needleLength)
{
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[needleLength - 1]);
    const char *p = haystack + from;
    // The last position where the needle still fits.
    const char *const lastStart = haystack + haystackLength - needleLength;
    while (lastStart - p >= 15) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + needleLength - 1));
        unsigned candidates = unsigned(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, last))));
        while (candidates != 0) {
            const int offset = __builtin_ctz(candidates);
            if (sameBytes(p + offset + 1, needle + 1, needleLength - 2))
                return int(p + offset - haystack);
            candidates &= candidates - 1;
        }
        p += 16;
    }
    for (; p <= lastStart; ++p) {
        if (*p == needle[0] && p[needleLength - 1] == needle[needleLength - 1]
            && std::memcmp(p, needle, size_t(needleLength)) == 0)
            return int(p - haystack);
    }
    return -1;
}
#endif

} // namespace

int kyrFindByteArray(const char *haystack, int haystackLength, int from, const char *needle,
                     int needleLength)
{
    if (haystackLength < 0 || needleLength < 0)
        return -1;
    if (from < 0)
        from += haystackLength;
    // Negative starts wrap to huge unsigned values and are rejected here too.
    if (unsigned(needleLength) + unsigned(from) > unsigned(haystackLength) || from < 0)
        return -1;
    if (needleLength == 0)
        return from;
    if (haystackLength == 0)
        return -1;
    if (needleLength == 1)
        return kyrFindChar(haystack, haystackLength, *needle, from);
#if defined(__SSE2__)
    return findFirstAndLast(haystack, haystackLength, from, needle, needleLength);
#else
    const void *hit = memmem(haystack + from, size_t(haystackLength - from), needle, size_t(needleLength));
    return hit ? int(static_cast<const char *>(hit) - haystack) : -1;
#endif
}
