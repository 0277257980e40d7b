/*
 * Keeps the sample counts of one stack-tree node in one window and turns them into times, glyph
 * bin values and merged records. Counts sit in two lists of (category, count) pairs, one for
 * active and one for sleeping samples, and nearly all record operations reduce to adding to a pair
 * or moving hits between two pairs of one list. The self counts are kept beside the lists and are
 * a share of the own category's pair, so child time is that pair less the self count. Whatever
 * moves self hits to another category must therefore move them in the lists too. Scaling is
 * applied only on reading: the stored counts stay whole numbers.
 */
#include "profiler/gui/categories/hitcounts.h"

#include "profiler/gui/categories/hitcountsscaling.h"
#include "profiler/gui/categories/timeglyphbin.h"

#include <QStringList>

#include <algorithm>

// A category's address is even: an odd word in a list's pair is a mark.
static_assert(alignof(Category) >= 2, "a list tells its marks from categories by the lowest bit");

// Writes the block's address plus one into the category word, which makes the word odd and so
// marks the list as on the heap. The pairs are copied before the old mark is overwritten, and the
// old block is not freed here because `from` may point into it.
void HitCountList::takeBlock(const Entry *from, quint32 size, quint32 capacity)
{
    auto *held = static_cast<Block *>(::operator new(sizeof(Block) + sizeof(Entry) * std::size_t(capacity)));
    held->size = size;
    held->capacity = capacity;
    std::copy(from, from + size, entriesOf(held));
    mOne = Entry{reinterpret_cast<CategoryRef>(reinterpret_cast<quintptr>(held) + 1), 0};
}

// Expects that the category has no pair yet, since it does not look for one; add and moveHits
// check with indexOf first. Capacity doubles when full: the third pair turns a block of 2 into one
// of 4, the fifth into one of 8.
void HitCountList::append(CategoryRef category, qint64 count)
{
    const quintptr word = mark();
    if (word == EmptyMark) {
        mOne = Entry{category, count};
        return;
    }
    // An even word is a real category, null included, so the list holds exactly one pair in place.
    if ((word & 1) == 0) {
        // The pair held moves to a block of two, as a list of capacity one
        // that doubles.
        const Entry one = mOne;
        // takeBlock overwrites mOne with the block's mark, hence the copy of the pair taken
        // beforehand.
        takeBlock(&one, 1, 2);
    } else if (block()->size == block()->capacity) {
        // The old block's address must be kept, as takeBlock replaces the only other record of it.
        Block *old = block();
        takeBlock(entriesOf(old), old->size, old->capacity * 2);
        ::operator delete(old);
    }
    // Read again here because either branch above may have installed a new block; by now it has
    // room for at least one more pair.
    Block *held = block();
    entriesOf(held)[held->size++] = Entry{category, count};
}

// Closes the gap by shifting later pairs down, so insertion order survives but indices above the
// removed one change. A heap list stays on the heap even when it shrinks to one pair or none; only
// copying it brings a single pair back inside.
void HitCountList::remove(int index)
{
    if (!onHeap()) {
        setEmpty();
        return;
    }
    Block *held = block();
    Entry *entries = entriesOf(held);
    std::copy(entries + index + 1, entries + held->size, entries + index);
    --held->size;
}

// Overwrites the list without freeing anything, so the caller must have released a held block or
// be constructing. A copied block has no spare room: a copy of 3 pairs has capacity 3 and grows to
// 6 at the next append.
void HitCountList::copyFrom(const HitCountList &other)
{
    const int n = other.size();
    if (n == 0)
        setEmpty();
    else if (n == 1)
        mOne = other.data()[0];
    else
        takeBlock(other.data(), quint32(n), quint32(n));
}

// Hands over the block by copying its mark. The other list must then be marked empty, or both
// destructors would free the same block.
void HitCountList::takeFrom(HitCountList &other)
{
    mOne = other.mOne;
    other.setEmpty();
}

// Compares pairs in order, so equal counts inserted in a different order, or an extra pair of
// count 0, make two lists unequal.
bool HitCountList::operator==(const HitCountList &other) const
{
    const int n = size();
    return n == other.size() && std::equal(data(), data() + n, other.data());
}

void HitCountList::addAll(const HitCountList &other)
{
    for (const Entry &entry : other.entries())
        add(entry.first, entry.second);
}

// Pairs that reach 0 stay, and a category missing here gets a negative pair: {A: 5} less {A: 5, B:
// 2} gives {A: 0, B: -2}.
void HitCountList::subtractAll(const HitCountList &other)
{
    for (const Entry &entry : other.entries())
        add(entry.first, -entry.second);
}

// With 10 hits in from, an amount of 4 leaves 6 there and returns 0, while an amount of 15 moves
// all 10 and returns 5. The list's sum never changes. Without a from pair nothing moves and the
// whole amount is returned.
qint64 HitCountList::moveHits(CategoryRef from, CategoryRef to, qint64 amount)
{
    if (from == to)
        return 0;
    const int fromIndex = indexOf(from);
    if (fromIndex < 0)
        return amount;
    const qint64 c = data()[fromIndex].second;
    const int toIndex = indexOf(to);
    if (toIndex < 0) {
        if (amount >= c) {
            // The whole pair moves: it keeps its place under the new category.
            data()[fromIndex].first = to;
            return amount - c;
        }
        // Indices stay valid across an append, but pointers into the pairs do not, which is why
        // data() is called anew for each access.
        data()[fromIndex].second = c - amount;
        append(to, amount);
        return 0;
    }
    if (amount >= c) {
        // The hits are added before the removal, since remove would shift the to pair when it lies
        // behind the from pair.
        data()[toIndex].second += c;
        remove(fromIndex);
        return amount - c;
    }
    data()[toIndex].second += amount;
    data()[fromIndex].second = c - amount;
    return 0;
}

// Unlike moveHits it takes the count whatever its size. With {A: 3, B: 2}, renaming A to B gives
// {B: 5}; with {A: 3} alone the pair keeps its place and becomes {B: 3}.
void HitCountList::renameCategory(CategoryRef from, CategoryRef to)
{
    if (from == to)
        return;
    const int fromIndex = indexOf(from);
    if (fromIndex < 0)
        return;
    const int toIndex = indexOf(to);
    if (toIndex < 0) {
        data()[fromIndex].first = to;
        return;
    }
    data()[toIndex].second += data()[fromIndex].second;
    remove(fromIndex);
}

// Tests pairs, not sums: counts of 3 and -3 make a record non-empty although its total is 0.
bool HitCounts::isEmpty() const
{
    return !mActiveSelfAndChildHits.hasNonZero() && !mSleepingSelfAndChildHits.hasNonZero();
}

void HitCounts::clear()
{
    *this = HitCounts();
}

void HitCounts::add(const HitCounts &other)
{
    if (other.isEmpty())
        return;
    // Replaces the whole record, so a category or self counts left over beside lists without hits
    // are dropped rather than summed.
    if (isEmpty()) {
        *this = other;
        return;
    }
    if (!category)
        category = other.category;
    activeSelfHits += other.activeSelfHits;
    sleepingSelfHits += other.sleepingSelfHits;
    mActiveSelfAndChildHits.addAll(other.mActiveSelfAndChildHits);
    mSleepingSelfAndChildHits.addAll(other.mSleepingSelfAndChildHits);
}

void HitCounts::addChildHits(qint64 activeCount, qint64 sleepingCount, CategoryRef c)
{
    mActiveSelfAndChildHits.add(c, activeCount);
    mSleepingSelfAndChildHits.add(c, sleepingCount);
}

// The lists receive only the first two counts, so these must already include the self counts;
// kindTime later subtracts the self counts from the same pairs.
void HitCounts::addHits(qint64 activeCount, qint64 sleepingCount, qint64 activeSelfCount, qint64 sleepingSelfCount,
                        CategoryRef c)
{
    category = c;
    addChildHits(activeCount, sleepingCount, c);
    activeSelfHits += activeSelfCount;
    sleepingSelfHits += sleepingSelfCount;
}

// With 10 active hits under the old category, 4 of them self hits, a new category that does not
// claim its callees gets 4 and leaves 6 behind for the callees. One that claims them gets all 10.
void HitCounts::changeCategory(CategoryRef newCategory, CategoryRef oldCategory)
{
    if (newCategory == oldCategory)
        return;
    if (categoryIncludesCallees(newCategory)) {
        mActiveSelfAndChildHits.renameCategory(oldCategory, newCategory);
        mSleepingSelfAndChildHits.renameCategory(oldCategory, newCategory);
    } else {
        // moveHits caps the move at what the old pair holds, and the rest it returns is not needed
        // here.
        mActiveSelfAndChildHits.moveHits(oldCategory, newCategory, activeSelfHits);
        mSleepingSelfAndChildHits.moveHits(oldCategory, newCategory, sleepingSelfHits);
    }
    category = newCategory;
}

// The two counts are judged together: 5 active and -5 sleeping give an empty record, while 5 and
// -2 are both kept. Zero counts get no pair in the result, and the self counts go along only for
// the own category.
HitCounts HitCounts::forCategory(CategoryRef c) const
{
    HitCounts slice;
    if (isEmpty())
        return slice;
    const qint64 active = mActiveSelfAndChildHits.count(c);
    const qint64 sleeping = mSleepingSelfAndChildHits.count(c);
    if (active + sleeping <= 0)
        return slice;
    if (active != 0)
        slice.mActiveSelfAndChildHits.add(c, active);
    if (sleeping != 0)
        slice.mSleepingSelfAndChildHits.add(c, sleeping);
    if (c == category) {
        slice.activeSelfHits = activeSelfHits;
        slice.sleepingSelfHits = sleepingSelfHits;
    }
    slice.category = c;
    return slice;
}

qint64 HitCounts::busyCount(CategoryRef c) const
{
    qint64 busy = mActiveSelfAndChildHits.count(c);
    if (categoryCountsSleeping(c))
        busy += mSleepingSelfAndChildHits.count(c);
    return busy;
}

qint64 HitCounts::totalCount() const
{
    return mActiveSelfAndChildHits.sum() + mSleepingSelfAndChildHits.sum();
}

// Together with sleepingCategoryTime this splits scaledCount in two: sleeping hits land in exactly
// one of them, depending on categoryCountsSleeping.
double HitCounts::categoryTime(CategoryRef c, const HitCountsScaling &scaling) const
{
    double time = double(mActiveSelfAndChildHits.count(c)) * scaling.activeFactor(c);
    if (categoryCountsSleeping(c))
        time += double(mSleepingSelfAndChildHits.count(c)) * scaling.sleepingFactor(c);
    return time;
}

double HitCounts::sleepingCategoryTime(CategoryRef c, const HitCountsScaling &scaling) const
{
    if (categoryCountsSleeping(c))
        return 0;
    return double(mSleepingSelfAndChildHits.count(c)) * scaling.sleepingFactor(c);
}

double HitCounts::scaledCount(CategoryRef c, const HitCountsScaling &scaling) const
{
    return double(mActiveSelfAndChildHits.count(c)) * scaling.activeFactor(c)
        + double(mSleepingSelfAndChildHits.count(c)) * scaling.sleepingFactor(c);
}

namespace {

// Σ factor × count over a list, the own category's pair reduced by self;
// counted decides which pairs take part.
template<typename Counted>
double scaledSum(const HitCountList &list, CategoryRef own, qint64 self, bool withoutSelf, Counted counted,
                 double (HitCountsScaling::*factor)(CategoryRef) const, const HitCountsScaling &scaling)
{
    double sum = 0;
    for (const HitCountList::Entry &entry : list.entries()) {
        if (!counted(entry.first))
            continue;
        qint64 n = entry.second;
        // The subtraction is done on whole hits before scaling: a pair of 10 with 4 self hits and
        // a factor of 0.5 gives 3. If the own category has no pair in this list, nothing is
        // subtracted.
        if (withoutSelf && entry.first == own)
            n -= self;
        sum += double(n) * (scaling.*factor)(entry.first);
    }
    return sum;
}

} // namespace

// Active hits count in the first three kinds whatever their category. Sleeping hits join those
// kinds when their category counts sleeping, and otherwise go to the three sleeping kinds, so no
// hit is in both groups. An unknown kind gives 0.
double HitCounts::kindTime(int kind, const HitCountsScaling &scaling) const
{
    const auto all = [](CategoryRef) { return true; };
    const auto countsSleeping = [](CategoryRef c) { return categoryCountsSleeping(c); };
    const auto sleepsApart = [](CategoryRef c) { return !categoryCountsSleeping(c); };
    const HitCountList &active = mActiveSelfAndChildHits;
    const HitCountList &sleeping = mSleepingSelfAndChildHits;
    const auto activeFactor = &HitCountsScaling::activeFactor;
    const auto sleepingFactor = &HitCountsScaling::sleepingFactor;
    switch (kind) {
    case HitCountsChildTime:
        return scaledSum(active, category, activeSelfHits, true, all, activeFactor, scaling)
            + scaledSum(sleeping, category, sleepingSelfHits, true, countsSleeping, sleepingFactor, scaling);
    case HitCountsSelfTime: {
        double time = double(activeSelfHits) * scaling.activeFactor(category);
        if (categoryCountsSleeping(category))
            time += double(sleepingSelfHits) * scaling.sleepingFactor(category);
        return time;
    }
    case HitCountsSelfAndChildTime:
        return scaledSum(active, category, 0, false, all, activeFactor, scaling)
            + scaledSum(sleeping, category, 0, false, countsSleeping, sleepingFactor, scaling);
    case HitCountsSleepingChildTime:
        return scaledSum(sleeping, category, sleepingSelfHits, true, sleepsApart, sleepingFactor, scaling);
    case HitCountsSleepingSelfTime:
        if (categoryCountsSleeping(category))
            return 0;
        return double(sleepingSelfHits) * scaling.sleepingFactor(category);
    case HitCountsSleepingSelfAndChildTime:
        return scaledSum(sleeping, category, 0, false, sleepsApart, sleepingFactor, scaling);
    case HitCountsAllTime:
        return scaledSum(active, category, 0, false, all, activeFactor, scaling)
            + scaledSum(sleeping, category, 0, false, all, sleepingFactor, scaling);
    default:
        return 0;
    }
}

// Any change to the terms or their order in kindTime has to be mirrored here. The array has no
// slot for HitCountsAllTime, whose index is 6.
void HitCounts::activityKindTimes(const HitCountsScaling &scaling, double (&times)[6]) const
{
    // The partial sums of kindTime's scaledSum calls, each taking the same
    // terms in the same order, so that every kind comes out bit for bit.
    double childActive = 0;
    double totalActive = 0;
    for (const HitCountList::Entry &entry : mActiveSelfAndChildHits.entries()) {
        const double factor = scaling.activeFactor(entry.first);
        // Child sums are built from their own terms instead of as total minus self, because
        // floating-point rounding could make that difference deviate from kindTime.
        const qint64 own = entry.first == category ? entry.second - activeSelfHits : entry.second;
        childActive += double(own) * factor;
        totalActive += double(entry.second) * factor;
    }
    double childCounted = 0;
    double totalCounted = 0;
    double childApart = 0;
    double totalApart = 0;
    for (const HitCountList::Entry &entry : mSleepingSelfAndChildHits.entries()) {
        const double factor = scaling.sleepingFactor(entry.first);
        const qint64 own = entry.first == category ? entry.second - sleepingSelfHits : entry.second;
        if (categoryCountsSleeping(entry.first)) {
            childCounted += double(own) * factor;
            totalCounted += double(entry.second) * factor;
        } else {
            childApart += double(own) * factor;
            totalApart += double(entry.second) * factor;
        }
    }
    const bool ownCountsSleeping = categoryCountsSleeping(category);
    double self = double(activeSelfHits) * scaling.activeFactor(category);
    double sleepingSelf = 0;
    if (ownCountsSleeping)
        self += double(sleepingSelfHits) * scaling.sleepingFactor(category);
    else
        sleepingSelf = double(sleepingSelfHits) * scaling.sleepingFactor(category);
    times[HitCountsChildTime] = childActive + childCounted;
    times[HitCountsSelfTime] = self;
    times[HitCountsSelfAndChildTime] = totalActive + totalCounted;
    times[HitCountsSleepingChildTime] = childApart;
    times[HitCountsSleepingSelfTime] = sleepingSelf;
    times[HitCountsSleepingSelfAndChildTime] = totalApart;
}

namespace {

// The values of a bin of all hits, respectively of the self hits: add(c, v)
// for each value in turn, which the bin sums per category.
template<typename Add>
void visitBinShares(const HitCounts &counts, const HitCountsScaling &scaling, CategoryRef sleepingCategory, Add add)
{
    // When the own category claims its callees, every value goes to it; null means that each pair
    // is shown under its own category.
    const CategoryRef own = categoryIncludesCallees(counts.category) ? counts.category : nullptr;
    for (const HitCountList::Entry &entry : counts.mActiveSelfAndChildHits.entries()) {
        if (entry.second == 0)
            continue;
        // The factor is still that of the pair's category, even when the value is credited to the
        // claiming one.
        add(own ? own : entry.first, float(double(entry.second) * scaling.activeFactor(entry.first)));
    }
    for (const HitCountList::Entry &entry : counts.mSleepingSelfAndChildHits.entries()) {
        if (entry.second == 0)
            continue;
        const float value = float(double(entry.second) * scaling.sleepingFactor(entry.first));
        // The target is chosen in this order: the claiming own category, then the pair's category
        // if it counts sleeping, then sleepingCategory.
        CategoryRef target = sleepingCategory;
        if (own)
            target = own;
        else if (categoryCountsSleeping(entry.first))
            target = entry.first;
        add(target, value);
    }
}

template<typename Add>
void visitSelfBinShares(const HitCounts &counts, const HitCountsScaling &scaling, CategoryRef sleepingCategory,
                        Add add)
{
    const CategoryRef category = counts.category;
    // A claiming category owns its callees' hits as well, so its self values are those of all
    // hits.
    if (categoryIncludesCallees(category)) {
        visitBinShares(counts, scaling, sleepingCategory, add);
        return;
    }
    if (counts.activeSelfHits != 0)
        add(category, float(double(counts.activeSelfHits) * scaling.activeFactor(category)));
    if (counts.sleepingSelfHits != 0) {
        const CategoryRef target = categoryCountsSleeping(category) ? category : sleepingCategory;
        add(target, float(double(counts.sleepingSelfHits) * scaling.sleepingFactor(category)));
    }
}

} // namespace

QMap<CategoryRef, float> HitCounts::binShares(const HitCountsScaling &scaling, CategoryRef sleepingCategory) const
{
    QMap<CategoryRef, float> shares;
    // QMap's operator[] starts a missing category at 0, so several pairs credited to one category
    // add up.
    visitBinShares(*this, scaling, sleepingCategory, [&shares](CategoryRef c, float value) { shares[c] += value; });
    return shares;
}

QMap<CategoryRef, float> HitCounts::selfBinShares(const HitCountsScaling &scaling,
                                                  CategoryRef sleepingCategory) const
{
    QMap<CategoryRef, float> shares;
    visitSelfBinShares(*this, scaling, sleepingCategory, [&shares](CategoryRef c, float value) { shares[c] += value; });
    return shares;
}

void HitCounts::addBinShares(const HitCountsScaling &scaling, CategoryRef sleepingCategory, bool selfOnly,
                             FlatTimeGlyphBin &into) const
{
    const auto add = [&into](CategoryRef c, float value) { into.addValue(c, value); };
    if (selfOnly)
        visitSelfBinShares(*this, scaling, sleepingCategory, add);
    else
        visitBinShares(*this, scaling, sleepingCategory, add);
}

namespace {

// Collapses each source list into one pair: {A: 3, B: 2} adds 5 to c. Both adds run even for a sum
// of 0, which can leave a pair of count 0.
void foldInto(HitCounts &target, const HitCounts &source, CategoryRef c, bool withSelf)
{
    if (source.isEmpty())
        return;
    if (!target.category)
        target.category = c;
    target.mActiveSelfAndChildHits.add(c, source.mActiveSelfAndChildHits.sum());
    target.mSleepingSelfAndChildHits.add(c, source.mSleepingSelfAndChildHits.sum());
    if (withSelf) {
        target.activeSelfHits += source.activeSelfHits;
        target.sleepingSelfHits += source.sleepingSelfHits;
    }
}

void reattributeSelf(HitCounts &target, const HitCounts &source, CategoryRef c, bool addLists)
{
    if (source.isEmpty())
        return;
    // Has to precede the moves below, which use the target's category as their destination.
    if (!target.category)
        target.category = c;
    target.activeSelfHits += source.activeSelfHits;
    target.sleepingSelfHits += source.sleepingSelfHits;
    // The lists are added before the move so that the source's self hits are there to be moved. A
    // source {A: 10} of category A with 4 self hits, merged into {B: 5} of category B, first gives
    // {B: 5, A: 10} and then {B: 9, A: 6}.
    if (addLists) {
        target.mActiveSelfAndChildHits.addAll(source.mActiveSelfAndChildHits);
        target.mSleepingSelfAndChildHits.addAll(source.mSleepingSelfAndChildHits);
    }
    target.mActiveSelfAndChildHits.moveHits(source.category, target.category, source.activeSelfHits);
    target.mSleepingSelfAndChildHits.moveHits(source.category, target.category, source.sleepingSelfHits);
}

} // namespace

void HitCounts::foldWithSelfHits(HitCounts &target, const HitCounts &source, CategoryRef c)
{
    foldInto(target, source, c, true);
}

// When c is the target's category, its pair grows while the self counts do not, so the folded hits
// read as child time.
void HitCounts::foldWithoutSelfHits(HitCounts &target, const HitCounts &source, CategoryRef c)
{
    foldInto(target, source, c, false);
}

void HitCounts::mergeReattributingSelfHits(HitCounts &target, const HitCounts &source, CategoryRef c)
{
    reattributeSelf(target, source, c, true);
}

// Meant for a target whose lists already hold the source's hits. If the source category's pair is
// smaller than the self count, only what it holds moves, though the self counts still rise in
// full.
void HitCounts::reattributeSelfHits(HitCounts &target, const HitCounts &source, CategoryRef c)
{
    reattributeSelf(target, source, c, false);
}

// The pairs keep their categories, unlike in the folds, and the source's self counts are left out.
void HitCounts::addLists(HitCounts &target, const HitCounts &source, CategoryRef c)
{
    if (source.isEmpty())
        return;
    if (!target.category)
        target.category = c;
    target.mActiveSelfAndChildHits.addAll(source.mActiveSelfAndChildHits);
    target.mSleepingSelfAndChildHits.addAll(source.mSleepingSelfAndChildHits);
}

void HitCounts::addListsSetCategory(HitCounts &target, const HitCounts &source, CategoryRef c)
{
    if (source.isEmpty())
        return;
    target.mActiveSelfAndChildHits.addAll(source.mActiveSelfAndChildHits);
    target.mSleepingSelfAndChildHits.addAll(source.mSleepingSelfAndChildHits);
    // Overwrites the category even if one was set, but only after a non-empty source.
    target.category = c;
}

// Leaves the self counts alone. The closing test uses the sum over both lists, so pairs that
// cancel out also clear the category.
void HitCounts::subtract(HitCounts &target, const HitCounts &source)
{
    if (source.isEmpty())
        return;
    target.mActiveSelfAndChildHits.subtractAll(source.mActiveSelfAndChildHits);
    target.mSleepingSelfAndChildHits.subtractAll(source.mSleepingSelfAndChildHits);
    if (target.totalCount() == 0)
        target.category = nullptr;
}

// Takes source pairs in order until c runs out. With 10 hits under c and source pairs A: 3 and B:
// 9, A gets 3 and B the remaining 7; later pairs then find nothing to move. The target's totals
// stay the same.
void HitCounts::absorbChildCategories(HitCounts &target, const HitCounts &source, CategoryRef c)
{
    if (source.isEmpty())
        return;
    for (const HitCountList::Entry &entry : source.mActiveSelfAndChildHits.entries()) {
        if (entry.first != c)
            target.mActiveSelfAndChildHits.moveHits(c, entry.first, entry.second);
    }
    for (const HitCountList::Entry &entry : source.mSleepingSelfAndChildHits.entries()) {
        if (entry.first != c)
            target.mSleepingSelfAndChildHits.moveHits(c, entry.first, entry.second);
    }
}

// Inherits the lists' sensitivity to pair order and to pairs of count 0.
bool HitCounts::operator==(const HitCounts &other) const
{
    return mActiveSelfAndChildHits == other.mActiveSelfAndChildHits
        && mSleepingSelfAndChildHits == other.mSleepingSelfAndChildHits && activeSelfHits == other.activeSelfHits
        && sleepingSelfHits == other.sleepingSelfHits && category == other.category;
}

// Pairs of count 0 are printed too. With key texts A and B, a record may read "A active {A=10,
// B=2} sleeping {} self 4/0", the self counts being active, then sleeping.
QString hitCountsDebugText(const HitCounts &counts)
{
    QStringList active;
    for (const HitCountList::Entry &entry : counts.mActiveSelfAndChildHits.entries())
        active << QStringLiteral("%1=%2").arg(categoryKeyText(entry.first)).arg(entry.second);
    QStringList sleeping;
    for (const HitCountList::Entry &entry : counts.mSleepingSelfAndChildHits.entries())
        sleeping << QStringLiteral("%1=%2").arg(categoryKeyText(entry.first)).arg(entry.second);
    return QStringLiteral("%1 active {%2} sleeping {%3} self %4/%5")
        .arg(categoryKeyText(counts.category), active.join(QStringLiteral(", ")), sleeping.join(QStringLiteral(", ")))
        .arg(counts.activeSelfHits)
        .arg(counts.sleepingSelfHits);
}
