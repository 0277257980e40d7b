#pragma once

// Sets of process ranks.
//
// A set is kept as sorted, disjoint, non-adjacent half-open ranges in one
// flat vector behind an implicitly shared, copy-on-write block. The common
// set of a single range (one rank, a whole job) needs no block: it keeps its
// range in the set object itself. A set received from the backend for a very
// large job may list only its first ranges and merely count the rest (the
// elided count); such a set carries a member total in its text form.
//
// Costs, for sets of n and m ranges: membership tests and searches are
// binary searches (log n); adding or removing one range is a binary search
// plus moving the ranges after it (appending above the last range moves
// nothing); union, intersection and difference are one linear merge (n + m),
// or a binary search per range when one side is small; reading a text
// appends its ranges in order and sorts once when the text is not in order.

#include <QExplicitlySharedDataPointer>
#include <QMetaType>
#include <QSharedData>
#include <QString>
#include <QMap>

#include <atomic>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

class QDataStream;

template <typename T>
class CompactSet
{
public:
    typedef std::pair<T, T> Range;                  // [first, second)
    typedef std::vector<Range> RangeVector;         // sorted by start
    typedef RangeVector RangeMap;                   // the name older code uses
    typedef const Range *RangeIterator;

    // Most ranges a set that carries a member total keeps listed.
    static constexpr int MaxListedRanges = 32;

    // Iterates over the listed members in ascending order. Elided members
    // are never visited.
    class ConstIterator
    {
    public:
        typedef std::forward_iterator_tag iterator_category;
        typedef T value_type;
        typedef int difference_type;
        typedef const T *pointer;
        typedef T reference;

        ConstIterator() = default;

        T operator*() const { return m_member; }

        ConstIterator &operator++()
        {
            ++m_member;
            if (m_member >= m_range->second) {
                ++m_range;
                m_member = (m_range == m_end) ? T(0) : m_range->first;
            }
            return *this;
        }

        ConstIterator operator++(int)
        {
            ConstIterator old = *this;
            ++*this;
            return old;
        }

        bool operator==(const ConstIterator &other) const
        {
            return m_range == other.m_range && m_member == other.m_member;
        }
        bool operator!=(const ConstIterator &other) const { return !(*this == other); }

        // Number of listed members from `other` up to (not including) this
        // iterator; `other` must not lie after this one.
        int operator-(const ConstIterator &other) const
        {
            if (m_range == other.m_range)
                return int(qint64(m_member) - qint64(other.m_member));
            qint64 n = 0;
            RangeIterator r = other.m_range;
            n += qint64(r->second) - qint64(other.m_member);
            for (++r; r != m_range && r != m_end; ++r)
                n += qint64(r->second) - qint64(r->first);
            if (m_range != m_end)
                n += qint64(m_member) - qint64(m_range->first);
            return n > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(n);
        }

    private:
        friend class CompactSet;
        ConstIterator(RangeIterator end, RangeIterator range, T member)
            : m_end(end), m_range(range), m_member(member) {}

        RangeIterator m_end = nullptr;
        RangeIterator m_range = nullptr;
        T m_member = 0;
    };
    typedef ConstIterator const_iterator;
    typedef ConstIterator iterator;

    CompactSet() = default;
    explicit CompactSet(T rank);
    CompactSet(T from, T to);
    explicit CompactSet(const Range &range);
    explicit CompactSet(const QString &text);
    CompactSet(const CompactSet &other) = default;
    CompactSet &operator=(const CompactSet &other) = default;
    ~CompactSet() = default;

    // Queries
    bool isEmpty() const { return rangeCount() == 0; }
    int count() const;
    int size() const { return count(); }
    int elidedCount() const { return d ? d->elidedCount : 0; }
    // The lowest and highest listed member. For a set that lists nothing,
    // first() is 0 and last() is -1, so a loop from first() to last() does
    // not run.
    T first() const;
    T last() const;
    bool contains(T rank) const;
    bool containsRange(T from, T to) const;
    bool contains(const CompactSet &other) const;
    bool intersectsRange(T from, T to) const;
    bool intersects(const CompactSet &other) const;
    bool hasElidedTotal() const { return d && d->hasElidedTotal; }
    bool isElided() const { return d && d->isElided; }
    bool isTotalLowerBound() const { return d && d->isTotalLowerBound; }

    bool operator==(const CompactSet &other) const;
    bool operator!=(const CompactSet &other) const { return !(*this == other); }

    QString toString() const;
    QString toDisplayString(bool withTotal = true) const;

    // The listed ranges in ascending order. The pointers stay valid until
    // the set is changed, assigned or destroyed.
    RangeIterator rangesBegin() const { return rangeData(); }
    RangeIterator rangesEnd() const { return rangeData() + rangeCount(); }

    ConstIterator begin() const;
    ConstIterator end() const;
    ConstIterator constBegin() const { return begin(); }
    ConstIterator constEnd() const { return end(); }
    ConstIterator find(T member) const;
    ConstIterator lowerBound(T member) const;

    // Modifiers. `disjoint` promises that the members added are not yet
    // members of this set, listed or elided, so that counts may be added.
    void add(T rank, bool disjoint = false);
    void addRange(T from, T to, bool disjoint = false) { insertRange(Range(from, to), disjoint); }
    void insertRange(const Range &range, bool disjoint = false)
    {
        if (!appendAbove(range))
            mergeInRange(range, disjoint);
    }
    void remove(T rank);
    void remove(T from, T to);
    void subtract(const CompactSet &other);
    void unite(const CompactSet &other, bool disjoint = false);
    void clear();
    void setElidedTotal(int total, bool elided, bool lowerBound);
    void remapRanks(const QMap<T, T> &map);

    // Reads a plain comma-separated list ("0-3,7"). An empty text is an
    // error. Stops at the first bad item, which goes to *badItem.
    bool parse(const QString &text, QString *badItem = nullptr);
    // Reads the machine form written by toString(), trailer included. An
    // empty text leaves the set as it is.
    bool parseString(const QString &text, QString *badItem = nullptr);

    // New sets; this one is unchanged.
    CompactSet intersected(const CompactSet &other) const;
    CompactSet subtracted(const CompactSet &other) const;
    CompactSet united(const CompactSet &other) const;

    // Reads one range item ("7", "0-3", "-5--3") into a half-open range.
    static bool parseRangeItem(const QString &item, Range *range);
    static QString rangeItem(T start, T end);

private:
    struct Data : public QSharedData
    {
        Data() = default;
        Data(const Data &other)
            : QSharedData(other)
            , ranges(other.ranges)
            , elidedCount(other.elidedCount)
            , hasElidedTotal(other.hasElidedTotal)
            , isElided(other.isElided)
            , isTotalLowerBound(other.isTotalLowerBound)
            , kept(other.kept)
            , hasKept(other.hasKept.load(std::memory_order_acquire))
        {
        }
        Data &operator=(const Data &) = delete;

        RangeVector ranges;
        int elidedCount = 0;
        bool hasElidedTotal = false;
        bool isElided = false;
        bool isTotalLowerBound = false;
        // Ranges added out of order since the ranges were last read, while
        // the set has no trailer; hasKept says whether there are any, for
        // readers on other threads.
        RangeVector kept;
        std::atomic<bool> hasKept{false};
    };
    enum class TextForm { Plain, Machine };

    // A set without trailer, elided members or bits, that is one that only
    // lists ranges.
    bool isPlain() const
    {
        return !d || (!d->hasElidedTotal && !d->isElided && !d->isTotalLowerBound && d->elidedCount == 0);
    }
    const Range *rangeData() const
    {
        layKept();
        return d ? d->ranges.data() : &m_single;
    }
    size_t rangeCount() const
    {
        layKept();
        return d ? d->ranges.size() : size_t(m_single.first < m_single.second);
    }
    // Adds the ranges kept aside, for a read.
    void layKept() const
    {
        if (d && d->hasKept.load(std::memory_order_acquire))
            layKeptRanges(*d);
    }
    static void layKeptRanges(Data &x);
    bool containsAfterLaying(T rank) const;
    bool keepAside(T start, T end);

    // The common case of building a set in ascending order, kept inline: a
    // plain set with a block of its own and room to spare takes a range
    // that lies above its last one without further ado.
    bool appendAbove(const Range &range)
    {
        if (!d || d->hasElidedTotal || d->isElided || d->ref.loadRelaxed() != 1
            || d->hasKept.load(std::memory_order_relaxed))
            return false;
        RangeVector &v = d->ranges;
        if (v.empty() || v.size() == v.capacity() || !(v.back().second < range.first)
            || !(range.first < range.second))
            return false;
        v.push_back(range);
        return true;
    }
    void mergeInRange(const Range &range, bool disjoint);
    Data &block();
    void settle();
    void adoptRanges(RangeVector &&ranges);
    qint64 listedCount() const;
    bool addToSingle(T start, T end);
    void mergeRange(T start, T end);
    static void mergeRangeInto(RangeVector &v, T start, T end);
    void mergeInto(const CompactSet &other, bool disjoint);
    void uniteListed(const CompactSet &other);
    void applyRangeCap();
    bool readText(const QString &text, TextForm form, QString *badItem);
    static bool isTrailer(const QStringRef &item);
    void readTrailer(const QStringRef &item);
    void takeReadRanges(RangeVector &&read);
    static int clampToInt(qint64 value);

    // A plain set of at most one range keeps it here and has no block; every
    // other set keeps its ranges in the block and leaves this empty.
    Range m_single{T(0), T(0)};
    QExplicitlySharedDataPointer<Data> d;
};

extern template class CompactSet<int>;

typedef CompactSet<int> ProcessSet;
// Second name of the same type, used in some signal and slot signatures.
typedef CompactSet<int> ProcessRankSet;

Q_DECLARE_METATYPE(CompactSet<int>)

// The data-stream form is the machine text form as one QString. A text that
// does not read leaves an empty set and marks the stream as corrupt.
QDataStream &operator<<(QDataStream &stream, const CompactSet<int> &set);
QDataStream &operator>>(QDataStream &stream, CompactSet<int> &set);

// Registers the set under "CompactSet<int>" with the aliases "ProcessSet" and
// "ProcessRankSet", and its data-stream operators. Safe to call repeatedly;
// it also runs once at start-up. Returns the meta-type id.
int registerProcessSetMetaTypes();
