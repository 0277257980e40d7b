// The time glyph painter: share texts, bins into pixel columns (spread and
// merged), capped and zoomed segments, the cursor with and without a bin
// range, expanded rows, pixel and bin conversion, the preferred width, and
// merged cells and tooltips (headings, escaped region names).

#include "glyphtesting.h"
#include "paintertesting.h"
#include "profiler/data/profile/glyphs/cputimeglyphdata.h"
#include "profiler/data/profile/glyphs/regionstimeglyphdata.h"
#include "profiler/gui/categories/timeglyphdatacategoryinfo.h"
#include "profiler/gui/graphs/timeglyphdelegate.h"
#include "testmain.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTextDocument>

#include <functional>

using namespace GlyphTesting;
using namespace PainterTesting;

namespace {

// Expected colours are read from the category info instead of being written as literals, so the
// tests compare the painter with the palette in force and hold when a colour changes.
QColor colourOf(CategoryRef category)
{
    return CpuTimeGlyphDataCategoryInfo::instance()->colour(category);
}

QColor glyphBackground()
{
    return CpuTimeGlyphDataCategoryInfo::instance()->backgroundColour();
}

// A CPU glyph of `bins` windows whose every bin holds one sample of
// categoryOf(window), so that the glyph has all the run's samples.
template<typename Pick>
CpuTimeGlyphData everyBin(int bins, Pick categoryOf)
{
    CpuTimeGlyphData glyph;
    // One expected sample per window and one sample in each bin make the share 100 x bins / bins =
    // 100%, whatever the number of bins.
    glyph.expectedSamples = bins;
    glyph.bins = TimeGlyphBins(bins);
    for (int window = 0; window < bins; ++window)
        glyph.bins.at(window) = bin({{categoryOf(window), 1.0f}}, 1.0f);
    // The loop writes the bins directly, so the totals are brought up to date once, after the last
    // bin is written.
    glyph.updateTotals();
    return glyph;
}

CpuTimeGlyphData computeGlyph(int bins)
{
    return everyBin(bins, [](int) { return app()->none; });
}

// A delegate whose glyph fills the whole cell.
void bare(TimeGlyphDelegate &delegate)
{
    // With both off, the glyph's column 0 is the cell's left edge, so tests with a 100-pixel cell
    // can use image columns as glyph columns without an offset.
    delegate.setShowShareText(false);
    delegate.setMarginEnabled(false);
}

// Columns of the image's row y drawn in black (the cursor).
QList<int> blackColumns(const QImage &image, int y)
{
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        // The match is exact, so a row is only suited to this if neither the category colours nor
        // the backgrounds in it are pure black.
        if (pixel(image, x, y) == QColor(Qt::black))
            columns << x;
    }
    return columns;
}

// A glyph of `bins` windows holding samples of every activity category in
// uneven shares, with gaps, rescaled bins and one bin beyond the others'
// total; `seed` varies the shares.
CpuTimeGlyphData busyGlyph(int bins, int seed)
{
    const CategoryList categories = app()->categories();
    CpuTimeGlyphData glyph;
    // The expected count varies with the seed too: 1000 bins with seed 3 expect 1000 x 11 samples.
    glyph.expectedSamples = qint64(bins) * (8 + seed % 5);
    glyph.bins = TimeGlyphBins(bins);
    for (int window = 0; window < bins; ++window) {
        // These windows keep the default bin and form the gaps. With seed 0 they are 3, 10, 17 and
        // so on.
        if ((window + seed) % 7 == 3)
            continue;
        Values values;
        float total = 0;
        for (int c = 0; c < categories.size(); ++c) {
            // One category in four is left out, a different one in each neighbouring window, so
            // the order of segments differs from column to column.
            if ((window + c + seed) % 4 == 0)
                continue;
            // Values run from 1/7 to 9/7, and most are not exact in a float, so segment heights
            // land between whole pixels and rounding is put to the test.
            const float value = float(1 + (window * 5 + 3 * c + seed) % 9) / 7.0f;
            values.insert(categories.at(c), value);
            total += value;
        }
        // Windows 5, 16, 27 and so on get a total of three quarters of their values, so their
        // categories add up to more than the bin holds.
        glyph.bins.at(window) = bin(values, window % 11 == 5 ? total * 0.75f : total, window % 13 == 0);
    }
    glyph.updateTotals();
    return glyph;
}

// The same cell painted twice from the kept images and once in place.
void compareWithInPlace(TimeGlyphDelegate &delegate, const QModelIndex &index, const QSize &size,
                        const QRect &cell, QStyle::State state)
{
    // The first call may have to create the kept image and the second can reuse it, so both ways
    // are held against the picture painted with the cache off.
    delegate.setImageCacheEnabled(true);
    const QImage first = render(delegate, index, size, cell, state);
    const QImage again = render(delegate, index, size, cell, state);
    delegate.setImageCacheEnabled(false);
    const QImage inPlace = render(delegate, index, size, cell, state);
    // The cache is switched on again before the comparisons because a failing QCOMPARE returns
    // from this function at once, which would leave the caller's delegate without its cache.
    delegate.setImageCacheEnabled(true);
    QCOMPARE(first, inPlace);
    QCOMPARE(again, inPlace);
}

} // namespace

// Qt Test finds the slots by name through the meta-object: a slot ending in _data fills the table
// for the slot with the same stem and is not run as a test itself, so the two must be renamed
// together. The moc file included at the end is needed because the class is declared in a source
// file.
class TestTimeGlyphDelegate : public QObject
{
    Q_OBJECT

private slots:
    void shareTexts_data();
    void shareTexts();
    void binsForColumn_data();
    void binsForColumn();
    void binsIntoPixelColumns_data();
    void binsIntoPixelColumns();
    void busyGlyphFollowsTheCategoryShares();
    void cappedAndZoomedSegments();
    void cursor_data();
    void cursor();
    void expandedRowsPaintNothing_data();
    void expandedRowsPaintNothing();
    void pixelsAndBins_data();
    void pixelsAndBins();
    void preferredWidthAndShareText();
    void mergedCell();
    void mergedTooltips();
    void keptImagesPaintTheSamePixels();
    void keptImagesFollowTheData();
};

void TestTimeGlyphDelegate::shareTexts_data()
{
    // The type of a column, of the values streamed into it and of the QFETCH that reads it must
    // agree exactly, hence the explicit qint64 and float values in the rows.
    QTest::addColumn<qint64>("expectedSamples");
    QTest::addColumn<float>("samples");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("share");
    // One bin: the share is 100 x samples / expected samples.
    QTest::newRow("empty glyph") << qint64(0) << 0.0f << QString() << 0.0;
    // 100 x 0.5 / 1000 is 0.05, which one decimal cannot show; the text then names the bound,
    // while share() still returns the number. The next row, at exactly 0.1, is the first to be
    // written out.
    QTest::newRow("0.05") << qint64(1000) << 0.5f << "<0.1%" << 0.05;
    QTest::newRow("0.1") << qint64(1000) << 1.0f << "0.1%" << 0.1;
    QTest::newRow("12.345") << qint64(1000) << 123.45f << "12.3%" << 12.345;
    QTest::newRow("whole run") << qint64(40) << 40.0f << "100.0%" << 100.0;
    // An expected count of 1 or less divides by 1.
    QTest::newRow("one expected sample") << qint64(1) << 0.5f << "50.0%" << 50.0;
}

void TestTimeGlyphDelegate::shareTexts()
{
    QFETCH(qint64, expectedSamples);
    QFETCH(float, samples);
    QFETCH(QString, text);
    QFETCH(double, share);
    CpuTimeGlyphData glyph;
    // Zero expected samples stands for a glyph left as constructed, which must give an empty text
    // and a share of 0 rather than divide by zero.
    if (expectedSamples > 0)
        fill(glyph, expectedSamples, 1, {{0, bin({{app()->none, samples}}, samples)}});
    QCOMPARE(TimeGlyphDelegate::shareText(glyph), text);
    // Samples are floats and 123.45 has no exact float, so the share is compared within 0.0001 and
    // the value found is printed on failure.
    QVERIFY2(qAbs(TimeGlyphDelegate::share(glyph) - share) < 1e-4, qPrintable(QString::number(TimeGlyphDelegate::share(glyph))));
}

void TestTimeGlyphDelegate::binsForColumn_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("b0");
    QTest::addColumn<int>("b1");
    // Ranges are half open, from b0 up to but not including b1. The rows fit b0 = first + column x
    // count / width and b1 = first + (column + 1) x count / width in whole numbers, with b1 at
    // least b0 + 1. Column 0 here gives 0 and 50 / 100 = 0, raised to 1, so that no column is left
    // without a bin.
    QTest::newRow("50 in 100: column 0") << 0 << 50 << 100 << 0 << 0 << 1;
    QTest::newRow("50 in 100: column 1") << 0 << 50 << 100 << 1 << 0 << 1;
    QTest::newRow("50 in 100: column 2") << 0 << 50 << 100 << 2 << 1 << 2;
    QTest::newRow("50 in 100: last column") << 0 << 50 << 100 << 99 << 49 << 50;
    QTest::newRow("200 in 100: column 0") << 0 << 200 << 100 << 0 << 0 << 2;
    QTest::newRow("200 in 100: last column") << 0 << 200 << 100 << 99 << 198 << 200;
    QTest::newRow("3 in 2: column 0") << 0 << 3 << 2 << 0 << 0 << 1;
    // Uneven division gives columns of different sizes: column 0 takes bin 0 and column 1 takes
    // bins 1 and 2, so each bin is drawn once and none is lost.
    QTest::newRow("3 in 2: column 1") << 0 << 3 << 2 << 1 << 1 << 3;
    QTest::newRow("range from 10") << 10 << 5 << 10 << 9 << 14 << 15;
    // Products that would overflow an int.
    QTest::newRow("huge") << 0 << 1000000 << 100000 << 99999 << 999990 << 1000000;
}

void TestTimeGlyphDelegate::binsForColumn()
{
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(int, width);
    QFETCH(int, column);
    // No row expects -1, so an output that the call leaves unwritten fails the comparison.
    int b0 = -1;
    int b1 = -1;
    TimeGlyphDelegate::binsForColumn(first, count, width, column, b0, b1);
    QTEST(b0, "b0");
    QTEST(b1, "b1");
}

void TestTimeGlyphDelegate::binsIntoPixelColumns_data()
{
    QTest::addColumn<int>("bins");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("bottom");
    QTest::addColumn<QString>("top");
    // Even windows compute, odd ones OpenMP; the glyph is 100 x 10 pixels.
    QTest::newRow("50 bins: column 0 is bin 0") << 50 << 0 << "none" << "none";
    QTest::newRow("50 bins: column 1 is bin 0") << 50 << 1 << "none" << "none";
    QTest::newRow("50 bins: column 2 is bin 1") << 50 << 2 << "omp" << "omp";
    QTest::newRow("50 bins: column 99 is bin 49") << 50 << 99 << "omp" << "omp";
    // Two bins per column: half compute, half OpenMP, in glyph order.
    QTest::newRow("200 bins: column 0") << 200 << 0 << "first" << "second";
    // Column 57 covers bins 114 and 115, one even and one odd, as every column does with 200 bins;
    // it shows that the split does not depend on being at the edge.
    QTest::newRow("200 bins: column 57") << 200 << 57 << "first" << "second";
}

void TestTimeGlyphDelegate::binsIntoPixelColumns()
{
    QFETCH(int, bins);
    QFETCH(int, column);
    const CpuTimeGlyphData glyph =
        everyBin(bins, [](int window) { return window % 2 == 0 ? app()->none : app()->omp; });
    QStandardItemModel *model = singleCell(glyph.toVariant(), this);
    TimeGlyphDelegate delegate;
    bare(delegate);
    const QImage image = render(delegate, model->index(0, 0), QSize(100, 10), QRect(0, 0, 100, 10));

    const CategoryList order = CpuTimeGlyphDataCategoryInfo::instance()->glyphOrder();
    // Which of the two categories lies at the bottom is taken from the glyph order, so the test
    // checks that the painter obeys this order without fixing it here.
    const bool noneFirst = order.indexOf(app()->none) < order.indexOf(app()->omp);
    auto expected = [&](const QString &name) {
        if (name == QLatin1String("first"))
            return colourOf(noneFirst ? app()->none : app()->omp);
        if (name == QLatin1String("second"))
            return colourOf(noneFirst ? app()->omp : app()->none);
        return colourOf(name == QLatin1String("none") ? app()->none : app()->omp);
    };
    QFETCH(QString, bottom);
    QFETCH(QString, top);
    // Image rows count downwards: row 9 is the bottom of the glyph and row 0 its top.
    QCOMPARE(pixel(image, column, 9), expected(bottom));
    QCOMPARE(pixel(image, column, 0), expected(top));
    if (bins == 200) {
        // The first category fills the lower five rows exactly.
        QCOMPARE(pixel(image, column, 5), expected("first"));
        // Half of 10 pixels is 5, so rows 9 to 5 belong to the first category and the change of
        // colour falls between rows 5 and 4.
        QCOMPARE(pixel(image, column, 4), expected("second"));
    }
}

void TestTimeGlyphDelegate::busyGlyphFollowsTheCategoryShares()
{
    // 300 bins of every category, uneven and some rescaled, in 100 x 60
    // pixels: every pixel is the colour of the segment CategoryShares
    // gives its column, and the share is that of CategoryShares.
    const TimeGlyphDataCategoryInfo *info = CpuTimeGlyphDataCategoryInfo::instance();
    const CategoryList categories = app()->categories();
    CpuTimeGlyphData glyph;
    glyph.expectedSamples = 300 * 40;
    glyph.bins = TimeGlyphBins(300);
    for (int window = 0; window < 300; ++window) {
        if (window % 11 == 5)
            continue;
        Values values;
        float total = 0;
        for (int c = 0; c < categories.size(); ++c) {
            // Unlike in busyGlyph(), values can be 0 here, as for window 0 and the first category,
            // so categories with an entry but no height occur as well.
            const float value = float((window * 7 + c * 3) % 9) / 7.0f;
            values.insert(categories.at(c), value);
            total += value;
        }
        // Windows 0, 13, 26 and so on hold values that add up to 4/3 of their total, so a column
        // containing one can have segments above its weight.
        glyph.bins.at(window) = bin(values, window % 13 == 0 ? total * 0.75f : total, window % 17 == 0);
    }
    glyph.updateTotals();

    CategoryShares all;
    float samples = 0;
    // The last bin is inclusive here, so 0 to 299 covers all 300 bins; the call also gives back
    // the samples that the share is divided by.
    accumulateCategoryShares(all, glyph, 0, 299, &samples);
    QCOMPARE(TimeGlyphDelegate::share(glyph), 100.0f * all.total() / samples);

    QStandardItemModel *model = singleCell(glyph.toVariant(), this);
    TimeGlyphDelegate delegate;
    bare(delegate);
    const int h = 60;
    const QImage image = render(delegate, model->index(0, 0), QSize(100, h), QRect(0, 0, 100, h));
    for (int c = 0; c < 100; ++c) {
        int b0 = 0;
        int b1 = 0;
        TimeGlyphDelegate::binsForColumn(0, 300, 100, c, b0, b1);
        // The column's weight is the sum of its bins' totals, not of their category values. With
        // 300 bins in 100 columns, three bins go into each.
        float sum = 0;
        for (int b = b0; b < b1; ++b)
            sum += glyph.bins.at(b).total;
        CategoryShares shares;
        // binsForColumn() gives an exclusive end and accumulateCategoryShares() takes an inclusive
        // one, hence the - 1. Without it each column would count its right neighbour's first bin,
        // and the last column would reach past the glyph.
        accumulateCategoryShares(shares, glyph, b0, b1 - 1);
        QVector<GlyphColourStop> stops;
        shares.colourStops(stops, h, sum, info);
        for (int fromBottom = 0; fromBottom < h; ++fromBottom) {
            QColor expected = info->backgroundColour();
            // Stop heights are measured from the bottom, and the first stop above the row wins,
            // which relies on ascending heights. With stops at 20 and 35, rows 0 to 19 take the
            // first colour, 20 to 34 the second, and 35 to 59 keep the background.
            for (const GlyphColourStop &stop : stops) {
                if (stop.height > fromBottom) {
                    expected = stop.colour;
                    break;
                }
            }
            // The row is turned over for the image, so 0 from the bottom is y = 59. The failure
            // names column and row, since a plain comparison would not tell which of the 6000
            // pixels differs.
            if (pixel(image, c, h - 1 - fromBottom) != expected)
                QFAIL(qPrintable(QStringLiteral("column %1, row %2 from the bottom").arg(c).arg(fromBottom)));
        }
    }
}

void TestTimeGlyphDelegate::cappedAndZoomedSegments()
{
    // Shares above the column's weight: three samples counted in a bin that
    // holds one. The column fills the glyph and never the margin above it.
    CpuTimeGlyphData over;
    fill(over, 1, 1, {{0, bin({{app()->none, 3.0f}}, 1.0f)}});
    TimeGlyphDelegate delegate;
    delegate.setShowShareText(false);
    QStandardItemModel *model = singleCell(over.toVariant(), this);
    QImage image = render(delegate, model->index(0, 0), QSize(14, 12), QRect(0, 0, 14, 12));
    // With margins of 2 pixels at the sides and 1 above and below, the glyph covers x 2 to 11 and
    // y 1 to 10. Rows 1 and 10 are its outermost rows; rows 0 and 11 and column 0 are margin and
    // must keep the cell's background.
    QCOMPARE(pixel(image, 5, 1), colourOf(app()->none));
    QCOMPARE(pixel(image, 5, 10), colourOf(app()->none));
    QCOMPARE(pixel(image, 5, 0), base());
    QCOMPARE(pixel(image, 5, 11), base());
    QCOMPARE(pixel(image, 0, 5), base());

    // Half a bin: 10 of 20 pixels; zoom 3 draws 30, clipped by the cell,
    // which lies in the middle of a taller image.
    CpuTimeGlyphData half;
    fill(half, 2, 1, {{0, bin({{app()->none, 1.0f}}, 2.0f)}});
    model->setData(model->index(0, 0), half.toVariant());
    bare(delegate);
    const QRect cell(0, 20, 10, 20);
    image = render(delegate, model->index(0, 0), QSize(10, 60), cell);
    // The cell covers rows 20 to 39, so the half bin fills rows 39 down to 30, and row 29 is the
    // first that shows the glyph's background.
    QCOMPARE(pixel(image, 3, 39), colourOf(app()->none));
    QCOMPARE(pixel(image, 3, 30), colourOf(app()->none));
    QCOMPARE(pixel(image, 3, 29), glyphBackground());

    delegate.setZoom(true, 3);
    QCOMPARE(delegate.zoomFactor(), 3.0);
    image = render(delegate, model->index(0, 0), QSize(10, 60), cell);
    // Thirty pixels up from row 39 would end at row 10. Row 20 is the top of the cell and must be
    // filled; rows 19 and 10 lie in the part that only a missing clip would paint.
    QCOMPARE(pixel(image, 3, 20), colourOf(app()->none));
    QCOMPARE(pixel(image, 3, 19), untouched());
    QCOMPARE(pixel(image, 3, 10), untouched());

    // A factor below 1 is raised to 1, so zooming never shrinks the glyph.
    delegate.setZoom(true, 0.5);
    QCOMPARE(delegate.zoomFactor(), 1.0);
}

void TestTimeGlyphDelegate::cursor_data()
{
    QTest::addColumn<int>("cursor");
    QTest::addColumn<bool>("range");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QList<int>>("columns");
    // Ten bins in 100 pixels.
    QTest::newRow("none") << -1 << false << 0 << 0 << QList<int>();
    QTest::newRow("bin 0") << 0 << false << 0 << 0 << QList<int>{0};
    QTest::newRow("bin 5") << 5 << false << 0 << 0 << QList<int>{50};
    QTest::newRow("bin 9") << 9 << false << 0 << 0 << QList<int>{90};
    // Beyond the glyph: drawn right of it, where only the clip hides it.
    QTest::newRow("beyond the last bin") << 12 << false << 0 << 0 << QList<int>();
    // Bins 2 to 6 fill the glyph: 20 pixels each.
    QTest::newRow("in a bin range") << 3 << true << 2 << 6 << QList<int>{20};
    QTest::newRow("before a bin range") << 3 << true << 4 << 6 << QList<int>();
}

void TestTimeGlyphDelegate::cursor()
{
    QFETCH(int, cursor);
    QFETCH(bool, range);
    QFETCH(int, first);
    QFETCH(int, last);
    QStandardItemModel *model = singleCell(computeGlyph(10).toVariant(), this);
    TimeGlyphDelegate delegate;
    bare(delegate);
    delegate.setRelativeSampleCursor(cursor);
    delegate.setBinRange(range, first, last);
    const QImage image = render(delegate, model->index(0, 0), QSize(100, 10), QRect(0, 0, 100, 10));
    QTEST(blackColumns(image, 5), "columns");
}

void TestTimeGlyphDelegate::expandedRowsPaintNothing_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("painted");
    // Only the two flags together suppress painting. Each of them alone, in the next two rows,
    // must still paint.
    QTest::newRow("expanded with children") << int(QStyle::State_Open | QStyle::State_Children) << false;
    QTest::newRow("collapsed with children") << int(QStyle::State_Children) << true;
    QTest::newRow("open leaf") << int(QStyle::State_Open) << true;
    QTest::newRow("selected") << int(QStyle::State_Selected) << true;
}

void TestTimeGlyphDelegate::expandedRowsPaintNothing()
{
    QFETCH(int, state);
    QStandardItemModel *model = singleCell(computeGlyph(4).toVariant(), this);
    TimeGlyphDelegate delegate;
    const QImage image = render(delegate, model->index(0, 0), QSize(300, 12), QRect(0, 0, 300, 12),
                                QStyle::State(state));
    QFETCH(bool, painted);
    const bool selected = state & QStyle::State_Selected;
    // This delegate keeps its margins, so the corner pixel shows the cell's background and not the
    // glyph. If nothing was painted, it still has the colour the image was filled with.
    QCOMPARE(pixel(image, 0, 0), painted ? (selected ? highlight() : base()) : untouched());
    // The glyph itself, right of the share text.
    QCOMPARE(pixel(image, 290, 6) == colourOf(app()->none), state != int(QStyle::State_Open | QStyle::State_Children));
}

void TestTimeGlyphDelegate::pixelsAndBins_data()
{
    QTest::addColumn<bool>("range");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("bin");
    QTest::addColumn<int>("xOfBin");
    // A 104-pixel cell with margins: the glyph is x 2 to 101; 50 bins.
    QTest::newRow("left of the glyph") << false << 0 << 0 << 2;
    QTest::newRow("glyph start") << false << 2 << 0 << 2;
    // Each bin is 2 pixels wide: (53 - 2) x 50 / 100 = 25.5 gives bin 25, whose first pixel is 2 +
    // 25 x 2 = 52. Going from pixel to bin and back therefore lands on the start of the bin, not
    // on the pixel asked for.
    QTest::newRow("middle") << false << 53 << 25 << 52;
    QTest::newRow("last pixel") << false << 101 << 49 << 100;
    // Positions outside the glyph are held to its first or last bin, so x = 500 gives bin 49 and
    // not a bin that does not exist.
    QTest::newRow("right of the glyph") << false << 500 << 49 << 100;
    // Bins 10 to 19 over the glyph: 10 pixels each.
    QTest::newRow("range start") << true << 2 << 10 << 2;
    QTest::newRow("range middle") << true << 57 << 15 << 52;
    // The bin may lie beyond the range: 10 + (400 - 2) / 10 = 49 in whole numbers, past the
    // range's last bin 19, and its position 2 + 39 x 10 = 392 is outside the cell.
    QTest::newRow("range, right") << true << 400 << 49 << 392;
}

void TestTimeGlyphDelegate::pixelsAndBins()
{
    QFETCH(bool, range);
    QFETCH(int, x);
    QFETCH(int, bin);
    TimeGlyphDelegate delegate;
    delegate.setShowShareText(false);
    delegate.setBinRange(range, 10, 19);
    const QRect cell(0, 0, 104, 10);
    // Margins take 2 pixels at each side and 1 at top and bottom: 104 - 4 = 100 wide and 10 - 2 =
    // 8 high.
    QCOMPARE(delegate.glyphRect(cell), QRect(2, 1, 100, 8));
    QCOMPARE(delegate.binAtX(cell, 50, x), bin);
    QTEST(delegate.xForBin(cell, 50, bin), "xOfBin");
}

void TestTimeGlyphDelegate::preferredWidthAndShareText()
{
    TimeGlyphDelegate delegate;
    const int t = QFontMetrics(delegate.font()).horizontalAdvance(QStringLiteral("9999.0%"));
    QCOMPARE(delegate.shareTextWidth(), t);
    int expected = t + 174;
    // The preferred width is capped at a quarter of the primary screen's available width, so the
    // expected value depends on the machine; without a screen there is no cap.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        expected = qMin(expected, screen->availableGeometry().width() / 4);
    QCOMPARE(delegate.preferredWidth(), expected);
    delegate.setFont(delegate.font(), 10);
    delegate.setMarginEnabled(false);
    // The cap still applies: t + 17 is less than t + 174, so the smaller of it and the capped
    // value above is t + 17 under the same cap.
    QCOMPARE(delegate.preferredWidth(), qMin(expected, t + 17));

    // The share text stands left of the glyph unless asked for the right.
    const QRect cell(0, 0, 300, 20);
    delegate.setMarginEnabled(true);
    // Both placements give the glyph the same width, 294 - t. With the text on the left it ends at
    // x = 297, and with the text on the right it starts at x = 2.
    QCOMPARE(delegate.glyphRect(cell), QRect(t + 4, 1, 300 - 4 - t - 2, 18));
    delegate.setShareTextOnRight(true);
    QCOMPARE(delegate.glyphRect(cell), QRect(2, 1, 300 - 4 - t - 2, 18));
}

void TestTimeGlyphDelegate::mergedCell()
{
    // A CPU and a regions glyph in one cell: only the CPU glyph is drawn.
    const RegionsCategoryPhylumPtr family = regions({QStringLiteral("solve")});
    RegionsTimeGlyphData region(family);
    fill(region, 4, 4, {{0, bin({{family->categoryForLabel("solve"), 4.0f}}, 4.0f)},
                        {1, bin({{family->categoryForLabel("solve"), 4.0f}}, 4.0f)}});
    auto *model = new QStandardItemModel(2, 1, this);
    // The regions glyph comes first, so the CPU glyph must be chosen for its kind and not for its
    // place in the list.
    model->setData(model->index(0, 0), region.toVariant());
    model->setData(model->index(1, 0), computeGlyph(4).toVariant());
    TimeGlyphDelegate delegate;
    bare(delegate);
    QImage image(40, 10, QImage::Format_RGB32);
    image.fill(untouched());
    // paintIndexes() is called directly because it takes a list of indexes, while render() paints
    // one.
    QPainter painter(&image);
    delegate.paintIndexes(&painter, option(QRect(0, 0, 40, 10)), {model->index(0, 0), model->index(1, 0)});
    painter.end();
    // Each bin is 10 pixels wide. At x = 2, in bin 0, both glyphs have samples; at x = 38, in bin
    // 3, only the CPU glyph has.
    QCOMPARE(pixel(image, 2, 5), colourOf(app()->none));
    QCOMPARE(pixel(image, 38, 5), colourOf(app()->none));

    // Without indexes only the background is drawn.
    image.fill(untouched());
    painter.begin(&image);
    delegate.paintIndexes(&painter, option(QRect(0, 0, 40, 10)), {});
    painter.end();
    QCOMPARE(pixel(image, 20, 5), base());
}

void TestTimeGlyphDelegate::mergedTooltips()
{
    // Both names contain what HTML would read as a tag: the first would become an image and the
    // second would lose its <int>.
    const QString markup = QStringLiteral("<img src=\"x.png\">");
    const QString templated = QStringLiteral("std::vector<int>::push_back");
    const RegionsCategoryPhylumPtr family = regions({markup, templated});
    RegionsTimeGlyphData region(family);
    fill(region, 4, 1, {{0, bin({{family->categoryForLabel(markup), 1.0f}, {family->categoryForLabel(templated), 2.0f}}, 3.0f)}});
    CpuTimeGlyphData cpu;
    fill(cpu, 4, 1, {{0, bin({{app()->none, 2.0f}}, 2.0f)}});

    auto *model = new QStandardItemModel(3, 1, this);
    model->setData(model->index(0, 0), cpu.toVariant());
    model->setData(model->index(1, 0), cpu.toVariant());
    model->setData(model->index(2, 0), region.toVariant());
    TimeGlyphDelegate delegate;

    // One kind: no headings; two CPU rows are summed into one glyph.
    CpuTimeGlyphData both = cpu;
    // The expected text is the tooltip of one glyph holding both rows' samples, which differs from
    // two tooltips put one after the other.
    both.add(cpu);
    const QString cpuOnly = delegate.indexesToolTipText({model->index(0, 0), model->index(1, 0)});
    QCOMPARE(cpuOnly, both.tooltip(nullptr, TimeGlyphSiteBlock));
    QVERIFY(!cpuOnly.contains(QStringLiteral("Host:")));
    QCOMPARE(delegate.indexToolTipText(model->index(0, 0)), cpu.tooltip(nullptr, TimeGlyphSiteBlock));
    // An invalid index gives an empty text.
    QCOMPARE(delegate.indexToolTipText(QModelIndex()), QString());

    // CPU and regions: headed sections, two line breaks apart.
    const QString mixed = delegate.indexesToolTipText({model->index(0, 0), model->index(2, 0)});
    QVERIFY2(mixed.startsWith(QStringLiteral("<strong>Host:</strong><br/>")), qPrintable(mixed));
    QVERIFY(mixed.contains(QStringLiteral("<br/><br/><strong>Regions:</strong><br/>")));
    QVERIFY(mixed.indexOf(QStringLiteral("Host:")) < mixed.indexOf(QStringLiteral("Regions:")));

    // Names from the profile show as the plain text they are.
    QVERIFY(!mixed.contains(QStringLiteral("<img")));
    // Reading the text back through a rich text document checks that the names are escaped exactly
    // once: unescaped they would vanish as tags, and escaped twice they would show entities in
    // place of the brackets.
    QTextDocument document;
    document.setHtml(mixed);
    const QString plain = document.toPlainText();
    QVERIFY2(plain.contains(markup), qPrintable(plain));
    QVERIFY2(plain.contains(templated), qPrintable(plain));
}


void TestTimeGlyphDelegate::keptImagesPaintTheSamePixels()
{
    struct Setup
    {
        const char *name;
        std::function<void(TimeGlyphDelegate &)> apply;
    };
    const Setup setups[] = {
        {"stack model cell", [](TimeGlyphDelegate &) {}},
        {"bare", [](TimeGlyphDelegate &d) { bare(d); }},
        {"text on the right, window colours",
         [](TimeGlyphDelegate &d) {
             d.setShareTextOnRight(true);
             d.setWindowColours(true);
         }},
        {"cursor, bin range, zoom, offset",
         [](TimeGlyphDelegate &d) {
             d.setRelativeSampleCursor(7);
             d.setBinRange(true, 5, 60);
             d.setZoom(true, 1.5);
             d.setVerticalOffset(2);
         }},
        {"large font", [](TimeGlyphDelegate &d) { d.setFont(QFont(QStringLiteral("Sans"), 14), 80); }},
    };
    // Each pair is an image size and a cell within it. Two cells lie away from the image's corner,
    // so a kept image drawn at the wrong position would show.
    const QList<QPair<QSize, QRect>> cells = {
        {QSize(200, 60), QRect(3, 5, 174, 20)},
        {QSize(80, 30), QRect(0, 0, 61, 13)},
        {QSize(420, 50), QRect(10, 7, 400, 33)},
    };
    // 1000 bins exceed the width of every cell, so columns merge bins, while 37 bins spread over
    // several columns in the widest cell; the last glyph has a single category throughout.
    const QList<CpuTimeGlyphData> glyphs = {busyGlyph(100, 0), busyGlyph(1000, 3), busyGlyph(37, 1),
                                            computeGlyph(250)};
    for (const Setup &setup : setups) {
        // One delegate serves all glyphs, cells and states of a setup, so images kept from earlier
        // passes can still be there; one found without regard to size, selection or data would
        // give the wrong pixels.
        TimeGlyphDelegate delegate;
        setup.apply(delegate);
        for (int g = 0; g < glyphs.size(); ++g) {
            // The model is made without a parent, so the scoped pointer deletes it at the end of
            // each pass instead of letting models pile up until the test object goes.
            QScopedPointer<QStandardItemModel> model(singleCell(glyphs.at(g).toVariant(), nullptr));
            for (const auto &[size, cell] : cells) {
                for (QStyle::State state : {QStyle::State(), QStyle::State(QStyle::State_Selected)}) {
                    compareWithInPlace(delegate, model->index(0, 0), size, cell, state);
                    // A failed QCOMPARE only returns from the helper and the loops go on, so the
                    // case is named here. The failed state lasts for the rest of the test, so
                    // cases after the first failing one are named too.
                    if (QTest::currentTestFailed())
                        qWarning("%s, glyph %d, %dx%d, state %d", setup.name, g, cell.width(), cell.height(),
                                 int(state));
                }
            }
            // A background of the index's own, and a glyph that is copied
            // into each variant (found by its bins).
            model->setData(model->index(0, 0), QColor(250, 240, 200), Qt::BackgroundRole);
            compareWithInPlace(delegate, model->index(0, 0), QSize(200, 60), QRect(3, 5, 174, 20), QStyle::State());
            QStandardItemModel copies(1, 1);
            copies.setData(copies.index(0, 0), CpuTimeGlyphData(glyphs.at(g)).toVariant());
            compareWithInPlace(delegate, copies.index(0, 0), QSize(200, 60), QRect(3, 5, 174, 20), QStyle::State());
        }
    }
}

void TestTimeGlyphDelegate::keptImagesFollowTheData()
{
    TimeGlyphDelegate delegate;
    QStandardItemModel model(1, 1);
    const QModelIndex index = model.index(0, 0);
    const QSize size(200, 30);
    const QRect cell(0, 0, 174, 20);
    model.setData(index, busyGlyph(100, 0).toVariant());
    const QImage before = render(delegate, index, size, cell);
    // New data, colours and selection each give their own pixels.
    model.setData(index, busyGlyph(100, 1).toVariant());
    const QImage changed = render(delegate, index, size, cell);
    QVERIFY(changed != before);
    compareWithInPlace(delegate, index, size, cell, QStyle::State());
    QStyleOptionViewItem other = option(cell);
    // The palette is changed in the option itself, so paint() is called directly here; render() is
    // given no palette.
    other.palette.setColor(QPalette::Base, QColor(Qt::yellow));
    QImage recoloured(size, QImage::Format_RGB32);
    recoloured.fill(untouched());
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&recoloured);
        delegate.paint(&painter, other, index);
    }
    QCOMPARE(pixel(recoloured, 1, 1), QColor(Qt::yellow));
    // The earlier palette must bring back its own background, so the yellow image may not replace
    // it for later calls. Pixel (1, 1) lies left of the glyph and shows the cell's background.
    QCOMPARE(pixel(render(delegate, index, size, cell), 1, 1), base());
    QCOMPARE(pixel(render(delegate, index, size, cell, QStyle::State_Selected), 1, 1), highlight());

    // The kept images stay within their budget however many glyphs pass.
    int kept = 0;
    // The seed enters busyGlyph() modulo 4, 5, 7 and 9, a combination that repeats only after 1260
    // seeds, so none of the 600 passes reuses the inputs of an earlier one.
    for (int seed = 0; seed < 600; ++seed) {
        model.setData(index, busyGlyph(1000, seed).toVariant());
        render(delegate, index, size, cell);
        // Seed 449 is the 450th glyph. Fewer than 450 images at that point shows that old ones are
        // dropped, and the 150 glyphs after it may raise the count by one at most.
        if (seed == 449)
            kept = delegate.cachedImageCount();
    }
    QVERIFY2(kept < 450, qPrintable(QString::number(kept)));
    QVERIFY2(delegate.cachedImageCount() <= kept + 1, qPrintable(QString::number(delegate.cachedImageCount())));
}

CORVETH_TEST_MAIN(TestTimeGlyphDelegate)
#include "tst_timeglyphdelegate.moc"
