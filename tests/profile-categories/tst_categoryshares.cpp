// Category shares of a glyph's bins over a range (empty bins skipped, the
// categories of the glyph's category information only, the covered range
// total) and the colour stops of a painted glyph column.

#include "profiler/gui/categories/categoryshares.h"
#include "profiler/gui/categories/timeglyphdatacategoryinfo.h"
#include "testmain.h"

#include <QTest>

#include <functional>

namespace {

class SharesTestPhylum : public CategoryPhylum
{
public:
    SharesTestPhylum()
        : CategoryPhylum({}, {Category("P", "p", "P", "P", "", 0), Category("Q", "q", "Q", "Q", "", 0),
                              Category("R", "r", "R", "R", "", 0)})
    {
    }
    CategoryRef p = findCategory("P");
    CategoryRef q = findCategory("Q");
    CategoryRef r = findCategory("R"); // not listed by the information below
};

const SharesTestPhylum &sharesPhylum()
{
    static const SharesTestPhylum phylum;
    return phylum;
}

// Lists P and Q (P stacked first); P red / dark red, Q blue / dark blue.
const MutableTimeGlyphDataCategoryInfo &sharesInfo()
{
    static const MutableTimeGlyphDataCategoryInfo *info = [] {
        auto *made = new MutableTimeGlyphDataCategoryInfo;
        made->setGlyphOrder({sharesPhylum().p, sharesPhylum().q});
        made->setColour(sharesPhylum().p, Qt::red);
        made->setColour(sharesPhylum().q, Qt::blue);
        return made;
    }();
    return *info;
}

// Twelve bins: 1 holds P 0.25, 2 P 0.5 and Q 1 (rescaled), 3 R 2 and 6 P 1;
// the others are not stored.
TimeGlyphBins twelveBins()
{
    const SharesTestPhylum &ph = sharesPhylum();
    TimeGlyphBins bins(12);
    bins.at(1) = TimeGlyphBin({{ph.p, 0.25f}}, 4, false);
    bins.at(2) = TimeGlyphBin({{ph.p, 0.5f}, {ph.q, 1.0f}}, 4, true);
    bins.at(3) = TimeGlyphBin({{ph.r, 2.0f}}, 4, false);
    bins.at(6) = TimeGlyphBin({{ph.p, 1.0f}}, 4, false);
    return bins;
}

QString stopsText(const QVector<GlyphColourStop> &stops)
{
    QStringList parts;
    for (const GlyphColourStop &stop : stops)
        parts << QStringLiteral("%1@%2").arg(stop.colour.name()).arg(stop.height);
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestCategoryShares : public QObject
{
    Q_OBJECT

private slots:
    void accumulate_data();
    void accumulate();
    void accumulateAddsToWhatIsThere();
    void rangeTotal();
    void colourStops();
};

void TestCategoryShares::accumulate_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<float>("p");
    QTest::addColumn<float>("q");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("rescaled");

    QTest::newRow("two bins add up") << 1 << 2 << 0.75f << 1.0f << true << true;
    QTest::newRow("last -1 is the final bin") << 0 << -1 << 1.75f << 1.0f << true << true;
    QTest::newRow("one bin") << 1 << 1 << 0.25f << 0.0f << true << false;
    QTest::newRow("unlisted categories only") << 3 << 3 << 0.0f << 0.0f << true << false;
    QTest::newRow("only empty bins") << 4 << 5 << 0.0f << 0.0f << false << false;
    QTest::newRow("empty range") << 7 << 6 << 0.0f << 0.0f << false << false;
}

void TestCategoryShares::accumulate()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(float, p);
    QFETCH(float, q);
    QFETCH(bool, listed);
    QFETCH(bool, rescaled);
    const SharesTestPhylum &ph = sharesPhylum();
    CategoryShares shares;
    CategoryShares::accumulate(shares, twelveBins(), 12, 8, &sharesInfo(), first, last);
    QCOMPARE(shares.share(ph.p), p);
    QCOMPARE(shares.share(ph.q), q);
    QCOMPARE(shares.total(), p + q);
    // Every listed category has an entry once a bin was visited; R never.
    QCOMPARE(shares.contains(ph.p), listed);
    QCOMPARE(shares.contains(ph.q), listed);
    QVERIFY(!shares.contains(ph.r));
    QCOMPARE(shares.rescaled, rescaled);
}

void TestCategoryShares::accumulateAddsToWhatIsThere()
{
    const SharesTestPhylum &ph = sharesPhylum();
    // Sums go on from the record's entries, unlisted ones kept, bin by bin
    // in single precision: 1e8 + 4 × 1 stays 1e8 where 1e8 + 4 would not.
    TimeGlyphBins bins(4);
    for (int b = 0; b < 4; ++b)
        bins.at(b) = TimeGlyphBin({{ph.p, 1.0f}}, 4, false);
    CategoryShares shares;
    shares.add(ph.p, 1e8f);
    shares.add(ph.r, 3.0f);
    CategoryShares::accumulate(shares, bins, 4, 16, &sharesInfo(), 0, -1);
    QCOMPARE(shares.share(ph.p), 1e8f);
    QCOMPARE(shares.share(ph.r), 3.0f);
    QVERIFY(shares.contains(ph.q));
    CategoryShares::accumulate(shares, twelveBins(), 12, 8, &sharesInfo(), 1, 2);
    QCOMPARE(shares.share(ph.q), 1.0f);
    QVERIFY(shares.rescaled);
    // The entries stay in reference order.
    for (int k = 1; k < shares.entries().size(); ++k)
        QVERIFY(std::less<CategoryRef>()(shares.entries().at(k - 1).first, shares.entries().at(k).first));
}

void TestCategoryShares::rangeTotal()
{
    CategoryShares shares;
    float covered = -1;
    CategoryShares::accumulate(shares, twelveBins(), 12, 8, &sharesInfo(), 4, 6, &covered);
    QCOMPARE(covered, 2.0f);
    CategoryShares::accumulate(shares, twelveBins(), 12, 8, &sharesInfo(), 0, -1, &covered);
    QCOMPARE(covered, 8.0f);
    // A glyph without bins covers nothing rather than a NaN.
    CategoryShares::accumulate(shares, TimeGlyphBins(0), 0, 8, &sharesInfo(), 0, -1, &covered);
    QCOMPARE(covered, 0.0f);
}

void TestCategoryShares::colourStops()
{
    const SharesTestPhylum &ph = sharesPhylum();
    CategoryShares shares;
    shares.add(ph.p, 1);
    shares.add(ph.q, 2);
    QVector<GlyphColourStop> stops{GlyphColourStop{Qt::green, 99}};

    shares.colourStops(stops, 40, 4, &sharesInfo());
    QCOMPARE(stopsText(stops), QStringLiteral("#ff0000@10 #0000ff@30"));

    // Shares above the total are clipped to the column's height.
    shares.add(ph.q, 5);
    const GlyphColourStop *storage = stops.constData();
    shares.colourStops(stops, 40, 4, &sharesInfo());
    QCOMPARE(stopsText(stops), QStringLiteral("#ff0000@10 #0000ff@40"));
    QCOMPARE(stops.constData(), storage); // reused, not reallocated

    // A total of 0 gives stops of height 0; no height gives no stops.
    shares.colourStops(stops, 40, 0, &sharesInfo());
    QCOMPARE(stopsText(stops), QStringLiteral("#ff0000@0 #0000ff@0"));
    shares.colourStops(stops, 0, 4, &sharesInfo());
    QVERIFY(stops.isEmpty());

    // Shares of a rescaled bin take the rescaled colours (none set here).
    shares.rescaled = true;
    shares.colourStops(stops, 40, 4, &sharesInfo());
    QCOMPARE(stops.size(), 2);
    QVERIFY(!stops.at(0).colour.isValid());

    // Nothing summed: one stop of height 0 per listed category.
    CategoryShares none;
    none.colourStops(stops, 40, 8, &sharesInfo());
    QCOMPARE(stopsText(stops), QStringLiteral("#ff0000@0 #0000ff@0"));
}

CORVETH_TEST_GUILESS_MAIN(TestCategoryShares)
#include "tst_categoryshares.moc"
