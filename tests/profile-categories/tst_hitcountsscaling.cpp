// Hit-count scaling of one window: the unscaled record, the sleeping
// capacity, the extension of main-thread activity in the OpenMP view and the
// claim of helper threads on the lent hits, rescaling of an overfull window;
// and the glyph bins that scaled hits are combined in.

#include "profiler/gui/categories/hitcounts.h"
#include "profiler/gui/categories/hitcountsscaling.h"
#include "profiler/gui/categories/timeglyphbin.h"
#include "testmain.h"

#include <QTest>

namespace {

// Definition order is every order: X, Y, Z plain, M main-thread activity,
// H helper-thread time, W counts sleeping samples as main-thread activity.
class ScalingTestPhylum : public CategoryPhylum
{
public:
    ScalingTestPhylum()
        : CategoryPhylum({}, {Category("X", "x", "X", "X", "", 0), Category("Y", "y", "Y", "Y", "", 0),
                              Category("Z", "z", "Z", "Z", "", 0),
                              Category("M", "m", "M", "M", "", Category::MainThreadActivity),
                              Category("H", "h", "H", "H", "", Category::HelperThreadTime),
                              Category("W", "w", "W", "W", "",
                                       Category::MainThreadActivity | Category::CountsSleepingSamples)})
    {
    }
    CategoryRef x = findCategory("X");
    CategoryRef y = findCategory("Y");
    CategoryRef z = findCategory("Z");
    CategoryRef m = findCategory("M");
    CategoryRef h = findCategory("H");
    CategoryRef w = findCategory("W");
};

const ScalingTestPhylum &scalingPhylum()
{
    static const ScalingTestPhylum phylum;
    return phylum;
}

HitCounts activeHits(const QList<QPair<CategoryRef, qint64>> &active, const QList<QPair<CategoryRef, qint64>> &sleeping = {})
{
    HitCounts counts;
    for (const auto &pair : active)
        counts.addChildHits(pair.second, 0, pair.first);
    for (const auto &pair : sleeping)
        counts.addChildHits(0, pair.second, pair.first);
    return counts;
}

HitCountsScaling scaled(const HitCounts &hits, const HitCounts &mainThreadHits, qint64 expected, qint64 cores,
                        int variant)
{
    HitCountsScaling scaling(&scalingPhylum(), 0);
    computeHitCountsScaling(&scalingPhylum(), hits, mainThreadHits, scaling, expected, cores, variant);
    return scaling;
}

TimeGlyphBin bin(CategoryRef category, float value, float total, bool rescaled = false)
{
    return TimeGlyphBin({{category, value}}, total, rescaled);
}

} // namespace

class TestHitCountsScaling : public QObject
{
    Q_OBJECT

private slots:
    void unscaledRecord();
    void sleepingCapacity();
    void windowWithoutHits();
    void overfullWindowIsRescaled();
    void mainThreadExtension();
    void helperThreadsReclaimLentHits();
    void sleepingMainThreadActivity();
    void sleepOnlyHitsGiveWayToLentHits();
    void budget();
    void glyphBinMerge();
    void glyphBinAdd();
};

void TestHitCountsScaling::unscaledRecord()
{
    const ScalingTestPhylum &p = scalingPhylum();
    const HitCountsScaling scaling(&p, 16);
    QCOMPARE(scaling.activeHitsScaleFactor.size(), 6);
    QCOMPARE(scaling.sleepingHitScaleFactor.size(), 6);
    QCOMPARE(scaling.activeFactor(p.h), 1.0);
    QCOMPARE(scaling.sleepingFactor(p.w), 1.0);
    QCOMPARE(scaling.maxHits, qint64(16));
    QVERIFY(!scaling.rescaling);
    QCOMPARE(scaling.phylum, &p);
    // A category of no phylum, and null, have factor 0.
    QCOMPARE(scaling.activeFactor(nullptr), 0.0);
}

void TestHitCountsScaling::sleepingCapacity()
{
    const ScalingTestPhylum &p = scalingPhylum();
    // Ten free hits for sleeping hits of 4, 8 and 5 in scaling order.
    const HitCounts hits = activeHits({}, {{p.x, 4}, {p.y, 8}, {p.z, 5}});
    const HitCountsScaling scaling = scaled(hits, HitCounts(), 10, 1, 0);
    QCOMPARE(scaling.sleepingFactor(p.x), 1.0);
    QCOMPARE(scaling.sleepingFactor(p.y), 0.75);
    QVERIFY(!scaling.hasSleepingFactor(p.z));
    QCOMPARE(scaling.maxHits, qint64(10));
    QVERIFY(!scaling.rescaling);

    // Active hits that fill the window leave no room for sleeping ones.
    const HitCounts full = activeHits({{p.y, 4}}, {{p.x, 2}});
    const HitCountsScaling fullScaling = scaled(full, HitCounts(), 4, 1, 0);
    QVERIFY(!fullScaling.hasSleepingFactor(p.x));
    QCOMPARE(fullScaling.activeFactor(p.y), 1.0);
}

void TestHitCountsScaling::windowWithoutHits()
{
    const ScalingTestPhylum &p = scalingPhylum();
    const HitCountsScaling scaling = scaled(HitCounts(), HitCounts(), 12, 2, 1);
    for (CategoryRef category : p.categories())
        QCOMPARE(scaling.activeFactor(category), 1.0);
    QCOMPARE(scaling.maxHits, qint64(12));
    QVERIFY(!scaling.rescaling);
}

void TestHitCountsScaling::overfullWindowIsRescaled()
{
    const ScalingTestPhylum &p = scalingPhylum();
    const HitCountsScaling scaling = scaled(activeHits({{p.x, 6}}), HitCounts(), 4, 1, 0);
    QCOMPARE(scaling.activeFactor(p.x), 1.0);
    QCOMPARE(scaling.maxHits, qint64(6));
    QVERIFY(scaling.rescaling);

    // A main-thread activity whose active hits overfill the window keeps
    // them; its sleeping hits find no room.
    const HitCounts sleepy = activeHits({{p.w, 3}}, {{p.w, 3}});
    const HitCountsScaling overfull = scaled(sleepy, HitCounts(), 2, 1, 0);
    QVERIFY(overfull.rescaling);
    QCOMPARE(overfull.maxHits, qint64(3));
}

void TestHitCountsScaling::mainThreadExtension()
{
    const ScalingTestPhylum &p = scalingPhylum();
    const HitCounts hits = activeHits({{p.m, 2}});
    // The OpenMP view lends the main-thread activity (cores - 1) times its
    // hits from the spare capacity: 2 + min(3 × 2, 6) = 8.
    const HitCountsScaling openMp = scaled(hits, HitCounts(), 8, 4, 1);
    QCOMPARE(openMp.activeFactor(p.m), 4.0);
    QCOMPARE(openMp.maxHits, qint64(8));
    QVERIFY(!openMp.rescaling);
    const HitCountsScaling threads = scaled(hits, HitCounts(), 8, 4, 0);
    QCOMPARE(threads.activeFactor(p.m), 1.0);
    QVERIFY(!threads.rescaling);
}

void TestHitCountsScaling::helperThreadsReclaimLentHits()
{
    const ScalingTestPhylum &p = scalingPhylum();
    // M (glyph order before H) is lent 6 hits; H's 4 hits are set against
    // them and take nothing.
    const HitCounts hits = activeHits({{p.m, 2}, {p.h, 4}});
    const HitCountsScaling scaling = scaled(hits, HitCounts(), 8, 4, 1);
    QCOMPARE(scaling.activeFactor(p.m), 4.0);
    QCOMPARE(scaling.activeFactor(p.h), 0.0);
    QCOMPARE(scaling.maxHits, qint64(8));
    QVERIFY(!scaling.rescaling);

    // Without the extension the helper's hits on the main thread count in
    // full and the others only from what is spare.
    const HitCounts mainHits = activeHits({{p.h, 1}});
    const HitCountsScaling threads = scaled(hits, mainHits, 8, 4, 0);
    QCOMPARE(threads.activeFactor(p.m), 1.0);
    QCOMPARE(threads.activeFactor(p.h), 1.0);
}

void TestHitCountsScaling::sleepingMainThreadActivity()
{
    const ScalingTestPhylum &p = scalingPhylum();
    // W: 2 active and 4 sleeping hits in a window of 4. Only 2 of the
    // sleeping hits fit beside the active ones; the other 2 are kept only
    // while spare capacity lasts (none here): W's hits fill the window.
    const HitCounts hits = activeHits({{p.w, 2}}, {{p.w, 4}});
    const HitCountsScaling scaling = scaled(hits, HitCounts(), 4, 1, 0);
    QCOMPARE(scaling.activeFactor(p.w) * 2 + scaling.sleepingFactor(p.w) * 4, 4.0);
    QCOMPARE(scaling.maxHits, qint64(4));
    QVERIFY(!scaling.rescaling);
}

void TestHitCountsScaling::sleepOnlyHitsGiveWayToLentHits()
{
    const ScalingTestPhylum &p = scalingPhylum();
    // The OpenMP view lends M 6 of the 8 hits; X's 4 sleeping hits (X does
    // not count them as its time) fitted beside the active hits, but are set
    // against the lent hits afterwards and keep none.
    const HitCounts hits = activeHits({{p.m, 2}}, {{p.x, 4}});
    const HitCountsScaling openMp = scaled(hits, HitCounts(), 8, 4, 1);
    QCOMPARE(openMp.activeFactor(p.m), 4.0);
    QCOMPARE(openMp.sleepingFactor(p.x), 0.0);
    QCOMPARE(openMp.maxHits, qint64(8));
    QVERIFY(!openMp.rescaling);
    // The thread view lends nothing: they keep their factor 1.
    const HitCountsScaling threads = scaled(hits, HitCounts(), 8, 4, 0);
    QCOMPARE(threads.sleepingFactor(p.x), 1.0);
    // Only the sleeping hits off the main thread count: X's 3 of them are
    // set against the 1 hit lent to M, so X keeps 2 of its 4.
    const HitCounts mainHits = activeHits({}, {{p.x, 1}});
    const HitCounts fewer = activeHits({{p.m, 1}}, {{p.x, 4}});
    const HitCountsScaling partly = scaled(fewer, mainHits, 8, 2, 1);
    // M: 1 + min(1 × 1, 7) = 2, 1 of them lent.
    QCOMPARE(partly.activeFactor(p.m), 2.0);
    QCOMPARE(partly.sleepingFactor(p.x), 0.5);
}

void TestHitCountsScaling::budget()
{
    HitBudget budget(5, 10);
    // Unpaid hits are kept out of the spare capacity and lent.
    QCOMPARE(budget.take(3, false, false, 2), 3.0);
    QCOMPARE(budget.spare, 8.0);
    QCOMPARE(budget.lent, 2.0);
    bool reclaimed = false;
    QCOMPARE(budget.reclaim(5, reclaimed), 3.0);
    QVERIFY(reclaimed);
    QCOMPARE(budget.lent, 0.0);
    QCOMPARE(budget.reclaim(5, reclaimed), 5.0);
    QVERIFY(!reclaimed);
    // A helper thread's extension leaves its own hits in the spare capacity:
    // min(4 × 2, 8 − 2) more.
    QCOMPARE(budget.take(2, true, true, 0), 2.0 + 6.0);
    QCOMPARE(budget.spare, 2.0);
    QCOMPARE(budget.total, 11.0);
}

void TestHitCountsScaling::glyphBinMerge()
{
    const ScalingTestPhylum &p = scalingPhylum();
    const TimeGlyphBin empty;
    QVERIFY(empty.empty);
    QVERIFY(TimeGlyphBin({}, 0, true).empty);

    // An empty bin changes nothing.
    TimeGlyphBin target = bin(p.x, 2, 10);
    const TimeGlyphBin before = target;
    target.merge(empty);
    QCOMPARE(target, before);

    // Into an empty bin the other is copied.
    TimeGlyphBin fresh;
    fresh.merge(before);
    QCOMPARE(fresh, before);

    // Totals 10 and 8 with values adding up to 12: total 12, rescaled.
    TimeGlyphBin a({{p.x, 5}, {p.y, 3}}, 10, false);
    a.merge(TimeGlyphBin({{p.x, 4}}, 8, false));
    QCOMPARE(a.total, 12.0f);
    QVERIFY(a.rescaled);
    QCOMPARE(a.value(p.x), 9.0f);
    QCOMPARE(a.sumOfValues(), 12.0f);

    // Within the larger total: the larger one stays, rescaled from either.
    TimeGlyphBin b = bin(p.x, 1, 10);
    b.merge(bin(p.y, 1, 4, true));
    QCOMPARE(b.total, 10.0f);
    QVERIFY(b.rescaled);
    QVERIFY(!b.empty);
}

void TestHitCountsScaling::glyphBinAdd()
{
    const ScalingTestPhylum &p = scalingPhylum();
    TimeGlyphBin totals;
    totals += bin(p.x, 2, 10);
    totals += bin(p.x, 1, 8, true);
    totals.add(bin(p.y, 4, 0));
    QCOMPARE(totals.total, 18.0f);
    QCOMPARE(totals.value(p.x), 3.0f);
    QCOMPARE(totals.value(p.y), 4.0f);
    QVERIFY(totals.rescaled);
    QVERIFY(!totals.empty);

    TimeGlyphBin nothing;
    nothing.add(TimeGlyphBin());
    QVERIFY(nothing.empty);
    QCOMPARE(nothing.total, 0.0f);
}

CORVETH_TEST_GUILESS_MAIN(TestHitCountsScaling)
#include "tst_hitcountsscaling.moc"
