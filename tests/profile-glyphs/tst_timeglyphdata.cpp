// Time glyph values: adding glyphs (empty sides, disjoint and shared
// windows, each kind's own fields), significance against the threshold,
// rescaled bins, the per-window bin builders of the CPU, GPU and regions
// glyphs, and the round trip through QVariant and an item-data role.

#include "glyphtesting.h"
#include "profiler/data/profile/glyphs/cputimeglyphdata.h"
#include "profiler/data/profile/glyphs/gpumemorytransfertimeglyphdata.h"
#include "profiler/data/profile/glyphs/gputimeglyphdata.h"
#include "profiler/data/profile/glyphs/regionstimeglyphdata.h"
#include "profiler/gui/categories/applicationactivitycategoryphylum.h"
#include "profiler/gui/categories/categoryshares.h"
#include "profiler/gui/categories/gpumemorytransfercategoryphylum.h"
#include "profiler/gui/categories/gpustallreasoncategoryphylum.h"
#include "profiler/gui/categories/hitcounts.h"
#include "profiler/gui/categories/hitcountsscaling.h"
#include "profiler/gui/categories/regionscategoryphylum.h"
#include "profiler/gui/categories/timeglyphdatacategoryinfo.h"
#include "config/kyrconfig.h"
#include "config/orqconfig.h"
#include "testmain.h"

#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace GlyphTesting;

// Builds small glyphs with known windows, runs one operation on them, and compares the result with
// a literal, mostly as compact text from dump or binText. In that text x is the expected samples,
// n the window count, w with a number one window's bin, T the totals, the figure after the slash a
// bin's maximum, r the rescaled flag and e an empty bin. The class has no data members, so the
// slots pass nothing to each other. The one outside condition is in the settings case, which needs
// to start without a KyrConfig instance.
class TestTimeGlyphData : public QObject
{
    Q_OBJECT

private slots:
    void addIntoAndFromEmpty();
    // Qt Test pairs this slot with addMergesWindows by the _data suffix and runs the test once per
    // row. Renaming one without the other breaks the pairing; significance works the same way.
    void addMergesWindows_data();
    void addMergesWindows();
    void addOwnFields();
    void significance_data();
    void significance();
    void significanceFromTheSettings();
    void rescaledBins();
    void sharesOfARange();
    void cpuWindowBin();
    void gpuWindowBin();
    void regionsWindowFiller();
    void regionsFamily();
    void variantRoundTrip();
};

void TestTimeGlyphData::addIntoAndFromEmpty()
{
    CpuTimeGlyphData filled;
    // Windows are given by index, so 0 and 2 stay absent from the text instead of showing as zero
    // bins. The totals add up both hits and maxima here: 10 + 10 gives /20.
    fill(filled, 40, 4, {{1, bin({{app()->none, 3}}, 10)}, {3, bin({{app()->omp, 12}}, 10)}});
    filled.scope = 2;
    filled.threadKind = 5;
    filled.childSamples = 7;
    filled.selfSamples = 8;
    const QString filledDump = dump(filled);
    QCOMPARE(filledDump, QStringLiteral("x=40 n=4 w1{NONE=3 /10} w3{OMP=12 /10} T{NONE=3 OMP=12 /20}"));

    // Into an empty glyph: an exact copy, own fields included.
    CpuTimeGlyphData sum;
    sum.add(filled);
    QCOMPARE(dump(sum), filledDump);
    QCOMPARE(sum.scope, 2u);
    QCOMPARE(sum.threadKind, 5u);
    QCOMPARE(sum.childSamples, 7.0f);
    QCOMPARE(sum.selfSamples, 8.0f);

    // An empty glyph (no expected samples, null totals or no windows) adds
    // nothing.
    CpuTimeGlyphData noExpected;
    fill(noExpected, 0, 4, {{0, bin({{app()->none, 5}}, 10)}});
    CpuTimeGlyphData noWindows;
    noWindows.expectedSamples = 40;
    // Three ways to be empty: a bin but 0 expected samples, expected samples but no windows, and a
    // default glyph. The last is allocated in the list and owned by the loop, which recognises it
    // by not being one of the two locals.
    for (const CpuTimeGlyphData *empty : {&noExpected, &noWindows, new CpuTimeGlyphData}) {
        sum.add(*empty);
        QCOMPARE(dump(sum), filledDump);
        // The glyph's own fields must survive as well, since dump does not print them.
        QCOMPARE(sum.childSamples, 7.0f);
        if (empty != &noExpected && empty != &noWindows)
            delete empty;
    }
    QVERIFY(noExpected.isEmpty());
    QVERIFY(noWindows.isEmpty());
    QVERIFY(!filled.isEmpty());
}

void TestTimeGlyphData::addMergesWindows_data()
{
    // The row values are streamed in the order in which these columns are added, so the text comes
    // before the two start windows.
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("left");
    // The totals take the larger maximum of the two glyphs, not the sum: the left has 4 + 4 = 8,
    // the right 5 + 5 = 10, so every row ends in /10. The merged hits 4 + 6 = 10 just fit, which
    // is why no row expects the rescaled flag on T.
    QTest::addColumn<int>("right");
    // Left: windows 0-1; right by case. Windows 3, 4 and 5 of the right
    // glyph fall in a gap, next to a run and after the last run.
    QTest::newRow("disjoint") << QStringLiteral("x=100 n=10 w0{NONE=2 /4} w1{NONE=2 /4} w6{OMP=3 /5} w7{OMP=3 /5} "
                                                "T{NONE=4 OMP=6 /10}")
                              << 0 << 6;
    QTest::newRow("adjacent") << QStringLiteral("x=100 n=10 w0{NONE=2 /4} w1{NONE=2 /4} w2{OMP=3 /5} w3{OMP=3 /5} "
                                                "T{NONE=4 OMP=6 /10}")
                              << 0 << 2;
    // Same windows: per-category sums; 2 + 3 fits the larger maximum 5.
    QTest::newRow("shared") << QStringLiteral("x=100 n=10 w0{NONE=2 OMP=3 /5} w1{NONE=2 OMP=3 /5} "
                                              "T{NONE=4 OMP=6 /10}")
                            << 0 << 0;
    // Overlapping by one window; the second window of the right glyph
    // extends past the left run.
    QTest::newRow("overlap") << QStringLiteral("x=100 n=10 w0{NONE=2 /4} w1{NONE=2 OMP=3 /5} w2{OMP=3 /5} "
                                               "T{NONE=4 OMP=6 /10}")
                             << 0 << 1;
    // Here the whole right run, windows 1 and 2, goes in front of the left run at 5 and 6. The
    // merged windows must still come out in ascending order.
    QTest::newRow("right before left")
        << QStringLiteral("x=100 n=10 w1{OMP=3 /5} w2{OMP=3 /5} w5{NONE=2 /4} w6{NONE=2 /4} T{NONE=4 OMP=6 /10}")
        << 5 << 1;
}

void TestTimeGlyphData::addMergesWindows()
{
    // The left glyph covers windows left and left + 1 with 2 hits of 4, the right glyph windows
    // right and right + 1 with 3 hits of 5. Different categories and maxima make it visible in the
    // text which side a value came from.
    QFETCH(QString, expected);
    QFETCH(int, left);
    QFETCH(int, right);
    CpuTimeGlyphData a;
    fill(a, 100, 10, {{left, bin({{app()->none, 2}}, 4)}, {left + 1, bin({{app()->none, 2}}, 4)}});
    CpuTimeGlyphData b;
    // The right glyph's expected samples and window count never win.
    fill(b, 999, 12, {{right, bin({{app()->omp, 3}}, 5)}, {right + 1, bin({{app()->omp, 3}}, 5)}});
    a.add(b);
    QCOMPARE(dump(a), expected);
}

void TestTimeGlyphData::addOwnFields()
{
    // Bins of one window whose sum exceeds both maxima: the bin is raised to
    // the sum and counts as rescaled; so is the totals bin.
    CpuTimeGlyphData a;
    // Window 0 gets 6 + 4 = 10 hits, while the larger maximum is only 8, so the maximum becomes 10
    // and r is set. With a sum of up to 8 the maximum would stay 8 and the flag clear.
    fill(a, 20, 2, {{0, bin({{app()->none, 6}}, 8)}});
    a.threadKind = 1;
    a.scope = 1;
    a.childSamples = 1;
    a.selfSamples = 2;
    CpuTimeGlyphData b;
    fill(b, 30, 2, {{0, bin({{app()->none, 4}}, 5)}});
    b.threadKind = 2;
    b.scope = 2;
    b.childSamples = 10;
    b.selfSamples = 20;
    a.add(b);
    QCOMPARE(dump(a), QStringLiteral("x=20 n=2 w0{NONE=10 /10 r} T{NONE=10 /10 r}"));
    // Two different thread kinds collapse to 0, while the scope keeps the value of the glyph added
    // to. Only the sample counters are summed: 1 + 10 and 2 + 20.
    QCOMPARE(a.threadKind, 0u);
    QCOMPARE(a.scope, 1u);
    QCOMPARE(a.childSamples, 11.0f);
    QCOMPARE(a.selfSamples, 22.0f);
    QCOMPARE(a.rescaledBinCount(), 1);

    // GPU glyphs sum their bin capacity, also into an empty glyph; the warp
    // flag stays.
    GpuTimeGlyphData gpu(false);
    GpuTimeGlyphData other;
    QVERIFY(other.hasWarpStalls);
    other.binCapacity = 4;
    fill(other, 8, 2, {{1, bin({{GpuStallReasonCategoryPhylum::instance()->categoryForReason(GpuStallSync), 1}}, 4)}});
    // The first add meets an empty glyph and the second a filled one, so both paths are covered.
    // The capacity grows 0, 4, 8, but the bin's maximum stays 4 because 1 + 1 = 2 hits still fit
    // it.
    gpu.add(other);
    gpu.add(other);
    QCOMPARE(gpu.binCapacity, qint64(8));
    // The false passed to the constructor holds even though the first add copied windows from a
    // glyph whose flag is true.
    QVERIFY(!gpu.hasWarpStalls);
    QCOMPARE(dump(gpu), QStringLiteral("x=8 n=2 w1{SYNC=2 /4} T{SYNC=2 /4}"));

    // Memory-transfer glyphs use the base add.
    GpuMemoryTransferTimeGlyphData transfer;
    GpuMemoryTransferTimeGlyphData transferOther;
    const CategoryRef memory = GpuMemoryTransferCategoryPhylum::instance()->categories().value(0);
    fill(transferOther, 2000, 1, {{0, bin({{memory, 30}}, 2000)}});
    transfer.add(transferOther);
    transfer.add(transferOther);
    // Both glyphs have the same maximum, so 30 + 30 = 60 hits stay under an unchanged 2000 and the
    // expected samples are not doubled.
    QCOMPARE(dump(transfer), QStringLiteral("x=2000 n=1 w0{MEMORY_TRANSFER=60 /2000} T{MEMORY_TRANSFER=60 /2000}"));
}

void TestTimeGlyphData::significance_data()
{
    QTest::addColumn<qint64>("expectedSamples");
    QTest::addColumn<float>("hits");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<bool>("insignificant");
    QTest::newRow("below") << qint64(100) << 4.0f << 0.05 << true;
    // The comparison is strict: a share of 5 in 100 equals 0.05 and is still significant, while 4
    // in 100 falls below it.
    QTest::newRow("at the threshold") << qint64(100) << 5.0f << 0.05 << false;
    QTest::newRow("above") << qint64(100) << 6.0f << 0.05 << false;
    // Clamping decides the next two rows. With -1 taken as 0, a share of 0.005 is not below the
    // threshold; with 7 taken as 1, a share of 0.99 is.
    QTest::newRow("threshold below 0 counts as 0") << qint64(100) << 0.5f << -1.0 << false;
    QTest::newRow("threshold above 1 counts as 1") << qint64(100) << 99.0f << 7.0 << true;
    // Without expected samples there is no share to judge, so the glyph is not called
    // insignificant, although its one hit is far below 0.5 of the bin's maximum of 100.
    QTest::newRow("no expected samples") << qint64(0) << 1.0f << 0.5 << false;
    // Null totals are insignificant even at threshold 0, where a plain comparison of 0 with 0
    // would say otherwise.
    QTest::newRow("null totals") << qint64(100) << 0.0f << 0.0 << true;
}

void TestTimeGlyphData::significance()
{
    QFETCH(qint64, expectedSamples);
    QFETCH(float, hits);
    QFETCH(double, threshold);
    QFETCH(bool, insignificant);
    CpuTimeGlyphData glyph;
    // A row with 0 hits leaves the glyph without windows and sets only the expected samples, so
    // the totals stay null instead of becoming a bin of zero hits.
    if (hits > 0)
        fill(glyph, expectedSamples, 1, {{0, bin({{app()->none, hits}}, 100)}});
    else
        glyph.expectedSamples = expectedSamples;
    QCOMPARE(glyph.isInsignificant(threshold), insignificant);
}

void TestTimeGlyphData::significanceFromTheSettings()
{
    // A share of 0.5 %: insignificant under the default threshold of 1 %,
    // also without any settings object.
    CpuTimeGlyphData glyph;
    fill(glyph, 1000, 1, {{0, bin({{app()->none, 5}}, 1000)}});
    // This has to come before the config object is created below: it proves that the next check
    // really uses the built-in default and that no earlier slot left an instance behind.
    QVERIFY(!KyrConfig::instance());
    QVERIFY(glyph.isInsignificant());

    // The config paths point into a fresh directory, so a user's real settings cannot change the
    // result. It is declared before config and therefore removed after config is destroyed.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    KyrConfig config(dir.filePath(QStringLiteral("system.config")), dir.filePath(QStringLiteral("user.config")));
    QVERIFY(glyph.isInsignificant());
    // The glyph's share is 5 / 1000 = 0.005. It is above 0.004 and below 0.2, so the answer flips
    // twice on the same glyph, which shows that the threshold is read at each call and not stored
    // in the glyph.
    config.orqConfig()->readConfigValue(QStringLiteral("orq postprocessing"),
                                        QStringLiteral("insignificant node threshold"), QStringLiteral("0.004"));
    QVERIFY(!glyph.isInsignificant());
    config.orqConfig()->readConfigValue(QStringLiteral("orq postprocessing"),
                                        QStringLiteral("insignificant node threshold"), QStringLiteral("0.2"));
    QVERIFY(glyph.isInsignificant());
}

void TestTimeGlyphData::rescaledBins()
{
    CpuTimeGlyphData glyph;
    // Rescaled with samples, rescaled without samples, not rescaled.
    fill(glyph, 30, 3,
         {{0, bin({{app()->none, 12}}, 12, true)}, {1, bin({{app()->none, 0}}, 10, true)},
          {2, bin({{app()->none, 3}}, 10)}});
    // Only window 0 counts, because window 1 has the flag but no hits and window 2 has hits but no
    // flag. The flag on the totals is separate from this count.
    QCOMPARE(glyph.rescaledBinCount(), 1);
    QVERIFY(glyph.totals.rescaled);
}

void TestTimeGlyphData::sharesOfARange()
{
    CpuTimeGlyphData glyph;
    fill(glyph, 8, 12, {{2, bin({{app()->none, 0.25f}}, 1)}, {3, bin({{app()->none, 0.5f}}, 1, true)},
                        {9, bin({{app()->omp, 1}}, 1)}});
    CategoryShares shares;
    // The start value of -1 is no possible result, so a call that failed to write the covered
    // amount would be noticed.
    float covered = -1;
    // Both ends of the range are included: windows 2 and 3 give 0.25 + 0.5 = 0.75, and window 9
    // lies outside. The covered amount is the range's part of the expected samples, 3 of 12
    // windows times 8 = 2, so window 1 counts although it has no bin. The rescaled flag comes from
    // window 3.
    accumulateCategoryShares(shares, glyph, 1, 3, &covered);
    QCOMPARE(covered, 2.0f);
    QCOMPARE(shares.share(app()->none), 0.75f);
    QCOMPARE(shares.share(app()->omp), 0.0f);
    QVERIFY(shares.rescaled);

    CategoryShares whole;
    // An end of -1 means up to the last window. The result is then all 8 expected samples, not the
    // sum 3 of the bins' maxima, and the shares add up to 0.25 + 0.5 + 1 = 1.75.
    accumulateCategoryShares(whole, glyph, 0, -1, &covered);
    QCOMPARE(covered, 8.0f);
    QCOMPARE(whole.total(), 1.75f);
}

void TestTimeGlyphData::cpuWindowBin()
{
    HitCounts counts;
    // 6 active hits of which 2 are the node's own, 4 sleeping of which 1 own.
    counts.addHits(6, 4, 2, 1, app()->none);
    HitCountsScaling scaling(app(), 8);

    // With true the bin takes all hits, with false only the node's own. Sleeping hits added under
    // NONE move to the category UNSPECIFIED_SLEEPING. The maximum stays at the 8 of the scaling
    // although 6 + 4 = 10 exceeds it; unlike add, windowBin neither raises it nor sets the flag.
    QCOMPARE(binText(CpuTimeGlyphData::windowBin(counts, scaling, true)),
             QStringLiteral("{NONE=6 UNSPECIFIED_SLEEPING=4 /8}"));
    QCOMPARE(binText(CpuTimeGlyphData::windowBin(counts, scaling, false)),
             QStringLiteral("{NONE=2 UNSPECIFIED_SLEEPING=1 /8}"));

    // A window without expected cores or without counts: a null bin that
    // keeps the window's rescaled flag.
    HitCountsScaling noCores(app(), 0);
    noCores.rescaling = true;
    // A null bin drops the hits too, so the 6 and 4 from above do not appear; only the flag is
    // taken over from the scaling.
    QCOMPARE(binText(CpuTimeGlyphData::windowBin(counts, noCores, true)), QStringLiteral("{ /0 r e}"));
    HitCounts zero;
    zero.addHits(0, 0, 0, 0, app()->none);
    QCOMPARE(binText(CpuTimeGlyphData::windowBin(zero, scaling, true)), QStringLiteral("{ /0 e}"));
}

void TestTimeGlyphData::gpuWindowBin()
{
    GpuTimeGlyphData glyph;
    glyph.binCapacity = 16;
    // No weights give a null bin even with a capacity of 16, so the total is 0 and not 16.
    QCOMPARE(binText(glyph.windowBin({})), QStringLiteral("{ /0 e}"));
    const QMap<GpuProfilerStallReason, double> weights{{GpuStallSync, 2.5}, {GpuStallMemDep, 1}};
    const TimeGlyphBin value = glyph.windowBin(weights);
    const GpuStallReasonCategoryPhylum *reasons = GpuStallReasonCategoryPhylum::instance();
    QCOMPARE(value.value(reasons->categoryForReason(GpuStallSync)), 2.5f);
    QCOMPARE(value.value(reasons->categoryForReason(GpuStallMemDep)), 1.0f);
    QCOMPARE(value.values.size(), 2);
    // The total is the bin's capacity, not the sum of the weights, which would be 2.5 + 1 = 3.5.
    QCOMPARE(value.total, 16.0f);
    QVERIFY(!value.empty && !value.rescaled);
    // A capacity of 0 gives an empty bin although the same weights are passed.
    glyph.binCapacity = 0;
    QVERIFY(glyph.windowBin(weights).empty);
}

// The function under test has the same name as this slot, so the calls need the leading scope
// operator; without it the name would resolve to the slot, which takes no arguments.
void TestTimeGlyphData::regionsWindowFiller()
{
    // Held for the whole function, because the scalings receive only the raw pointer.
    const RegionsCategoryPhylumPtr phylum = regions({QStringLiteral("solve"), QStringLiteral("setup")});
    const CategoryRef solve = phylum->categoryForLabel(QStringLiteral("solve"));
    HitCountsScaling scaling(phylum.data(), 10);

    // The filler writes into a bin supplied by the caller. Counts without hits, and a scaling
    // without expected cores, must leave that bin as it was.
    TimeGlyphBin untouched;
    HitCounts zero;
    zero.addChildHits(0, 0, solve);
    ::regionsWindowFiller(untouched, zero, scaling);
    QCOMPARE(binText(untouched), QStringLiteral("{ /0 e}"));

    HitCounts counts;
    counts.addChildHits(3, 2, solve);
    ::regionsWindowFiller(untouched, counts, HitCountsScaling(phylum.data(), 0));
    QCOMPARE(binText(untouched), QStringLiteral("{ /0 e}"));

    // Sleeping hits count as the region's time; the bin is merged in.
    TimeGlyphBin filled = bin({{solve, 1}}, 10);
    ::regionsWindowFiller(filled, counts, scaling);
    // The 1 already in the bin plus 3 active and 2 sleeping hits make 6. Both sides have a maximum
    // of 10, and it stays 10.
    QCOMPARE(binText(filled), QStringLiteral("{solve=6 /10}"));
}

void TestTimeGlyphData::regionsFamily()
{
    // Without a family there is nothing to look up categories in, so the accessors return null and
    // the texts are empty.
    RegionsTimeGlyphData none;
    QVERIFY(!none.phylum());
    QVERIFY(!none.categoryInfo());
    QCOMPARE(none.tooltip(nullptr, TimeGlyphSiteLine), QString());
    QCOMPARE(none.shareSummary(true), QString());

    // Two families with the same label, held through separate pointers. The comparisons below look
    // at the pointers, so an equal label is not enough to pass.
    const RegionsCategoryPhylumPtr first = regions({QStringLiteral("a")});
    const RegionsCategoryPhylumPtr second = regions({QStringLiteral("a")});
    RegionsTimeGlyphData withFamily(first);
    fill(withFamily, 10, 1, {{0, bin({{first->categoryForLabel(QStringLiteral("a")), 2}}, 10)}});
    withFamily.scope = 2;
    QCOMPARE(withFamily.phylum(), first.data());
    QCOMPARE(withFamily.categoryInfo(), first->glyphInfo());

    // Without a family the other's is taken; with one it stays.
    none.add(withFamily);
    QCOMPARE(none.regionsPhylum, first);
    // The scope is not taken over even though the target was empty, unlike the CPU glyph, which
    // copies it in that case.
    QCOMPARE(none.scope, 0u);
    RegionsTimeGlyphData other(second);
    other.add(withFamily);
    QCOMPARE(other.regionsPhylum, second);

    QString text;
    QDebug(&text) << withFamily;
    // Trimmed because the automatic spacing of QDebug may leave a blank at the end.
    QCOMPARE(text.trimmed(), QStringLiteral("RegionsTimeGlyphData(10,2)"));

    // A heap copy shares the family.
    const std::unique_ptr<TimeGlyphData> copy(withFamily.clone());
    QVERIFY(dynamic_cast<RegionsTimeGlyphData *>(copy.get()));
    QCOMPARE(static_cast<RegionsTimeGlyphData *>(copy.get())->regionsPhylum, first);
}

void TestTimeGlyphData::variantRoundTrip()
{
    // Looks the types up by name before the first toVariant call, since making a variant can
    // register its type and would then hide a missing registration.
    for (const char *name : {"CpuTimeGlyphData", "GpuTimeGlyphData", "GpuMemoryTransferTimeGlyphData",
                             "RegionsTimeGlyphData", "CategoryRef"})
        QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);

    CpuTimeGlyphData cpu;
    fill(cpu, 40, 4, {{2, bin({{app()->ioRead, 3}}, 10)}});
    cpu.threadKind = 3;
    cpu.childSamples = 1.5f;
    GpuTimeGlyphData gpu(false);
    gpu.binCapacity = 7;
    // The family is created in place, so only the glyph and its copies keep it alive; reading it
    // back shows that the variant carries the shared pointer along.
    RegionsTimeGlyphData region(regions({QStringLiteral("r")}));
    region.scope = 1;

    QStandardItemModel model(1, 1);
    const QModelIndex index = model.index(0, 0);
    const int role = Qt::UserRole + 7;
    model.setData(index, cpu.toVariant(), role);
    // The variant must hold the concrete glyph type and not the base class, because value returns
    // a default object when the stored type does not match and cannot be converted.
    QCOMPARE(QString::fromLatin1(model.data(index, role).typeName()), QStringLiteral("CpuTimeGlyphData"));
    const CpuTimeGlyphData cpuBack = model.data(index, role).value<CpuTimeGlyphData>();
    QCOMPARE(dump(cpuBack), dump(cpu));
    QCOMPARE(cpuBack.threadKind, 3u);
    QCOMPARE(cpuBack.childSamples, 1.5f);

    // The same cell and role are overwritten each time, so the kinds replace one another and the
    // role ends up holding the regions glyph.
    model.setData(index, gpu.toVariant(), role);
    const GpuTimeGlyphData gpuBack = model.data(index, role).value<GpuTimeGlyphData>();
    QCOMPARE(gpuBack.binCapacity, qint64(7));
    QVERIFY(!gpuBack.hasWarpStalls);

    model.setData(index, region.toVariant(), role);
    const RegionsTimeGlyphData regionBack = model.data(index, role).value<RegionsTimeGlyphData>();
    QCOMPARE(regionBack.regionsPhylum, region.regionsPhylum);
    QCOMPARE(regionBack.scope, 1u);

    GpuMemoryTransferTimeGlyphData transfer;
    QCOMPARE(QString::fromLatin1(transfer.toVariant().typeName()), QStringLiteral("GpuMemoryTransferTimeGlyphData"));

    // Another type reads back as an empty glyph.
    const CpuTimeGlyphData fromOther = QVariant(42).value<CpuTimeGlyphData>();
    QVERIFY(fromOther.isEmpty());
    QCOMPARE(dump(fromOther), QStringLiteral("x=0 n=0 T{ /0 e}"));
    // The role still holds the regions glyph here, so reading it as another glyph kind also gives
    // an empty glyph instead of a partly filled one.
    QVERIFY(model.data(index, role).value<CpuTimeGlyphData>().isEmpty());

    // clone keeps the kind.
    const std::unique_ptr<TimeGlyphData> copy(cpu.clone());
    QVERIFY(dynamic_cast<CpuTimeGlyphData *>(copy.get()));
    QCOMPARE(dump(*copy), dump(cpu));
}

// The moc output is included after this line because the Q_OBJECT class is defined in a source
// file, and the generated code needs to see the full class.
CORVETH_TEST_MAIN(TestTimeGlyphData)
#include "tst_timeglyphdata.moc"
