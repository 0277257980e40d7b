#include "libs/util/bytesearch.h"

#include <climits>
#include <cstring>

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

// Boyer-Moore-Horspool over a skip table of at most 255 per byte.
int findBoyerMooreHorspool(const unsigned char *hay, int hayLength, int from,
                           const unsigned char *needle, int needleLength)
{
    const unsigned int pl = unsigned(needleLength);
    const unsigned int tableLength = qMin(pl, 255u);
    unsigned char skipTable[256];
    std::memset(skipTable, int(tableLength), sizeof(skipTable));
    const unsigned char *tableStart = needle + pl - tableLength;
    for (unsigned int i = 0; i < tableLength; ++i)
        skipTable[tableStart[i]] = static_cast<unsigned char>(tableLength - 1 - i);

    const unsigned int plMinusOne = pl - 1;
    const unsigned char *current = hay + from + plMinusOne;
    const unsigned char *end = hay + hayLength;
    while (current < end) {
        unsigned int skip = skipTable[*current];
        if (skip == 0) {
            // The last byte matches: compare backwards.
            while (skip < pl && *(current - skip) == needle[plMinusOne - skip])
                ++skip;
            if (skip > plMinusOne)
                return int(current - hay) - int(skip) + 1;
            // Mismatch: jump past the mismatching byte when it does not
            // occur in the needle at all, else advance by one.
            if (skipTable[*(current - skip)] == pl)
                skip = pl - skip;
            else
                skip = 1;
        }
        if (end - current <= qptrdiff(skip))
            break;
        current += skip;
    }
    return -1;
}

// Rolling hash: sum of byte * 2^(distance to the window end).
int findRollingHash(const char *hay, int hayLength, int from, const char *needle, int needleLength)
{
    const unsigned int shift = unsigned(needleLength - 1);
    const bool removeLeaving = shift < sizeof(unsigned int) * CHAR_BIT;
    unsigned int hashNeedle = 0;
    unsigned int hashHay = 0;
    const char *window = hay + from;
    for (int i = 0; i < needleLength; ++i) {
        hashNeedle = (hashNeedle << 1) + unsigned(static_cast<signed char>(needle[i]));
        hashHay = (hashHay << 1) + unsigned(static_cast<signed char>(window[i]));
    }
    const char *last = hay + hayLength - needleLength;
    for (const char *p = window;; ++p) {
        if (hashHay == hashNeedle && *p == *needle && std::memcmp(p, needle, size_t(needleLength)) == 0)
            return int(p - hay);
        if (p >= last)
            break;
        if (removeLeaving)
            hashHay -= unsigned(static_cast<signed char>(*p)) << shift;
        hashHay = (hashHay << 1) + unsigned(static_cast<signed char>(p[needleLength]));
    }
    return -1;
}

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
    if (haystackLength > 500 && needleLength > 5)
        return findBoyerMooreHorspool(reinterpret_cast<const unsigned char *>(haystack), haystackLength,
                                      from, reinterpret_cast<const unsigned char *>(needle), needleLength);
    return findRollingHash(haystack, haystackLength, from, needle, needleLength);
}
