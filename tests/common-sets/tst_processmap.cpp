/*
 * Checks a map from integer ranks to values that is stored as ranges of equal value, with totals
 * that can cover more members than are listed. The early tests compare the text form, counts and
 * totals after single operations on small maps; the later ones run long random sequences against a
 * simple reference, either one value per member or the same sums set directly. The two listed()
 * helpers put the map and the plain reference into the same format so that they can be compared as
 * strings. Ranges passed to the map exclude their end, while the text form includes it, so
 * Range(3, 5) appears as "3-4".
 */
#include "common/processmap.h"
#include "testmain.h"

#include <QTest>

#include <algorithm>
#include <climits>
#include <numeric>
#include <functional>
#include <random>
#include <vector>

// Packs the three flags into a fixed-width string so one comparison covers them: T for a trailer
// with totals, E for members left out, L for totals that are lower bounds, and a dash for each
// flag not set.
static QString bits(const IntProcessMap &m)
{
    QString b;
    b += m.hasElidedTotal() ? QLatin1Char('T') : QLatin1Char('-');
    b += m.isElided() ? QLatin1Char('E') : QLatin1Char('-');
    b += m.isTotalLowerBound() ? QLatin1Char('L') : QLatin1Char('-');
    return b;
}

class TestProcessMap : public QObject
{
    Q_OBJECT

private slots:
    void textForm_data();
    void textForm();
    void values();
    void setRangeAndValue();
    void addToRange();
    void addMaps();
    void insertSets();
    void rangeCap();
    void clearResetsEverything();
    void totalsBeyond32Bits();
    void copyOnWrite();
    void otherValueTypes();
    void outOfOrderInsertions();
    void outOfOrderInsertionsMoveLittle();
    void addToValueAtTheEnd();
};

// A text is a list of "first-last=value" items and an optional trailer after a slash. Three dots
// before the slash mark members left out, ">" marks lower bounds, and "count=total" covers listed
// and unlisted members together.
void TestProcessMap::textForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("valueTotal");
    QTest::addColumn<int>("elidedCount");
    QTest::addColumn<qint64>("elidedValueTotal");
    QTest::addColumn<QString>("flags");

    // Four ranks with 2 and one with 1 give the count 5 and the total 4 * 2 + 1 = 9.
    QTest::newRow("plain") << "0-3=2,7=1" << "0-3=2,7=1" << 5 << qint64(9) << 0 << qint64(0) << "---";
    QTest::newRow("equal neighbours merge") << "0-3=2,4-5=2" << "0-5=2" << 6 << qint64(12) << 0
                                            << qint64(0) << "---";
    QTest::newRow("different neighbours stay") << "0-3=2,4-5=1" << "0-3=2,4-5=1" << 6 << qint64(10)
                                               << 0 << qint64(0) << "---";
    // A minus sign at the start of a number belongs to it, so "-4--2=-3" is the three ranks -4 to
    // -2 with -3 each, which makes the total -9.
    QTest::newRow("negative ranks and values") << "-4--2=-3,5=0" << "-4--2=-3,5=0" << 4 << qint64(-9)
                                               << 0 << qint64(0) << "---";
    // The elided parts are differences: 1000 - 5 listed ranks leaves 995, and 2500 - 9 leaves
    // 2491.
    QTest::newRow("elided") << "0-3=2,7=1,.../1000=2500" << "0-3=2,7=1,.../1000=2500" << 1000
                            << qint64(2500) << 995 << qint64(2491) << "TE-";
    QTest::newRow("elided lower bound") << "0-3=2,.../>1000=2500" << "0-3=2,.../>1000=2500" << 1000
                                        << qint64(2500) << 996 << qint64(2492) << "TEL";
    // A bare slash sets the totals flag without giving numbers, so count and total come from the
    // listed ranks.
    QTest::newRow("plain trailer") << "0-3=2,/" << "0-3=2,/" << 4 << qint64(8) << 0 << qint64(0)
                                   << "T--";
    // A count without "=" is not taken over. The 1000 is dropped, and writing fills in the listed
    // 4 ranks and their total 8.
    QTest::newRow("elided without totals") << "0-3=2,.../1000" << "0-3=2,.../4=8" << 4 << qint64(8)
                                           << 0 << qint64(0) << "TE-";
    QTest::newRow("items after trailer ignored") << "1=1,/>,5=5" << "1=1,/>" << 1 << qint64(1) << 0
                                                 << qint64(0) << "T-L";
    QTest::newRow("nothing listed") << ".../50=100" << ".../50=100" << 50 << qint64(100) << 50
                                    << qint64(100) << "TE-";
    QTest::newRow("empty") << "" << "" << 0 << qint64(0) << 0 << qint64(0) << "---";
    // A plain rank list names its members (each with the value its item
    // reads as), so its count is the number of ranks.
    QTest::newRow("rank list") << "0-3,7,9-12" << "0-3=0,7=7,9-12=0" << 9 << qint64(7) << 0
                               << qint64(0) << "---";
    QTest::newRow("unreadable numbers read as 0") << "x=y" << "0=0" << 1 << qint64(0) << 0
                                                  << qint64(0) << "---";
    QTest::newRow("reversed range ignored") << "5-3=1,8=2" << "8=2" << 1 << qint64(2) << 0
                                            << qint64(0) << "---";
    // The end of a range is one past its last rank and must fit into an int, so the highest usable
    // rank is 2147483646.
    QTest::newRow("int max not a rank") << "2147483647=1,2147483646=3" << "2147483646=3" << 1
                                        << qint64(3) << 0 << qint64(0) << "---";
    // Two listed ranks already hold 4000000000, more than an int can, which leaves one rank and
    // 1000000000 unlisted.
    QTest::newRow("64-bit value total") << "0-1=2000000000,.../3=5000000000"
                                        << "0-1=2000000000,.../3=5000000000" << 3
                                        << qint64(5000000000LL) << 1 << qint64(1000000000) << "TE-";
}

void TestProcessMap::textForm()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QFETCH(int, count);
    QFETCH(qint64, valueTotal);
    QFETCH(int, elidedCount);
    QFETCH(qint64, elidedValueTotal);
    QFETCH(QString, flags);

    const IntProcessMap m(text);
    QCOMPARE(m.toString(), written);
    QCOMPARE(m.count(), count);
    QCOMPARE(m.valueTotal(), valueTotal);
    QCOMPARE(m.elidedCount(), elidedCount);
    QCOMPARE(m.elidedValueTotal(), elidedValueTotal);
    QCOMPARE(bits(m), flags);

    // What is written reads back unchanged.
    const IntProcessMap back(written);
    // The written form may differ from the input, for instance after joining neighbours, but
    // reading and writing it again must change nothing.
    QCOMPARE(back.toString(), written);
    QCOMPARE(back.count(), count);
    QCOMPARE(back.valueTotal(), valueTotal);
}

void TestProcessMap::values()
{
    const IntProcessMap m(QStringLiteral("0-3=2,7=1"));
    QCOMPARE(m.value(2), 2);
    // A rank without a value reads as 0, so value() alone cannot tell it from a rank whose value
    // is 0.
    QCOMPARE(m.value(5), 0);
    QCOMPARE(m.value(7), 1);
    QCOMPARE(m.value(-1), 0);
    QCOMPARE(m.maximum(), 2);
    // INT_MIN stands for "no values"; starting from 0 instead would give a wrong maximum for a map
    // with only negative values, as in the next check.
    QCOMPARE(IntProcessMap().maximum(), INT_MIN);
    QCOMPARE(IntProcessMap(QStringLiteral("3=-5")).maximum(), -5);
    // Emptiness refers to the listed ranges; the ten members known only by number do not count.
    QVERIFY(IntProcessMap(QStringLiteral(".../10=5")).isEmpty());
}

void TestProcessMap::setRangeAndValue()
{
    IntProcessMap m(QStringLiteral("0-9=1"));
    // Ranks 3 and 4 are cut out of the middle, leaving a piece on each side. Setting them back to
    // 1 must join all three pieces again.
    m.setRange(IntProcessMap::Range(3, 5), 2);
    QCOMPARE(m.toString(), QStringLiteral("0-2=1,3-4=2,5-9=1"));
    m.setRange(IntProcessMap::Range(3, 5), 1);
    QCOMPARE(m.toString(), QStringLiteral("0-9=1"));
    m.setRange(IntProcessMap::Range(0, 10), 4);
    QCOMPARE(m.toString(), QStringLiteral("0-9=4"));
    // A range whose start equals its end has no members and must change nothing.
    m.setRange(IntProcessMap::Range(5, 5), 9);
    QCOMPARE(m.toString(), QStringLiteral("0-9=4"));

    IntProcessMap v(QStringLiteral("0-9=1"));
    v.setValue(5, 3);
    QCOMPARE(v.toString(), QStringLiteral("0-4=1,5=3,6-9=1"));
    v.setValue(5, 1);
    QCOMPARE(v.toString(), QStringLiteral("0-9=1"));
    // 10 touches the existing range and extends it, while 12 leaves a gap. Rank 11 then fills the
    // gap: with the value 2 it stands alone, with 1 it joins both sides into one range.
    v.setValue(10, 1);
    v.setValue(12, 1);
    QCOMPARE(v.toString(), QStringLiteral("0-10=1,12=1"));
    v.setValue(11, 2);
    QCOMPARE(v.toString(), QStringLiteral("0-10=1,11=2,12=1"));
    v.setValue(11, 1);
    QCOMPARE(v.toString(), QStringLiteral("0-12=1"));

    // A range across several ranges with different values.
    IntProcessMap w(QStringLiteral("0-1=1,2-3=2,4-5=3,6-7=4"));
    // Covers ranks 1 to 6, so it cuts the first range, swallows two whole ones and half of the
    // last. Rank 7 already has the value 4 and joins, which gives 1-7.
    w.setRange(IntProcessMap::Range(1, 7), 4);
    QCOMPARE(w.toString(), QStringLiteral("0=1,1-7=4"));
    w.insertRange(20, 22, 4);
    // Ranks 8 to 19 close the gap between 7 and 20 exactly, so both neighbours are joined.
    w.insertRange(8, 20, 4);
    QCOMPARE(w.toString(), QStringLiteral("0=1,1-21=4"));

    IntProcessMap a;
    // A missing rank counts as 0 before the addition. Once it has a value it stays listed, even
    // when the sum returns to 0.
    a.addToValue(12, 4);
    QCOMPARE(a.toString(), QStringLiteral("12=4"));
    a.addToValue(12, -4);
    QCOMPARE(a.toString(), QStringLiteral("12=0"));
    a.addToValue(12, INT_MAX);
    // The sum stops at INT_MAX instead of overflowing.
    a.addToValue(12, 1);
    QCOMPARE(a.value(12), INT_MAX);
}

void TestProcessMap::addToRange()
{
    IntProcessMap m(QStringLiteral("0-3=2"));
    // Ranks 2 and 3 go from 2 to 3, while 4 and 5 had no value and start from 0.
    m.addToRange(2, 6, 1);
    QCOMPARE(m.toString(), QStringLiteral("0-1=2,2-3=3,4-5=1"));

    IntProcessMap gaps(QStringLiteral("2=1,5-6=2"));
    // Gaps and existing ranges alternate here, so each piece needs its own sum: the gaps become 1,
    // the others rise by 1.
    gaps.addToRange(0, 10, 1);
    QCOMPARE(gaps.toString(), QStringLiteral("0-1=1,2=2,3-4=1,5-6=3,7-9=1"));

    // Above the listed part of an elided map members get no value and the
    // totals become lower bounds.
    IntProcessMap e(QStringLiteral("0-3=2,.../10=30"));
    // Ranks 2 and 3 are listed and raise the total from 30 to 32. Ranks 4 and 5 might or might not
    // be among the six unlisted members, so the count stays 10 and both totals become lower
    // bounds.
    e.addToRange(2, 6, 1);
    QCOMPARE(e.value(4), 0);
    QCOMPARE(e.value(5), 0);
    QVERIFY(e.isTotalLowerBound());
    QCOMPARE(e.toString(), QStringLiteral("0-1=2,2-3=3,.../>10=32"));
}

void TestProcessMap::addMaps()
{
    IntProcessMap m(QStringLiteral("0-3=1"));
    m.add(IntProcessMap(QStringLiteral("2-5=2")));
    QCOMPARE(m.toString(), QStringLiteral("0-1=1,2-3=3,4-5=2"));

    IntProcessMap p(QStringLiteral("0-3=1"));
    // The added map has two listed and eight unlisted members. The two overlap ranks 0-1, the
    // eight are added to the count: 4 + 8 = 12. The totals add up to 4 + 20 = 24.
    p.add(IntProcessMap(QStringLiteral("0-1=1,.../10=20")));
    QCOMPARE(p.toString(), QStringLiteral("0-1=2,2-3=1,.../12=24"));
    QCOMPARE(bits(p), QStringLiteral("TE-"));

    // Adding a map to itself doubles it.
    IntProcessMap self(QStringLiteral("0-3=1,5=2"));
    // Source and target are one object, so the ranges must not be read after they were changed, or
    // some would be added more than once.
    self.add(self);
    QCOMPARE(self.toString(), QStringLiteral("0-3=2,5=4"));

    // Disjoint parts of one reply add up, counts and totals alike.
    IntProcessMap part(QStringLiteral("0-3=1,.../10=10"));
    // The last argument says that no member is in both maps, so the totals can be added: 10 + 30
    // members and 10 + 60 in value. The result 8 covers only the listed ranks 20-23. These lie
    // above the listed part of an elided map and are therefore counted but not listed.
    const qint64 change = part.insert(IntProcessMap(QStringLiteral("20-23=2,.../30=60")), true);
    QCOMPARE(change, qint64(8));
    QCOMPARE(part.count(), 40);
    QCOMPARE(part.valueTotal(), qint64(70));
    QCOMPARE(part.toString(), QStringLiteral("0-3=1,.../40=70"));
}

void TestProcessMap::insertSets()
{
    IntProcessMap m;
    // The value applies to the unlisted members of the set as well: 10 * 5 = 50.
    m.insert(ProcessSet(QStringLiteral("0-3,.../10")), 5);
    QCOMPARE(m.toString(), QStringLiteral("0-3=5,.../10=50"));
    QCOMPARE(m.count(), 10);
    QCOMPARE(m.valueTotal(), qint64(50));

    // A set that only counts its members still brings both their count and
    // their values.
    IntProcessMap counted;
    counted.insert(ProcessSet(QStringLiteral(".../500")), 2);
    QCOMPARE(counted.count(), 500);
    QCOMPARE(counted.valueTotal(), qint64(1000));
    QCOMPARE(counted.toString(), QStringLiteral(".../500=1000"));

    // Non-disjoint additions above the listed part only bound the totals.
    IntProcessMap e(QStringLiteral("0-3=1,.../10=10"));
    e.insert(ProcessSet(QStringLiteral("50")), 7);
    QCOMPARE(e.toString(), QStringLiteral("0-3=1,.../>10=10"));
    // Declared disjoint, rank 60 must be new and adds 1 to the count and 7 to the total. The
    // lower-bound mark from the previous insertion stays, as that uncertainty is not resolved.
    e.insert(ProcessSet(QStringLiteral("60")), 7, true);
    QCOMPARE(e.toString(), QStringLiteral("0-3=1,.../>11=17"));

    // An elided set merged into a map near its range cap: the map becomes
    // elided during the merge, and the set's counted members are still taken
    // with both their count and their values (all values are 1 here).
    IntProcessMap capped;
    capped.setElidedTotals(0, IntProcessMap::NoValueTotal, false, false);
    // Steps of 10 keep the ranks apart, so equal values do not join and the map holds 31 ranges,
    // one below the cap.
    for (int i = 0; i < 31; ++i)
        capped.setValue(i * 10, 1);
    // Three ranks are named and ten more only counted. 400 becomes range 32, and 410 is cut but
    // still counted.
    ProcessSet many(QStringLiteral("400,410,420,.../13"));
    capped.insert(many, 1);
    QVERIFY(capped.isElided());
    // 420 lies above the listed part once 410 is cut: only bounded.
    QVERIFY(capped.isTotalLowerBound());
    // 31 + 1 + 1 + 10 = 43: the old ranks, 400, 410 and the ten counted members. The subtracted 1
    // is 420.
    QCOMPARE(capped.count(), 31 + 13 - 1);
    QCOMPARE(capped.valueTotal(), qint64(capped.count()));
}

void TestProcessMap::rangeCap()
{
    IntProcessMap m;
    // This call puts the map into the state written as "/", in which it lists at most 32 ranges. A
    // map without a trailer grows beyond that, as outOfOrderInsertions() relies on.
    m.setElidedTotals(0, IntProcessMap::NoValueTotal, false, false);
    QCOMPARE(m.toString(), QStringLiteral("/"));
    int expectedTotal = 0;
    for (int i = 0; i < 33; ++i) {
        m.setValue(i * 10, i + 1);
        expectedTotal += i + 1;
    }
    QVERIFY(m.isElided());
    QCOMPARE(m.count(), 33);
    // The 33rd value, at rank 320, is no longer listed and reads as 0, but it still counts in both
    // totals: 1 + 2 + ... + 33 = 561.
    QCOMPARE(m.elidedCount(), 1);
    QCOMPARE(m.valueTotal(), qint64(expectedTotal));
    QCOMPARE(m.value(320), 0);
    QVERIFY(m.toString().endsWith(QStringLiteral(",310=32,.../33=561")));

    const IntProcessMap back(m.toString());
    QCOMPARE(back.toString(), m.toString());
}

void TestProcessMap::clearResetsEverything()
{
    IntProcessMap m(QStringLiteral("0-3=2,.../>100=300"));
    // The copy is taken before clear() to show that clearing one map leaves the other with its
    // ranges, totals and flags.
    const IntProcessMap copy = m;
    m.clear();
    QVERIFY(m.isEmpty());
    QCOMPARE(m.toString(), QString());
    QCOMPARE(m.count(), 0);
    QCOMPARE(m.valueTotal(), qint64(0));
    QCOMPARE(bits(m), QStringLiteral("---"));
    QCOMPARE(copy.toString(), QStringLiteral("0-3=2,.../>100=300"));
}

void TestProcessMap::totalsBeyond32Bits()
{
    IntProcessMap m;
    // 2000000 ranks times 2000 is more than an int holds, so the multiplication itself has to be
    // done in 64 bits.
    m.insertRange(0, 2000000, 2000);
    QCOMPARE(m.valueTotal(), qint64(4000000000LL));

    IntProcessMap whole(QStringLiteral("0-2147483646=2"));
    // Ranks 0 to 2147483646 are exactly INT_MAX members, the largest count an int can give.
    QCOMPARE(whole.count(), INT_MAX);
    QCOMPARE(whole.valueTotal(), qint64(INT_MAX) * 2);

    // Elided totals past 2^31 survive the text form.
    IntProcessMap e(QStringLiteral("0=7,.../3000000000"));
    QCOMPARE(e.count(), 1);  // a trailer without "=" carries no count
    IntProcessMap big(QStringLiteral("0-9=1000000000,.../2000000000=9000000000000"));
    QCOMPARE(big.valueTotal(), qint64(9000000000000LL));
    // Ten ranks with 1000000000 each are listed, so 10000000000 is subtracted.
    QCOMPARE(big.elidedValueTotal(), qint64(9000000000000LL - 10000000000LL));
    QCOMPARE(IntProcessMap(big.toString()).valueTotal(), qint64(9000000000000LL));

    IntProcessMap sum(QStringLiteral("0-1=2000000000,.../4=8000000000"));
    sum.insert(IntProcessMap(QStringLiteral("10-11=2000000000,.../4=8000000000")), true);
    QCOMPARE(sum.valueTotal(), qint64(16000000000LL));
    QCOMPARE(sum.count(), 8);
}

void TestProcessMap::copyOnWrite()
{
    const IntProcessMap original(QStringLiteral("0-3=2,7=1,.../100=300"));
    const QString text = original.toString();
    typedef std::function<void(IntProcessMap &)> Op;
    // One entry for each way of changing a map. A new modifying method belongs here too, because
    // one that forgets to detach shared data would alter every copy.
    const QList<QPair<const char *, Op>> ops = {
        {"setRange", [](IntProcessMap &m) { m.setRange(IntProcessMap::Range(0, 2), 9); }},
        {"baseInsertRange", [](IntProcessMap &m) { m.insertRange(IntProcessMap::Range(5, 6), 9); }},
        {"insertRange", [](IntProcessMap &m) { m.insertRange(5, 6, 9); }},
        {"insertSet", [](IntProcessMap &m) { m.insert(ProcessSet(5), 9, true); }},
        {"insertMap", [](IntProcessMap &m) { m.insert(IntProcessMap(QStringLiteral("5=9")), true); }},
        {"setValue", [](IntProcessMap &m) { m.setValue(1, 9); }},
        {"addToRange", [](IntProcessMap &m) { m.addToRange(0, 2, 1); }},
        {"addToValue", [](IntProcessMap &m) { m.addToValue(7, 1); }},
        {"add", [](IntProcessMap &m) { m.add(IntProcessMap(QStringLiteral("1=1"))); }},
        {"setElidedTotals", [](IntProcessMap &m) { m.setElidedTotals(50, 60, true, true); }},
        {"clear", [](IntProcessMap &m) { m.clear(); }},
    };
    for (const auto &op : ops) {
        IntProcessMap copy = original;
        op.second(copy);
        // Text, value total and count are checked separately, so a change that reaches the
        // original in only one of them is noticed.
        if (original.toString() != text || original.valueTotal() != 300 || original.count() != 100)
            QFAIL(qPrintable(QStringLiteral("%1 changed the original: %2")
                                 .arg(QLatin1String(op.first), original.toString())));
        // An operation that changes nothing would pass the check above without proving anything,
        // so the copy must differ.
        if (copy.toString() == text)
            QFAIL(op.first);
    }
}

void TestProcessMap::otherValueTypes()
{
    CompactMap<int, QString> m;
    m.setRange(CompactMap<int, QString>::Range(0, 10), QStringLiteral("a"));
    // Strings cannot be summed, so the reported change of the value total is 0.
    QCOMPARE(m.insertRange(CompactMap<int, QString>::Range(4, 6), QStringLiteral("b")), qint64(0));
    m.setRange(CompactMap<int, QString>::Range(10, 12), QStringLiteral("a"));
    QCOMPARE(m.value(5), QStringLiteral("b"));
    QCOMPARE(m.value(11), QStringLiteral("a"));
    QCOMPARE(m.value(12), QString());
    QCOMPARE(m.count(), 12);
    QStringList ranges;
    for (auto it = m.rangesBegin(); it != m.rangesEnd(); ++it)
        ranges << QStringLiteral("%1-%2=%3").arg(it->first).arg(it->second.end).arg(it->second.value);
    // Ranks 6-9 and 10-11 hold the same value and touch, so they form one range. These ends come
    // straight from the storage and are one past the last rank.
    QCOMPARE(ranges, (QStringList{"0-4=a", "4-6=b", "6-12=a"}));

    CompactMap<int, QString> copy = m;
    copy.clear();
    QVERIFY(copy.isEmpty());
    QCOMPARE(m.count(), 12);

    // Through a base pointer the map's own clear() runs.
    IntProcessMap im(QStringLiteral("0=1,.../5=5"));
    CompactMap<int, int> *base = &im;
    base->clear();
    QCOMPARE(im.valueTotal(), qint64(0));
}

// The map as "start-end=value" items, from its ranges.
static QString listed(const IntProcessMap &m)
{
    QStringList items;
    for (auto it = m.rangesBegin(); it != m.rangesEnd(); ++it)
        items << QStringLiteral("%1-%2=%3").arg(it->first).arg(it->second.end).arg(it->second.value);
    return items.join(QLatin1Char(','));
}

// The same items from one value per member (INT_MIN: none), equal
// neighbours joined.
static QString listed(const std::vector<int> &members)
{
    QStringList items;
    for (size_t i = 0; i < members.size();) {
        size_t j = i + 1;
        while (j < members.size() && members[j] == members[i])
            ++j;
        if (members[i] != INT_MIN)
            items << QStringLiteral("%1-%2=%3").arg(i).arg(j).arg(members[i]);
        i = j;
    }
    return items.join(QLatin1Char(','));
}

// Single ranges set in random order over a large map, overlapping each
// other and what is there, with reads, copies, totals and an elision at
// random moments: the map always equals one value per member set in turn.
void TestProcessMap::outOfOrderInsertions()
{
    const int members = 3000;
    // A fixed seed repeats the same sequence in each run, so a failure can be reproduced.
    std::mt19937 random(11);
    for (int round = 0; round < 4; ++round) {
        IntProcessMap m;
        std::vector<int> expected(members, INT_MIN);
        // Every second rank gets a value. The gaps keep neighbours from joining, so each round
        // starts with 1500 separate ranges.
        for (int r = 0; r < members; r += 2) {
            m.insertRange(r, r + 1, r % 5);
            expected[size_t(r)] = r % 5;
        }
        IntProcessMap copy;
        QString copied;
        for (int step = 0; step < 4000; ++step) {
            const int from = int(random() % members);
            // Round 0 sets single ranks, the other rounds up to 30 at once. The end is limited to
            // the number of members so that the reference is not written past its end.
            const int to = std::min(members, from + 1 + int(random() % (round == 0 ? 1 : 30)));
            const int value = int(random() % 4);
            if (random() % 2)
                m.insertRange(from, to, value);
            else
                m.setRange(IntProcessMap::Range(from, to), value);
            std::fill(expected.begin() + from, expected.begin() + to, value);
            // Each kind of read comes up about once in 200 steps, so long runs of insertions
            // happen with no read in between.
            switch (random() % 200) {
            case 0:
                QCOMPARE(listed(m), listed(expected));
                break;
            case 1: {
                const int at = int(random() % members);
                // The map returns 0 where the reference has its no-value mark.
                QCOMPARE(m.value(at), expected[size_t(at)] == INT_MIN ? 0 : expected[size_t(at)]);
                break;
            }
            case 2:
                // The expected text is stored along with the copy, because the reference goes on
                // changing while the copy must not.
                copy = m;
                copied = listed(expected);
                break;
            default:
                break;
            }
        }
        if (!copied.isEmpty())
            QCOMPARE(listed(copy), copied);
        const qint64 total = std::accumulate(expected.begin(), expected.end(), qint64(0), [](qint64 sum, int v) {
            return v == INT_MIN ? sum : sum + v;
        });
        const int count = int(std::count_if(expected.begin(), expected.end(), [](int v) { return v != INT_MIN; }));
        if (round == 3) {
            // Totals given after out-of-order ranges count all of them.
            m.setElidedTotals(count + 100, total + 500, true, false);
            QCOMPARE(m.count(), count + 100);
            QCOMPARE(m.valueTotal(), total + 500);
        } else {
            QCOMPARE(m.count(), count);
            QCOMPARE(m.valueTotal(), total);
        }
        QCOMPARE(listed(m), listed(expected));
    }
}

namespace {

// A value that counts how often it is copied or moved.
struct Counted
{
    static qint64 transfers;
    int value = 0;
    Counted() = default;
    Counted(int v) : value(v) {}
    Counted(const Counted &o) : value(o.value) { ++transfers; }
    Counted(Counted &&o) noexcept : value(o.value) { ++transfers; }
    Counted &operator=(const Counted &o)
    {
        value = o.value;
        ++transfers;
        return *this;
    }
    Counted &operator=(Counted &&o) noexcept
    {
        value = o.value;
        ++transfers;
        return *this;
    }
    // Lets the map compare neighbouring values and join equal ones.
    bool operator==(const Counted &o) const { return value == o.value; }
};
qint64 Counted::transfers = 0;

} // namespace

// Single ranges set in any order cost a sort and a few passes in all, not a
// move of the ranges above each one.
void TestProcessMap::outOfOrderInsertionsMoveLittle()
{
    const int ranges = 8000;
    std::vector<int> starts;
    for (int i = 0; i < ranges; ++i)
        starts.push_back(2 * i);  // never touching: every one stays a range
    std::shuffle(starts.begin(), starts.end(), std::mt19937(3));
    CompactMap<int, Counted> m;
    Counted::transfers = 0;
    for (int s : starts)
        m.setRange(CompactMap<int, Counted>::Range(s, s + 1), Counted(s));
    // Asking for the ranges before looking at the counter matters: any sorting put off until the
    // first read is then part of the measured cost.
    QCOMPARE(int(m.rangesEnd() - m.rangesBegin()), ranges);
    // The limit is 40 transfers per range, 320000 in all. Shifting the ranges above each new one
    // would take about 16 million: 8000 insertions into 4000 ranges on average, half of them
    // above.
    QVERIFY2(Counted::transfers < 40 * qint64(ranges), qPrintable(QString::number(Counted::transfers)));
    for (int i = 0; i < ranges; i += 997)
        QCOMPARE(m.value(2 * i).value, 2 * i);
    // Rank 1 lies in a gap and yields a default-constructed value.
    QCOMPARE(m.value(1).value, 0);
}

// Counts added rank by rank, mostly rising with repeats (several threads of
// one process) and now and then a rank below, over maps that are shared or
// elided at times: the same ranges, values and totals as setting each sum.
void TestProcessMap::addToValueAtTheEnd()
{
    std::mt19937 random(5);
    for (int round = 0; round < 6; ++round) {
        IntProcessMap added;
        IntProcessMap set;
        // The last round starts with an elided map listing ranks up to 3, so additions above that
        // only affect the totals, and both maps must handle them alike.
        if (round == 5) {
            added = IntProcessMap(QStringLiteral("0-3=2,.../100=250"));
            set = added;
        }
        IntProcessMap copy;
        QString copied;
        int rank = -3;
        for (int step = 0; step < 3000; ++step) {
            // Half of the steps move up by 0 to 2, one in ten moves down by up to 39, and the rest
            // stay on the same rank.
            const unsigned pick = random() % 10;
            if (pick < 5)
                rank += int(random() % 3);
            else if (pick == 5)
                rank -= int(random() % 40);
            // Round 4 adds almost INT_MAX each time, so a second addition to a rank reaches the
            // upper limit. The others add -1, 0 or 1, which also creates values of 0.
            const int delta = round == 4 ? INT_MAX - int(random() % 3) : int(random() % 3) - 1;
            added.addToValue(rank, delta);
            // The reference adds in 64 bits and then limits the sum to the range of an int, the
            // rule addToValue() has to follow by itself.
            const qint64 sum = qint64(set.value(rank)) + delta;
            set.setValue(rank, int(std::max<qint64>(INT_MIN, std::min<qint64>(INT_MAX, sum))));
            if (random() % 100 == 0) {
                QCOMPARE(added.toString(), set.toString());
                QCOMPARE(added.valueTotal(), set.valueTotal());
                QCOMPARE(added.count(), set.count());
            }
            // The copy shares its contents with the map just before further additions, which must
            // not show up in it.
            if (round == 3 && step % 500 == 0) {
                copy = added;
                copied = copy.toString();
            }
        }
        QCOMPARE(added.toString(), set.toString());
        QCOMPARE(added.valueTotal(), set.valueTotal());
        // Outside round 3 both sides are empty.
        QCOMPARE(copy.toString(), copied);
    }
    IntProcessMap top(QStringLiteral("2147483646=1"));
    // INT_MAX cannot be a rank, as its range end would not fit into an int. The call must leave
    // the map as it is, although the rank directly follows the last one and has the same value.
    top.addToValue(INT_MAX, 1);
    QCOMPARE(top.toString(), QStringLiteral("2147483646=1"));
}

CORVETH_TEST_GUILESS_MAIN(TestProcessMap)
#include "tst_processmap.moc"
