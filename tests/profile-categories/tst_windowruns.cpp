// The per-window run storage: runs made and extended by at() in and out of
// window order, the hinted run search and value lookup, iteration that skips
// null values (empty glyph bins, counts without hits), the element-wise
// combination of two arrays, clear and resize, and a store of one run,
// which keeps that run in itself, through copies, moves and the changes that
// take it to two runs and back.

#include "profiler/data/windowruns.h"
#include "profiler/gui/categories/hitcounts.h"
#include "profiler/gui/categories/timeglyphbin.h"
#include "testmain.h"

#include <QTest>

#include <random>
#include <stdexcept>
#include <vector>

namespace {

using IntRuns = WindowRuns<int>;

// Every merged node keeps two stores of counts, most of them of one run.
static_assert(sizeof(HitCountsRuns) <= 40, "a store of counts takes more than 40 bytes");

// "first:v,v,v first:v" of the runs.
QString runsText(const IntRuns &runs)
{
    QStringList parts;
    for (const IntRuns::WindowRun &run : runs.runs()) {
        QStringList values;
        for (int value : run.values)
            values << QString::number(value);
        parts << QStringLiteral("%1:%2").arg(run.firstWindow).arg(values.join(QLatin1Char(',')));
    }
    return parts.join(QLatin1Char(' '));
}

// Runs at 2 (three values 12, 13, 14) and at 7 (one value 17).
IntRuns twoRuns()
{
    IntRuns runs(10);
    for (int window : {2, 3, 4})
        runs.at(window) = 10 + window;
    runs.at(7) = 17;
    return runs;
}

// A store of one run or none keeps its run in itself; only two runs or more
// take a list on the heap.
bool runListInPlace(const IntRuns &runs)
{
    if (!runs.hasRuns())
        return true;
    const auto *const list = reinterpret_cast<const char *>(&runs.runs().front());
    const auto *const self = reinterpret_cast<const char *>(&runs);
    const bool inside = list >= self && list < self + sizeof(IntRuns);
    return inside == (runs.runCount() == 1);
}

// The windows written, each with its own number, into a store of 30.
IntRuns written(const QList<int> &windows)
{
    IntRuns runs(30);
    for (int window : windows)
        runs.at(window) = window;
    return runs;
}

// The layouts a store can have: no run, one run in the store, a list.
const QList<QPair<const char *, QList<int>>> &storeLayouts()
{
    static const QList<QPair<const char *, QList<int>>> layouts{
        {"no run", {}}, {"one run", {4, 5}}, {"two runs", {4, 20}}, {"three runs", {2, 9, 25}}};
    return layouts;
}

TimeGlyphBin glyphBin(float total)
{
    return TimeGlyphBin({}, total, false);
}

} // namespace

class TestWindowRuns : public QObject
{
    Q_OBJECT

private slots:
    void atMakesAndExtendsRuns_data();
    void atMakesAndExtendsRuns();
    void atRejectsWindowsOutside();
    void extraWindowsStopAtTheNextRun();
    void findChunk_data();
    void findChunk();
    void findChunkWithHint();
    void valueAt();
    void valueAtMatchesADenseArray_data();
    void valueAtMatchesADenseArray();
    void iterationSkipsNullValues();
    void lowerBound();
    void combine();
    void clearAndResize();
    void storesCopyAndMoveWhole_data();
    void storesCopyAndMoveWhole();
    void runsMoveToTheHeapAndBack_data();
    void runsMoveToTheHeapAndBack();
    void sparseWindowsStayLinear();
};

void TestWindowRuns::atMakesAndExtendsRuns_data()
{
    QTest::addColumn<QList<int>>("windows");
    QTest::addColumn<QString>("runs");

    // Each window is written with its own number; gaps hold the empty value 0.
    QTest::newRow("one window") << QList<int>{5} << "5:5";
    QTest::newRow("next window extends") << QList<int>{5, 6} << "5:5,6";
    QTest::newRow("two past the end extends") << QList<int>{5, 6, 8} << "5:5,6,0,8";
    QTest::newRow("far window makes a run") << QList<int>{5, 6, 8, 20} << "5:5,6,0,8 20:20";
    QTest::newRow("out of order before") << QList<int>{20, 5} << "5:5 20:20";
    QTest::newRow("between two runs") << QList<int>{20, 5, 12} << "5:5 12:12 20:20";
    QTest::newRow("fills up to the next run") << QList<int>{5, 8, 6, 7} << "5:5,6,7 8:8";
    QTest::newRow("stored window is rewritten") << QList<int>{3, 3} << "3:3";
    QTest::newRow("run ending at the last window") << QList<int>{28, 29} << "28:28,29";
    QTest::newRow("window 0") << QList<int>{0, 2} << "0:0,0,2";
}

void TestWindowRuns::atMakesAndExtendsRuns()
{
    QFETCH(QList<int>, windows);
    QFETCH(QString, runs);
    IntRuns storage(30);
    for (int window : windows)
        storage.at(window) = window;
    // A run that grows up to the next one stays apart from it.
    QCOMPARE(runsText(storage), runs);
    for (int window : windows)
        QCOMPARE(storage.valueAt(window), window);
}

void TestWindowRuns::atRejectsWindowsOutside()
{
    IntRuns storage(4);
    QVERIFY_EXCEPTION_THROWN(storage.at(4), std::out_of_range);
    QVERIFY_EXCEPTION_THROWN(storage.at(-1), std::out_of_range);
    QVERIFY(!storage.hasRuns());
}

void TestWindowRuns::extraWindowsStopAtTheNextRun()
{
    IntRuns storage(20);
    storage.at(10) = 10;
    storage.at(2, 100) = 2;
    // The new run takes the extra windows up to the run at 10 only.
    QCOMPARE(runsText(storage), QStringLiteral("2:2,0,0,0,0,0,0,0 10:10"));
    storage.at(11, 100) = 11;
    // An extended run stops at the last window.
    QCOMPARE(storage.runs().back().lastWindow(), 19);
}

void TestWindowRuns::findChunk_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("hint");
    QTest::addColumn<int>("found");

    // Run positions: 0 the run at 2, 1 the run at 7, 2 the end.
    QTest::newRow("inside the first") << 3 << 0 << 0;
    QTest::newRow("gap between") << 5 << 0 << 1;
    QTest::newRow("before the first") << 1 << 2 << 0;
    QTest::newRow("after the last") << 9 << 1 << 2;
    QTest::newRow("the second") << 7 << 1 << 1;
    QTest::newRow("negative") << -1 << 2 << 0;
}

void TestWindowRuns::findChunk()
{
    QFETCH(int, window);
    QFETCH(int, hint);
    QFETCH(int, found);
    const IntRuns storage = twoRuns();
    for (int start : {0, 1, 2}) {
        int h = start;
        int f = -5;
        storage.findChunk(window, h, f);
        QCOMPARE(h, hint);
        QCOMPARE(f, found);
    }
}

void TestWindowRuns::findChunkWithHint()
{
    const IntRuns storage = twoRuns();
    int hint = 1; // the run at 7 starts after window 3: the whole list is searched
    int found = -1;
    storage.findChunk(3, hint, found);
    QCOMPARE(hint, 0);
    QCOMPARE(found, 0);

    const IntRuns empty(10);
    hint = 0;
    empty.findChunk(0, hint, found);
    QCOMPARE(hint, empty.runCount());
    QCOMPARE(found, empty.runCount());
}

void TestWindowRuns::valueAt()
{
    const IntRuns storage = twoRuns();
    for (int window : {2, 3, 4, 7})
        QCOMPARE(storage.valueAt(window), 10 + window);
    for (int window : {-1, 0, 1, 5, 6, 8, 100})
        QCOMPARE(storage.valueAt(window), 0);
    QVERIFY(storage.isStored(4));
    QVERIFY(!storage.isStored(5));

    // Adjacent runs read each from its own run.
    IntRuns adjacent(10);
    adjacent.at(5) = 5;
    for (int window : {2, 3, 4})
        adjacent.at(window) = window;
    QCOMPARE(runsText(adjacent), QStringLiteral("2:2,3,4 5:5"));
    QCOMPARE(adjacent.valueAt(4), 4);
    QCOMPARE(adjacent.valueAt(5), 5);

    const IntRuns empty(10);
    QCOMPARE(empty.valueAt(0), 0);
    QCOMPARE(empty.valueAt(-3), 0);
}

void TestWindowRuns::valueAtMatchesADenseArray_data()
{
    QTest::addColumn<int>("windows");
    QTest::addColumn<int>("longestGap");
    QTest::addColumn<int>("longestRun");
    QTest::newRow("even runs") << 5000 << 50 << 50;
    QTest::newRow("single windows") << 5000 << 4 << 1;
    QTest::newRow("uneven runs") << 5000 << 400 << 3;
    QTest::newRow("one long run") << 200 << 1 << 200;
}

void TestWindowRuns::valueAtMatchesADenseArray()
{
    // Runs laid down at random (written out of order too), read in order,
    // backwards, at random and around writes: every read agrees with a
    // plain array of all windows.
    QFETCH(int, windows);
    QFETCH(int, longestGap);
    QFETCH(int, longestRun);
    std::mt19937 random(7);
    const auto upTo = [&random](int n) { return int(random() % unsigned(n)) + 1; };
    std::vector<int> dense(std::size_t(windows), 0);
    std::vector<int> firsts;
    for (int window = upTo(longestGap); window < windows; window += upTo(longestGap) + 1) {
        firsts.push_back(window);
        const int length = std::min(upTo(longestRun), windows - window);
        for (int i = 0; i < length; ++i)
            dense[std::size_t(window + i)] = window + i + 1;
        window += length;
    }
    IntRuns storage(windows);
    std::shuffle(firsts.begin(), firsts.end(), random);
    for (int first : firsts) {
        for (int window = first; window < windows && dense[std::size_t(window)] != 0; ++window)
            storage.at(window) = dense[std::size_t(window)];
    }
    std::vector<int> order(std::size_t(windows) + 4);
    for (int i = 0; i < int(order.size()); ++i)
        order[std::size_t(i)] = i - 2;
    const auto check = [&](const char *how) {
        for (int window : order) {
            const int expected = window >= 0 && window < windows ? dense[std::size_t(window)] : 0;
            if (storage.valueAt(window) != expected)
                QFAIL(qPrintable(QStringLiteral("%1: window %2").arg(QLatin1String(how)).arg(window)));
        }
    };
    check("in order");
    std::reverse(order.begin(), order.end());
    check("backwards");
    std::shuffle(order.begin(), order.end(), random);
    check("shuffled");

    // Writes between reads move runs; the next reads still agree.
    for (int window = 0; window < windows; window += 7) {
        QCOMPARE(storage.valueAt(window), dense[std::size_t(window)]);
        dense[std::size_t(window)] = window + 1;
        storage.at(window) = window + 1;
        QCOMPARE(storage.valueAt(window), window + 1);
    }
    check("after writes");
}

void TestWindowRuns::iterationSkipsNullValues()
{
    TimeGlyphBins bins(20);
    bins.at(1) = glyphBin(4);
    bins.at(3) = glyphBin(2); // window 2 is a gap bin: stored, empty
    bins.at(4) = glyphBin(0); // constructed with no capacity: empty
    bins.at(10) = glyphBin(1);
    bins.at(12) = glyphBin(0);
    QList<int> visited;
    for (TimeGlyphBinIterator it = bins.begin(); it != bins.end(); ++it) {
        QVERIFY(!it->empty);
        visited << it.window();
    }
    QCOMPARE(visited, (QList<int>{1, 3, 10}));

    // Only empty bins: begin is end.
    TimeGlyphBins nulls(5);
    nulls.at(2) = glyphBin(0);
    QVERIFY(nulls.begin() == nulls.end());

    // Hit counts without hits are skipped too.
    HitCountsRuns counts(5);
    counts.at(1).addChildHits(0, 0, nullptr);
    counts.at(3).addChildHits(1, 0, nullptr);
    QList<int> windows;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        windows << it.window();
    QCOMPARE(windows, QList<int>{3});

    // A type with isEmpty() is skipped where it is empty; one without is not.
    WindowRuns<QList<int>> lists(5);
    lists.at(0) = {1};
    lists.at(1); // stored, empty
    lists.at(2) = {2};
    QList<int> listWindows;
    for (auto it = lists.begin(); it != lists.end(); ++it)
        listWindows << it.window();
    QCOMPARE(listWindows, (QList<int>{0, 2}));
    IntRuns ints(5);
    ints.at(0);
    ints.at(1);
    QCOMPARE(std::distance(ints.begin(), ints.end()), std::ptrdiff_t(2));
}

void TestWindowRuns::lowerBound()
{
    TimeGlyphBins bins(20);
    bins.at(1) = glyphBin(4);
    bins.at(3) = glyphBin(2);
    bins.at(10) = glyphBin(1);
    bins.at(11) = glyphBin(0);
    const struct {
        int window;
        int expected; // -1: end
    } cases[] = {{-4, 1}, {0, 1}, {1, 1}, {2, 3}, {4, 10}, {10, 10}, {11, -1}, {19, -1}};
    for (const auto &c : cases) {
        const TimeGlyphBinIterator it = bins.lowerBound(c.window);
        if (c.expected < 0)
            QVERIFY2(it == bins.end(), qPrintable(QString::number(c.window)));
        else
            QCOMPARE(it.window(), c.expected);
    }
}

void TestWindowRuns::combine()
{
    HitCountsRuns target(10);
    target.at(2).addChildHits(1, 0, nullptr);
    HitCountsRuns source(12);
    source.at(2).addChildHits(2, 1, nullptr);
    source.at(3).addChildHits(0, 0, nullptr); // no hits: skipped
    source.at(6).addChildHits(5, 0, nullptr);
    source.at(11).addChildHits(7, 0, nullptr); // beyond the target's windows
    int calls = 0;
    target.combine(source, [&calls](HitCounts &t, const HitCounts &s) {
        ++calls;
        t.add(s);
    });
    QCOMPARE(calls, 2);
    QCOMPARE(target.valueAt(2).mActiveSelfAndChildHits.count(nullptr), qint64(3));
    QCOMPARE(target.valueAt(2).mSleepingSelfAndChildHits.count(nullptr), qint64(1));
    QCOMPARE(target.valueAt(6).mActiveSelfAndChildHits.count(nullptr), qint64(5));
    QVERIFY(!target.isStored(3));
    QCOMPARE(target.storedWindowCount(), 2);
}

void TestWindowRuns::clearAndResize()
{
    IntRuns storage(20);
    for (int window : {1, 2, 8, 9, 10, 15})
        storage.at(window) = window;
    storage.resize(10);
    QCOMPARE(storage.windowCount(), 10);
    QCOMPARE(runsText(storage), QStringLiteral("1:1,2 8:8,9"));
    storage.resize(30);
    QCOMPARE(storage.windowCount(), 30);
    QCOMPARE(runsText(storage), QStringLiteral("1:1,2 8:8,9"));
    storage.at(29) = 29;
    storage.clear();
    QVERIFY(!storage.hasRuns());
    QCOMPARE(storage.windowCount(), 30);
    QCOMPARE(storage.valueAt(1), 0);
}

void TestWindowRuns::storesCopyAndMoveWhole_data()
{
    QTest::addColumn<QList<int>>("windows");
    for (const auto &layout : storeLayouts())
        QTest::newRow(layout.first) << layout.second;
}

void TestWindowRuns::storesCopyAndMoveWhole()
{
    // Each layout copied and moved into a new store and assigned over a
    // store of every layout: the result holds the source's runs, apart from
    // it, and a moved-from store is empty and can be written again.
    QFETCH(QList<int>, windows);
    const IntRuns source = written(windows);
    const QString text = runsText(source);
    // What differs from the source, empty when nothing does.
    const auto differences = [&text](const IntRuns &made) {
        QString found;
        if (runsText(made) != text)
            found += QStringLiteral(" runs ") + runsText(made);
        if (!runListInPlace(made))
            found += QStringLiteral(" a run list on the heap for one run, or in place for more");
        if (made.windowCount() != 30)
            found += QStringLiteral(" %1 windows").arg(made.windowCount());
        return found;
    };
    // A moved-from store is empty and can be written again.
    const auto emptiedDifferences = [](IntRuns &moved) {
        QString found;
        if (moved.hasRuns() || moved.valueAt(4) != 0)
            found += QStringLiteral(" runs left ") + runsText(moved);
        moved.at(7) = 7;
        if (runsText(moved) != QStringLiteral("7:7") || !runListInPlace(moved))
            found += QStringLiteral(" written again: ") + runsText(moved);
        return found;
    };
#define CHECK_SAME(made, how) QVERIFY2(differences(made).isEmpty(), qPrintable(how + differences(made)))
#define CHECK_EMPTIED(moved, how)                                                                                      \
    do {                                                                                                               \
        const QString found = emptiedDifferences(moved);                                                               \
        QVERIFY2(found.isEmpty(), qPrintable(how + found));                                                            \
    } while (false)

    IntRuns copied(source);
    CHECK_SAME(copied, QStringLiteral("copied:"));
    IntRuns taken = written(windows);
    IntRuns moved(std::move(taken));
    CHECK_SAME(moved, QStringLiteral("moved:"));
    CHECK_EMPTIED(taken, QStringLiteral("moved from:"));
    for (const auto &layout : storeLayouts()) {
        const QString over = QLatin1String(layout.first);
        IntRuns assigned = written(layout.second);
        assigned = source;
        CHECK_SAME(assigned, QStringLiteral("assigned over ") + over + QLatin1Char(':'));
        IntRuns moveAssigned = written(layout.second);
        IntRuns from = written(windows);
        moveAssigned = std::move(from);
        CHECK_SAME(moveAssigned, QStringLiteral("move-assigned over ") + over + QLatin1Char(':'));
        CHECK_EMPTIED(from, QStringLiteral("move-assigned from, over ") + over + QLatin1Char(':'));
        // Writing to the results leaves the source as it was.
        assigned.at(12) = 12;
        moveAssigned.at(12) = 12;
    }
    copied.at(12) = 12;
    moved.at(12) = 12;
    QCOMPARE(runsText(source), text);
    QCOMPARE(runsText(moved), runsText(copied));
    IntRuns self = written(windows);
    IntRuns &alias = self;
    self = alias;
    CHECK_SAME(self, QStringLiteral("assigned to itself:"));
#undef CHECK_SAME
#undef CHECK_EMPTIED
}

void TestWindowRuns::runsMoveToTheHeapAndBack_data()
{
    // Steps: a window written with its own number, "rN" resize to N, "c"
    // clear; the runs after the last step.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("runs");
    QTest::newRow("a second run before") << "10 11 3" << "3:3 10:10,11";
    QTest::newRow("a second run after") << "3 10 11" << "3:3 10:10,11";
    QTest::newRow("resize drops the second run") << "3 4 20 r10" << "3:3,4";
    QTest::newRow("resize cuts the first run") << "3 4 5 20 r5" << "3:3,4";
    QTest::newRow("resize drops both runs") << "3 20 r2" << "";
    QTest::newRow("resize drops the one run") << "8 r5 r30" << "";
    QTest::newRow("resize cuts the one run") << "3 4 5 r4" << "3:3";
    QTest::newRow("back in place, then a list again") << "3 20 r10 r30 15 25" << "3:3 15:15 25:25";
    QTest::newRow("back in place, then extended") << "3 20 r10 4 5" << "3:3,4,5";
    QTest::newRow("clear of a list") << "3 20 c 7" << "7:7";
    QTest::newRow("clear of one run") << "3 c 20 8" << "8:8 20:20";
    QTest::newRow("resize keeps every run") << "3 20 r25" << "3:3 20:20";
}

void TestWindowRuns::runsMoveToTheHeapAndBack()
{
    QFETCH(QString, steps);
    QFETCH(QString, runs);
    IntRuns storage(30);
    std::vector<int> dense(30, 0);
    // The window count lives beside the runs, in either form of the store.
    int windowCount = 30;
    for (const QString &step : steps.split(QLatin1Char(' '))) {
        if (step == QLatin1String("c")) {
            storage.clear();
            std::fill(dense.begin(), dense.end(), 0);
        } else if (step.startsWith(QLatin1Char('r'))) {
            const int count = step.mid(1).toInt();
            storage.resize(count);
            windowCount = count;
            for (int window = count; window < int(dense.size()); ++window)
                dense[std::size_t(window)] = 0;
        } else {
            const int window = step.toInt();
            storage.at(window) = window;
            dense[std::size_t(window)] = window;
        }
        QVERIFY2(runListInPlace(storage), qPrintable(step));
        QVERIFY2(storage.windowCount() == windowCount, qPrintable(step));
        QCOMPARE(int(storage.runs().size()), storage.runCount());
        for (int window = 0; window < int(dense.size()); ++window)
            QVERIFY2(storage.valueAt(window) == dense[std::size_t(window)],
                     qPrintable(QStringLiteral("after %1, window %2").arg(step).arg(window)));
    }
    QCOMPARE(runsText(storage), runs);
    QCOMPARE(storage.hasRuns(), !runs.isEmpty());
}

void TestWindowRuns::sparseWindowsStayLinear()
{
    // A node sampled in every third of 10^6 windows: one run per sampled
    // window, no storage for the others.
    const int windows = 1000000;
    IntRuns storage(windows);
    for (int window = 0; window < windows; window += 3)
        storage.at(window) = 1;
    QCOMPARE(storage.runCount(), (windows + 2) / 3);
    QCOMPARE(storage.storedWindowCount(), storage.runCount());
    // Filled in order with gaps of one window: a single run.
    IntRuns dense(windows);
    for (int window = 0; window < windows; window += 2)
        dense.at(window) = 1;
    QCOMPARE(dense.runCount(), 1);
    QCOMPARE(dense.valueAt(windows - 2), 1);
    QCOMPARE(dense.valueAt(windows - 1), 0);
}

CORVETH_TEST_GUILESS_MAIN(TestWindowRuns)
#include "tst_windowruns.moc"
