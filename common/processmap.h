#pragma once

// Maps from process ranks to values.
//
// Like a process set, a map keeps sorted half-open rank ranges in one flat
// vector behind an implicitly shared, copy-on-write block, here each range
// with one value; an empty map has no block. A map received from the backend
// for a very large job may list only its first ranges and count the rest.
//
// Costs, for a map of n ranges: a value lookup is a binary search; setting
// one range above the last range is a constant step; setting one elsewhere
// in a small map moves the ranges after it, and in a larger one it is kept
// aside with the other out-of-order ranges set since the last read, which
// are laid down together (a sort of the k kept and one pass over n + k)
// before anything reads the map, or once as many are kept as are listed, so
// that k single settings in any order cost O((n + k) log k) in all; laying a
// set or another map of k ranges over it, adding maps and reading a text are
// one pass (n + k), or a sort for a text that is not in order.

#include "common/processset.h"
#include "common/rangevector.h"

#include <QExplicitlySharedDataPointer>
#include <QMetaType>
#include <QSharedData>
#include <QString>

#include <atomic>
#include <limits>
#include <mutex>
#include <queue>
#include <type_traits>
#include <utility>
#include <vector>

template <typename K, typename V>
class CompactMap
{
public:
    typedef std::pair<K, K> Range;  // [first, second)
    struct Entry
    {
        K end;
        V value;
    };
    typedef std::pair<K, Entry> RangeEntry;       // start -> (end, value)
    typedef std::vector<RangeEntry> RangeVector;  // sorted by start
    typedef RangeVector RangeMap;                 // the name older code uses
    typedef const RangeEntry *RangeIterator;

    // Most ranges a map that carries a member total keeps listed.
    static constexpr int MaxListedRanges = 32;

    CompactMap() = default;
    CompactMap(const CompactMap &other) = default;
    CompactMap &operator=(const CompactMap &other) = default;
    virtual ~CompactMap() = default;

    // The value of the range holding `key`; V() when no listed range holds it.
    V value(K key) const
    {
        const RangeEntry *entries = rangesBegin();
        const size_t i = firstStartingAbove(entries, rangeCount(), key);
        return (i > 0 && key < entries[i - 1].second.end) ? entries[i - 1].second.value : V();
    }

    bool isEmpty() const { return rangeCount() == 0; }
    int count() const { return clampToInt(listedCount() + elidedCount()); }
    int elidedCount() const { return d ? d->elidedCount : 0; }
    bool hasElidedTotal() const { return d && d->hasElidedTotal; }
    bool isElided() const { return d && d->isElided; }
    bool isTotalLowerBound() const { return d && d->isTotalLowerBound; }

    // The listed entries in ascending order. The pointers stay valid until
    // the map is changed, assigned or destroyed.
    RangeIterator rangesBegin() const
    {
        layKept();
        return d ? d->ranges.data() : nullptr;
    }
    RangeIterator rangesEnd() const
    {
        layKept();
        return d ? d->ranges.data() + d->ranges.size() : nullptr;
    }

    // Every member of [range.first, range.second) gets `value`.
    void setRange(const Range &range, const V &value)
    {
        const K s = range.first;
        const K e = range.second;
        if (!(s < e) || appendAbove(s, e, value))
            return;  // empty (or reversed) ranges change nothing
        Data &x = block();
        if (!keepsAside(x, s)) {
            spliceRange(x.ranges, s, e, value);
            return;
        }
        x.kept.push_back(RangeEntry(s, Entry{e, value}));
        x.hasKept.store(true, std::memory_order_relaxed);
        if (x.kept.size() >= std::max(x.ranges.size(), size_t(KeptAsideFrom)))
            layKeptRanges(x);
    }

    // setRange() under the elision rules. Returns the change that the caller
    // applies to the total of the elided members' values (64-bit; zero for
    // value types that are not numbers).
    qint64 insertRange(const Range &range, const V &value, bool disjoint = false)
    {
        const K s = range.first;
        const K e = range.second;
        if (!(s < e) || appendAbove(s, e, value))
            return 0;
        Data &x = block();
        qint64 change = 0;
        if (x.isElided) {
            if (!x.ranges.empty()) {
                const K listedEnd = x.ranges.back().second.end;
                if (listedEnd < s) {
                    if (disjoint) {
                        const qint64 n = qint64(e) - qint64(s);
                        x.elidedCount = clampToInt(qint64(x.elidedCount) + n);
                        return weight(value, n);
                    }
                    x.isTotalLowerBound = true;
                    return 0;
                }
                if (listedEnd < e && !disjoint) {
                    const qint64 n = qint64(e) - qint64(listedEnd);
                    x.elidedCount = clampToInt(qint64(x.elidedCount) - n);
                    x.isTotalLowerBound = true;
                    change = -weight(value, n);
                }
            } else if (!disjoint) {
                x.isTotalLowerBound = true;
                return 0;
            }
        }
        setRange(range, value);
        if (x.hasElidedTotal && x.ranges.size() > size_t(MaxListedRanges)) {
            x.isElided = true;
            const auto cut = x.ranges.begin() + MaxListedRanges;
            qint64 moved = 0;
            for (auto r = cut; r != x.ranges.end(); ++r) {
                const qint64 n = qint64(r->second.end) - qint64(r->first);
                moved += n;
                change += weight(r->second.value, n);
            }
            x.ranges.erase(cut, x.ranges.end());
            x.elidedCount = clampToInt(qint64(x.elidedCount) + moved);
        }
        return change;
    }

    // Removes all ranges and resets the elided count and the three bits.
    virtual void clear() { d.reset(); }

protected:
    struct Data : public QSharedData
    {
        Data() = default;
        // A copy is made to be changed: room for the pieces that one
        // inserted range can add comes with it, so that the first change
        // does not move the entries a second time.
        Data(const Data &other)
            : QSharedData(other)
            , elidedCount(other.elidedCount)
            , hasElidedTotal(other.hasElidedTotal)
            , isElided(other.isElided)
            , isTotalLowerBound(other.isTotalLowerBound)
            , kept(other.kept)
            , hasKept(other.hasKept.load(std::memory_order_acquire))
        {
            ranges.reserve(other.ranges.size() + 2);
            ranges.assign(other.ranges.begin(), other.ranges.end());
        }
        Data &operator=(const Data &) = delete;

        RangeVector ranges;
        int elidedCount = 0;
        bool hasElidedTotal = false;
        bool isElided = false;
        bool isTotalLowerBound = false;
        // Ranges set out of order since the ranges were last read, in the
        // order set; only while the map lists everything. hasKept says
        // whether there are any, for readers on other threads.
        RangeVector kept;
        std::atomic<bool> hasKept{false};
    };

    // From this many listed ranges on, a range set below the end of the
    // last one is kept aside; smaller maps take it in place.
    static constexpr size_t KeptAsideFrom = 64;
    // Fewer kept ranges than this are laid down one by one in place.
    static constexpr size_t FewKept = 4;

    size_t rangeCount() const
    {
        layKept();
        return d ? d->ranges.size() : 0;
    }

    // Lays down the ranges kept aside, for a read.
    void layKept() const
    {
        if (d && d->hasKept.load(std::memory_order_acquire))
            layKeptRanges(*d);
    }

    // Whether a range starting at s, which does not go at the end, is kept
    // aside: once any is, all later ones are too, so that they keep their
    // order.
    static bool keepsAside(const Data &x, K s)
    {
        if (x.hasKept.load(std::memory_order_relaxed))
            return true;
        return !x.hasElidedTotal && !x.isElided && x.ranges.size() >= KeptAsideFrom
               && s < x.ranges.back().second.end;
    }

    // The kept ranges laid over the listed ones as if each had been set in
    // turn. Readers of one map on several threads may get here together:
    // the first lays them down, the others find none left.
    static void layKeptRanges(Data &x)
    {
        static std::mutex lock;
        const std::lock_guard<std::mutex> guard(lock);
        if (!x.hasKept.load(std::memory_order_relaxed))
            return;
        RangeVector items;
        items.swap(x.kept);
        if (items.size() < FewKept) {
            for (const RangeEntry &r : items)
                spliceRange(x.ranges, r.first, r.second.end, r.second.value);
        } else {
            const RangeVector laid = painted(items);
            x.ranges = overlaid(x.ranges.data(), x.ranges.size(), laid.data(), laid.size());
        }
        x.hasKept.store(false, std::memory_order_release);
    }

    // Before a change that ends "lists everything" (an elided total or
    // elision), so that the kept ranges go in under the rules they were set
    // under.
    void layKeptBeforeElision()
    {
        if (d && d->hasKept.load(std::memory_order_relaxed))
            layKeptRanges(*d);
    }

    // The common case of building a map in ascending order, kept short: a
    // map of its own block that lists everything and has room to spare
    // takes a range at or above the end of its last one (s < e) at once.
    bool appendAbove(K s, K e, const V &value)
    {
        if (!d || d->hasElidedTotal || d->isElided || d->ref.loadRelaxed() != 1
            || d->hasKept.load(std::memory_order_relaxed))
            return false;
        RangeVector &v = d->ranges;
        if (v.empty() || s < v.back().second.end)
            return false;
        if (!(v.back().second.end < s) && v.back().second.value == value) {
            v.back().second.end = e;
            return true;
        }
        if (v.size() == v.capacity())
            return false;
        v.push_back(RangeEntry(s, Entry{e, value}));
        return true;
    }

    // Sets `key`, which lies at or above the start of the last range, to
    // `value` when that is a step at the end (the same conditions as
    // appendAbove()): above the last range it is appended or widens it; at
    // the last member of the last range the value changes there, splitting
    // the range or joining the range before. The result is that of
    // setRange(); false leaves the map alone for the general road.
    bool setAtEnd(K key, const V &value)
    {
        if (!d || d->hasElidedTotal || d->isElided || d->ref.loadRelaxed() != 1
            || d->hasKept.load(std::memory_order_relaxed) || d->ranges.empty()
            || key == std::numeric_limits<K>::max())
            return false;
        const K next = key + 1;
        RangeVector &v = d->ranges;
        RangeEntry &last = v.back();
        if (!(key < last.second.end))
            return appendAbove(key, next, value);
        if (last.second.end != next || key < last.first)
            return false;
        if (last.second.value == value)
            return true;
        if (last.first < key) {
            if (v.size() == v.capacity())
                return false;
            last.second.end = key;
            v.push_back(RangeEntry(key, Entry{next, value}));
            return true;
        }
        if (v.size() > 1) {
            RangeEntry &before = v[v.size() - 2];
            if (!(before.second.end < key) && before.second.value == value) {
                before.second.end = next;
                v.pop_back();
                return true;
            }
        }
        last.second.value = value;
        return true;
    }

    // The value at `key` when it lies at or above the start of the last
    // range of a map set only at its end; false when that does not hold.
    bool valueAtEnd(K key, V *value) const
    {
        if (!d || d->hasKept.load(std::memory_order_relaxed) || d->ranges.empty())
            return false;
        const RangeEntry &last = d->ranges.back();
        if (key < last.first)
            return false;
        *value = key < last.second.end ? last.second.value : V();
        return true;
    }

    // The map's own block, created or detached.
    Data &block()
    {
        if (!d)
            d = QExplicitlySharedDataPointer<Data>(new Data);
        else
            d.detach();
        return *d;
    }

    // True while insertions are plain setRange() calls: no trailer limits
    // the listed ranges and nothing is elided.
    bool listsEverything() const { return !d || (!d->hasElidedTotal && !d->isElided); }

    // setRange() on the map's own vector (s < e): the ranges [s, e) overlaps
    // are replaced by what is left of them on either side and the new range,
    // which joins neighbours with the same value.
    static void spliceRange(RangeVector &v, K s, K e, const V &value)
    {
        const size_t n = v.size();
        if (n == 0 || !(s < v.back().second.end)) {
            // At or above the end of the last range: widen it or append.
            if (n > 0 && !(v.back().second.end < s) && v.back().second.value == value) {
                v.back().second.end = e;
            } else {
                rangevector::growFor(v, 1);
                v.push_back(RangeEntry(s, Entry{e, value}));
            }
            return;
        }
        // [lo, hi) are the ranges with members in [s, e).
        const size_t lo = rangevector::partitionPoint(v.data(), n, [s](const RangeEntry &r) {
            return !(s < r.second.end);
        });
        const size_t hi = lo + rangevector::partitionPoint(v.data() + lo, n - lo, [e](const RangeEntry &r) {
            return r.first < e;
        });
        if (hi - lo == 1 && !(s < v[lo].first) && !(v[lo].second.end < e) && v[lo].second.value == value)
            return;  // already so
        RangeEntry pieces[3];
        size_t count = 0;
        size_t from = lo;
        size_t to = hi;
        K start = s;
        K end = e;
        if (lo < hi && v[lo].first < s) {
            if (v[lo].second.value == value)
                start = v[lo].first;
            else
                pieces[count++] = RangeEntry(v[lo].first, Entry{s, v[lo].second.value});
        } else if (lo > 0 && !(v[lo - 1].second.end < s) && v[lo - 1].second.value == value) {
            start = v[lo - 1].first;  // touches the range before with the same value
            from = lo - 1;
        }
        bool rightPiece = false;
        if (lo < hi && e < v[hi - 1].second.end) {
            if (v[hi - 1].second.value == value)
                end = v[hi - 1].second.end;
            else
                rightPiece = true;
        } else if (hi < n && !(e < v[hi].first) && v[hi].second.value == value) {
            end = v[hi].second.end;  // touches the range after with the same value
            to = hi + 1;
        }
        const size_t newIndex = count++;
        if (rightPiece)
            pieces[count++] = RangeEntry(e, Entry{v[hi - 1].second.end, v[hi - 1].second.value});
        pieces[newIndex] = RangeEntry(start, Entry{end, value});
        rangevector::replaceSpan(v, from, to, pieces, count);
    }

    // Replaces the listed ranges, keeping the elided count and the bits.
    void adoptRanges(RangeVector &&ranges)
    {
        if (!d) {
            if (ranges.empty())
                return;
            d = QExplicitlySharedDataPointer<Data>(new Data);
        } else if (d->ref.loadRelaxed() != 1) {
            auto *fresh = new Data;
            fresh->elidedCount = d->elidedCount;
            fresh->hasElidedTotal = d->hasElidedTotal;
            fresh->isElided = d->isElided;
            fresh->isTotalLowerBound = d->isTotalLowerBound;
            d = QExplicitlySharedDataPointer<Data>(fresh);
        }
        // The new ranges were made from a read, which laid down any kept
        // ones.
        d->ranges = std::move(ranges);
        d->kept.clear();
        d->hasKept.store(false, std::memory_order_release);
    }

    // Appends [s, e) with `value`, widening the last entry when it touches
    // it with an equal value; `out` must end at or below s.
    static void appendJoined(RangeVector &out, K s, K e, const V &value)
    {
        if (!(s < e))
            return;
        if (!out.empty() && !(out.back().second.end < s) && out.back().second.value == value)
            out.back().second.end = e;
        else
            out.push_back(RangeEntry(s, Entry{e, value}));
    }

    // The map's entries m with the sorted, disjoint `entries` laid over them,
    // in one pass: where they have members, their values replace the map's.
    static RangeVector overlaid(const RangeEntry *m, size_t n, const RangeEntry *entries, size_t k)
    {
        RangeVector out;
        out.reserve(n + 2 * k);
        K done = std::numeric_limits<K>::min();  // everything below is written
        size_t i = 0;
        for (const RangeEntry *r = entries; r != entries + k; ++r) {
            for (; i < n && !(r->first < m[i].second.end); ++i)
                appendJoined(out, std::max(m[i].first, done), m[i].second.end, m[i].second.value);
            if (i < n && m[i].first < r->first)
                appendJoined(out, std::max(m[i].first, done), r->first, m[i].second.value);
            appendJoined(out, r->first, r->second.end, r->second.value);
            done = r->second.end;
            while (i < n && !(done < m[i].second.end))
                ++i;
        }
        for (; i < n; ++i)
            appendJoined(out, std::max(m[i].first, done), m[i].second.end, m[i].second.value);
        rangevector::trimCapacity(out);
        return out;
    }

    // Lays the sorted, disjoint `entries` over the map in one pass.
    void overlay(const RangeEntry *entries, size_t k)
    {
        adoptRanges(overlaid(rangesBegin(), rangeCount(), entries, k));
    }

    // The entries that setting `items` on an empty map one after the other
    // leaves (a later item wins where items overlap), in one sweep over the
    // item bounds: between two bounds the latest item open there gives the
    // value.
    static RangeVector painted(const RangeVector &items)
    {
        std::vector<std::pair<K, size_t>> starts;
        std::vector<std::pair<K, size_t>> ends;
        starts.reserve(items.size());
        ends.reserve(items.size());
        for (size_t k = 0; k < items.size(); ++k) {
            starts.emplace_back(items[k].first, k);
            ends.emplace_back(items[k].second.end, k);
        }
        std::sort(starts.begin(), starts.end());
        std::sort(ends.begin(), ends.end());
        std::priority_queue<size_t> open;
        std::vector<bool> closed(items.size(), false);
        RangeVector out;
        size_t s = 0;
        size_t e = 0;
        while (s < starts.size() || e < ends.size()) {
            K at = e < ends.size() ? ends[e].first : starts[s].first;
            if (s < starts.size() && starts[s].first < at)
                at = starts[s].first;
            for (; s < starts.size() && !(at < starts[s].first); ++s)
                open.push(starts[s].second);
            for (; e < ends.size() && !(at < ends[e].first); ++e)
                closed[ends[e].second] = true;
            while (!open.empty() && closed[open.top()])
                open.pop();
            if (open.empty())
                continue;
            // An open item ends above `at`, so an end is left.
            K next = ends[e].first;
            if (s < starts.size() && starts[s].first < next)
                next = starts[s].first;
            appendJoined(out, at, next, items[open.top()].second.value);
        }
        rangevector::trimCapacity(out);
        return out;
    }

    qint64 listedCount() const
    {
        qint64 n = 0;
        for (RangeIterator r = rangesBegin(), e = rangesEnd(); r != e; ++r)
            n += qint64(r->second.end) - qint64(r->first);
        return n;
    }

    static size_t firstStartingAbove(const RangeEntry *entries, size_t n, K key)
    {
        return rangevector::partitionPoint(entries, n, [key](const RangeEntry &r) { return !(key < r.first); });
    }

    static qint64 weight(const V &value, qint64 members)
    {
        if constexpr (std::is_arithmetic<V>::value)
            return qint64(value) * members;
        else
            return 0;
    }

    static int clampToInt(qint64 value)
    {
        if (value > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
        if (value < std::numeric_limits<int>::min())
            return std::numeric_limits<int>::min();
        return int(value);
    }

    QExplicitlySharedDataPointer<Data> d;
};

// Rank to integer: thread counts at a frame, GPU threads, kernel progress.
// Keeps a running total of the values of the elided members. Totals are
// 64-bit so that the values of very large jobs cannot wrap.
class IntProcessMap : public CompactMap<int, int>
{
public:
    // setElidedTotals() value total meaning "no total given".
    static constexpr qint64 NoValueTotal = std::numeric_limits<qint64>::min();

    IntProcessMap();
    IntProcessMap(const IntProcessMap &other) = default;
    IntProcessMap &operator=(const IntProcessMap &other) = default;
    // Reads the text form ("0-3=2,7=1,.../1000=2500"). Reading never fails:
    // unreadable numbers read as 0.
    explicit IntProcessMap(const QString &text);
    ~IntProcessMap() override;

    using CompactMap<int, int>::insertRange;

    // Sum of range size times value over the listed ranges plus the total of
    // the elided members' values.
    qint64 valueTotal() const;
    qint64 elidedValueTotal() const { return t ? t->elidedValueTotal : 0; }
    // Largest listed value; INT_MIN when nothing is listed.
    int maximum() const;

    // Every member of `set` gets `value`; counts, bits and the elided value
    // total follow. Returns the sum of the insertRange() changes.
    qint64 insert(const ProcessSet &set, int value, bool disjoint = false);
    // Every member of `other` gets its value from `other`.
    qint64 insert(const IntProcessMap &other, bool disjoint = false);
    qint64 insertRange(int from, int to, int value, bool disjoint = false)
    {
        if (from < to && appendAbove(from, to, value))
            return 0;
        return insertRangeWithTotals(from, to, value, disjoint);
    }
    void setValue(int rank, int value);

    // Adds `delta` to every member of the range; members without a value
    // get `delta`.
    void addToRange(const Range &range, int delta);
    void addToRange(int from, int to, int delta);
    void addToValue(int rank, int delta)
    {
        // Ranks mostly come in rising order, each just past the last range
        // and counted as its members were: that range grows by one.
        if (d && d->ref.loadRelaxed() == 1 && !d->ranges.empty()) {
            Entry &last = d->ranges.back().second;
            if (last.end == rank && last.value == delta && !d->hasElidedTotal && !d->isElided
                && !d->hasKept.load(std::memory_order_relaxed) && rank != std::numeric_limits<int>::max()) {
                last.end = rank + 1;
                return;
            }
        }
        addToValueElsewhere(rank, delta);
    }
    // Adds every listed member's value of `other` to this map.
    void add(const IntProcessMap &other);

    void setElidedTotals(int count, qint64 valueTotal, bool elided, bool lowerBound);

    // Returns the map to the state of a new one.
    void clear() override;

    QString toString() const;

private:
    struct TotalData : public QSharedData
    {
        qint64 elidedValueTotal = 0;
    };

    // addToValue() where the last range does not simply grow.
    void addToValueElsewhere(int rank, int delta);
    qint64 listedValueTotal() const;
    qint64 insertRangeWithTotals(int from, int to, int value, bool disjoint);
    void addToElidedValueTotal(qint64 change);
    void assignRange(int from, int to, int value, bool disjoint);
    void addListed(const IntProcessMap &other);
    void readText(const QString &text);

    // No block while the elided value total is 0.
    QExplicitlySharedDataPointer<TotalData> t;
};

// Views keep per-position counts in item data.
Q_DECLARE_METATYPE(IntProcessMap)
