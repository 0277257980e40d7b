#include "common/processset.h"

#include "common/rangevector.h"

#include <QCoreApplication>
#include <QDataStream>

#include <algorithm>
#include <memory>
#include <mutex>

// Ranks are half-open ranges of T, so the largest value of T can never be a
// member (its range would end one past the type's range). Items and single
// ranks naming it are rejected or ignored rather than wrapped around.

namespace {

// Below this many ranges in the other set, unite() and subtract() work range
// by range in place; from it on they build the result in one merge.
constexpr size_t FewRanges = 4;

// From this many listed ranges on, a range added below the end of a set's
// last one is kept aside and added with the others at the next read (or
// once as many are kept as are listed): single additions in any order cost
// a sort and a few passes in all instead of a move of the ranges above each.
constexpr size_t KeptAsideFrom = 64;

template <typename T>
using RangeOf = std::pair<T, T>;

// Index of the first range that starts above `key`.
template <typename T>
size_t firstStartingAbove(const RangeOf<T> *ranges, size_t n, T key)
{
    return rangevector::partitionPoint(ranges, n, [key](const RangeOf<T> &r) { return !(key < r.first); });
}

template <typename T>
void appendJoined(std::vector<RangeOf<T>> &out, const RangeOf<T> &r)
{
    if (!out.empty() && !(out.back().second < r.first)) {
        if (out.back().second < r.second)
            out.back().second = r.second;
    } else {
        out.push_back(r);
    }
}

template <typename T>
void appendRest(std::vector<RangeOf<T>> &out, const RangeOf<T> *from, const RangeOf<T> *to)
{
    // The first ones may join the last range written; after that they are
    // apart from each other already.
    for (; from != to; ++from) {
        if (out.empty() || out.back().second < from->first) {
            out.insert(out.end(), from, to);
            return;
        }
        if (out.back().second < from->second)
            out.back().second = from->second;
    }
}

template <typename T>
std::vector<RangeOf<T>> unitedRanges(const RangeOf<T> *a, size_t na, const RangeOf<T> *b, size_t nb)
{
    std::vector<RangeOf<T>> out;
    out.reserve(na + nb);
    const RangeOf<T> *const aEnd = a + na;
    const RangeOf<T> *const bEnd = b + nb;
    while (a != aEnd && b != bEnd)
        appendJoined(out, b->first < a->first ? *b++ : *a++);
    appendRest(out, a, aEnd);
    appendRest(out, b, bEnd);
    rangevector::trimCapacity(out);
    return out;
}

template <typename T>
std::vector<RangeOf<T>> intersectedRanges(const RangeOf<T> *a, size_t na, const RangeOf<T> *b, size_t nb)
{
    std::vector<RangeOf<T>> out;
    if (na > nb) {
        std::swap(a, b);
        std::swap(na, nb);
    }
    if (na * 16 < nb) {
        // Few against many: look each of the few up instead of walking all.
        size_t pos = 0;
        for (const RangeOf<T> *r = a; r != a + na; ++r) {
            const T from = r->first;
            pos += rangevector::partitionPoint(b + pos, nb - pos, [from](const RangeOf<T> &x) { return !(from < x.second); });
            for (size_t i = pos; i < nb && b[i].first < r->second; ++i)
                out.emplace_back(std::max(b[i].first, r->first), std::min(b[i].second, r->second));
        }
        return out;
    }
    out.reserve(na + nb - 1);
    const RangeOf<T> *const aEnd = a + na;
    const RangeOf<T> *const bEnd = b + nb;
    while (a != aEnd && b != bEnd) {
        const T lo = std::max(a->first, b->first);
        const T hi = std::min(a->second, b->second);
        if (lo < hi)
            out.emplace_back(lo, hi);
        if (a->second < b->second)
            ++a;
        else
            ++b;
    }
    rangevector::trimCapacity(out);
    return out;
}

template <typename T>
std::vector<RangeOf<T>> subtractedRanges(const RangeOf<T> *a, size_t na, const RangeOf<T> *b, size_t nb)
{
    std::vector<RangeOf<T>> out;
    out.reserve(na + nb);
    const RangeOf<T> *const aEnd = a + na;
    const RangeOf<T> *const bEnd = b + nb;
    for (; a != aEnd; ++a) {
        T from = a->first;
        while (b != bEnd && !(from < b->second))
            ++b;
        const RangeOf<T> *cut = b;
        for (; cut != bEnd && cut->first < a->second; ++cut) {
            if (from < cut->first)
                out.emplace_back(from, cut->first);
            if (from < cut->second)
                from = cut->second;
        }
        if (from < a->second)
            out.emplace_back(from, a->second);
        if (b == bEnd) {
            out.insert(out.end(), a + 1, aEnd);
            break;
        }
    }
    rangevector::trimCapacity(out);
    return out;
}

// Collects ranges that usually come in ascending order; joins each with the
// last one when they overlap or touch, and sorts once at the end when they
// did not come in order. The ranges go into uninitialised room, so that an
// append is a compare and a store, and leave in a vector of exactly their
// number. The room starts at what the caller is sure of, or small when the
// caller can only name an upper bound far above what is likely (a text's
// length), and doubles as needed: a fresh block of the loose bound would be
// mapped, faulted in and given back on every read.
template <typename T>
class RangeCollector
{
public:
    // Room for `bound` ranges at once. The room is left uninitialised, so a
    // generous bound costs address space only: the pages that are never
    // written are never committed.
    explicit RangeCollector(size_t bound)
    {
        if (bound > 0)
            reserve(bound);
    }

    // The room, its use and the order, copied out so that a tight loop (see
    // collectFastRun) keeps them in registers, and handed back with settle().
    struct Cursor
    {
        RangeOf<T> *ranges;
        size_t used;
        size_t capacity;
        bool inOrder;
    };
    Cursor cursor() const { return Cursor{m_ranges.get(), m_used, m_capacity, m_inOrder}; }
    void settle(const Cursor &c)
    {
        m_used = c.used;
        m_inOrder = c.inOrder;
    }

    // Appends through the cursor, doubling the room when it is full.
    Q_ALWAYS_INLINE void append(Cursor &c, T start, T end)
    {
        if (c.used > 0) {
            RangeOf<T> &last = c.ranges[c.used - 1];
            if (!(last.second < start) && !(start < last.first)) {
                if (last.second < end)
                    last.second = end;
                return;
            }
            if (start < last.first)
                c.inOrder = false;
        }
        if (c.used == c.capacity) {
            m_used = c.used;
            reserve(std::max<size_t>(4, 2 * m_capacity));
            c.ranges = m_ranges.get();
            c.capacity = m_capacity;
        }
        new (c.ranges + c.used++) RangeOf<T>(start, end);
    }

    Q_ALWAYS_INLINE void append(T start, T end)
    {
        Cursor c = cursor();
        append(c, start, end);
        settle(c);
    }

    bool isEmpty() const { return m_used == 0; }

    std::vector<RangeOf<T>> take()
    {
        RangeOf<T> *const ranges = m_ranges.get();
        if (!m_inOrder && m_used > 1) {
            std::sort(ranges, ranges + m_used);
            size_t w = 0;
            for (size_t i = 1; i < m_used; ++i) {
                if (!(ranges[w].second < ranges[i].first))
                    ranges[w].second = std::max(ranges[w].second, ranges[i].second);
                else
                    ranges[++w] = ranges[i];
            }
            m_used = w + 1;
        }
        std::vector<RangeOf<T>> out(ranges, ranges + m_used);
        m_used = 0;
        m_inOrder = true;
        return out;
    }

private:
    struct Release
    {
        size_t count = 0;
        void operator()(RangeOf<T> *p) const { std::allocator<RangeOf<T>>().deallocate(p, count); }
    };

    void reserve(size_t capacity)
    {
        std::unique_ptr<RangeOf<T>, Release> room(std::allocator<RangeOf<T>>().allocate(capacity),
                                                  Release{capacity});
        if (m_used > 0)
            std::uninitialized_copy(m_ranges.get(), m_ranges.get() + m_used, room.get());
        m_ranges = std::move(room);
        m_capacity = capacity;
    }

    std::unique_ptr<RangeOf<T>, Release> m_ranges{nullptr, Release{}};
    size_t m_capacity = 0;
    size_t m_used = 0;
    bool m_inOrder = true;
};

// Reads the common item forms "n" and "a-b" (plain decimal digits, an
// optional leading minus sign) in one pass, without building strings, up to
// the comma or the end that closes the item; *stop receives where it ended.
// Numbers of up to nine digits always fit an int, so the fast road needs no
// range checks; anything else (longer numbers among it) goes to the general
// reader.
enum class FastItem { Valid, Invalid, Unknown };

bool closesItem(const QChar *p, const QChar *end)
{
    return p == end || p->unicode() == ',';
}

// What readFastItem() found: the kind, the range [first, end) and where the
// item ended. Returned by value so that it stays in registers.
struct FastRead
{
    FastItem kind = FastItem::Unknown;
    int first = 0;
    int end = 0;
    const QChar *stop = nullptr;
};

Q_ALWAYS_INLINE FastRead readFastItem(const QChar *p, const QChar *end)
{
    FastRead read;
    int a = 0;
    if (!rangevector::scanShortDecimal(p, end, &a))
        return read;
    int b = a;
    if (!closesItem(p, end)) {
        if (p->unicode() != '-')
            return read;
        ++p;
        if (!rangevector::scanShortDecimal(p, end, &b) || !closesItem(p, end))
            return read;
    }
    read.stop = p;
    if (b < a) {
        read.kind = FastItem::Invalid;
        return read;
    }
    read.kind = FastItem::Valid;
    read.first = a;
    read.end = b + 1;
    return read;
}

// Collects the run of common items that starts at p through one cursor of
// the collector.
// Returns null once the whole text is read, else the start of the first
// item the fast road cannot take (the caller's general reader takes that
// one).
template <typename T>
const QChar *collectFastRun(const QChar *p, const QChar *const end, RangeCollector<T> &read)
{
    typename RangeCollector<T>::Cursor cursor = read.cursor();
    const QChar *stop = p;
    for (;;) {
        const FastRead item = readFastItem(p, end);
        if (item.kind != FastItem::Valid)
            break;
        read.append(cursor, item.first, item.end);
        if (item.stop == end) {
            stop = nullptr;
            break;
        }
        p = item.stop + 1;
        stop = p;
    }
    read.settle(cursor);
    return stop;
}

template <typename T>
bool readRangeItem(const QStringRef &item, std::pair<T, T> *range)
{
    bool ok = false;
    const int dash = item.indexOf(QLatin1Char('-'), 1);
    if (dash < 0) {
        const T n = item.toInt(&ok, 10);
        if (!ok || n == std::numeric_limits<T>::max())
            return false;
        *range = std::pair<T, T>(n, n + 1);
        return true;
    }
    const T a = item.left(dash).toInt(&ok, 10);
    if (!ok)
        return false;
    const T b = item.mid(dash + 1).toInt(&ok, 10);
    if (!ok || b < a || b == std::numeric_limits<T>::max())
        return false;
    *range = std::pair<T, T>(a, b + 1);
    return true;
}

} // namespace

template <typename T>
int CompactSet<T>::clampToInt(qint64 value)
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(value);
}

template <typename T>
CompactSet<T>::CompactSet(T rank)
{
    add(rank, false);
}

template <typename T>
CompactSet<T>::CompactSet(T from, T to)
{
    addRange(from, to, false);
}

template <typename T>
CompactSet<T>::CompactSet(const Range &range)
{
    insertRange(range, false);
}

template <typename T>
CompactSet<T>::CompactSet(const QString &text)
{
    parseString(text, nullptr);
}

// ---------------------------------------------------------------- storage

// The set's own block, created (holding the single range) or detached.
template <typename T>
typename CompactSet<T>::Data &CompactSet<T>::block()
{
    if (!d) {
        d = QExplicitlySharedDataPointer<Data>(new Data);
        if (m_single.first < m_single.second)
            d->ranges.push_back(m_single);
        m_single = Range();
    } else {
        d.detach();
        if (d->hasKept.load(std::memory_order_relaxed))
            layKeptRanges(*d);
    }
    return *d;
}

// The kept ranges united with the listed ones. Readers of one set on several
// threads may get here together: the first adds them, the others find none
// left.
template <typename T>
void CompactSet<T>::layKeptRanges(Data &x)
{
    static std::mutex lock;
    const std::lock_guard<std::mutex> guard(lock);
    if (!x.hasKept.load(std::memory_order_relaxed))
        return;
    RangeVector items;
    items.swap(x.kept);
    if (items.size() < FewRanges) {
        for (const Range &r : items)
            mergeRangeInto(x.ranges, r.first, r.second);
    } else {
        // A merge of its own, so that the union's loop keeps a single user.
        std::sort(items.begin(), items.end());
        RangeVector merged;
        merged.reserve(x.ranges.size() + items.size());
        std::merge(x.ranges.begin(), x.ranges.end(), items.begin(), items.end(), std::back_inserter(merged));
        size_t last = 0;
        for (size_t i = 1; i < merged.size(); ++i) {
            if (merged[last].second < merged[i].first)
                merged[++last] = merged[i];
            else if (merged[last].second < merged[i].second)
                merged[last].second = merged[i].second;
        }
        merged.resize(last + 1);
        rangevector::trimCapacity(merged);
        x.ranges = std::move(merged);
    }
    x.hasKept.store(false, std::memory_order_release);
}

// Keeps [start, end) aside when the set lists everything, is large and the
// range does not go at its end; once one range is kept, all later ones are.
template <typename T>
bool CompactSet<T>::keepAside(T start, T end)
{
    if (!d || d->hasElidedTotal || d->isElided)
        return false;
    if (!d->hasKept.load(std::memory_order_relaxed)
        && (d->ranges.size() < KeptAsideFrom || d->ranges.back().second < start))
        return false;
    d.detach();
    Data &x = *d;
    x.kept.push_back(Range(start, end));
    x.hasKept.store(true, std::memory_order_relaxed);
    if (x.kept.size() >= std::max(x.ranges.size(), KeptAsideFrom))
        layKeptRanges(x);
    return true;
}

// A plain set that is down to one range or none gives up its block.
template <typename T>
void CompactSet<T>::settle()
{
    if (!d || !isPlain() || d->hasKept.load(std::memory_order_relaxed) || d->ranges.size() > 1)
        return;
    m_single = d->ranges.empty() ? Range() : d->ranges.front();
    d.reset();
}

// Replaces the listed ranges, keeping the elided count and the bits.
template <typename T>
void CompactSet<T>::adoptRanges(RangeVector &&ranges)
{
    if (isPlain() && ranges.size() <= 1) {
        m_single = ranges.empty() ? Range() : ranges.front();
        d.reset();
        return;
    }
    if (!d) {
        d = QExplicitlySharedDataPointer<Data>(new Data);
    } else if (d->ref.loadRelaxed() != 1) {
        // Shared: a new block with this set's bookkeeping, without copying
        // ranges that are about to be replaced.
        auto *fresh = new Data;
        fresh->elidedCount = d->elidedCount;
        fresh->hasElidedTotal = d->hasElidedTotal;
        fresh->isElided = d->isElided;
        fresh->isTotalLowerBound = d->isTotalLowerBound;
        d = QExplicitlySharedDataPointer<Data>(fresh);
    }
    // The new ranges were made from a read, which added any kept ones.
    d->ranges = std::move(ranges);
    d->kept.clear();
    d->hasKept.store(false, std::memory_order_release);
    m_single = Range();
}

// ---------------------------------------------------------------- queries

template <typename T>
qint64 CompactSet<T>::listedCount() const
{
    qint64 n = 0;
    for (RangeIterator r = rangesBegin(), e = rangesEnd(); r != e; ++r)
        n += qint64(r->second) - qint64(r->first);
    return n;
}

template <typename T>
int CompactSet<T>::count() const
{
    return clampToInt(listedCount() + elidedCount());
}

template <typename T>
T CompactSet<T>::first() const
{
    return isEmpty() ? T(0) : rangeData()->first;
}

template <typename T>
T CompactSet<T>::last() const
{
    return isEmpty() ? T(-1) : T(rangeData()[rangeCount() - 1].second - 1);
}

template <typename T>
bool CompactSet<T>::contains(T rank) const
{
    // No range reaches past the largest T, so it is never found.
    if (!d)
        return !(rank < m_single.first) && rank < m_single.second;
    if (Q_UNLIKELY(d->hasKept.load(std::memory_order_acquire)))
        return containsAfterLaying(rank);
    const Range *ranges = d->ranges.data();
    const size_t i = firstStartingAbove(ranges, d->ranges.size(), rank);
    return i > 0 && rank < ranges[i - 1].second;
}

// Kept apart from contains() so that its common road needs no frame.
template <typename T>
Q_NEVER_INLINE bool CompactSet<T>::containsAfterLaying(T rank) const
{
    layKept();
    const Range *ranges = d->ranges.data();
    const size_t i = firstStartingAbove(ranges, d->ranges.size(), rank);
    return i > 0 && rank < ranges[i - 1].second;
}

template <typename T>
bool CompactSet<T>::containsRange(T from, T to) const
{
    if (!(from < to))
        return true;
    const Range *ranges = rangeData();
    const size_t i = firstStartingAbove(ranges, rangeCount(), from);
    return i > 0 && !(ranges[i - 1].second < to);
}

template <typename T>
bool CompactSet<T>::contains(const CompactSet &other) const
{
    for (RangeIterator r = other.rangesBegin(), e = other.rangesEnd(); r != e; ++r) {
        if (!containsRange(r->first, r->second))
            return false;
    }
    return true;
}

template <typename T>
bool CompactSet<T>::intersectsRange(T from, T to) const
{
    if (!(from < to))
        return true;
    const Range *ranges = rangeData();
    const size_t n = rangeCount();
    const size_t i = firstStartingAbove(ranges, n, from);
    if (i > 0 && from < ranges[i - 1].second)
        return true;
    return i < n && ranges[i].first < to;
}

template <typename T>
bool CompactSet<T>::intersects(const CompactSet &other) const
{
    for (RangeIterator r = other.rangesBegin(), e = other.rangesEnd(); r != e; ++r) {
        if (intersectsRange(r->first, r->second))
            return true;
    }
    return false;
}

template <typename T>
bool CompactSet<T>::operator==(const CompactSet &other) const
{
    if (d && d == other.d)
        return true;
    const size_t n = rangeCount();
    return n == other.rangeCount() && std::equal(rangeData(), rangeData() + n, other.rangeData());
}

template <typename T>
QString CompactSet<T>::rangeItem(T start, T end)
{
    if (qint64(end) - qint64(start) == 1)
        return QString::number(start);
    return QString::number(start) + QLatin1Char('-') + QString::number(end - 1);
}

template <typename T>
QString CompactSet<T>::toString() const
{
    QString out;  // stays null for a set with nothing to write
    if (!isEmpty())
        out.reserve(int(std::min<size_t>(rangeCount() * 12 + 16, size_t(1) << 28)));
    bool written = false;
    for (RangeIterator r = rangesBegin(), e = rangesEnd(); r != e; ++r) {
        if (written)
            out += QLatin1Char(',');
        out += rangeItem(r->first, r->second);
        written = true;
    }
    if (hasElidedTotal()) {
        if (written)
            out += QLatin1Char(',');
        if (isElided())
            out += QLatin1String("...");
        out += QLatin1Char('/');
        if (isTotalLowerBound())
            out += QLatin1Char('>');
        if (isElided())
            out += QString::number(count());
    }
    if (out.capacity() > out.size() + 64)
        out.squeeze();
    return out;
}

template <typename T>
QString CompactSet<T>::toDisplayString(bool withTotal) const
{
    RangeIterator shownEnd = rangesEnd();
    if (isElided() && !isEmpty())
        --shownEnd;  // the last listed range is only partly known
    QString out;
    bool shown = false;
    for (RangeIterator it = rangesBegin(); it != shownEnd; ++it) {
        if (shown)
            out += QLatin1Char(',');
        out += rangeItem(it->first, it->second);
        shown = true;
    }
    if (isElided()) {
        if (shown)
            out += QLatin1Char(',');
        out += QLatin1String("...");
        if (withTotal) {
            out += QCoreApplication::translate("QObject", " (%1%2 total)")
                       .arg(isTotalLowerBound() ? QStringLiteral(">") : QString(),
                            QString::number(count()));
        }
    }
    return out;
}

template <typename T>
typename CompactSet<T>::ConstIterator CompactSet<T>::begin() const
{
    if (isEmpty())
        return end();
    return ConstIterator(rangesEnd(), rangesBegin(), rangesBegin()->first);
}

template <typename T>
typename CompactSet<T>::ConstIterator CompactSet<T>::end() const
{
    return ConstIterator(rangesEnd(), rangesEnd(), T(0));
}

template <typename T>
typename CompactSet<T>::ConstIterator CompactSet<T>::find(T member) const
{
    const Range *ranges = rangeData();
    const size_t i = firstStartingAbove(ranges, rangeCount(), member);
    if (i > 0 && member < ranges[i - 1].second)
        return ConstIterator(rangesEnd(), ranges + i - 1, member);
    return end();
}

template <typename T>
typename CompactSet<T>::ConstIterator CompactSet<T>::lowerBound(T member) const
{
    const Range *ranges = rangeData();
    const size_t n = rangeCount();
    const size_t i = firstStartingAbove(ranges, n, member);
    if (i > 0 && member < ranges[i - 1].second)
        return ConstIterator(rangesEnd(), ranges + i - 1, member);
    if (i < n)
        return ConstIterator(rangesEnd(), ranges + i, ranges[i].first);
    return end();
}

// -------------------------------------------------------------- modifiers

template <typename T>
void CompactSet<T>::add(T rank, bool disjoint)
{
    if (rank == std::numeric_limits<T>::max())
        return;  // not representable as a half-open range
    addRange(rank, rank + 1, disjoint);
}

// A set without a block takes [start, end) in place when it is empty or the
// range overlaps or touches its one range.
template <typename T>
bool CompactSet<T>::addToSingle(T start, T end)
{
    if (!(m_single.first < m_single.second)) {
        m_single = Range(start, end);
        return true;
    }
    if (m_single.second < start || end < m_single.first)
        return false;
    m_single = Range(std::min(m_single.first, start), std::max(m_single.second, end));
    return true;
}

// Joins [start, end) with every range it overlaps or touches; the block is
// the set's own.
template <typename T>
void CompactSet<T>::mergeRange(T start, T end)
{
    mergeRangeInto(d->ranges, start, end);
}

template <typename T>
void CompactSet<T>::mergeRangeInto(RangeVector &v, T start, T end)
{
    const size_t n = v.size();
    if (n == 0 || v.back().second < start) {
        rangevector::growFor(v, 1);
        v.push_back(Range(start, end));
        return;
    }
    // [i, j) are the ranges that overlap or touch the new one.
    const size_t i = rangevector::partitionPoint(v.data(), n, [start](const Range &r) { return r.second < start; });
    const size_t j = i + firstStartingAbove(v.data() + i, n - i, end);
    if (i == j) {
        rangevector::growFor(v, 1);
        v.insert(v.begin() + i, Range(start, end));
        return;
    }
    v[i].first = std::min(v[i].first, start);
    v[i].second = std::max(v[j - 1].second, end);
    v.erase(v.begin() + i + 1, v.begin() + j);
}

template <typename T>
void CompactSet<T>::applyRangeCap()
{
    if (!d || !d->hasElidedTotal || d->ranges.size() <= size_t(MaxListedRanges))
        return;
    d->isElided = true;
    qint64 moved = 0;
    for (auto r = d->ranges.begin() + MaxListedRanges; r != d->ranges.end(); ++r)
        moved += qint64(r->second) - qint64(r->first);
    d->ranges.erase(d->ranges.begin() + MaxListedRanges, d->ranges.end());
    d->elidedCount = clampToInt(qint64(d->elidedCount) + moved);
}

template <typename T>
void CompactSet<T>::mergeInRange(const Range &range, bool disjoint)
{
    const T s = range.first;
    const T e = range.second;
    if (!(s < e))
        return;  // empty (or reversed) ranges add nothing
    if (!d && addToSingle(s, e))
        return;
    if (keepAside(s, e))
        return;
    Data &x = block();
    if (x.isElided) {
        if (!x.ranges.empty()) {
            const T listedEnd = x.ranges.back().second;
            if (listedEnd < s) {
                // Wholly above the listed part: counted or only bounded.
                if (disjoint)
                    x.elidedCount = clampToInt(qint64(x.elidedCount) + qint64(e) - qint64(s));
                else
                    x.isTotalLowerBound = true;
                return;
            }
            if (e > listedEnd && !disjoint) {
                x.elidedCount = clampToInt(qint64(x.elidedCount) - (qint64(e) - qint64(listedEnd)));
                x.isTotalLowerBound = true;
            }
        } else if (!disjoint) {
            x.isTotalLowerBound = true;
            return;
        }
    }
    mergeRange(s, e);
    applyRangeCap();
}

template <typename T>
void CompactSet<T>::remove(T rank)
{
    if (rank == std::numeric_limits<T>::max())
        return;  // never a member
    remove(rank, rank + 1);
}

template <typename T>
void CompactSet<T>::remove(T from, T to)
{
    if (!(from < to))
        return;
    if (!d) {
        const Range r = m_single;
        if (!(r.first < r.second) || !(from < r.second) || !(r.first < to))
            return;  // nothing in common
        const bool left = r.first < from;
        const bool right = to < r.second;
        if (!(left && right)) {
            m_single = left ? Range(r.first, from) : right ? Range(to, r.second) : Range();
            return;
        }
        // Split in two: the set needs a block.
    }
    RangeVector &v = block().ranges;
    const size_t n = v.size();
    // [i, j) are the ranges with members in [from, to).
    const size_t i = rangevector::partitionPoint(v.data(), n, [from](const Range &r) { return !(from < r.second); });
    const size_t j = i + rangevector::partitionPoint(v.data() + i, n - i, [to](const Range &r) { return r.first < to; });
    if (i == j)
        return;
    Range pieces[2];
    size_t kept = 0;
    if (v[i].first < from)
        pieces[kept++] = Range(v[i].first, from);
    if (to < v[j - 1].second)
        pieces[kept++] = Range(to, v[j - 1].second);
    rangevector::replaceSpan(v, i, j, pieces, kept);
    settle();
}

template <typename T>
void CompactSet<T>::subtract(const CompactSet &other)
{
    if (other.isEmpty() || isEmpty())
        return;
    const CompactSet keep(other);  // stays intact while this set changes
    if (keep.rangeCount() < FewRanges) {
        for (RangeIterator r = keep.rangesBegin(), e = keep.rangesEnd(); r != e; ++r)
            remove(r->first, r->second);
        return;
    }
    adoptRanges(subtractedRanges(rangeData(), rangeCount(), keep.rangeData(), keep.rangeCount()));
}

template <typename T>
void CompactSet<T>::mergeInto(const CompactSet &other, bool disjoint)
{
    const CompactSet keep(other);
    // From the top down, so that once the range cap is reached every later
    // range lies below the listed ones and is listed or counted.
    for (RangeIterator r = keep.rangesEnd(); r != keep.rangesBegin();) {
        --r;
        insertRange(*r, disjoint);
    }
    Data &x = block();
    x.isTotalLowerBound = x.isTotalLowerBound || keep.isTotalLowerBound()
                          || (!disjoint && x.isElided && keep.isElided());
    if (x.isElided && disjoint)
        x.elidedCount = clampToInt(qint64(x.elidedCount) + keep.elidedCount());
    settle();
}

// The union of two plain sets: the listed ranges are all there is.
template <typename T>
void CompactSet<T>::uniteListed(const CompactSet &other)
{
    const size_t k = other.rangeCount();
    if (k == 0)
        return;
    if (isEmpty()) {
        *this = other;
        return;
    }
    if (!d && !other.d && addToSingle(other.m_single.first, other.m_single.second))
        return;
    if (k < FewRanges) {
        const CompactSet keep(other);
        for (RangeIterator r = keep.rangesBegin(), e = keep.rangesEnd(); r != e; ++r)
            insertRange(*r, false);
        return;
    }
    adoptRanges(unitedRanges(rangeData(), rangeCount(), other.rangeData(), k));
}

template <typename T>
void CompactSet<T>::unite(const CompactSet &other, bool disjoint)
{
    if (&other == this)
        return;
    if (isPlain() && other.isPlain()) {
        uniteListed(other);
        return;
    }
    const bool bothListSome = !isEmpty() && !other.isEmpty();
    const bool swap = (other.hasElidedTotal() && !hasElidedTotal())
                      || (other.isElided() && !isElided())
                      || (isElided() && other.isElided() && bothListSome
                          && other.rangesEnd()[-1].second < rangesEnd()[-1].second)
                      || (other.isElided() && other.isEmpty());
    if (!swap) {
        mergeInto(other, disjoint);
        return;
    }
    if (isEmpty()) {
        *this = other;
        return;
    }
    CompactSet base(other);
    base.mergeInto(*this, disjoint);
    *this = base;
}

template <typename T>
void CompactSet<T>::clear()
{
    if (!isEmpty())
        adoptRanges(RangeVector());
}

template <typename T>
void CompactSet<T>::setElidedTotal(int total, bool elided, bool lowerBound)
{
    const qint64 listed = listedCount();
    Data &x = block();
    x.elidedCount = (elided && total > 0) ? clampToInt(qint64(total) - listed) : 0;
    x.hasElidedTotal = true;
    x.isElided = elided;
    x.isTotalLowerBound = lowerBound;
}

template <typename T>
void CompactSet<T>::remapRanks(const QMap<T, T> &map)
{
    // Range by range: the stretches between mapped members keep their
    // numbers and are added whole, so a set of a whole job stays cheap.
    // Each mapped member can split a range in two and add one more.
    RangeCollector<T> result(rangeCount() + 2 * size_t(map.size()));
    for (RangeIterator r = rangesBegin(), e = rangesEnd(); r != e; ++r) {
        T current = r->first;
        for (auto m = map.lowerBound(r->first); m != map.end() && m.key() < r->second; ++m) {
            if (current < m.key())
                result.append(current, m.key());
            if (m.value() != std::numeric_limits<T>::max())
                result.append(m.value(), m.value() + 1);
            current = m.key() + 1;
        }
        if (current < r->second)
            result.append(current, r->second);
    }
    CompactSet plain;
    plain.adoptRanges(result.take());
    *this = plain;
}

// ------------------------------------------------------------- text forms

template <typename T>
bool CompactSet<T>::parseRangeItem(const QString &item, Range *range)
{
    const QChar *const end = item.constData() + item.size();
    const FastRead fast = readFastItem(item.constData(), end);
    if (fast.kind != FastItem::Unknown && fast.stop == end) {
        if (fast.kind == FastItem::Valid)
            *range = Range(fast.first, fast.end);
        return fast.kind == FastItem::Valid;
    }
    return readRangeItem<T>(QStringRef(&item), range);
}

// Ranges read from a text join a plain set. A set that is empty takes them
// as they are; one that is not unites with them in one merge.
template <typename T>
void CompactSet<T>::takeReadRanges(RangeVector &&read)
{
    if (isEmpty()) {
        adoptRanges(std::move(read));
        return;
    }
    CompactSet more;
    more.adoptRanges(std::move(read));
    uniteListed(more);
}

template <typename T>
bool CompactSet<T>::isTrailer(const QStringRef &item)
{
    return item.startsWith(QLatin1String("...")) || item.startsWith(QLatin1Char('/'));
}

// The elided trailer ".../1000" (".../>1000") or the plain one "/" ("/>").
template <typename T>
void CompactSet<T>::readTrailer(const QStringRef &item)
{
    const bool elided = item.startsWith(QLatin1String("..."));
    const int k = elided ? 4 : 1;
    const bool mark = item.size() > k && item.at(k) == QLatin1Char('>');
    const int total = item.mid(mark ? k + 1 : k).toInt(nullptr, 10);
    setElidedTotal(total, elided, mark);
}

// Reads the items of a plain list or of the machine form. A plain set
// collects what it reads and takes it at once; any other set inserts item by
// item, since its trailer rules depend on the order.
template <typename T>
bool CompactSet<T>::readText(const QString &text, TextForm form, QString *badItem)
{
    const QChar *const chars = text.constData();
    const int size = text.size();
    // A text of one item needs no collecting.
    const bool collect = isPlain() && text.indexOf(QLatin1Char(',')) >= 0;
    // Each item takes at least one character and a comma. Reserving that
    // bound at once spares the copies of a growing room.
    RangeCollector<T> read(collect ? size_t(size) / 2 + 1 : 0);
    bool ok = true;
    for (int from = 0;;) {
        if (collect) {
            const QChar *const stop = collectFastRun(chars + from, chars + size, read);
            if (!stop)
                break;
            from = int(stop - chars);
        }
        const FastRead fastRead = readFastItem(chars + from, chars + size);
        const FastItem fast = fastRead.kind;
        // Kept out of memory on the common road: no address is taken.
        T first = fastRead.first;
        T end = fastRead.end;
        int to = fast == FastItem::Unknown ? from : int(fastRead.stop - chars);
        bool valid = fast == FastItem::Valid;
        if (fast == FastItem::Unknown) {
            while (to < size && chars[to] != QLatin1Char(','))
                ++to;
            const QStringRef item(&text, from, to - from);
            if (form == TextForm::Machine && isTrailer(item)) {
                if (collect)
                    takeReadRanges(read.take());
                readTrailer(item);
                return true;
            }
            Range general;
            valid = readRangeItem<T>(item, &general);
            first = general.first;
            end = general.second;
        }
        if (!valid) {
            if (badItem)
                *badItem = text.mid(from, to - from);
            ok = false;
            break;
        }
        if (collect)
            read.append(first, end);
        else
            insertRange(Range(first, end), false);
        if (to == size)
            break;
        from = to + 1;
    }
    if (collect && !read.isEmpty())
        takeReadRanges(read.take());
    return ok;
}

template <typename T>
bool CompactSet<T>::parse(const QString &text, QString *badItem)
{
    if (text.isEmpty()) {
        if (badItem)
            *badItem = QString();
        return false;
    }
    return readText(text, TextForm::Plain, badItem);
}

template <typename T>
bool CompactSet<T>::parseString(const QString &text, QString *badItem)
{
    if (text.isEmpty())
        return true;
    return readText(text, TextForm::Machine, badItem);
}

// ------------------------------------------------------------ new sets

template <typename T>
CompactSet<T> CompactSet<T>::intersected(const CompactSet &other) const
{
    CompactSet result;
    if (isEmpty() || other.isEmpty())
        return result;
    if (!d && !other.d) {
        const T s = std::max(m_single.first, other.m_single.first);
        const T e = std::min(m_single.second, other.m_single.second);
        if (s < e)
            result.m_single = Range(s, e);
        return result;
    }
    result.adoptRanges(intersectedRanges(rangeData(), rangeCount(), other.rangeData(), other.rangeCount()));
    return result;
}

template <typename T>
CompactSet<T> CompactSet<T>::subtracted(const CompactSet &other) const
{
    CompactSet result(*this);
    if (!other.isEmpty())
        result.subtract(other);
    return result;
}

template <typename T>
CompactSet<T> CompactSet<T>::united(const CompactSet &other) const
{
    CompactSet result(*this);
    if (!other.isEmpty())
        result.unite(other, false);
    return result;
}

template class CompactSet<int>;

// ------------------------------------------------------ streams, meta type

QDataStream &operator<<(QDataStream &stream, const CompactSet<int> &set)
{
    return stream << set.toString();
}

QDataStream &operator>>(QDataStream &stream, CompactSet<int> &set)
{
    QString text;
    stream >> text;
    if (stream.status() != QDataStream::Ok) {
        set = CompactSet<int>();
        return stream;
    }
    CompactSet<int> read;
    if (!read.parseString(text)) {
        stream.setStatus(QDataStream::ReadCorruptData);
        set = CompactSet<int>();
        return stream;
    }
    set = read;
    return stream;
}

int registerProcessSetMetaTypes()
{
    static const int id = [] {
        const int typeId = qRegisterMetaType<CompactSet<int>>("CompactSet<int>");
        qRegisterMetaType<CompactSet<int>>("ProcessSet");
        qRegisterMetaType<CompactSet<int>>("ProcessRankSet");
        qRegisterMetaTypeStreamOperators<CompactSet<int>>("CompactSet<int>");
        return typeId;
    }();
    return id;
}

Q_CONSTRUCTOR_FUNCTION(registerProcessSetMetaTypes)
