#pragma once

// Maps from process ranks to values.
//
// Like a process set, a map keeps sorted half-open rank ranges behind one
// implicitly shared, copy-on-write block, here each range with one value. A
// map received from the backend for a very large job may list only its first
// ranges and count the rest.

#include "common/processset.h"

#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <QString>

#include <limits>
#include <map>
#include <type_traits>
#include <utility>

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
    typedef std::map<K, Entry> RangeMap;  // start -> (end, value)
    typedef typename RangeMap::const_iterator RangeIterator;

    // Most ranges a map that carries a member total keeps listed.
    static constexpr int MaxListedRanges = 32;

    CompactMap() : d(new Data) {}
    CompactMap(const CompactMap &other) = default;
    CompactMap &operator=(const CompactMap &other) = default;
    virtual ~CompactMap() = default;

    // The value of the range holding `key`; V() when no listed range holds it.
    V value(K key) const
    {
        auto it = d->ranges.upper_bound(key);
        if (it == d->ranges.begin())
            return V();
        --it;
        return it->second.end > key ? it->second.value : V();
    }

    bool isEmpty() const { return d->ranges.empty(); }
    int count() const { return clampToInt(listedCount() + d->elidedCount); }
    int elidedCount() const { return d->elidedCount; }
    bool hasElidedTotal() const { return d->hasElidedTotal; }
    bool isElided() const { return d->isElided; }
    bool isTotalLowerBound() const { return d->isTotalLowerBound; }

    RangeIterator rangesBegin() const { return d->ranges.begin(); }
    RangeIterator rangesEnd() const { return d->ranges.end(); }

    // Every member of [range.first, range.second) gets `value`.
    void setRange(const Range &range, const V &value)
    {
        const K s = range.first;
        const K e = range.second;
        if (!(s < e))
            return;  // empty (or reversed) ranges change nothing
        d.detach();
        RangeMap &m = d->ranges;
        auto it = m.upper_bound(s);
        if (it != m.begin()) {
            auto p = std::prev(it);
            if (!(p->second.end < e) && p->second.value == value)
                return;  // already so
        }
        splitAt(s);
        splitAt(e);
        auto hint = m.erase(m.lower_bound(s), m.lower_bound(e));
        K start = s;
        K end = e;
        if (hint != m.begin()) {
            auto p = std::prev(hint);
            if (!(p->second.end < s) && p->second.value == value) {
                start = p->first;
                m.erase(p);
            }
        }
        if (hint != m.end() && !(e < hint->first) && hint->second.value == value) {
            end = hint->second.end;
            hint = m.erase(hint);
        }
        m.emplace_hint(hint, start, Entry{end, value});
    }

    // setRange() under the elision rules. Returns the change that the caller
    // applies to the total of the elided members' values (64-bit; zero for
    // value types that are not numbers).
    qint64 insertRange(const Range &range, const V &value, bool disjoint = false)
    {
        const K s = range.first;
        const K e = range.second;
        if (!(s < e))
            return 0;
        d.detach();
        qint64 change = 0;
        if (d->isElided) {
            if (!d->ranges.empty()) {
                const K listedEnd = std::prev(d->ranges.end())->second.end;
                if (listedEnd < s) {
                    if (disjoint) {
                        const qint64 n = qint64(e) - qint64(s);
                        d->elidedCount = clampToInt(qint64(d->elidedCount) + n);
                        return weight(value, n);
                    }
                    d->isTotalLowerBound = true;
                    return 0;
                }
                if (listedEnd < e && !disjoint) {
                    const qint64 n = qint64(e) - qint64(listedEnd);
                    d->elidedCount = clampToInt(qint64(d->elidedCount) - n);
                    d->isTotalLowerBound = true;
                    change = -weight(value, n);
                }
            } else if (!disjoint) {
                d->isTotalLowerBound = true;
                return 0;
            }
        }
        setRange(range, value);
        if (d->hasElidedTotal && d->ranges.size() > size_t(MaxListedRanges)) {
            d->isElided = true;
            auto cut = d->ranges.begin();
            std::advance(cut, MaxListedRanges);
            qint64 moved = 0;
            for (auto r = cut; r != d->ranges.end(); ++r) {
                const qint64 n = qint64(r->second.end) - qint64(r->first);
                moved += n;
                change += weight(r->second.value, n);
            }
            d->ranges.erase(cut, d->ranges.end());
            d->elidedCount = clampToInt(qint64(d->elidedCount) + moved);
        }
        return change;
    }

    // Removes all ranges and resets the elided count and the three bits.
    virtual void clear() { d = new Data; }

protected:
    struct Data : public QSharedData
    {
        RangeMap ranges;
        int elidedCount = 0;
        bool hasElidedTotal : 1;
        bool isElided : 1;
        bool isTotalLowerBound : 1;

        Data() : hasElidedTotal(false), isElided(false), isTotalLowerBound(false) {}
    };

    qint64 listedCount() const
    {
        qint64 n = 0;
        for (const auto &r : d->ranges)
            n += qint64(r.second.end) - qint64(r.first);
        return n;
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

    // Cuts the range holding `key` strictly inside into two with its value.
    void splitAt(K key)
    {
        RangeMap &m = d->ranges;
        auto it = m.upper_bound(key);
        if (it == m.begin())
            return;
        --it;
        if (it->first < key && key < it->second.end) {
            Entry right{it->second.end, it->second.value};
            it->second.end = key;
            m.emplace_hint(std::next(it), key, right);
        }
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
    qint64 elidedValueTotal() const { return t->elidedValueTotal; }
    // Largest listed value; INT_MIN when nothing is listed.
    int maximum() const;

    // Every member of `set` gets `value`; counts, bits and the elided value
    // total follow. Returns the sum of the insertRange() changes.
    qint64 insert(const ProcessSet &set, int value, bool disjoint = false);
    // Every member of `other` gets its value from `other`.
    qint64 insert(const IntProcessMap &other, bool disjoint = false);
    qint64 insertRange(int from, int to, int value, bool disjoint = false);
    void setValue(int rank, int value);

    // Adds `delta` to every member of the range; members without a value
    // get `delta`.
    void addToRange(const Range &range, int delta);
    void addToRange(int from, int to, int delta);
    void addToValue(int rank, int delta);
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

    qint64 listedValueTotal() const;
    void assignRange(int from, int to, int value, bool disjoint);
    void readText(const QString &text);

    QExplicitlySharedDataPointer<TotalData> t;
};
