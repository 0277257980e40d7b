#include "common/processset.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QVector>

#include <algorithm>

// Ranks are half-open ranges of T, so the largest value of T can never be a
// member (its range would end one past the type's range). Items and single
// ranks naming it are rejected or ignored rather than wrapped around.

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
CompactSet<T>::CompactSet()
    : d(new Data)
{
}

template <typename T>
CompactSet<T>::CompactSet(T rank)
    : d(new Data)
{
    add(rank, false);
}

template <typename T>
CompactSet<T>::CompactSet(T from, T to)
    : d(new Data)
{
    addRange(from, to, false);
}

template <typename T>
CompactSet<T>::CompactSet(const Range &range)
    : d(new Data)
{
    insertRange(range, false);
}

template <typename T>
CompactSet<T>::CompactSet(const QString &text)
    : d(new Data)
{
    parseString(text, nullptr);
}

// ---------------------------------------------------------------- queries

template <typename T>
qint64 CompactSet<T>::listedCount() const
{
    qint64 n = 0;
    for (const auto &r : d->ranges)
        n += qint64(r.second) - qint64(r.first);
    return n;
}

template <typename T>
int CompactSet<T>::count() const
{
    return clampToInt(listedCount() + d->elidedCount);
}

template <typename T>
T CompactSet<T>::first() const
{
    return d->ranges.empty() ? T(0) : d->ranges.begin()->first;
}

template <typename T>
T CompactSet<T>::last() const
{
    return d->ranges.empty() ? T(-1) : T(std::prev(d->ranges.end())->second - 1);
}

template <typename T>
bool CompactSet<T>::contains(T rank) const
{
    if (rank == std::numeric_limits<T>::max())
        return false;
    return containsRange(rank, rank + 1);
}

template <typename T>
bool CompactSet<T>::containsRange(T from, T to) const
{
    if (!(from < to))
        return true;
    auto it = d->ranges.upper_bound(from);
    if (it == d->ranges.begin())
        return false;
    --it;
    return it->second >= to;
}

template <typename T>
bool CompactSet<T>::contains(const CompactSet &other) const
{
    for (const auto &r : other.d->ranges) {
        if (!containsRange(r.first, r.second))
            return false;
    }
    return true;
}

template <typename T>
bool CompactSet<T>::intersectsRange(T from, T to) const
{
    if (!(from < to))
        return true;
    auto it = d->ranges.upper_bound(from);
    if (it != d->ranges.begin() && std::prev(it)->second > from)
        return true;
    return it != d->ranges.end() && it->first < to;
}

template <typename T>
bool CompactSet<T>::intersects(const CompactSet &other) const
{
    for (const auto &r : other.d->ranges) {
        if (intersectsRange(r.first, r.second))
            return true;
    }
    return false;
}

template <typename T>
bool CompactSet<T>::operator==(const CompactSet &other) const
{
    return d == other.d || d->ranges == other.d->ranges;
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
    QString out;
    bool written = false;
    for (const auto &r : d->ranges) {
        if (written)
            out += QLatin1Char(',');
        out += rangeItem(r.first, r.second);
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
            out += QString::number(count());
    }
    return out;
}

template <typename T>
QString CompactSet<T>::toDisplayString(bool withTotal) const
{
    auto shownEnd = d->ranges.end();
    if (d->isElided && !d->ranges.empty())
        --shownEnd;  // the last listed range is only partly known
    QString out;
    bool shown = false;
    for (auto it = d->ranges.begin(); it != shownEnd; ++it) {
        if (shown)
            out += QLatin1Char(',');
        out += rangeItem(it->first, it->second);
        shown = true;
    }
    if (d->isElided) {
        if (shown)
            out += QLatin1Char(',');
        out += QLatin1String("...");
        if (withTotal) {
            out += QCoreApplication::translate("QObject", " (%1%2 total)")
                       .arg(d->isTotalLowerBound ? QStringLiteral(">") : QString(),
                            QString::number(count()));
        }
    }
    return out;
}

template <typename T>
typename CompactSet<T>::ConstIterator CompactSet<T>::begin() const
{
    if (d->ranges.empty())
        return end();
    return ConstIterator(&d->ranges, d->ranges.begin(), d->ranges.begin()->first);
}

template <typename T>
typename CompactSet<T>::ConstIterator CompactSet<T>::end() const
{
    return ConstIterator(&d->ranges, d->ranges.end(), T(0));
}

template <typename T>
typename CompactSet<T>::ConstIterator CompactSet<T>::find(T member) const
{
    auto it = d->ranges.upper_bound(member);
    if (it == d->ranges.begin())
        return end();
    --it;
    if (it->second > member)
        return ConstIterator(&d->ranges, it, member);
    return end();
}

template <typename T>
typename CompactSet<T>::ConstIterator CompactSet<T>::lowerBound(T member) const
{
    auto it = d->ranges.upper_bound(member);
    if (it != d->ranges.begin()) {
        auto p = std::prev(it);
        if (p->second > member)
            return ConstIterator(&d->ranges, p, member);
    }
    if (it != d->ranges.end())
        return ConstIterator(&d->ranges, it, it->first);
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

template <typename T>
void CompactSet<T>::addRange(T from, T to, bool disjoint)
{
    insertRange(Range(from, to), disjoint);
}

template <typename T>
void CompactSet<T>::mergeRange(T start, T end)
{
    RangeMap &m = d->ranges;
    auto first = m.lower_bound(start);
    if (first != m.begin()) {
        auto p = std::prev(first);
        if (p->second >= end)
            return;  // already covered
        if (p->second >= start) {
            start = p->first;
            first = p;
        }
    }
    // Every range starting at or before `end` from `first` on overlaps or
    // touches the new one.
    auto after = m.upper_bound(end);
    if (after != first) {
        auto lastIncluded = std::prev(after);
        if (lastIncluded->second > end)
            end = lastIncluded->second;
    }
    auto hint = m.erase(first, after);
    m.emplace_hint(hint, start, end);
}

template <typename T>
void CompactSet<T>::applyRangeCap()
{
    if (!d->hasElidedTotal || d->ranges.size() <= size_t(MaxListedRanges))
        return;
    d->isElided = true;
    auto it = d->ranges.begin();
    std::advance(it, MaxListedRanges);
    qint64 moved = 0;
    for (auto r = it; r != d->ranges.end(); ++r)
        moved += qint64(r->second) - qint64(r->first);
    d->ranges.erase(it, d->ranges.end());
    d->elidedCount = clampToInt(qint64(d->elidedCount) + moved);
}

template <typename T>
void CompactSet<T>::insertRange(const Range &range, bool disjoint)
{
    const T s = range.first;
    const T e = range.second;
    if (!(s < e))
        return;  // empty (or reversed) ranges add nothing
    d.detach();
    if (d->isElided) {
        if (!d->ranges.empty()) {
            const T listedEnd = std::prev(d->ranges.end())->second;
            if (listedEnd < s) {
                // Wholly above the listed part: counted or only bounded.
                if (disjoint)
                    d->elidedCount = clampToInt(qint64(d->elidedCount) + qint64(e) - qint64(s));
                else
                    d->isTotalLowerBound = true;
                return;
            }
            if (e > listedEnd && !disjoint) {
                d->elidedCount = clampToInt(qint64(d->elidedCount) - (qint64(e) - qint64(listedEnd)));
                d->isTotalLowerBound = true;
            }
        } else if (!disjoint) {
            d->isTotalLowerBound = true;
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
    d.detach();
    RangeMap &m = d->ranges;
    auto it = m.lower_bound(from);
    if (it != m.begin()) {
        auto p = std::prev(it);
        if (p->second > from) {
            const T oldEnd = p->second;
            p->second = from;
            if (oldEnd > to) {
                m.emplace_hint(it, to, oldEnd);  // split in two
                return;
            }
        }
    }
    while (it != m.end() && it->first < to) {
        if (it->second <= to) {
            it = m.erase(it);
        } else {
            const T end = it->second;
            it = m.erase(it);
            m.emplace_hint(it, to, end);
            break;
        }
    }
}

template <typename T>
void CompactSet<T>::subtract(const CompactSet &other)
{
    const CompactSet keep(other);  // stays intact while this set changes
    for (const auto &r : keep.d->ranges)
        remove(r.first, r.second);
}

template <typename T>
void CompactSet<T>::mergeInto(const CompactSet &other, bool disjoint)
{
    const CompactSet keep(other);
    // From the top down, so that once the range cap is reached every later
    // range lies below the listed ones and is listed or counted.
    for (auto r = keep.d->ranges.rbegin(); r != keep.d->ranges.rend(); ++r)
        insertRange(Range(r->first, r->second), disjoint);
    d.detach();
    d->isTotalLowerBound = d->isTotalLowerBound || keep.d->isTotalLowerBound
                           || (!disjoint && d->isElided && keep.d->isElided);
    if (d->isElided && disjoint)
        d->elidedCount = clampToInt(qint64(d->elidedCount) + keep.d->elidedCount);
}

template <typename T>
void CompactSet<T>::unite(const CompactSet &other, bool disjoint)
{
    if (&other == this)
        return;
    const Data &a = *d;
    const Data &b = *other.d;
    const bool swap = (b.hasElidedTotal && !a.hasElidedTotal)
                      || (b.isElided && !a.isElided)
                      || (a.isElided && b.isElided && !a.ranges.empty() && !b.ranges.empty()
                          && std::prev(b.ranges.end())->second < std::prev(a.ranges.end())->second)
                      || (b.isElided && b.ranges.empty());
    if (!swap) {
        mergeInto(other, disjoint);
        return;
    }
    if (isEmpty()) {
        d = other.d;
        return;
    }
    CompactSet base(other);
    base.mergeInto(*this, disjoint);
    d = base.d;
}

template <typename T>
void CompactSet<T>::clear()
{
    if (d->ranges.empty())
        return;
    d.detach();
    d->ranges.clear();
}

template <typename T>
void CompactSet<T>::setElidedTotal(int total, bool elided, bool lowerBound)
{
    d.detach();
    d->elidedCount = (elided && total > 0) ? clampToInt(qint64(total) - listedCount()) : 0;
    d->hasElidedTotal = true;
    d->isElided = elided;
    d->isTotalLowerBound = lowerBound;
}

template <typename T>
void CompactSet<T>::remapRanks(const QMap<T, T> &map)
{
    // Range by range: the stretches between mapped members keep their
    // numbers and are added whole, so a set of a whole job stays cheap.
    CompactSet result;
    for (const auto &r : d->ranges) {
        T current = r.first;
        for (auto m = map.lowerBound(r.first); m != map.end() && m.key() < r.second; ++m) {
            if (current < m.key())
                result.addRange(current, m.key());
            result.add(m.value());
            current = m.key() + 1;
        }
        if (current < r.second)
            result.addRange(current, r.second);
    }
    d = result.d;
}

// ------------------------------------------------------------- text forms

namespace {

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
bool CompactSet<T>::parseRangeItem(const QString &item, Range *range)
{
    return readRangeItem<T>(QStringRef(&item), range);
}

template <typename T>
bool CompactSet<T>::parse(const QString &text, QString *badItem)
{
    if (text.isEmpty()) {
        if (badItem)
            *badItem = QString();
        return false;
    }
    const QVector<QStringRef> items = text.splitRef(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QStringRef &item : items) {
        Range r;
        if (!readRangeItem<T>(item, &r)) {
            if (badItem)
                *badItem = item.toString();
            return false;
        }
        insertRange(r, false);
    }
    return true;
}

template <typename T>
bool CompactSet<T>::parseString(const QString &text, QString *badItem)
{
    if (text.isEmpty())
        return true;
    d.detach();
    const QVector<QStringRef> items = text.splitRef(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QStringRef &item : items) {
        if (item.startsWith(QLatin1String("..."))) {
            const bool mark = item.size() > 4 && item.at(4) == QLatin1Char('>');
            const int total = item.mid(mark ? 5 : 4).toInt(nullptr, 10);
            setElidedTotal(total, true, mark);
            return true;
        }
        if (item.startsWith(QLatin1Char('/'))) {
            const bool mark = item.size() > 1 && item.at(1) == QLatin1Char('>');
            const int total = item.mid(mark ? 2 : 1).toInt(nullptr, 10);
            setElidedTotal(total, false, mark);
            return true;
        }
        Range r;
        if (!readRangeItem<T>(item, &r)) {
            if (badItem)
                *badItem = item.toString();
            return false;
        }
        insertRange(r, false);
    }
    return true;
}

// ------------------------------------------------------------ new sets

template <typename T>
CompactSet<T> CompactSet<T>::intersected(const CompactSet &other) const
{
    CompactSet result;
    const RangeMap &mine = d->ranges;
    for (const auto &r : other.d->ranges) {
        auto it = mine.upper_bound(r.first);
        if (it != mine.begin() && std::prev(it)->second > r.first)
            --it;
        for (; it != mine.end() && it->first < r.second; ++it) {
            const T s = std::max(it->first, r.first);
            const T e = std::min(it->second, r.second);
            if (s < e)
                result.insertRange(Range(s, e), false);
        }
    }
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
