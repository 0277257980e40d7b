#pragma once

// Helpers for the flat, sorted vectors of ranges behind process sets and
// process maps: a binary search without branches, growth and trimming rules
// that keep a vector's spare room small, so that a listed range costs at most
// about 16 bytes whatever way the vector was filled, and the number reader of
// their text forms.

#include <QChar>
#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace rangevector {

template <typename E>
Q_ALWAYS_INLINE void prefetch(const E *p)
{
#if defined(Q_CC_GNU) || defined(Q_CC_CLANG)
    __builtin_prefetch(p);
#else
    Q_UNUSED(p);
#endif
}

// The number of leading items for which `before` holds; `before` must hold
// for a prefix of the items and for none after it.
template <typename E, typename Before>
size_t partitionPoint(const E *items, size_t n, Before before)
{
    if (n == 0)
        return 0;
    const E *base = items;
    while (n > 1) {
        const size_t half = n / 2;
        // Both places the next step may look at, fetched while this step
        // waits for its own: large sets stop paying one cache miss a step.
        prefetch(base + half / 2);
        prefetch(base + half + half / 2);
        base = before(base[half]) ? base + half : base;
        n -= half;
    }
    return size_t(base - items) + (before(*base) ? 1 : 0);
}

// Bytes a vector of E may hold per element, spare room included: 16 for
// the 8-byte ranges of a set (which therefore double) and the 12-byte
// entries of a map (which grow by a third), a third more for wider ones.
template <typename E>
constexpr size_t allowedBytesPerItem()
{
    return std::max<size_t>(16, sizeof(E) * 4 / 3);
}

// Below this many elements a vector doubles when it grows: the spare room
// costs a few hundred bytes at most, and small maps built one range at a
// time would otherwise move their elements again every few insertions.
constexpr size_t kDoublingLimit = 128;

// Makes room for `more` elements, growing by less than std::vector's own
// doubling where that would exceed the allowed bytes per element.
template <typename E>
void growFor(std::vector<E> &v, size_t more)
{
    const size_t wanted = v.size() + more;
    if (wanted <= v.capacity())
        return;
    const size_t extra = v.size() < kDoublingLimit
                             ? v.size()
                             : v.size() * (allowedBytesPerItem<E>() - sizeof(E)) / sizeof(E);
    v.reserve(std::max(wanted, v.size() + std::max<size_t>(extra, 4)));
}

// Gives back spare room that a merge reserved for the worst case.
template <typename E>
void trimCapacity(std::vector<E> &v)
{
    if (v.capacity() * sizeof(E) > allowedBytesPerItem<E>() * v.size() + 64)
        v.shrink_to_fit();
}

// Replaces the elements [i, j) with `count` pieces (which must not lie in v).
template <typename E>
void replaceSpan(std::vector<E> &v, size_t i, size_t j, const E *pieces, size_t count)
{
    const size_t old = j - i;
    const size_t common = std::min(old, count);
    std::copy(pieces, pieces + common, v.begin() + i);
    if (count < old) {
        v.erase(v.begin() + i + count, v.begin() + j);
    } else if (count > old) {
        growFor(v, count - old);
        v.insert(v.begin() + j, pieces + old, pieces + count);
    }
}

// Reads an optionally negative number of plain decimal digits at p, moving p
// past it, into a V accumulated as the unsigned U. Returns false when there
// are no digits or more than MaxDigits (a longer number, which may not fit,
// is left to a reader that decides exactly; U may wrap on it harmlessly).
template <int MaxDigits, typename U, typename V>
Q_ALWAYS_INLINE bool scanDigits(const QChar *&p, const QChar *end, V *value)
{
    const bool negative = p != end && p->unicode() == '-';
    if (negative)
        ++p;
    const QChar *const digits = p;
    U v = 0;
    for (; p != end; ++p) {
        const unsigned digit = unsigned(p->unicode()) - unsigned('0');
        if (digit > 9)
            break;
        v = v * 10 + digit;
    }
    if (p == digits || p - digits > MaxDigits)
        return false;
    *value = negative ? -V(v) : V(v);
    return true;
}

// Up to ten digits, read as 64 bits: every int and a little more.
Q_ALWAYS_INLINE bool scanDecimal(const QChar *&p, const QChar *end, qint64 *value)
{
    return scanDigits<10, quint64>(p, end, value);
}

// Up to nine digits, which always fit an int: no range check needed.
Q_ALWAYS_INLINE bool scanShortDecimal(const QChar *&p, const QChar *end, int *value)
{
    return scanDigits<9, unsigned>(p, end, value);
}

} // namespace rangevector
