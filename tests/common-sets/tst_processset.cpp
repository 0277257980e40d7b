/*
 * Checks a set of integer ranks kept as half-open ranges, together with the optional text trailer
 * that carries a total for members that are counted but not listed. Most table-driven tests are
 * pairs: a function ending in _data fills rows, and Qt Test runs the function of the same name
 * once per row. Results are mostly compared as text, through toString() or through describe(),
 * which also shows the counts and trailer flags. Later tests cover edits, set algebra, the limits
 * of int, copies that must stay independent, stream and meta-type use, queued signals, and a
 * randomised comparison with one flag per rank.
 */
#include "common/processset.h"
#include "testmain.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDataStream>
#include <QObject>
#include <QSignalSpy>
#include <QTest>
#include <QVariant>

#include <climits>
#include <functional>
#include <random>
#include <vector>

// Describes the ranges and bookkeeping of a set in one line so that table
// rows can compare everything at once.
static QString describe(const ProcessSet &s)
{
    // Three fixed positions hold the flags, with a dash for one that is off: T for a trailer, E
    // for elided members, L for a total that is a lower bound. "TE-" is thus an exact total with
    // elision.
    QString bits;
    bits += s.hasElidedTotal() ? QLatin1Char('T') : QLatin1Char('-');
    bits += s.isElided() ? QLatin1Char('E') : QLatin1Char('-');
    bits += s.isTotalLowerBound() ? QLatin1Char('L') : QLatin1Char('-');
    QStringList ranges;
    // The pairs are half-open, so the text "0-3" shows up here as [0,4).
    for (auto it = s.rangesBegin(); it != s.rangesEnd(); ++it)
        ranges << QStringLiteral("[%1,%2)").arg(it->first).arg(it->second);
    // With no ranges the first placeholder becomes empty and the result starts with a space, which
    // the rows for such sets must include: " count=500 elided=500 TE-".
    return QStringLiteral("%1 count=%2 elided=%3 %4")
        .arg(ranges.join(QLatin1Char(' ')))
        .arg(s.count())
        .arg(s.elidedCount())
        .arg(bits);
}

// The two signals spell their argument type differently on purpose. moc records the names as
// written, and string-based connections look them up, so making both alike would lose half of
// queuedSignalUnderBothNames(). Having Q_OBJECT in a .cpp file is also why the generated .moc is
// included at the end.
class SetEmitter : public QObject
{
    Q_OBJECT
signals:
    void ranks(const ProcessRankSet &set);
    void plain(const ProcessSet &set);
};

// Keeps the latest set delivered to each slot. Both members start empty, so an empty one shows
// that nothing has arrived yet.
class SetReceiver : public QObject
{
    Q_OBJECT
public:
    ProcessSet ranksSeen;
    ProcessSet plainSeen;
public slots:
    void takeRanks(const ProcessRankSet &set) { ranksSeen = set; }
    void takePlain(const ProcessSet &set) { plainSeen = set; }
};

// Qt Test finds the tests through the meta-object: private slots are run as test functions, and a
// slot ending in _data supplies rows to its partner. A new test must therefore be declared in this
// section to run.
class TestProcessSet : public QObject
{
    Q_OBJECT

private slots:
    void machineForm_data();
    void machineForm();
    void plainList_data();
    void plainList();
    void machineFormErrors_data();
    void machineFormErrors();
    void parseStringAddsToExistingSet();

    void insertAndRemove_data();
    void insertAndRemove();
    void membership();
    void algebra();
    void uniteElided();
    void rangeCap();
    void clearKeepsTrailer();
    void remapRanks();
    void iterators();
    void ranksNearIntLimits();

    void copyOnWrite();
    void outOfOrderAdditions();
    void dataStreamRoundTrip_data();
    void dataStreamRoundTrip();
    void dataStreamRejectsMalformedText();
    void metaTypeNames();
    void queuedSignalUnderBothNames();
};

// "written" is what toString() gives back, "state" is the describe() line, and the last two
// columns are toDisplayString() with and without the total.
void TestProcessSet::machineForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("displayNoTotal");

    QTest::newRow("plain") << "0-3,7,9-12" << "0-3,7,9-12"
                           << "[0,4) [7,8) [9,13) count=9 elided=0 ---"
                           << "0-3,7,9-12" << "0-3,7,9-12";
    // Ranges that merely touch are joined whatever their order: [3,4), [0,3) and [4,7) become
    // [0,7).
    QTest::newRow("merged on read") << "3,0-2,4-6" << "0-6"
                                    << "[0,7) count=7 elided=0 ---" << "0-6" << "0-6";
    // In "-5--3" the first dash is a sign, the second separates the bounds and the third is a sign
    // again. The result [-5,-2) has three members, and -1 makes four.
    QTest::newRow("negative ranks") << "-5--3,-1" << "-5--3,-1"
                                    << "[-5,-2) [-1,0) count=4 elided=0 ---"
                                    << "-5--3,-1" << "-5--3,-1";
    // A bare slash sets the trailer flag without eliding anything. It survives in the machine form
    // but is left out of the display form.
    QTest::newRow("plain trailer") << "0-3,7,9-12,/" << "0-3,7,9-12,/"
                                   << "[0,4) [7,8) [9,13) count=9 elided=0 T--"
                                   << "0-3,7,9-12" << "0-3,7,9-12";
    QTest::newRow("plain trailer lower bound") << "0-3,7,9-12,/>" << "0-3,7,9-12,/>"
                                               << "[0,4) [7,8) [9,13) count=9 elided=0 T-L"
                                               << "0-3,7,9-12" << "0-3,7,9-12";
    // After a bare slash the count comes from the listed ranges, so the 7 is dropped and not
    // written back.
    QTest::newRow("plain trailer number ignored") << "1,/7" << "1,/"
                                                  << "[1,2) count=1 elided=0 T--" << "1" << "1";
    // The total includes the listed members: 1000 minus the 9 listed leaves 991 elided. The
    // display form of an elided set also replaces its highest listed range with the dots, so 9-12
    // disappears there.
    QTest::newRow("elided") << "0-3,7,9-12,.../1000" << "0-3,7,9-12,.../1000"
                            << "[0,4) [7,8) [9,13) count=1000 elided=991 TE-"
                            << "0-3,7,... (1000 total)" << "0-3,7,...";
    QTest::newRow("elided lower bound") << "0-3,7,9-12,.../>1000" << "0-3,7,9-12,.../>1000"
                                        << "[0,4) [7,8) [9,13) count=1000 elided=991 TEL"
                                        << "0-3,7,... (>1000 total)" << "0-3,7,...";
    // With a single listed range, replacing the highest one leaves nothing but the dots, although
    // 0-3 is still in the set.
    QTest::newRow("elided one range") << "0-3,.../40" << "0-3,.../40"
                                      << "[0,4) count=40 elided=36 TE-"
                                      << "... (40 total)" << "...";
    QTest::newRow("elided nothing listed") << ".../500" << ".../500"
                                           << " count=500 elided=500 TE-"
                                           << "... (500 total)" << "...";
    // Reading ends at the trailer. The 5 behind it is neither added nor reported as an error.
    QTest::newRow("items after trailer ignored") << ".../>1000,5" << ".../>1000"
                                                 << " count=1000 elided=1000 TEL"
                                                 << "... (>1000 total)" << "...";
    QTest::newRow("only plain trailer") << "/" << "/" << " count=0 elided=0 T--" << "" << "";
    // The elided count comes out as 0 here, so the count falls back to the one listed member and
    // the set is written with a total of 1.
    QTest::newRow("unreadable total counts as 0") << "1,.../x" << "1,.../1"
                                                  << "[1,2) count=1 elided=0 TE-" << "... (1 total)" << "...";
    // A total smaller than the listed part is kept as given, which makes the elided count
    // negative: 4 - 10 = -6. Code that uses elidedCount() cannot assume it is at least 0.
    QTest::newRow("total below listed count") << "0-9,.../4" << "0-9,.../4"
                                              << "[0,10) count=4 elided=-6 TE-"
                                              << "... (4 total)" << "...";
    // These 34 ranges all stay because the text has no trailer. Compare rangeCap(), where a set
    // that has a trailer lists at most 32.
    QTest::newRow("more than 32 ranges without trailer stay listed")
        << "0,2,4,6,8,10,12,14,16,18,20,22,24,26,28,30,32,34,36,38,40,42,44,46,48,50,52,54,56,58,60,62,64,66"
        << "0,2,4,6,8,10,12,14,16,18,20,22,24,26,28,30,32,34,36,38,40,42,44,46,48,50,52,54,56,58,60,62,64,66"
        << "[0,1) [2,3) [4,5) [6,7) [8,9) [10,11) [12,13) [14,15) [16,17) [18,19) [20,21) [22,23) "
           "[24,25) [26,27) [28,29) [30,31) [32,33) [34,35) [36,37) [38,39) [40,41) [42,43) [44,45) "
           "[46,47) [48,49) [50,51) [52,53) [54,55) [56,57) [58,59) [60,61) [62,63) [64,65) [66,67) "
           "count=34 elided=0 ---"
        << "0,2,4,6,8,10,12,14,16,18,20,22,24,26,28,30,32,34,36,38,40,42,44,46,48,50,52,54,56,58,60,62,64,66"
        << "0,2,4,6,8,10,12,14,16,18,20,22,24,26,28,30,32,34,36,38,40,42,44,46,48,50,52,54,56,58,60,62,64,66";
}

void TestProcessSet::machineForm()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QFETCH(QString, state);
    QFETCH(QString, display);
    QFETCH(QString, displayNoTotal);

    ProcessSet s;
    // The marker text shows that a successful parse does not write to the error argument at all,
    // not even to clear it.
    QString bad = QStringLiteral("untouched");
    QVERIFY(s.parseString(text, &bad));
    QCOMPARE(bad, QStringLiteral("untouched"));
    QCOMPARE(describe(s), state);
    QCOMPARE(s.toString(), written);
    QCOMPARE(s.toDisplayString(true), display);
    QCOMPARE(s.toDisplayString(false), displayNoTotal);

    // The text constructor reads the same form, and what is written reads
    // back to the same state.
    QCOMPARE(describe(ProcessSet(text)), state);
    // An elided set with a count below 1 is exempt from reading back to the same state.
    if (s.count() >= 1 || !s.isElided())
        QCOMPARE(describe(ProcessSet(written)), state);
}

// parse() takes a strict list with no trailer. In failing rows "badItem" is the item that stopped
// the reading and "result" is what had been added before it; in passing rows "badItem" is not
// compared.
void TestProcessSet::plainList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("badItem");
    QTest::addColumn<QString>("result");

    QTest::newRow("ranges") << "0-3,7,9-12" << true << "" << "0-3,7,9-12";
    QTest::newRow("single") << "42" << true << "" << "42";
    // -2 is [-2,-1) and "-5--3" is [-5,-2). They touch at -2 and join into [-5,-1), written
    // "-5--2".
    QTest::newRow("negatives touch and merge") << "-2,-5--3" << true << "" << "-5--2";
    QTest::newRow("overlapping merge") << "0-5,3-8,9" << true << "" << "0-9";
    // Empty text is an error for parse(), while parseString() accepts it as nothing to add. An
    // empty item is reported as an empty string, so the bad item alone cannot tell failure from
    // success.
    QTest::newRow("empty text") << "" << false << "" << "";
    QTest::newRow("empty item") << "1,,2" << false << "" << "1";
    QTest::newRow("trailing comma") << "1," << false << "" << "1";
    QTest::newRow("descending range") << "4-2" << false << "4-2" << "";
    QTest::newRow("open range") << "3,5-" << false << "5-" << "3";
    QTest::newRow("dash alone") << "-" << false << "-" << "";
    QTest::newRow("letters") << "1,a,2" << false << "a" << "1";
    QTest::newRow("trailer not allowed") << "1,.../5" << false << ".../5" << "1";
    QTest::newRow("slash not allowed") << "/" << false << "/" << "";
    QTest::newRow("number too large") << "1,99999999999" << false << "99999999999" << "1";
    // A rank r is stored as [r, r+1), and for INT_MAX that end would overflow. The largest usable
    // rank is therefore INT_MAX - 1, as the row after next shows.
    QTest::newRow("int max is not a rank") << "2147483647" << false << "2147483647" << "";
    QTest::newRow("range ending at int max") << "5-2147483647" << false << "5-2147483647" << "";
    QTest::newRow("range below int max") << "2147483640-2147483646" << true << ""
                                         << "2147483640-2147483646";
}

void TestProcessSet::plainList()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, badItem);
    QFETCH(QString, result);

    ProcessSet s;
    QString bad = QStringLiteral("untouched");
    QCOMPARE(s.parse(text, &bad), ok);
    if (!ok)
        QCOMPARE(bad, badItem);
    else
        QCOMPARE(bad, QStringLiteral("untouched"));
    QCOMPARE(s.toString(), result);
    QVERIFY(!s.hasElidedTotal());
    QVERIFY(!s.isElided());
}

// parseString() stops at the first bad item and returns false, but does not undo what it has
// already added. Callers that need all or nothing must discard the set themselves, as the stream
// operator's result in dataStreamRejectsMalformedText() does.
void TestProcessSet::machineFormErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("badItem");
    QTest::addColumn<QString>("kept");

    QTest::newRow("bad item before trailer") << "0-3,x,.../100" << "x" << "0-3";
    QTest::newRow("empty item") << "1,,2" << "" << "1";
    QTest::newRow("descending") << "7,9-8" << "9-8" << "7";
    QTest::newRow("garbage suffix") << "12abc" << "12abc" << "";
    QTest::newRow("two dashes") << "1-2-3" << "1-2-3" << "";
}

void TestProcessSet::machineFormErrors()
{
    QFETCH(QString, text);
    QFETCH(QString, badItem);
    QFETCH(QString, kept);

    ProcessSet s;
    QString bad;
    QVERIFY(!s.parseString(text, &bad));
    QCOMPARE(bad, badItem);
    // What was read before the bad item stays; no trailer is applied.
    QCOMPARE(s.toString(), kept);
    QVERIFY(!s.hasElidedTotal());
    QCOMPARE(s.elidedCount(), 0);
}

// parseString() adds to the set instead of replacing its contents: 5 joined by "0-4,6" gives 0-6.
// The copy taken beforehand must not change along with it.
void TestProcessSet::parseStringAddsToExistingSet()
{
    ProcessSet s(5);
    const ProcessSet copy = s;
    QVERIFY(s.parseString(QString()));
    QCOMPARE(s.toString(), QStringLiteral("5"));
    QVERIFY(s.parseString(QStringLiteral("0-4,6")));
    QCOMPARE(s.toString(), QStringLiteral("0-6"));
    QCOMPARE(copy.toString(), QStringLiteral("5"));
}

// An operation is a sign followed directly by two bounds with a space between them. The upper
// bound is exclusive, so "+3 5" adds 3 and 4, while the ranges in the other two columns include
// both ends.
void TestProcessSet::insertAndRemove_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("operation");  // "+a-b" adds [a,b), "-a-b" removes [a,b)
    QTest::addColumn<QString>("result");

    QTest::newRow("fill gap") << "0-2,5-7" << "+3 5" << "0-7";
    QTest::newRow("add rank joins both") << "0-2,4-6" << "+3 4" << "0-6";
    QTest::newRow("touch end") << "0-2" << "+3 4" << "0-3";
    QTest::newRow("touch start") << "5-7" << "+3 5" << "3-7";
    QTest::newRow("covered") << "0-9" << "+3 5" << "0-9";
    // One addition can absorb several ranges: [0,10) covers 1, 3, 5 and 7 and leaves 20 alone.
    QTest::newRow("swallow many") << "1,3,5,7,20" << "+0 10" << "0-9,20";
    // The new range starts in the gap and ends inside [8,13), so the merged range must keep the
    // old, higher end: [4,13), written 4-12.
    QTest::newRow("overlap inside right range") << "0-1,8-12" << "+4 10" << "0-1,4-12";
    QTest::newRow("empty range") << "0-2" << "+5 5" << "0-2";
    // Bounds in the wrong order are not swapped; the call changes nothing.
    QTest::newRow("reversed range ignored") << "0-2" << "+9 5" << "0-2";
    QTest::newRow("remove middle") << "0-6" << "-3 4" << "0-2,4-6";
    QTest::newRow("remove split") << "0-9" << "-3 5" << "0-2,5-9";
    // Removing [2,7) trims the end of the first range and the start of the second: [0,4) becomes
    // [0,2) and [6,9) becomes [7,9).
    QTest::newRow("remove across ranges") << "0-3,6-8" << "-2 7" << "0-1,7-8";
    QTest::newRow("remove everything") << "0-6" << "-0 100" << "";
    QTest::newRow("remove first member") << "0-6" << "-0 1" << "1-6";
    QTest::newRow("remove last member") << "0-6" << "-6 7" << "0-5";
    QTest::newRow("remove at range start") << "0-3,6-8" << "-6 7" << "0-3,7-8";
    QTest::newRow("remove gap only") << "0-3,6-8" << "-4 6" << "0-3,6-8";
    QTest::newRow("remove whole inner range") << "0,2-3,6" << "-2 4" << "0,6";
    // The operation reads "--2147483648 0": the first dash means remove, the second belongs to the
    // number. It checks that a bound of INT_MIN works without wrapping.
    QTest::newRow("remove negatives") << "-5-5" << QString("-%1 0").arg(INT_MIN) << "0-5";
}

void TestProcessSet::insertAndRemove()
{
    QFETCH(QString, start);
    QFETCH(QString, operation);
    QFETCH(QString, result);

    ProcessSet s(start);
    // Dropping just the first character keeps the sign of a negative lower bound.
    const QStringList bounds = operation.mid(1).split(QLatin1Char(' '));
    const int from = bounds.at(0).toInt();
    const int to = bounds.at(1).toInt();
    if (operation.startsWith(QLatin1Char('+')))
        s.addRange(from, to);
    else
        s.remove(from, to);
    QCOMPARE(s.toString(), result);
}

void TestProcessSet::membership()
{
    const ProcessSet s(QStringLiteral("0-2,4-6"));
    QVERIFY(!s.contains(3));
    QVERIFY(s.contains(4));
    QVERIFY(!s.contains(-1));
    QVERIFY(s.containsRange(0, 3));
    QVERIFY(!s.containsRange(2, 5));
    // An empty range counts as contained even where its position, 9, is no member.
    QVERIFY(s.containsRange(9, 9));
    QVERIFY(s.contains(ProcessSet(QStringLiteral("1,4-6"))));
    QVERIFY(!s.contains(ProcessSet(QStringLiteral("1,3"))));
    QVERIFY(s.contains(ProcessSet()));
    QVERIFY(s.intersectsRange(2, 4));
    QVERIFY(!s.intersectsRange(3, 4));
    // An empty range also counts as intersecting, although 3 is not a member. An empty ProcessSet
    // is treated the other way round: intersects() is false for it a few lines below.
    QVERIFY(s.intersectsRange(3, 3));
    QVERIFY(s.intersects(ProcessSet(QStringLiteral("3,6"))));
    QVERIFY(!s.intersects(ProcessSet(QStringLiteral("3,7-9"))));
    QVERIFY(!s.intersects(ProcessSet()));
    QCOMPARE(s.first(), 0);
    QCOMPARE(s.last(), 6);
    QCOMPARE(s.count(), 6);

    QVERIFY(ProcessSet(5, 5).isEmpty());
    const ProcessSet empty;
    // For an empty set first() lies above last(), so a loop from first() to last() does nothing.
    // Neither value is a member.
    QVERIFY(empty.first() > empty.last());

    // Equality looks at the listed ranges only.
    ProcessSet a(QStringLiteral("0-3,.../10"));
    ProcessSet b(QStringLiteral("0-3"));
    QVERIFY(a == b);
    QVERIFY(a.count() != b.count());
    QVERIFY(ProcessSet(QStringLiteral("0-3")) != ProcessSet(QStringLiteral("0-4")));
}

void TestProcessSet::algebra()
{
    const ProcessSet a(QStringLiteral("0-9"));
    const ProcessSet b(QStringLiteral("5-20,30"));
    QCOMPARE(a.intersected(b).toString(), QStringLiteral("5-9"));
    QCOMPARE(b.intersected(a).toString(), QStringLiteral("5-9"));
    // The single range [2,14) meets three ranges: it cuts the first and last and takes the middle
    // one whole.
    QCOMPARE(ProcessSet(QStringLiteral("0-3,6-9,12-15"))
                 .intersected(ProcessSet(QStringLiteral("2-13")))
                 .toString(),
             QStringLiteral("2-3,6-9,12-13"));
    QCOMPARE(a.subtracted(b).toString(), QStringLiteral("0-4"));
    QCOMPARE(b.subtracted(a).toString(), QStringLiteral("10-20,30"));
    QCOMPARE(a.united(b).toString(), QStringLiteral("0-20,30"));
    QCOMPARE(a.toString(), QStringLiteral("0-9"));
    QCOMPARE(b.toString(), QStringLiteral("5-20,30"));

    // The intersection is plain; the difference keeps this set's trailer.
    const ProcessSet elided(QStringLiteral("0-3,7,.../100"));
    const ProcessSet meet = elided.intersected(a);
    QCOMPARE(meet.toString(), QStringLiteral("0-3,7"));
    QVERIFY(!meet.hasElidedTotal());
    // Removing the listed rank 2 lowers the total from 100 to 99. The 95 elided members are
    // untouched.
    QCOMPARE(elided.subtracted(ProcessSet(2)).toString(), QStringLiteral("0-1,3,7,.../99"));
    QCOMPARE(elided.subtracted(ProcessSet()).toString(), elided.toString());

    ProcessSet s(QStringLiteral("0-20"));
    s.subtract(ProcessSet(QStringLiteral("3,5-7,20")));
    QCOMPARE(s.toString(), QStringLiteral("0-2,4,8-19"));
    // The argument is the set being changed, so subtract() must not read ranges it has already
    // altered. The self-union below makes the same demand, once directly and once through a copy.
    s.subtract(s);
    QVERIFY(s.isEmpty());

    ProcessSet self(QStringLiteral("1-3"));
    self.unite(self);
    QCOMPARE(self.toString(), QStringLiteral("1-3"));
    ProcessSet shared = self;
    self.unite(shared);
    QCOMPARE(self.toString(), QStringLiteral("1-3"));
}

void TestProcessSet::uniteElided()
{
    // Based on the elided set; 5 lies below its listed part, so it is new.
    ProcessSet p(5);
    // The argument is the elided side, yet it becomes the base. A member below the highest listed
    // rank, 7, would have been listed, so 5 cannot already be counted and the total grows to 101.
    p.unite(ProcessSet(QStringLiteral("0-3,7,.../100")), false);
    QCOMPARE(p.toString(), QStringLiteral("0-3,5,7,.../101"));

    // 50 lies above the listed part: neither listed nor counted.
    ProcessSet q(50);
    // 50 may or may not be among the 95 elided members. The total stays at 100 and is marked as a
    // lower bound.
    q.unite(ProcessSet(QStringLiteral("0-3,7,.../100")), false);
    QCOMPARE(q.toString(), QStringLiteral("0-3,7,.../>100"));

    // On an elided set a non-disjoint addition never changes the count.
    ProcessSet e(QStringLiteral("0-9,.../100"));
    e.add(50);
    QCOMPARE(e.count(), 100);
    QVERIFY(e.isTotalLowerBound());
    ProcessSet f(QStringLiteral("0-9,.../100"));
    // Passing true promises that the rank is not yet counted, so the total can grow and stays
    // exact. The rank itself is still not listed.
    f.add(50, true);
    QCOMPARE(f.count(), 101);
    QCOMPARE(f.toString(), QStringLiteral("0-9,.../101"));
    ProcessSet g(QStringLiteral("0-9,.../100"));
    // [8,14) overlaps the listed part and extends it to 13. Ranks 10 to 13 might have been counted
    // already, so the total stays at 100 while the elided count drops from 90 to 86.
    g.addRange(8, 14);
    QCOMPARE(g.toString(), QStringLiteral("0-13,.../>100"));

    // Disjoint parts of one reply add up, elided counts included.
    ProcessSet part1(QStringLiteral("0-3,.../10"));
    // Eight listed members and 6 + 26 elided ones give 40. The total stays exact because the
    // caller states that the two parts share nothing.
    part1.unite(ProcessSet(QStringLiteral("20-23,.../30")), true);
    QCOMPARE(part1.count(), 40);
    QVERIFY(!part1.isTotalLowerBound());

    // Of two elided sets the one with the lower listed part is the base; the
    // other's listed members above it replace counted ones.
    ProcessSet high(QStringLiteral("0-9,.../100"));
    // The base is "0-3" with 46 elided. Listing 4 to 9 moves six members out of the elided count,
    // leaving 10 listed and 40 elided. The total remains 50, now a lower bound.
    high.unite(ProcessSet(QStringLiteral("0-3,.../50")), false);
    QCOMPARE(high.toString(), QStringLiteral("0-9,.../>50"));

    // united() with a set that lists nothing is a plain copy; unite() takes
    // the other's trailer.
    const ProcessSet plainSet(QStringLiteral("1-2"));
    QCOMPARE(plainSet.united(ProcessSet(QStringLiteral("/"))).toString(), QStringLiteral("1-2"));
    ProcessSet withTrailer = plainSet;
    withTrailer.unite(ProcessSet(QStringLiteral("/")));
    QCOMPARE(withTrailer.toString(), QStringLiteral("1-2,/"));

    // Uniting into an empty set shares the other's block and trailer.
    ProcessSet empty;
    const ProcessSet trailer(QStringLiteral(".../40"));
    empty.unite(trailer);
    QCOMPARE(empty.toString(), QStringLiteral(".../40"));
}

void TestProcessSet::rangeCap()
{
    ProcessSet s;
    // This gives the empty set a plain trailer with nothing elided. Having a trailer is what makes
    // the limit of 32 listed ranges apply to the additions that follow.
    s.setElidedTotal(0, false, false);
    for (int i = 0; i < 32; ++i)
        s.add(i * 10);
    QCOMPARE(s.toString().count(QLatin1Char(',')), 32);  // 32 items and the trailer
    QVERIFY(!s.isElided());
    QCOMPARE(s.count(), 32);

    // A 33rd range moves the highest one into the count.
    s.addRange(1000, 1005);
    // The new range is itself the highest, so its five members go straight into the count: 32
    // listed + 5 elided = 37, and last() stays at 310.
    QVERIFY(s.isElided());
    QCOMPARE(s.count(), 37);
    QCOMPARE(s.elidedCount(), 5);
    QCOMPARE(s.last(), 310);
    QVERIFY(s.toString().endsWith(QStringLiteral(",310,.../37")));

    // A range added low down pushes the then highest range out.
    s.add(5, true);
    QCOMPARE(s.count(), 38);
    QCOMPARE(s.last(), 300);
    QVERIFY(s.toString().endsWith(QStringLiteral(",300,.../38")));

    // Round trip through the machine form.
    const ProcessSet back(s.toString());
    QCOMPARE(describe(back), describe(s));
}

void TestProcessSet::clearKeepsTrailer()
{
    // clear() drops the four listed members but keeps the elided ones: 40 - 4 = 36. An elided set
    // can thus be isEmpty() and still have a count above zero.
    ProcessSet s(QStringLiteral("0-3,.../40"));
    s.clear();
    QVERIFY(s.isEmpty());
    QCOMPARE(s.count(), 36);
    QCOMPARE(s.toString(), QStringLiteral(".../36"));
}

void TestProcessSet::remapRanks()
{
    ProcessSet s(QStringLiteral("0-2"));
    QMap<int, int> map;
    // Ranks without an entry in the map keep their number, so 1 and 2 stay.
    map.insert(0, 10);
    s.remapRanks(map);
    QCOMPARE(s.toString(), QStringLiteral("1-2,10"));

    ProcessSet e(QStringLiteral("0-3,.../100"));
    map.clear();
    // The mapping applies to the old ranks all at once. 0 stays, 1 becomes 50, 2 stays and 3
    // becomes 0, where it merges with the existing 0. The trailer is dropped as well, so the
    // result holds just the listed members.
    map.insert(3, 0);
    map.insert(1, 50);
    e.remapRanks(map);
    QCOMPARE(e.toString(), QStringLiteral("0,2,50"));
    QVERIFY(!e.hasElidedTotal());

    // A whole job stays one range when no member is renumbered.
    ProcessSet job(0, INT_MAX);
    map.clear();
    map.insert(7, 7);
    job.remapRanks(map);
    QCOMPARE(job.toString(), QStringLiteral("0-2147483646"));
}

void TestProcessSet::iterators()
{
    const ProcessSet s(QStringLiteral("0-3,7"));
    QList<int> members;
    for (int m : s)
        members << m;
    QCOMPARE(members, (QList<int>{0, 1, 2, 3, 7}));
    QVERIFY(s.find(5) == s.end());
    QCOMPARE(*s.find(2), 2);
    // lowerBound() gives the member itself if present, otherwise the next higher one. find() gives
    // end() for a rank that is missing.
    QCOMPARE(*s.lowerBound(5), 7);
    QCOMPARE(*s.lowerBound(3), 3);
    QVERIFY(s.lowerBound(8) == s.end());
    // Iterator differences count members, not rank values: 7 is at position 4 and 1 at position 1,
    // so the distance is 3 even though the values differ by 6.
    QCOMPARE(s.end() - s.begin(), 5);
    QCOMPARE(s.lowerBound(5) - s.find(1), 3);
    QCOMPARE(s.find(3) - s.find(1), 2);
    const ProcessSet none;
    QVERIFY(none.begin() == none.end());

    // Elided members are never visited.
    const ProcessSet elided(QStringLiteral("0-1,.../100"));
    QCOMPARE(elided.end() - elided.begin(), 2);
}

void TestProcessSet::ranksNearIntLimits()
{
    ProcessSet s;
    s.add(INT_MAX - 1);
    s.add(INT_MAX);  // cannot be a member of a half-open range
    QCOMPARE(s.toString(), QStringLiteral("2147483646"));
    QVERIFY(s.contains(INT_MAX - 1));
    QVERIFY(!s.contains(INT_MAX));
    s.remove(INT_MAX);
    QCOMPARE(s.count(), 1);

    // [0, INT_MAX) is the largest range starting at 0. It has exactly INT_MAX members, the highest
    // count an int can express.
    ProcessSet all(0, INT_MAX);
    QCOMPARE(all.count(), INT_MAX);
    QCOMPARE(all.toString(), QStringLiteral("0-2147483646"));
    QCOMPARE(ProcessSet(all.toString()).count(), INT_MAX);
    all.remove(INT_MAX - 1);
    QCOMPARE(all.last(), INT_MAX - 2);
    all.remove(0, 1);
    QCOMPARE(all.count(), INT_MAX - 2);

    // More members than an int can count saturate instead of wrapping.
    ProcessSet huge(INT_MIN, INT_MAX);
    QCOMPARE(huge.count(), INT_MAX);
    QCOMPARE(huge.toString(), QStringLiteral("-2147483648-2147483646"));
    QCOMPARE(ProcessSet(huge.toString()).toString(), huge.toString());
    huge.remove(INT_MIN, 0);
    QCOMPARE(huge.toString(), QStringLiteral("0-2147483646"));

    ProcessSet negative(QStringLiteral("-2147483648--2147483640"));
    QCOMPARE(negative.first(), INT_MIN);
    QCOMPARE(negative.count(), 9);
    QVERIFY(negative.contains(INT_MIN));
}

// Copies share their data until one is changed. Each operation in the table runs on a fresh copy,
// so a mutating method that forgets to detach shows up by name as a change in the original.
void TestProcessSet::copyOnWrite()
{
    const ProcessSet original(QStringLiteral("0-9,20,.../100"));
    const QString text = original.toString();
    typedef std::function<void(ProcessSet &)> Op;
    const QList<QPair<const char *, Op>> ops = {
        {"add", [](ProcessSet &s) { s.add(15); }},
        {"addRange", [](ProcessSet &s) { s.addRange(11, 14, true); }},
        {"remove", [](ProcessSet &s) { s.remove(3); }},
        {"removeRange", [](ProcessSet &s) { s.remove(0, 5); }},
        {"subtract", [](ProcessSet &s) { s.subtract(ProcessSet(QStringLiteral("1-2"))); }},
        {"unite", [](ProcessSet &s) { s.unite(ProcessSet(QStringLiteral("12")), true); }},
        {"clear", [](ProcessSet &s) { s.clear(); }},
        {"setElidedTotal", [](ProcessSet &s) { s.setElidedTotal(5, false, true); }},
        {"remapRanks", [](ProcessSet &s) { s.remapRanks({{0, 99}}); }},
        {"parse", [](ProcessSet &s) { s.parse(QStringLiteral("30")); }},
        {"parseString", [](ProcessSet &s) { s.parseString(QStringLiteral("30,/")); }},
        {"assign", [](ProcessSet &s) { s = ProcessSet(1); }},
    };
    for (const auto &op : ops) {
        ProcessSet copy = original;
        op.second(copy);
        if (original.toString() != text || original.count() != 100)
            QFAIL(qPrintable(QStringLiteral("%1 changed the original: %2")
                                 .arg(QLatin1String(op.first), original.toString())));
        // An operation that left its copy unchanged would prove nothing about detaching, so that
        // fails too. New entries must alter the text "0-9,20,.../100".
        if (copy.toString() == text)
            QFAIL(op.first);
    }

    // Reading does not detach: the copies still share one block, which
    // operator== notices without comparing ranges.
    ProcessSet a(QStringLiteral("1-5"));
    ProcessSet b = a;
    QVERIFY(b.contains(3));
    QVERIFY(a == b);
    b.addRange(5, 5);  // empty: no change
    b.add(9);
    QCOMPARE(a.toString(), QStringLiteral("1-5"));
    QCOMPARE(b.toString(), QStringLiteral("1-5,9"));
}

// The rows must already be in the form toString() writes, because the raw string in the stream is
// compared with them directly. Unmerged input such as "3,0-2" would fail there.
void TestProcessSet::dataStreamRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("plain") << "0-3,7,9-12";
    QTest::newRow("trailer") << "0-3,/>";
    QTest::newRow("elided") << "0-3,7,.../>1000";
    QTest::newRow("nothing listed") << ".../500";
    QTest::newRow("negatives") << "-9--3,2147483646";
}

void TestProcessSet::dataStreamRoundTrip()
{
    QFETCH(QString, text);
    const ProcessSet s(text);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The number after the set checks that reading the set consumes exactly its own bytes.
        out << s << qint32(77);
    }
    // The stream form is the machine text form as one string.
    {
        QDataStream in(bytes);
        QString raw;
        in >> raw;
        QCOMPARE(raw, text);
    }
    QDataStream in(bytes);
    // Starting with a member shows that reading from a stream replaces the contents, whereas
    // parseString() adds to them.
    ProcessSet back(QStringLiteral("99"));
    qint32 after = 0;
    in >> back >> after;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(describe(back), describe(s));
    QCOMPARE(after, qint32(77));

    // Through QVariant's stream form, by the registered type.
    QByteArray variantBytes;
    {
        QDataStream out(&variantBytes, QIODevice::WriteOnly);
        // For a custom type QVariant writes the type name and then the value, so reading it back
        // depends on the registered name and stream operators.
        out << QVariant::fromValue(s);
    }
    QDataStream vin(variantBytes);
    QVariant v;
    vin >> v;
    QCOMPARE(vin.status(), QDataStream::Ok);
    QCOMPARE(describe(v.value<ProcessSet>()), describe(s));
}

void TestProcessSet::dataStreamRejectsMalformedText()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QStringLiteral("0-3,bad,9");
    }
    QDataStream in(bytes);
    // parseString() would keep 0-3 from this text. The stream operator instead leaves the set
    // empty, losing both the part read and the earlier 5, and marks the stream as corrupt.
    ProcessSet s(QStringLiteral("5"));
    in >> s;
    QCOMPARE(in.status(), QDataStream::ReadCorruptData);
    QVERIFY(s.isEmpty());

    // A truncated stream gives an empty set too.
    QByteArray cut = bytes.left(6);
    QDataStream in2(cut);
    ProcessSet t(QStringLiteral("5"));
    in2 >> t;
    QVERIFY(in2.status() != QDataStream::Ok);
    QVERIFY(t.isEmpty());
}

// Registration can be repeated and gives the same id. The type reports itself as
// "CompactSet<int>", and the other two names resolve to that same id.
void TestProcessSet::metaTypeNames()
{
    const int id = registerProcessSetMetaTypes();
    QCOMPARE(id, qMetaTypeId<ProcessSet>());
    QCOMPARE(registerProcessSetMetaTypes(), id);
    QCOMPARE(QByteArray(QMetaType::typeName(id)), QByteArray("CompactSet<int>"));
    QCOMPARE(QMetaType::type("CompactSet<int>"), id);
    QCOMPARE(QMetaType::type("ProcessSet"), id);
    QCOMPARE(QMetaType::type("ProcessRankSet"), id);

    // The registered save operation writes the stream form.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    const ProcessSet s(QStringLiteral("1-4"));
    // save() and load() take untyped pointers, so the id must match the object behind the pointer.
    // Saving under one alias and loading under the other relies on both meaning the same type.
    QVERIFY(QMetaType::save(out, QMetaType::type("ProcessRankSet"), &s));
    QDataStream in(bytes);
    ProcessSet back;
    QVERIFY(QMetaType::load(in, QMetaType::type("ProcessSet"), &back));
    QCOMPARE(back.toString(), QStringLiteral("1-4"));
}

void TestProcessSet::queuedSignalUnderBothNames()
{
    // Connections by signature look the argument types up by name.
    SetEmitter emitter;
    SetReceiver receiver;
    // A queued connection has to copy its arguments, and with SIGNAL and SLOT it finds their types
    // by these spelled names. If a name were not registered, connect() would fail.
    QVERIFY(connect(&emitter, SIGNAL(ranks(ProcessRankSet)), &receiver,
                    SLOT(takeRanks(ProcessRankSet)), Qt::QueuedConnection));
    QVERIFY(connect(&emitter, SIGNAL(plain(ProcessSet)), &receiver,
                    SLOT(takePlain(ProcessSet)), Qt::QueuedConnection));

    emit emitter.ranks(ProcessSet(QStringLiteral("3-5,.../10")));
    emit emitter.plain(ProcessSet(QStringLiteral("8")));
    // Nothing is delivered until events are processed, which confirms that the connection really
    // is queued.
    QVERIFY(receiver.ranksSeen.isEmpty());
    // Waiting for the second signal is enough: queued calls to one receiver arrive in the order
    // they were posted, so ranksSeen has been set by then.
    QVERIFY(TestSupport::waitUntil([&] { return !receiver.plainSeen.isEmpty(); }, 5000));
    QCOMPARE(receiver.ranksSeen.toString(), QStringLiteral("3-5,.../10"));
    QCOMPARE(receiver.plainSeen.toString(), QStringLiteral("8"));

    const QVariant v = QVariant::fromValue(ProcessSet(2, 4));
    QCOMPARE(QByteArray(v.typeName()), QByteArray("CompactSet<int>"));
    QCOMPARE(v.value<ProcessRankSet>().toString(), QStringLiteral("2-3"));
}

// Ranks and ranges added in random order to a large set, with reads, copies,
// removals and a trailer at random moments: the set always holds what one
// flag per member says.
void TestProcessSet::outOfOrderAdditions()
{
    const int members = 3000;
    // The fixed seed makes the sequence the same on each run, so a failure can be repeated. Adding
    // or removing a draw changes the steps after it.
    std::mt19937 random(5);
    for (int round = 0; round < 3; ++round) {
        ProcessSet set;
        std::vector<bool> expected(members, false);
        // Taking every third rank leaves 1000 separate one-member ranges, so later additions land
        // in the middle of a long list instead of at its end.
        for (int r = 0; r < members; r += 3) {
            set.add(r);
            expected[size_t(r)] = true;
        }
        // Builds the reference set from the flags in ascending order, so it does not depend on the
        // out-of-order handling being tested.
        const auto expectedSet = [&expected] {
            ProcessSet e;
            for (int r = 0; r < int(expected.size()); ++r) {
                if (expected[size_t(r)])
                    e.add(r);
            }
            return e;
        };
        ProcessSet copy;
        QString copied;
        for (int step = 0; step < 3000; ++step) {
            const int from = int(random() % members);
            // The end is at least from + 1 and at most members, so the range is never empty and
            // stays within the flags. Round 0 adds single ranks; later rounds use lengths up to
            // 20.
            const int to = std::min(members, from + 1 + int(random() % (round == 0 ? 1 : 20)));
            // Removals occur in round 2 alone, in about a quarter of its steps.
            const bool removal = round == 2 && random() % 4 == 0;
            if (removal)
                set.remove(from, to);
            else
                set.addRange(from, to);
            std::fill(expected.begin() + from, expected.begin() + to, !removal);
            // Most steps fall through to the default, so additions can build up before something
            // reads the set. Three outcomes in 150 compare the whole text, test one rank or take a
            // copy.
            switch (random() % 150) {
            case 0:
                QCOMPARE(set.toString(), expectedSet().toString());
                break;
            case 1: {
                const int at = int(random() % members);
                QCOMPARE(set.contains(at), bool(expected[size_t(at)]));
                break;
            }
            case 2:
                // The copy is taken right after a change and its expected text is fixed now. It is
                // compared after the loop, so later changes to the original must not reach it.
                copy = set;
                copied = expectedSet().toString();
                break;
            default:
                break;
            }
        }
        // The text is still empty if no step in this round took a copy, and then there is nothing
        // to compare.
        if (!copied.isEmpty())
            QCOMPARE(copy.toString(), copied);
        const ProcessSet whole = expectedSet();
        QCOMPARE(set.count(), whole.count());
        QVERIFY(set == whole);
        // A trailer given after out-of-order additions counts all of them.
        set.setElidedTotal(whole.count() + 10, true, false);
        QCOMPARE(set.count(), whole.count() + 10);
    }
}

CORVETH_TEST_GUILESS_MAIN(TestProcessSet)
#include "tst_processset.moc"

