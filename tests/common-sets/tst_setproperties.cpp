/*
 * Draws random sets and maps of ranks, each paired with a standard container filled from the same
 * ranges, applies the same operation to both sides and reports the first difference. The compare()
 * overloads look at the shape of the stored ranges before the members or values, and return an
 * empty text when everything agrees. Operations live in two tables of lambdas, each giving or
 * updating the tested object together with its model, so a test slot only loops over cases and
 * checks. One Random per slot is handed by reference through all the drawing code, so the order
 * and number of draws decide which cases follow.
 */
#include "common/processmap.h"
#include "common/processset.h"
#include "testmain.h"

#include <QTest>

#include <algorithm>
#include <climits>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <vector>

// Every operation of process sets and process maps compared with a plain
// std::set / std::map of the members on random cases. The generator is
// seeded, so every run sees the same cases; a failure names its case.

namespace {

using Members = std::set<int>;
using Values = std::map<int, int>;

// Where the ranks of a case come from. The windows are small so that ranges
// touch and overlap often; they include negative ranks, the lowest int and
// the highest rank a set can hold (INT_MAX itself never is one). The wide
// one gives sets of very different sizes, for the lookup roads of the merges.
struct Window
{
    int low;
    int span;
    // The sum is taken in 64 bits and then narrowed, so low plus span must fit an int. For
    // {INT_MAX - 50, 50} it gives INT_MAX, making INT_MAX - 1 the highest rank drawn.
    int high() const { return int(qint64(low) + span); }  // exclusive
};
// Tests pick a window by case number modulo the length of this array, so another entry changes
// which window each later case uses.
const Window windows[] = {{0, 40}, {-30, 60}, {INT_MIN, 50}, {INT_MAX - 50, 50}, {0, 3000}};

// Single source of randomness for a test slot. Each call advances the one engine, so an added or
// removed draw shifts everything drawn after it.
class Random
{
public:
    explicit Random(unsigned seed) : m_engine(seed) {}
    int between(int low, int high)  // inclusive
    {
        // The distribution requires low <= high; callers keep to that by passing high() - 1 for
        // windows whose span is at least 1.
        return std::uniform_int_distribution<int>(low, high)(m_engine);
    }
    bool chance(int percent) { return between(1, 100) <= percent; }
    template <typename C>
    void shuffle(C &c) { std::shuffle(c.begin(), c.end(), m_engine); }
    // A range [from, to) inside the window, sometimes empty.
    std::pair<int, int> range(const Window &w, int maxLength)
    {
        const int from = between(w.low, w.high() - 1);
        // The length is capped by what is left of the window, so the end never passes high(). With
        // {0, 40}, from 38 and maxLength 10, the length is 0 to 2 and the end at most 40.
        const int length = between(0, std::min<qint64>(maxLength, qint64(w.high()) - from));
        return {from, from + length};
    }

private:
    std::mt19937 m_engine;
};

QString rangeText(int from, int to)
{
    // Ranges are half-open in code but inclusive in text: (4, 7) becomes "4-6", (4, 5) becomes
    // "4", and (-5, -2) becomes "-5--3". An empty range has no such form, so callers leave those
    // out.
    return to - from == 1 ? QString::number(from) : QStringLiteral("%1-%2").arg(from).arg(to - 1);
}

// ------------------------------------------------------------ sets

Members membersOf(const ProcessSet &s)
{
    Members out;
    for (int m : s)
        out.insert(m);
    return out;
}

// Ranges sorted, non-empty, apart from each other; counts and ends agree.
QString shapeProblem(const ProcessSet &s)
{
    // Two below the lowest int, held in 64 bits, so a first range that starts at INT_MIN still
    // counts as apart from its imaginary predecessor.
    qint64 previousEnd = qint64(INT_MIN) - 2;
    qint64 listed = 0;
    for (auto r = s.rangesBegin(); r != s.rangesEnd(); ++r) {
        if (!(r->first < r->second))
            return QStringLiteral("empty range %1").arg(r->first);
        // Equality is a problem too: [0, 3) followed by [3, 5) touches and must have been merged
        // into [0, 5). This gives each set of members just one valid list of ranges.
        if (qint64(r->first) <= previousEnd)
            return QStringLiteral("range at %1 not apart from the one before").arg(r->first);
        previousEnd = r->second;
        // Widened before subtracting, because a single range from a negative to a large positive
        // rank can hold more than INT_MAX members.
        listed += qint64(r->second) - r->first;
    }
    // The expected count stops at INT_MAX when the ranges list more members than an int can
    // express.
    if (s.count() != int(std::min<qint64>(listed, INT_MAX)))
        return QStringLiteral("count %1, listed %2").arg(s.count()).arg(listed);
    return QString();
}

// Returns the first mismatch as text, prefixed with what was being done, or an empty string. The
// shape comes first so that a malformed list of ranges is reported as such and not as a puzzling
// difference in members.
QString compare(const ProcessSet &s, const Members &expected, const char *what)
{
    const QString shape = shapeProblem(s);
    if (!shape.isEmpty())
        return QStringLiteral("%1: %2 (%3)").arg(QLatin1String(what), shape, s.toString());
    if (membersOf(s) != expected)
        return QStringLiteral("%1: %2 has other members").arg(QLatin1String(what), s.toString());
    if (s.isEmpty() != expected.empty() || int(expected.size()) != s.count())
        return QStringLiteral("%1: size").arg(QLatin1String(what));
    // first() and last() are asked only of a non-empty set, since the model has no first or last
    // element to compare with otherwise.
    if (!expected.empty() && (s.first() != *expected.begin() || s.last() != *expected.rbegin()))
        return QStringLiteral("%1: first or last").arg(QLatin1String(what));
    return QString();
}

// A set and its model, which must describe the same ranks; operations read both and leave the pair
// unchanged.
struct DrawnSet
{
    ProcessSet set;
    Members members;
};

// A set built by one of several roads, so that each operation meets sets
// made every way: ranges added in any order, a text of shuffled and
// overlapping items, members one by one, a text in order.
DrawnSet drawSet(Random &random, const Window &w)
{
    DrawnSet d;
    // Kinds 0 and 1 force the empty and the one-member set, and kind 2 a single range, which may
    // itself be empty. The other seven values draw a varying number of pieces.
    const int kind = random.between(0, 9);
    if (kind == 0)
        return d;  // empty
    if (kind == 1) {
        const int r = random.between(w.low, w.high() - 1);
        return {ProcessSet(r), {r}};
    }
    // Up to a third of the span: at most 13 pieces for a span of 40 and 1000 for a span of 3000,
    // which is where the large differences in size come from.
    const int pieces = kind == 2 ? 1 : random.between(1, std::max(2, w.span / 3));
    // Half of the draws use short pieces of at most 3 ranks, giving many scattered ranges; the
    // others allow a quarter of the span, such as 10 of 40, and so merge more often.
    const int maxLength = random.chance(50) ? 3 : std::max(3, w.span / 4);
    std::vector<std::pair<int, int>> ranges;
    for (int i = 0; i < pieces; ++i) {
        const auto r = random.range(w, maxLength);
        ranges.push_back(r);
        for (qint64 m = r.first; m < r.second; ++m)
            d.members.insert(int(m));
    }
    switch (random.between(0, 3)) {
    case 0:
        // Empty ranges are passed on here on purpose of coverage: the model gained nothing from
        // them, so addRange() must leave the set as it was.
        for (const auto &r : ranges)
            d.set.addRange(r.first, r.second);
        break;
    case 1: {
        QStringList items;
        for (const auto &r : ranges) {
            if (r.first < r.second)
                items << rangeText(r.first, r.second);
        }
        random.shuffle(items);
        // If every drawn range was empty there is no text to parse, and the set stays
        // default-constructed, matching the empty model.
        if (!items.isEmpty())
            d.set.parse(items.join(QLatin1Char(',')));
        break;
    }
    case 2: {
        // Taken from the model, so each rank is added once, in random order; neighbours have to be
        // joined whichever of them arrives first.
        std::vector<int> each(d.members.begin(), d.members.end());
        random.shuffle(each);
        for (int m : each)
            d.set.add(m);
        break;
    }
    default: {
        ProcessSet built;
        for (const auto &r : ranges)
            built.addRange(r.first, r.second);
        // The text comes from the set's own toString(), so its items follow the order of the
        // stored ranges, unlike the shuffled text above.
        d.set = ProcessSet(built.toString());
        break;
    }
    }
    return d;
}

Members unionOf(const Members &a, const Members &b)
{
    Members out;
    // The standard algorithms need sorted input, which std::set provides, and emit sorted output,
    // so inserting with a hint at the end suits each element. The two functions below work the
    // same way.
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.end()));
    return out;
}

Members intersectionOf(const Members &a, const Members &b)
{
    Members out;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.end()));
    return out;
}

Members differenceOf(const Members &a, const Members &b)
{
    Members out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.end()));
    return out;
}

// Members m with from <= m < to; the result is empty when from equals to.
Members inRange(const Members &m, int from, int to)
{
    Members out;
    for (int x : m) {
        if (from <= x && x < to)
            out.insert(x);
    }
    return out;
}

// ------------------------------------------------------------ maps

Values valuesOf(const IntProcessMap &m)
{
    Values out;
    for (auto r = m.rangesBegin(); r != m.rangesEnd(); ++r) {
        // An entry's key is its first rank, while the exclusive end and the shared value sit in
        // the mapped part. Expanding them rank by rank gives something a std::map can be compared
        // with.
        for (qint64 k = r->first; k < r->second.end; ++k)
            out[int(k)] = r->second.value;
    }
    return out;
}

QString compare(const IntProcessMap &m, const Values &expected, const char *what)
{
    qint64 previousEnd = qint64(INT_MIN) - 2;
    int previousValue = 0;
    for (auto r = m.rangesBegin(); r != m.rangesEnd(); ++r) {
        // Unlike in a set, touching entries are allowed if their values differ. [0, 3) = 1
        // followed by [3, 5) = 2 is in order, but with = 1 the two should be one entry, and a
        // start before the previous end is an overlap.
        if (!(r->first < r->second.end) || qint64(r->first) < previousEnd
            || (qint64(r->first) == previousEnd && r->second.value == previousValue))
            return QStringLiteral("%1: entries out of shape: %2").arg(QLatin1String(what), m.toString());
        previousEnd = r->second.end;
        previousValue = r->second.value;
    }
    if (valuesOf(m) != expected)
        return QStringLiteral("%1: %2 has other values").arg(QLatin1String(what), m.toString());
    qint64 total = 0;
    // Also what maximum() is expected to return for an empty map, as the loop then never raises
    // it.
    int maximum = INT_MIN;
    for (const auto &kv : expected) {
        total += kv.second;
        maximum = std::max(maximum, kv.second);
    }
    if (m.count() != int(expected.size()) || m.valueTotal() != total || m.maximum() != maximum)
        return QStringLiteral("%1: count, total or maximum").arg(QLatin1String(what));
    // Ranks around zero are probed whatever the window. A rank without an entry must read as 0,
    // which these probes also check in a window near INT_MAX, where none of them is present.
    for (int probe = -2; probe < 3; ++probe) {
        const auto it = expected.find(probe);
        if (m.value(probe) != (it == expected.end() ? 0 : it->second))
            return QStringLiteral("%1: value(%2)").arg(QLatin1String(what)).arg(probe);
    }
    return QString();
}

// Clamps a sum made in 64 bits to the int range, the rule the model uses for additions: INT_MAX +
// 1 stays INT_MAX instead of wrapping.
int saturated(qint64 v)
{
    return int(std::max<qint64>(INT_MIN, std::min<qint64>(INT_MAX, v)));
}

struct DrawnMap
{
    IntProcessMap map;
    Values values;
};

// A map of a few values over small ranks, so that neighbours with equal
// values are common; read from a text of shuffled, overlapping items (a
// later item wins) or built range by range.
DrawnMap drawMap(Random &random, const Window &w)
{
    DrawnMap d;
    const int pieces = random.between(0, std::max(1, w.span / 3));
    std::vector<std::pair<std::pair<int, int>, int>> items;
    for (int i = 0; i < pieces; ++i) {
        const auto r = random.range(w, std::max(3, w.span / 5));
        // Values run from -1 to 2, so 0 occurs as a stored value. It is not the same as no entry:
        // value() reads 0 for both, but only the stored one adds to count().
        if (r.first < r.second)
            items.push_back({r, random.between(-1, 2)});
    }
    // The order must be settled before the model is filled, because overlaps are decided by it.
    // With 0-4=1 and then 3-6=2, ranks 3 and 4 hold 2; the other order would leave them 1.
    random.shuffle(items);
    for (const auto &item : items) {
        for (qint64 k = item.first.first; k < item.first.second; ++k)
            d.values[int(k)] = item.second;
    }
    if (random.chance(50)) {
        QStringList text;
        for (const auto &item : items)
            text << rangeText(item.first.first, item.first.second) + QLatin1Char('=') + QString::number(item.second);
        d.map = IntProcessMap(text.join(QLatin1Char(',')));
    } else {
        // Same item order as the model above, so insertRange() has to overwrite whatever earlier
        // items left in the overlap.
        for (const auto &item : items)
            d.map.insertRange(item.first.first, item.first.second, item.second);
    }
    return d;
}

// The windows of the map cases.
const Window mapWindows[] = {{0, 40}, {-30, 60}, {INT_MAX - 50, 50}, {0, 600}};

// Takes the members by value, so the caller's model stays as drawn while the widened copy is
// returned.
Members withRange(Members m, int from, int to)
{
    for (qint64 x = from; x < to; ++x)
        m.insert(int(x));
    return m;
}

// One operation on two drawn sets: the set it gives and the members a
// std::set says it must have.
struct SetOperation
{
    const char *name;
    // Gets both sets as const; an operation that changes a set in place works on a copy. That
    // keeps the drawn pair usable for every following entry of the table.
    std::function<std::pair<ProcessSet, Members>(const DrawnSet &, const DrawnSet &, Random &, const Window &)> run;
};

const std::vector<SetOperation> &setOperations()
{
    // Built on the first call and shared by later ones. The lambdas capture nothing and draw from
    // the Random they are given, so no state carries over between cases inside the table.
    static const std::vector<SetOperation> operations = {
        {"united", [](const DrawnSet &a, const DrawnSet &b, Random &, const Window &) {
             return std::make_pair(a.set.united(b.set), unionOf(a.members, b.members));
         }},
        {"intersected", [](const DrawnSet &a, const DrawnSet &b, Random &, const Window &) {
             return std::make_pair(a.set.intersected(b.set), intersectionOf(a.members, b.members));
         }},
        {"subtracted", [](const DrawnSet &a, const DrawnSet &b, Random &, const Window &) {
             return std::make_pair(a.set.subtracted(b.set), differenceOf(a.members, b.members));
         }},
        {"unite", [](const DrawnSet &a, const DrawnSet &b, Random &, const Window &) {
             ProcessSet s = a.set;
             s.unite(b.set);
             return std::make_pair(s, unionOf(a.members, b.members));
         }},
        {"subtract", [](const DrawnSet &a, const DrawnSet &b, Random &, const Window &) {
             ProcessSet s = a.set;
             s.subtract(b.set);
             return std::make_pair(s, differenceOf(a.members, b.members));
         }},
        {"remove", [](const DrawnSet &a, const DrawnSet &, Random &random, const Window &w) {
             const auto r = random.range(w, w.span / 2);
             ProcessSet s = a.set;
             s.remove(r.first, r.second);
             // The model removes by first picking the members inside the range and then
             // subtracting them, so ranks of the range that were never in the set do no harm.
             return std::make_pair(s, differenceOf(a.members, inRange(a.members, r.first, r.second)));
         }},
        {"addRange", [](const DrawnSet &a, const DrawnSet &, Random &random, const Window &w) {
             const auto r = random.range(w, w.span / 2);
             ProcessSet s = a.set;
             s.addRange(r.first, r.second);
             return std::make_pair(s, withRange(a.members, r.first, r.second));
         }},
        {"text round trip", [](const DrawnSet &a, const DrawnSet &, Random &, const Window &) {
             return std::make_pair(ProcessSet(a.set.toString()), a.members);
         }},
        {"remapRanks", [](const DrawnSet &a, const DrawnSet &, Random &random, const Window &w) {
             QMap<int, int> renumber;
             // Zero to four renumberings. A repeated key keeps the last target, as QMap::insert()
             // replaces, and zero leaves an empty map that must change nothing.
             for (int i = random.between(0, 4); i > 0; --i)
                 renumber.insert(random.between(w.low, w.high() - 1), random.between(w.low, w.high() - 1));
             Members remapped;
             // Each member is looked up once by its old rank, so renumberings apply all at once
             // and do not chain. With 1 to 5 and 5 to 7, the set {1, 5} becomes {5, 7}, not {7};
             // two ranks sent to one target become a single member.
             for (int m : a.members)
                 remapped.insert(renumber.value(m, m));
             ProcessSet s = a.set;
             s.remapRanks(renumber);
             return std::make_pair(s, remapped);
         }},
    };
    return operations;
}

int valueOr0(const Values &values, int key)
{
    const auto it = values.find(key);
    return it == values.end() ? 0 : it->second;
}

// One step on a drawn map, applied to the map and to its std::map model.
struct MapStep
{
    const char *name;
    std::function<void(DrawnMap &, const DrawnMap &, Random &, const Window &)> apply;
};

const std::vector<MapStep> &mapSteps()
{
    static const std::vector<MapStep> steps = {
        {"setRange", [](DrawnMap &d, const DrawnMap &, Random &random, const Window &w) {
             const auto r = random.range(w, w.span / 2);
             const int v = random.between(-1, 2);
             d.map.setRange(IntProcessMap::Range(r.first, r.second), v);
             for (qint64 k = r.first; k < r.second; ++k)
                 d.values[int(k)] = v;
         }},
        {"setValue", [](DrawnMap &d, const DrawnMap &, Random &random, const Window &w) {
             const int rank = random.between(w.low, w.high() - 1);
             const int v = random.between(-1, 2);
             d.map.setValue(rank, v);
             d.values[rank] = v;
         }},
        {"addToRange", [](DrawnMap &d, const DrawnMap &, Random &random, const Window &w) {
             const auto r = random.range(w, w.span / 2);
             const int delta = random.between(-1, 2);
             d.map.addToRange(r.first, r.second, delta);
             for (qint64 k = r.first; k < r.second; ++k)
                 d.values[int(k)] = saturated(qint64(valueOr0(d.values, int(k))) + delta);
         }},
        {"insert(set)", [](DrawnMap &d, const DrawnMap &, Random &random, const Window &w) {
             const DrawnSet s = drawSet(random, w);
             const int v = random.between(-1, 2);
             d.map.insert(s.set, v);
             for (int m : s.members)
                 d.values[m] = v;
         }},
        {"insert(map)", [](DrawnMap &d, const DrawnMap &other, Random &, const Window &) {
             d.map.insert(other.map);
             // On ranks that both maps hold, the inserted map wins; ranks only in d keep their
             // value.
             for (const auto &kv : other.values)
                 d.values[kv.first] = kv.second;
         }},
        {"add", [](DrawnMap &d, const DrawnMap &other, Random &, const Window &) {
             d.map.add(other.map);
             // Ranks in both maps hold the clamped sum, and ranks only in the other map are taken
             // over with its value, since the missing one counts as 0.
             for (const auto &kv : other.values)
                 d.values[kv.first] = saturated(qint64(valueOr0(d.values, kv.first)) + kv.second);
         }},
        {"text round trip", [](DrawnMap &d, const DrawnMap &, Random &, const Window &) {
             // The model is left alone: writing the map as text and reading it back must not alter
             // any value or entry.
             d.map = IntProcessMap(d.map.toString());
         }},
    };
    return steps;
}

} // namespace

// Qt Test runs each private slot as a test of its own. Each creates its own seeded Random, so a
// slot run alone draws the same cases as in a full run.
class TestSetProperties : public QObject
{
    Q_OBJECT

private slots:
    void setOperationsAgainstStdSet();
    void setQueriesAgainstStdSet();
    void mapsAgainstStdMap();
};

void TestSetProperties::setOperationsAgainstStdSet()
{
    Random random(20241);
    for (int c = 0; c < 400; ++c) {
        // The windows take turns, so 400 cases give each of the five windows 80.
        const Window &w = windows[c % std::size(windows)];
        const DrawnSet a = drawSet(random, w);
        const DrawnSet b = drawSet(random, w);
        // A second handle on the value before any operation, compared again at the end with
        // operator== in addition to the check against the model.
        const ProcessSet untouched = a.set;
        QString problem = compare(a.set, a.members, "drawn");
        for (const SetOperation &op : setOperations()) {
            if (!problem.isEmpty())
                break;
            const auto result = op.run(a, b, random, w);
            problem = compare(result.first, result.second, op.name);
        }
        // What was done to copies never shows in the set they came from.
        if (problem.isEmpty())
            problem = compare(a.set, a.members, "after the operations");
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("case %1, %2 and %3: %4")
                                                   .arg(c)
                                                   .arg(a.set.toString(), b.set.toString(), problem)));
        QVERIFY(a.set == untouched);
        // Equality must depend on the members alone, not on how a set was built: the same ranks
        // added one by one or parsed from text have to compare equal.
        QCOMPARE(a.set == b.set, a.members == b.members);
    }
}

void TestSetProperties::setQueriesAgainstStdSet()
{
    Random random(77);
    for (int c = 0; c < 300; ++c) {
        const Window &w = windows[c % std::size(windows)];
        const DrawnSet a = drawSet(random, w);
        const DrawnSet b = drawSet(random, w);
        // Kept in a named QByteArray because the checks below pass its constData() pointer, which
        // is valid only while the array lives.
        const QByteArray tag = QStringLiteral("case %1: %2 and %3").arg(c).arg(a.set.toString(), b.set.toString()).toUtf8();

        for (int probe = 0; probe < 40; ++probe) {
            const int r = random.between(w.low, w.high() - 1);
            QVERIFY2(a.set.contains(r) == (a.members.count(r) == 1), tag.constData());
            const auto found = a.set.find(r);
            // The iterator is compared with end() before it is dereferenced; an absent rank must
            // give exactly end().
            QVERIFY2(a.members.count(r) ? (found != a.set.end() && *found == r) : found == a.set.end(), tag.constData());
            const auto lower = a.set.lowerBound(r);
            const auto expected = a.members.lower_bound(r);
            // For a rank above the last member, lowerBound() has to be end(); otherwise it points
            // to the first member not below r. In {2, 3, 8}, rank 4 gives 8.
            if (expected == a.members.end()) {
                QVERIFY2(lower == a.set.end(), tag.constData());
            } else {
                QVERIFY2(lower != a.set.end() && *lower == *expected, tag.constData());
                // Iterator subtraction counts members, not ranges: in {2, 3, 8} the distance from
                // 3 to the end is 2.
                QVERIFY2(a.set.end() - lower == int(std::distance(expected, a.members.end())), tag.constData());
            }
        }
        for (int probe = 0; probe < 10; ++probe) {
            const auto r = random.range(w, w.span / 3);
            const Members part = inRange(a.members, r.first, r.second);
            const bool empty = !(r.first < r.second);
            // A range is fully contained when as many members fall in it as it has ranks, so [3,
            // 6) needs three. An empty range counts as contained, even in an empty set.
            QVERIFY2(a.set.containsRange(r.first, r.second) == (empty || int(part.size()) == r.second - r.first),
                     tag.constData());
            // An empty range also counts as intersecting here, unlike an empty set passed to
            // intersects() below, which shares no member with anything. Callers of the two must
            // not treat them as interchangeable.
            QVERIFY2(a.set.intersectsRange(r.first, r.second) == (empty || !part.empty()), tag.constData());
        }
        // std::includes is true for an empty second sequence, so every set must report that it
        // contains the empty one.
        const bool includes = std::includes(a.members.begin(), a.members.end(), b.members.begin(), b.members.end());
        QVERIFY2(a.set.contains(b.set) == includes, tag.constData());
        QVERIFY2(a.set.intersects(b.set) == !intersectionOf(a.members, b.members).empty(), tag.constData());
        QVERIFY2(a.set.end() - a.set.begin() == int(a.members.size()), tag.constData());
    }
}

void TestSetProperties::mapsAgainstStdMap()
{
    Random random(5150);
    for (int c = 0; c < 300; ++c) {
        const Window &w = mapWindows[c % std::size(mapWindows)];
        DrawnMap d = drawMap(random, w);
        const DrawnMap other = drawMap(random, w);
        // Copied before any step, together with its model. Comparing it at the end shows whether
        // changes to d leaked into a copy that may share data with it.
        const DrawnMap first = d;
        QString problem = compare(d.map, d.values, "drawn");
        // Up to six steps on the same map, checked after each one, so the text names the step at
        // which map and model first part.
        for (int step = 0; step < 6 && problem.isEmpty(); ++step) {
            const MapStep &s = mapSteps()[size_t(random.between(0, int(mapSteps().size()) - 1))];
            s.apply(d, other, random, w);
            problem = compare(d.map, d.values, s.name);
        }
        if (problem.isEmpty())
            problem = compare(first.map, first.values, "the copy taken first");
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("case %1: %2").arg(c).arg(problem)));
    }
}

// The .moc file is included below because the Q_OBJECT class is defined in a .cpp, so its
// generated meta-object code has to be compiled along with it.
CORVETH_TEST_GUILESS_MAIN(TestSetProperties)
#include "tst_setproperties.moc"
