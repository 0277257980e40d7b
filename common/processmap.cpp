#include "common/processmap.h"

#include <QVector>

#include <algorithm>

namespace {

using RangeEntry = CompactMap<int, int>::RangeEntry;
using Entries = CompactMap<int, int>::RangeVector;

// Below this many ranges in what is laid over a map, the insertions go range
// by range in place; from it on they build the result in one pass.
constexpr size_t FewEntries = 4;

int saturatedSum(int a, int b)
{
    const qint64 sum = qint64(a) + qint64(b);
    if (sum > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(sum);
}

void appendEntry(Entries &out, int s, int e, int value)
{
    if (!(s < e))
        return;
    if (!out.empty() && out.back().second.end == s && out.back().second.value == value)
        out.back().second.end = e;
    else
        out.push_back(RangeEntry(s, {e, value}));
}

// The member-by-member sum of two entry lists (a member listed in one only
// keeps its value) in one pass.
Entries summed(const RangeEntry *a, size_t na, const RangeEntry *b, size_t nb)
{
    Entries out;
    out.reserve(2 * (na + nb));
    size_t i = 0;
    size_t j = 0;
    int at = std::min(na ? a[0].first : b[0].first, nb ? b[0].first : a[0].first);
    while (i < na || j < nb) {
        const bool inA = i < na && a[i].first <= at;
        const bool inB = j < nb && b[j].first <= at;
        int next = std::numeric_limits<int>::max();
        if (i < na)
            next = std::min(next, inA ? a[i].second.end : a[i].first);
        if (j < nb)
            next = std::min(next, inB ? b[j].second.end : b[j].first);
        if (inA || inB) {
            const int value = inA && inB ? saturatedSum(a[i].second.value, b[j].second.value)
                                         : inA ? a[i].second.value : b[j].second.value;
            appendEntry(out, at, next, value);
        }
        at = next;
        if (i < na && a[i].second.end <= at)
            ++i;
        if (j < nb && b[j].second.end <= at)
            ++j;
    }
    rangevector::trimCapacity(out);
    return out;
}

// Reads "n=v" and "a-b=v" items of plain decimal numbers (optional leading
// minus signs) without building strings; returns false for any other form,
// which goes to the general reader.
bool readFastMapItem(const QChar *p, const QChar *end, int *first, int *last, int *value)
{
    auto fits = [](qint64 v) {
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
    };
    qint64 a = 0;
    qint64 b = 0;
    qint64 v = 0;
    if (!rangevector::scanDecimal(p, end, &a) || p == end)
        return false;
    b = a;
    if (p->unicode() == '-') {
        ++p;
        if (!rangevector::scanDecimal(p, end, &b) || p == end)
            return false;
    }
    if (p->unicode() != '=')
        return false;
    ++p;
    if (!rangevector::scanDecimal(p, end, &v) || p != end || !fits(a) || !fits(b) || !fits(v))
        return false;
    *first = int(a);
    *last = int(b);
    *value = int(v);
    return true;
}

// An item without "=" is read as member and value at once; a range item
// "a-b" there still names all its members (with value 0), so a plain rank
// list reads with the right member count.
void readMapItem(const QStringRef &item, int *first, int *last, int *value)
{
    if (readFastMapItem(item.constData(), item.constData() + item.size(), first, last, value))
        return;
    const int q = item.indexOf(QLatin1Char('='));
    const QStringRef members = q < 0 ? item : item.left(q);
    const QStringRef valueText = q < 0 ? item : item.mid(q + 1);
    const int dash = members.indexOf(QLatin1Char('-'), 1);
    if (dash < 0) {
        *first = *last = members.toInt(nullptr, 10);
    } else {
        *first = members.left(dash).toInt(nullptr, 10);
        *last = members.mid(dash + 1).toInt(nullptr, 10);
    }
    *value = valueText.toInt(nullptr, 10);
}

} // namespace

IntProcessMap::IntProcessMap() = default;

IntProcessMap::IntProcessMap(const QString &text)
{
    readText(text);
}

IntProcessMap::~IntProcessMap() = default;

void IntProcessMap::addToElidedValueTotal(qint64 change)
{
    if (change == 0)
        return;
    if (!t)
        t = QExplicitlySharedDataPointer<TotalData>(new TotalData);
    else
        t.detach();
    t->elidedValueTotal += change;
}

qint64 IntProcessMap::listedValueTotal() const
{
    qint64 total = 0;
    for (RangeIterator r = rangesBegin(), e = rangesEnd(); r != e; ++r)
        total += (qint64(r->second.end) - qint64(r->first)) * qint64(r->second.value);
    return total;
}

qint64 IntProcessMap::valueTotal() const
{
    return listedValueTotal() + elidedValueTotal();
}

int IntProcessMap::maximum() const
{
    int best = std::numeric_limits<int>::min();
    for (RangeIterator r = rangesBegin(), e = rangesEnd(); r != e; ++r)
        best = std::max(best, r->second.value);
    return best;
}

// The insert of a plain set of one range: only the range's own change to the
// elided value total applies.
void IntProcessMap::assignRange(int from, int to, int value, bool disjoint)
{
    if (!(from < to))
        return;
    addToElidedValueTotal(CompactMap<int, int>::insertRange(Range(from, to), value, disjoint));
}

qint64 IntProcessMap::insert(const ProcessSet &set, int value, bool disjoint)
{
    // One decision, taken before the insertions, says whether the set's
    // elided members are counted here: both their count and their values,
    // so that count() and valueTotal() always describe the same members.
    const bool countElided = disjoint || (!isElided() && set.isElided());
    if (countElided)
        addToElidedValueTotal(qint64(value) * qint64(set.elidedCount()));

    qint64 sum = 0;
    const size_t k = size_t(std::distance(set.rangesBegin(), set.rangesEnd()));
    if (k >= FewEntries && listsEverything()) {
        // Plain insertions whose order does not matter: one pass.
        Entries laid;
        laid.reserve(k);
        for (auto r = set.rangesBegin(); r != set.rangesEnd(); ++r)
            laid.push_back(RangeEntry(r->first, {r->second, value}));
        overlay(laid.data(), laid.size());
    } else {
        for (auto r = set.rangesBegin(); r != set.rangesEnd(); ++r)
            sum += CompactMap<int, int>::insertRange(Range(r->first, r->second), value, disjoint);
    }

    if (set.isElided())
        layKeptBeforeElision();
    Data &x = block();
    if (countElided)
        x.elidedCount = clampToInt(qint64(x.elidedCount) + set.elidedCount());
    x.isTotalLowerBound = x.isTotalLowerBound || set.isTotalLowerBound()
                          || (!disjoint && x.isElided && set.isElided());
    if (set.isElided()) {
        x.hasElidedTotal = true;
        x.isElided = true;
    }
    addToElidedValueTotal(sum);
    return sum;
}

qint64 IntProcessMap::insert(const IntProcessMap &other, bool disjoint)
{
    const IntProcessMap keep(other);  // stays intact when other is this map
    const bool countElided = disjoint || (!isElided() && keep.isElided());
    if (countElided)
        addToElidedValueTotal(keep.elidedValueTotal());

    qint64 sum = 0;
    if (keep.rangeCount() >= FewEntries && listsEverything()) {
        overlay(keep.rangesBegin(), keep.rangeCount());
    } else {
        for (auto r = keep.rangesBegin(); r != keep.rangesEnd(); ++r)
            sum += CompactMap<int, int>::insertRange(Range(r->first, r->second.end), r->second.value,
                                                     disjoint);
    }

    if (keep.isElided())
        layKeptBeforeElision();
    Data &x = block();
    if (countElided)
        x.elidedCount = clampToInt(qint64(x.elidedCount) + keep.elidedCount());
    x.isTotalLowerBound = x.isTotalLowerBound || keep.isTotalLowerBound()
                          || (!disjoint && x.isElided && keep.isElided());
    if (keep.isElided()) {
        x.hasElidedTotal = true;
        x.isElided = true;
    }
    addToElidedValueTotal(sum);
    return sum;
}

qint64 IntProcessMap::insertRangeWithTotals(int from, int to, int value, bool disjoint)
{
    if (!(from < to))
        return 0;
    const qint64 change = CompactMap<int, int>::insertRange(Range(from, to), value, disjoint);
    addToElidedValueTotal(change);
    return change;
}

void IntProcessMap::setValue(int rank, int value)
{
    if (rank == std::numeric_limits<int>::max())
        return;  // not representable as a half-open range
    assignRange(rank, rank + 1, value, false);
}

void IntProcessMap::addToRange(const Range &range, int delta)
{
    const int s = range.first;
    const int e = range.second;
    if (!(s < e))
        return;

    // The pieces: the gaps get `delta`, the listed parts their value plus
    // `delta`.
    Entries pieces;
    int b = s;
    const RangeEntry *m = rangesBegin();
    const size_t n = rangeCount();
    size_t i = rangevector::partitionPoint(m, n, [s](const RangeEntry &r) { return !(s < r.second.end); });
    for (; i < n && b < e; ++i) {
        if (!(m[i].first < b)) {
            const int gapEnd = std::min(e, m[i].first);
            if (b < gapEnd)
                pieces.push_back(RangeEntry(b, {gapEnd, delta}));
            b = std::max(b, gapEnd);
        }
        if (e <= m[i].first)
            break;
        const int pieceEnd = std::min(e, m[i].second.end);
        if (b < pieceEnd) {
            pieces.push_back(RangeEntry(b, {pieceEnd, saturatedSum(m[i].second.value, delta)}));
            b = pieceEnd;
        }
    }
    if (b < e) {
        if (isElided()) {
            // Above the listed part of an elided map: the members may be
            // counted already, their values are unknown.
            block().isTotalLowerBound = true;
        } else {
            pieces.push_back(RangeEntry(b, {e, delta}));
        }
    }
    if (pieces.size() >= FewEntries && listsEverything()) {
        overlay(pieces.data(), pieces.size());
        return;
    }
    for (const RangeEntry &piece : pieces)
        assignRange(piece.first, piece.second.end, piece.second.value, false);
}

void IntProcessMap::addToRange(int from, int to, int delta)
{
    addToRange(Range(from, to), delta);
}

void IntProcessMap::addToValueElsewhere(int rank, int delta)
{
    // A step at the end of the last range when it is one.
    int current = 0;
    if (valueAtEnd(rank, &current) && setAtEnd(rank, saturatedSum(current, delta)))
        return;
    setValue(rank, saturatedSum(value(rank), delta));
}

// add() for a map whose insertions are plain: the listed members' sums in
// one pass.
void IntProcessMap::addListed(const IntProcessMap &other)
{
    adoptRanges(summed(rangesBegin(), rangeCount(), other.rangesBegin(), other.rangeCount()));
}

void IntProcessMap::add(const IntProcessMap &other)
{
    if (other.isEmpty())
        return;
    const IntProcessMap keep(other);
    if (keep.rangeCount() >= FewEntries && listsEverything()) {
        addListed(keep);
    } else {
        for (auto r = keep.rangesBegin(); r != keep.rangesEnd(); ++r)
            addToRange(Range(r->first, r->second.end), r->second.value);
    }
    if (keep.isElided())
        layKeptBeforeElision();
    Data &x = block();
    if (!x.isElided && keep.isElided()) {
        x.elidedCount = clampToInt(qint64(x.elidedCount) + keep.elidedCount());
        addToElidedValueTotal(keep.elidedValueTotal());
    }
    x.isTotalLowerBound = x.isTotalLowerBound || keep.isTotalLowerBound() || (x.isElided && keep.isElided());
    if (keep.isElided()) {
        x.hasElidedTotal = true;
        x.isElided = true;
    }
}

void IntProcessMap::setElidedTotals(int count, qint64 valueTotal, bool elided, bool lowerBound)
{
    layKeptBeforeElision();
    const qint64 elidedValues = (elided && valueTotal != NoValueTotal) ? valueTotal - listedValueTotal() : 0;
    if (!t)
        t = QExplicitlySharedDataPointer<TotalData>(new TotalData);
    else
        t.detach();
    t->elidedValueTotal = elidedValues;
    const qint64 listed = listedCount();
    Data &x = block();
    x.elidedCount = (elided && count > 0) ? clampToInt(qint64(count) - listed) : 0;
    x.hasElidedTotal = true;
    x.isElided = elided;
    x.isTotalLowerBound = lowerBound;
}

void IntProcessMap::clear()
{
    CompactMap<int, int>::clear();
    t.reset();
}

QString IntProcessMap::toString() const
{
    QString out;
    bool written = false;
    for (RangeIterator r = rangesBegin(), e = rangesEnd(); r != e; ++r) {
        if (written)
            out += QLatin1Char(',');
        out += QString::number(r->first);
        if (qint64(r->second.end) - qint64(r->first) > 1)
            out += QLatin1Char('-') + QString::number(r->second.end - 1);
        out += QLatin1Char('=') + QString::number(r->second.value);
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
            out += QString::number(count()) + QLatin1Char('=') + QString::number(valueTotal());
    }
    return out;
}

// The items of a new map are plain insertions: they are collected and laid
// down at once, in one pass when they come in ascending order (as written by
// toString()), else by one sweep over all of them.
void IntProcessMap::readText(const QString &text)
{
    if (text.isEmpty())
        return;
    Entries items;
    bool inOrder = true;
    auto layItems = [this, &items, &inOrder] {
        if (items.empty())
            return;
        if (inOrder) {
            Entries joined;
            joined.reserve(items.size());
            for (const RangeEntry &item : items)
                appendEntry(joined, item.first, item.second.end, item.second.value);
            rangevector::trimCapacity(joined);
            adoptRanges(std::move(joined));
        } else {
            adoptRanges(painted(items));
        }
    };
    const int size = text.size();
    for (int from = 0;;) {
        int to = from;
        while (to < size && text.at(to) != QLatin1Char(','))
            ++to;
        const QStringRef item(&text, from, to - from);
        const bool elidedTrailer = item.startsWith(QLatin1String("..."));
        if (elidedTrailer || item.startsWith(QLatin1Char('/'))) {
            const int k = elidedTrailer ? 4 : 1;
            const bool mark = item.size() > k && item.at(k) == QLatin1Char('>');
            const int start = mark ? k + 1 : k;
            const int q = item.indexOf(QLatin1Char('='), start);
            int count = 0;
            qint64 total = NoValueTotal;
            if (elidedTrailer && q >= 0) {
                count = item.mid(start, q - start).toInt(nullptr, 10);
                total = item.mid(q + 1).toLongLong(nullptr, 10);
            }
            layItems();
            setElidedTotals(count, total, elidedTrailer, mark);
            return;
        }
        int first = 0;
        int last = 0;
        int value = 0;
        readMapItem(item, &first, &last, &value);
        if (!(last < first) && last != std::numeric_limits<int>::max()) {
            if (!items.empty() && first < items.back().second.end)
                inOrder = false;
            items.push_back(RangeEntry(first, {last + 1, value}));
        }
        if (to == size)
            break;
        from = to + 1;
    }
    layItems();
}
