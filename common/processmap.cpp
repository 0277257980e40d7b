#include "common/processmap.h"

#include <QStringList>
#include <QVector>

#include <algorithm>

namespace {

int saturatedSum(int a, int b)
{
    const qint64 sum = qint64(a) + qint64(b);
    if (sum > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(sum);
}

} // namespace

IntProcessMap::IntProcessMap()
    : t(new TotalData)
{
}

IntProcessMap::IntProcessMap(const QString &text)
    : t(new TotalData)
{
    readText(text);
}

IntProcessMap::~IntProcessMap() = default;

qint64 IntProcessMap::listedValueTotal() const
{
    qint64 total = 0;
    for (const auto &r : d->ranges)
        total += (qint64(r.second.end) - qint64(r.first)) * qint64(r.second.value);
    return total;
}

qint64 IntProcessMap::valueTotal() const
{
    return listedValueTotal() + t->elidedValueTotal;
}

int IntProcessMap::maximum() const
{
    int best = std::numeric_limits<int>::min();
    for (const auto &r : d->ranges)
        best = std::max(best, r.second.value);
    return best;
}

// The insert of a plain set of one range: only the range's own change to the
// elided value total applies.
void IntProcessMap::assignRange(int from, int to, int value, bool disjoint)
{
    if (!(from < to))
        return;
    const qint64 change = CompactMap<int, int>::insertRange(Range(from, to), value, disjoint);
    t.detach();
    t->elidedValueTotal += change;
}

qint64 IntProcessMap::insert(const ProcessSet &set, int value, bool disjoint)
{
    // One decision, taken before the insertions, says whether the set's
    // elided members are counted here: both their count and their values,
    // so that count() and valueTotal() always describe the same members.
    const bool countElided = disjoint || (!isElided() && set.isElided());
    t.detach();
    if (countElided)
        t->elidedValueTotal += qint64(value) * qint64(set.elidedCount());

    qint64 sum = 0;
    for (auto r = set.rangesBegin(); r != set.rangesEnd(); ++r)
        sum += CompactMap<int, int>::insertRange(Range(r->first, r->second), value, disjoint);

    d.detach();
    if (countElided)
        d->elidedCount = clampToInt(qint64(d->elidedCount) + set.elidedCount());
    d->isTotalLowerBound = d->isTotalLowerBound || set.isTotalLowerBound()
                           || (!disjoint && d->isElided && set.isElided());
    if (set.isElided()) {
        d->hasElidedTotal = true;
        d->isElided = true;
    }
    t->elidedValueTotal += sum;
    return sum;
}

qint64 IntProcessMap::insert(const IntProcessMap &other, bool disjoint)
{
    const IntProcessMap keep(other);  // stays intact when other is this map
    const bool countElided = disjoint || (!isElided() && keep.isElided());
    t.detach();
    if (countElided)
        t->elidedValueTotal += keep.t->elidedValueTotal;

    qint64 sum = 0;
    for (auto r = keep.rangesBegin(); r != keep.rangesEnd(); ++r)
        sum += CompactMap<int, int>::insertRange(Range(r->first, r->second.end), r->second.value,
                                                 disjoint);

    d.detach();
    if (countElided)
        d->elidedCount = clampToInt(qint64(d->elidedCount) + keep.elidedCount());
    d->isTotalLowerBound = d->isTotalLowerBound || keep.isTotalLowerBound()
                           || (!disjoint && d->isElided && keep.isElided());
    if (keep.isElided()) {
        d->hasElidedTotal = true;
        d->isElided = true;
    }
    t->elidedValueTotal += sum;
    return sum;
}

qint64 IntProcessMap::insertRange(int from, int to, int value, bool disjoint)
{
    if (!(from < to))
        return 0;
    const qint64 change = CompactMap<int, int>::insertRange(Range(from, to), value, disjoint);
    t.detach();
    t->elidedValueTotal += change;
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

    struct Piece
    {
        int from;
        int to;
        int value;
    };
    QVector<Piece> pieces;
    int b = s;
    const RangeMap &m = d->ranges;
    auto it = m.upper_bound(s);
    if (it != m.begin() && std::prev(it)->second.end > s)
        --it;
    for (; it != m.end() && b < e; ++it) {
        if (!(it->first < b)) {
            const int gapEnd = std::min(e, it->first);
            if (b < gapEnd)
                pieces.append({b, gapEnd, delta});
            b = std::max(b, gapEnd);
        }
        if (e <= it->first)
            break;
        const int pieceEnd = std::min(e, it->second.end);
        if (b < pieceEnd) {
            pieces.append({b, pieceEnd, saturatedSum(it->second.value, delta)});
            b = pieceEnd;
        }
    }
    if (b < e) {
        if (isElided()) {
            // Above the listed part of an elided map: the members may be
            // counted already, their values are unknown.
            d.detach();
            d->isTotalLowerBound = true;
        } else {
            pieces.append({b, e, delta});
        }
    }
    for (const Piece &piece : qAsConst(pieces))
        assignRange(piece.from, piece.to, piece.value, false);
}

void IntProcessMap::addToRange(int from, int to, int delta)
{
    addToRange(Range(from, to), delta);
}

void IntProcessMap::addToValue(int rank, int delta)
{
    setValue(rank, saturatedSum(value(rank), delta));
}

void IntProcessMap::add(const IntProcessMap &other)
{
    if (other.isEmpty())
        return;
    const IntProcessMap keep(other);
    for (auto r = keep.rangesBegin(); r != keep.rangesEnd(); ++r)
        addToRange(Range(r->first, r->second.end), r->second.value);
    d.detach();
    t.detach();
    if (!d->isElided && keep.isElided()) {
        d->elidedCount = clampToInt(qint64(d->elidedCount) + keep.elidedCount());
        t->elidedValueTotal += keep.t->elidedValueTotal;
    }
    d->isTotalLowerBound = d->isTotalLowerBound || keep.isTotalLowerBound()
                           || (d->isElided && keep.isElided());
    if (keep.isElided()) {
        d->hasElidedTotal = true;
        d->isElided = true;
    }
}

void IntProcessMap::setElidedTotals(int count, qint64 valueTotal, bool elided, bool lowerBound)
{
    t.detach();
    t->elidedValueTotal = (elided && valueTotal != NoValueTotal) ? valueTotal - listedValueTotal() : 0;
    d.detach();
    d->elidedCount = (elided && count > 0) ? clampToInt(qint64(count) - listedCount()) : 0;
    d->hasElidedTotal = true;
    d->isElided = elided;
    d->isTotalLowerBound = lowerBound;
}

void IntProcessMap::clear()
{
    CompactMap<int, int>::clear();
    t = new TotalData;
}

QString IntProcessMap::toString() const
{
    QString out;
    bool written = false;
    for (const auto &r : d->ranges) {
        if (written)
            out += QLatin1Char(',');
        out += QString::number(r.first);
        if (qint64(r.second.end) - qint64(r.first) > 1)
            out += QLatin1Char('-') + QString::number(r.second.end - 1);
        out += QLatin1Char('=') + QString::number(r.second.value);
        written = true;
    }
    if (d->hasElidedTotal) {
        if (written)
            out += QLatin1Char(',');
        if (d->isElided)
            out += QLatin1String("...");
        out += QLatin1Char('/');
        if (d->isTotalLowerBound)
            out += QLatin1Char('>');
        if (d->isElided)
            out += QString::number(count()) + QLatin1Char('=') + QString::number(valueTotal());
    }
    return out;
}

void IntProcessMap::readText(const QString &text)
{
    if (text.isEmpty())
        return;
    const QVector<QStringRef> items = text.splitRef(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QStringRef &item : items) {
        const bool elidedTrailer = item.startsWith(QLatin1String("..."));
        if (elidedTrailer || item.startsWith(QLatin1Char('/'))) {
            const int k = elidedTrailer ? 4 : 1;
            const bool mark = item.size() > k && item.at(k) == QLatin1Char('>');
            const int from = mark ? k + 1 : k;
            const int q = item.indexOf(QLatin1Char('='), from);
            int count = 0;
            qint64 total = NoValueTotal;
            if (elidedTrailer && q >= 0) {
                count = item.mid(from, q - from).toInt(nullptr, 10);
                total = item.mid(q + 1).toLongLong(nullptr, 10);
            }
            setElidedTotals(count, total, elidedTrailer, mark);
            return;
        }
        // An item without "=" is read as member and value at once; a range
        // item "a-b" there still names all its members (with value 0), so a
        // plain rank list reads with the right member count.
        const int q = item.indexOf(QLatin1Char('='));
        const QStringRef members = q < 0 ? item : item.left(q);
        const QStringRef valueText = q < 0 ? item : item.mid(q + 1);
        const int dash = members.indexOf(QLatin1Char('-'), 1);
        int first = 0;
        int last = 0;
        if (dash < 0) {
            first = last = members.toInt(nullptr, 10);
        } else {
            first = members.left(dash).toInt(nullptr, 10);
            last = members.mid(dash + 1).toInt(nullptr, 10);
        }
        const int value = valueText.toInt(nullptr, 10);
        if (last < first || last == std::numeric_limits<int>::max())
            continue;  // names no storable member
        insertRange(first, last + 1, value, true);
    }
}
