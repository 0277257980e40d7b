#pragma once

// The samples (hits) of one stack-tree node in one sample window, split by
// category and by whether the sampled thread was active or asleep, and the
// per-window operations the stack-tree builders apply to them.

#include "profiler/data/windowruns.h"
#include "profiler/gui/categories/categoryphylum.h"

#include <QMap>
#include <QPair>
#include <QVector>

class FlatTimeGlyphBin;
class HitCountsScaling;

// (category, count) pairs in insertion order, at most one per category (null
// is a valid key); lookups are linear. Pairs of count 0 may exist. A merged
// tree holds one list per window, node and store, most of a single pair: it
// lives inside the list, so that making, copying, testing and freeing such a
// window's record touches no heap, and a record takes 56 bytes; longer lists
// move to a heap block of their own, which holds their size and capacity.
// A list takes 16 bytes: its one pair, or in the pair's category word an
// address no category has, odd, for none (EmptyMark) or for the block (its
// address plus one).
class HitCountList
{
public:
    struct Entry
    {
        CategoryRef first = nullptr;
        qint64 second = 0;

        bool operator==(const Entry &other) const { return first == other.first && second == other.second; }
        bool operator!=(const Entry &other) const { return !(*this == other); }
    };

    // The pairs as a read-only range.
    class Entries
    {
    public:
        Entries(const Entry *begin, const Entry *end) : mBegin(begin), mEnd(end) {}
        const Entry *begin() const { return mBegin; }
        const Entry *end() const { return mEnd; }
        int size() const { return int(mEnd - mBegin); }
        bool isEmpty() const { return mBegin == mEnd; }
        const Entry &at(int i) const { return mBegin[i]; }

    private:
        const Entry *mBegin;
        const Entry *mEnd;
    };

    HitCountList() = default;
    HitCountList(const HitCountList &other) { copyFrom(other); }
    HitCountList(HitCountList &&other) noexcept { takeFrom(other); }
    HitCountList &operator=(const HitCountList &other)
    {
        if (this != &other) {
            release();
            copyFrom(other);
        }
        return *this;
    }
    HitCountList &operator=(HitCountList &&other) noexcept
    {
        if (this != &other) {
            release();
            takeFrom(other);
        }
        return *this;
    }
    ~HitCountList() { release(); }

    Entries entries() const
    {
        const Entry *first = data();
        return Entries(first, first + size());
    }
    bool isEmpty() const { return size() == 0; }
    int size() const
    {
        const quintptr word = mark();
        if ((word & 1) == 0)
            return 1;
        return word == EmptyMark ? 0 : int(block()->size);
    }
    // The count of a category, 0 without a pair.
    qint64 count(CategoryRef category) const
    {
        const int i = indexOf(category);
        return i < 0 ? 0 : data()[i].second;
    }
    bool contains(CategoryRef category) const { return indexOf(category) >= 0; }
    // The sum of all counts.
    qint64 sum() const
    {
        qint64 total = 0;
        for (const Entry &entry : entries())
            total += entry.second;
        return total;
    }
    // Some pair holds a non-zero count.
    bool hasNonZero() const
    {
        for (const Entry &entry : entries()) {
            if (entry.second != 0)
                return true;
        }
        return false;
    }

    // Adds to a category's pair, appending (category, 0) first when missing.
    void add(CategoryRef category, qint64 count)
    {
        const int i = indexOf(category);
        if (i < 0)
            append(category, count);
        else
            data()[i].second += count;
    }
    void addAll(const HitCountList &other);
    void subtractAll(const HitCountList &other);
    // Moves min(amount, count of from) hits from the from pair to the to pair
    // and returns what could not be moved (see hitcounts.cpp for the cases).
    qint64 moveHits(CategoryRef from, CategoryRef to, qint64 amount);
    // Every hit of from becomes to's.
    void renameCategory(CategoryRef from, CategoryRef to);
    void clear()
    {
        release();
        setEmpty();
    }

    bool operator==(const HitCountList &other) const;
    bool operator!=(const HitCountList &other) const { return !(*this == other); }

private:
    // What a heap block holds before its pairs.
    struct Block
    {
        quint32 size;
        quint32 capacity;
    };
    static_assert(sizeof(Block) % alignof(Entry) == 0, "the pairs follow the block's header");
    static constexpr quintptr EmptyMark = 1;

    quintptr mark() const { return reinterpret_cast<quintptr>(mOne.first); }
    bool onHeap() const { return (mark() & 1) != 0 && mark() != EmptyMark; }
    Block *block() const { return reinterpret_cast<Block *>(mark() - 1); }
    static Entry *entriesOf(Block *block) { return reinterpret_cast<Entry *>(block + 1); }
    Entry *data() { return onHeap() ? entriesOf(block()) : &mOne; }
    const Entry *data() const { return onHeap() ? entriesOf(block()) : &mOne; }
    void setEmpty() { mOne = Entry{reinterpret_cast<CategoryRef>(EmptyMark), 0}; }
    int indexOf(CategoryRef category) const
    {
        const Entry *entries = data();
        const int n = size();
        for (int i = 0; i < n; ++i) {
            if (entries[i].first == category)
                return i;
        }
        return -1;
    }
    // A block with room for `capacity` pairs, holding the first `size` of
    // `from`; it becomes the list's (the caller releases what was held).
    void takeBlock(const Entry *from, quint32 size, quint32 capacity);
    void append(CategoryRef category, qint64 count);
    void remove(int index);
    void copyFrom(const HitCountList &other);
    void takeFrom(HitCountList &other);
    void release()
    {
        if (onHeap())
            ::operator delete(block());
    }

    // The one pair, or the mark in its category word.
    Entry mOne{reinterpret_cast<CategoryRef>(EmptyMark), 0};
};

// The seven time evaluations of one window's record against that window's
// scaling (the index is the cache key of the stack-tree nodes).
enum HitCountsTimeKind {
    HitCountsChildTime = 0,
    HitCountsSelfTime = 1,
    HitCountsSelfAndChildTime = 2,
    HitCountsSleepingChildTime = 3,
    HitCountsSleepingSelfTime = 4,
    HitCountsSleepingSelfAndChildTime = 5,
    HitCountsAllTime = 6,
};

// 56 bytes: two lists of 16, the two self counts and the category.
class HitCounts
{
public:
    // Samples of the node and its callees, while active and while asleep.
    HitCountList mActiveSelfAndChildHits;
    HitCountList mSleepingSelfAndChildHits;
    // Samples whose innermost frame is the node itself.
    qint64 activeSelfHits = 0;
    qint64 sleepingSelfHits = 0;
    // The node's own category (null when nothing was added).
    CategoryRef category = nullptr;

    // No list holds a non-zero count (whatever the other fields say).
    bool isEmpty() const;
    void clear();
    // Copies other into an empty record; otherwise sums into this one (the
    // category taken from other only when this one is null).
    void add(const HitCounts &other);
    // Adds to the category's two pairs, creating them (also for counts 0).
    void addChildHits(qint64 activeCount, qint64 sleepingCount, CategoryRef category);
    // Sets the own category and adds to its pairs and to the self counts.
    void addHits(qint64 activeCount, qint64 sleepingCount, qint64 activeSelfCount, qint64 sleepingSelfCount,
                 CategoryRef category);
    // A category that claims its callees takes every hit of the old one;
    // otherwise only the self hits move. The own category becomes the new one.
    void changeCategory(CategoryRef newCategory, CategoryRef oldCategory);
    // A record holding only that category (empty when it has nothing).
    HitCounts forCategory(CategoryRef category) const;

    // The category's active count, plus its sleeping count when it counts
    // sleeping samples ("busy" count).
    qint64 busyCount(CategoryRef category) const;
    // The sum of both lists' counts.
    qint64 totalCount() const;

    // Times of this window's record under the window's scaling.
    double categoryTime(CategoryRef category, const HitCountsScaling &scaling) const;
    double sleepingCategoryTime(CategoryRef category, const HitCountsScaling &scaling) const;
    double scaledCount(CategoryRef category, const HitCountsScaling &scaling) const;
    double kindTime(int kind, const HitCountsScaling &scaling) const;
    // kindTime of the six activity kinds (0 to 5) at once, each the same
    // double kindTime gives, from one walk over the lists.
    void activityKindTimes(const HitCountsScaling &scaling, double (&times)[6]) const;
    // The values of one glyph bin: all hits, respectively the self hits only;
    // sleeping hits of categories that do not count them go to
    // sleepingCategory.
    QMap<CategoryRef, float> binShares(const HitCountsScaling &scaling, CategoryRef sleepingCategory) const;
    QMap<CategoryRef, float> selfBinShares(const HitCountsScaling &scaling, CategoryRef sleepingCategory) const;
    // The values of either added to a bin's values.
    void addBinShares(const HitCountsScaling &scaling, CategoryRef sleepingCategory, bool selfOnly,
                      FlatTimeGlyphBin &into) const;

    // Per-window operations of the stack-tree builders: target first, then
    // the source, then the category c the builder passes. An empty source
    // changes nothing.
    //
    // All the source's active (sleeping) hits go to c's active (sleeping)
    // pair, with or without the source's self counts; a null target category
    // becomes c.
    static void foldWithSelfHits(HitCounts &target, const HitCounts &source, CategoryRef c);
    static void foldWithoutSelfHits(HitCounts &target, const HitCounts &source, CategoryRef c);
    // Adds the lists and self counts, then moves the source's self hits from
    // the source's category to the target's; a null target category becomes c.
    static void mergeReattributingSelfHits(HitCounts &target, const HitCounts &source, CategoryRef c);
    // The same without adding the lists.
    static void reattributeSelfHits(HitCounts &target, const HitCounts &source, CategoryRef c);
    // Adds both lists; a null target category becomes c.
    static void addLists(HitCounts &target, const HitCounts &source, CategoryRef c);
    // Adds both lists; the target's category becomes c.
    static void addListsSetCategory(HitCounts &target, const HitCounts &source, CategoryRef c);
    // Subtracts both lists; a target left with no hits loses its category.
    static void subtract(HitCounts &target, const HitCounts &source);
    // For every source pair (d, n) with d other than c, moves up to n hits of
    // the target from c to d, in both lists.
    static void absorbChildCategories(HitCounts &target, const HitCounts &source, CategoryRef c);

    bool operator==(const HitCounts &other) const;
    bool operator!=(const HitCounts &other) const { return !(*this == other); }
};

// A window whose record holds no hits is skipped by WindowRuns' iteration.
template<>
struct WindowValueTraits<HitCounts>
{
    static bool isNull(const HitCounts &value) { return value.isEmpty(); }
};

using HitCountsRuns = WindowRuns<HitCounts>;

// Applies a per-window operation (one of the HitCounts statics taking c) to
// every non-empty window of source, on the same window of target (created
// when missing).
template<typename Operation>
void combineHitCounts(HitCountsRuns &target, const HitCountsRuns &source, CategoryRef c, Operation operation)
{
    target.combine(source, [&](HitCounts &t, const HitCounts &s) { operation(t, s, c); });
}

// Debug text of a record: categories by key, counts, self counts.
QString hitCountsDebugText(const HitCounts &counts);
