// The metric model on its own: rows and summaries (invalid windows, the
// accumulating form, histogram peaks), statistics and growth over a range of
// rows, the display units chosen for a value (with the old unit of "rss"),
// and the formatting of values: percentages normalised and clamped,
// significant figures, the general format for large and small values, bold
// numbers, units and their per-process endings.

#include "profiler/data/profile/metricmodel.h"
#include "testmain.h"

#include <QTest>

#include <memory>

namespace {

// Builds the display settings that the tests share. With the default of three significant figures,
// 12.345 formats as "12.3" and 7 as "7.00", so a change of the defaults alters many expected texts
// below.
MetricModelInfo info(const QString &units, int significantFigures = 3, int decimalPlaces = 2)
{
    MetricModelInfo info;
    info.metricName = QStringLiteral("m");
    info.units = units;
    info.significantFigures = significantFigures;
    info.decimalPlaces = decimalPlaces;
    return info;
}

// Makes one bin for each count, in the order given. Only the count is set, because the tests look
// at nothing but the number of bins and their highest count.
MetricHistogram histogram(std::initializer_list<int> counts)
{
    QVector<MetricHistogramBin> bins;
    for (int count : counts) {
        MetricHistogramBin bin;
        bin.count = count;
        bins << bin;
    }
    MetricHistogram histogram;
    histogram.setBins(bins);
    return histogram;
}

// A valid window whose minimum, mean and maximum are low, mid and high.
void addWindow(MetricModel &model, qint64 low, qint64 mid, qint64 high, qint64 sum, int lowRank = 1, int highRank = 2,
               const MetricHistogram &bins = MetricHistogram())
{
    // addRow() takes the maximum before the mean and the ranks between them, unlike the low, mid,
    // high order of this helper. The deviation is 0.5 for every window. The sum is passed on as
    // given, not worked out from the mean, so a test can choose the two independently.
    model.addRow(true, MetricValue(low), MetricValue(high), lowRank, highRank, MetricValue(mid), MetricValue(0.5),
                 bins, MetricValue(sum));
}

// Adds a window that holds no measurement: undefined values, ranks of 0 and a histogram without
// bins. It still takes up a row, which shifts the row numbers of the windows after it.
void addInvalidWindow(MetricModel &model)
{
    model.addRow(false, MetricValue(), MetricValue(), 0, 0, MetricValue(), MetricValue(), MetricHistogram(),
                 MetricValue());
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the table for the
// slot of the same name without that ending. Each test builds its own models, so no state passes
// between them and their order does not matter.
class MetricModelTest : public QObject
{
    Q_OBJECT

private slots:
    void rowsAndSummaries();
    void accumulatingRowsShowTheSum();
    void rangeStatistics();
    void rangeIncrease();
    void formatting_data();
    void formatting();
    void aZeroFactorOrCoreCountLeavesTheValue_data();
    void aZeroFactorOrCoreCountLeavesTheValue();
    void valuesAreFormattedOnlyWithRows();
    void unitsChosenForAValue();
};

void MetricModelTest::rowsAndSummaries()
{
    // The last argument is the file version of the profile. It matters only for "rss" in these
    // tests; see unitsChosenForAValue().
    MetricModel model(4, info(QStringLiteral("B")), MetricModelFlags(), 13);
    QCOMPARE(model.rowCount(), 0);
    addInvalidWindow(model);
    QCOMPARE(model.rowCount(), 0); // no valid window yet: nothing shown
    addWindow(model, 5, 7, 9, 20, 3, 4, histogram({2, 6, 6, 1}));
    addWindow(model, 2, 8, 12, 30, 5, 6, histogram({1, 3}));
    addWindow(model, 2, 3, 12, 10, 7, 8);

    // The first valid window brings the earlier invalid one into view: four rows are counted, of
    // which three are valid. Rows therefore keep the position of their window, and row 0 is the
    // invalid one.
    QCOMPARE(model.rowCount(), 4);
    // The model is a flat table, so a cell has neither rows nor columns below it.
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);
    QCOMPARE(model.columnCount(model.index(0, 0)), 0);
    QCOMPARE(model.validRowCount(), 3);
    // Ties keep the first row's rank.
    QCOMPARE(model.overallMinimum(), MetricValue(qint64(2)));
    // Two windows share the minimum 2, with ranks 5 and 7, and two share the maximum 12, with
    // ranks 6 and 8. The later window of each pair must not replace the rank already held.
    QCOMPARE(model.overallMinimumRank(), 5);
    QCOMPARE(model.overallMaximum(), MetricValue(qint64(12)));
    QCOMPARE(model.overallMaximumRank(), 6);
    // The sums are 20, 30 and 10, which gives a maximum of 30 and a total of 60.
    QCOMPARE(model.maximumSum(), MetricValue(qint64(30)));
    QCOMPARE(model.sumTotal(), MetricValue(qint64(60)));
    // This adds up the means of the windows, 7 + 8 + 3 = 18, and the average below divides that by
    // the three valid rows to get 6. Counting the invalid row as well would give 4.5.
    QCOMPARE(model.meanSum(), MetricValue(qint64(18)));
    QCOMPARE(model.averageMean(), MetricValue(6.0));
    // One entry per row, the highest bin count of its histogram: 6 for {2, 6, 6, 1} and 3 for {1,
    // 3}. The invalid row and the row without bins give 0, so the list stays in step with the
    // rows.
    QCOMPARE(model.histogramPeaks(), (QVector<int>{0, 6, 3, 0}));
    QCOMPARE(model.histogramPeakMax(), 6);

    QVERIFY(!model.data(model.index(0, MetricModel::MinimumColumn)).isValid()); // undefined
    // Validity is itself a column, so it has a value even in a row whose statistics are undefined.
    QCOMPARE(model.data(model.index(0, MetricModel::ValidColumn)), QVariant(false));
    QCOMPARE(model.data(model.index(1, MetricModel::MeanColumn)), QVariant(qlonglong(7)));
    QCOMPARE(model.data(model.index(1, MetricModel::MinimumRankColumn)), QVariant(3));
    QVERIFY(model.data(model.index(1, MetricModel::HistogramColumn)).isValid());
    // Row 3 is a valid window added without bins: its histogram cell is empty although its other
    // cells hold values.
    QVERIFY(!model.data(model.index(3, MetricModel::HistogramColumn)).isValid());
    // The histogram travels through the model as a QVariant and has to come out with both of its
    // bins.
    QCOMPARE(MetricHistogram::fromVariant(model.data(model.index(2, MetricModel::HistogramColumn))).bins().size(), 2);
    // Values are given for the default display role; asking for the edit role yields nothing.
    QVERIFY(!model.data(model.index(1, MetricModel::MinimumColumn), Qt::EditRole).isValid());
    // With four rows the last is row 3, so row 4 has no data.
    QVERIFY(!model.data(model.index(4, MetricModel::MinimumColumn)).isValid());
    QCOMPARE(model.rowHistogram(1).bins().size(), 4);
}

void MetricModelTest::accumulatingRowsShowTheSum()
{
    MetricModelFlags flags;
    // In this form a row stands for its sum: 40 replaces the 5, 7 and 9 recorded as minimum, mean
    // and maximum.
    flags.accumulate = true;
    MetricModel model(1, info(QStringLiteral("B")), flags, 13);
    addWindow(model, 5, 7, 9, 40);
    for (int column : {MetricModel::MinimumColumn, MetricModel::MeanColumn, MetricModel::MaximumColumn})
        QCOMPARE(model.data(model.index(0, column)), QVariant(qlonglong(40)));
    // A single total has no spread and belongs to no one rank, so the recorded deviation of 0.5
    // and ranks 1 and 2 are shown as 0.
    QCOMPARE(model.data(model.index(0, MetricModel::DeviationColumn)), QVariant(qlonglong(0)));
    QCOMPARE(model.data(model.index(0, MetricModel::MinimumRankColumn)), QVariant(0));
    QCOMPARE(model.data(model.index(0, MetricModel::MaximumRankColumn)), QVariant(0));
}

void MetricModelTest::rangeStatistics()
{
    MetricModel model(5, info(QStringLiteral("B")), MetricModelFlags(), 13);
    MetricValue minimum, maximum, mean, maximumSum;
    // The ranks start at -1 and the list starts with one entry, so that the checks can tell an
    // output that was written or cleared from one left alone by the call on the empty model.
    int minimumRank = -1, maximumRank = -1;
    QList<MetricHistogram> histograms{MetricHistogram()};
    model.rangeStatistics(0, 4, &minimum, &maximum, &minimumRank, &maximumRank, &mean, &histograms, &maximumSum);
    QCOMPARE(minimum, MetricValue(qint64(0)));
    QCOMPARE(mean, MetricValue(qint64(0)));
    QCOMPARE(minimumRank, 0);
    QVERIFY(histograms.isEmpty());

    // Row 0 has sum 15, row 1 is invalid, row 2 has sum 18 and row 3 has sum 12. The ranges below
    // are given in these row numbers, both ends included.
    addWindow(model, 4, 5, 6, 15, 1, 2, histogram({1}));
    addInvalidWindow(model);
    addWindow(model, 3, 8, 7, 18, 3, 4, histogram({2}));
    addWindow(model, 1, 2, 9, 12, 5, 6);

    model.rangeStatistics(0, 2, &minimum, &maximum, &minimumRank, &maximumRank, &mean, &histograms, &maximumSum);
    QCOMPARE(minimum, MetricValue(qint64(3)));
    QCOMPARE(minimumRank, 3);
    QCOMPARE(maximum, MetricValue(qint64(7)));
    QCOMPARE(maximumRank, 4);
    // The mean is taken over the valid rows 0 and 2: (5 + 8) / 2 = 6.5. The invalid row between
    // them adds neither to the total nor to the number divided by.
    QCOMPARE(mean, MetricValue(6.5));
    QCOMPARE(maximumSum, MetricValue(qint64(18)));
    // Only rows 0 and 2 supply a histogram; the invalid row puts no empty entry in the list.
    QCOMPARE(histograms.size(), 2);

    // Only some outputs asked, and a range beyond the rows kept inside.
    model.rangeStatistics(2, 99, &minimum, nullptr, nullptr, nullptr, &mean, nullptr, nullptr);
    // The end 99 is cut back to row 3, leaving rows 2 and 3: the lower minimum is 1 and the mean
    // is (8 + 2) / 2 = 5. Outputs passed as null are skipped.
    QCOMPARE(minimum, MetricValue(qint64(1)));
    QCOMPARE(mean, MetricValue(5.0));
    // A range of invalid rows has no mean: 0, not a NaN.
    model.rangeStatistics(1, 1, nullptr, nullptr, nullptr, nullptr, &mean, nullptr, nullptr);
    QCOMPARE(mean, MetricValue(qint64(0)));
}

void MetricModelTest::rangeIncrease()
{
    // The sums are read here as a running total, so the increase over a range is the sum of its
    // last row less the sum of the row before its first. Either of those rows being invalid makes
    // the result 0.
    MetricModel model(4, info(QStringLiteral("J")), MetricModelFlags(), 13);
    QCOMPARE(model.rangeIncrease(0, 0), MetricValue(qint64(0)));
    addWindow(model, 1, 1, 1, 10);
    addWindow(model, 1, 1, 1, 25);
    addInvalidWindow(model);
    addWindow(model, 1, 1, 1, 60);

    // No row comes before row 0, so the total counts from 0 and the increase is the whole 25.
    QCOMPARE(model.rangeIncrease(0, 1), MetricValue(qint64(25)));
    // 60 in row 3 less 10 in row 0 makes 50. The invalid row 2 lies inside the range and is not
    // read for the result.
    QCOMPARE(model.rangeIncrease(1, 3), MetricValue(qint64(50)));
    QCOMPARE(model.rangeIncrease(3, 3), MetricValue(qint64(0))); // row before invalid
    QCOMPARE(model.rangeIncrease(0, 2), MetricValue(qint64(0))); // last row invalid
    // Unlike rangeStatistics(), a range that ends beyond the rows is not cut back to them but
    // gives 0.
    QCOMPARE(model.rangeIncrease(0, 7), MetricValue(qint64(0))); // beyond the rows
}

void MetricModelTest::formatting_data()
{
    QTest::addColumn<MetricValue>("value");
    QTest::addColumn<QString>("units");
    // The flags are bits, as the rows show: 1 sets the number in bold, 2 appends the units, 4 asks
    // for fixed notation and 8 drops a per-process ending. So 3 is bold with units, and 10 is
    // units without their ending.
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("clamp");
    QTest::addColumn<bool>("normalise");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<QString>("text");

    const QString percent = QStringLiteral("%");
    QTest::newRow("percent one decimal") << MetricValue(45.67) << percent << 0 << false << false << 1 << "45.7";
    // Percentages show one decimal, but one that rounds up to 100 is written without it.
    QTest::newRow("percent rounding to 100") << MetricValue(99.95) << percent << 0 << false << false << 1 << "100";
    QTest::newRow("tiny percent") << MetricValue(0.05) << percent << 0 << false << false << 1 << "0";
    QTest::newRow("clamped above") << MetricValue(120.0) << percent << 0 << true << false << 1 << "100";
    QTest::newRow("clamped below") << MetricValue(-3.0) << percent << 0 << true << false << 1 << "0";
    QTest::newRow("not clamped") << MetricValue(120.0) << percent << 0 << false << false << 1 << "120";
    // Normalising comes before clamping: 300 over 4 cores is 75. Clamped first, it would be cut to
    // 100 and end as 25.
    QTest::newRow("normalised") << MetricValue(300.0) << percent << 0 << true << true << 4 << "75.0";
    // An integer percentage gets no decimal, although the integer 7 in bytes is padded to "7.00"
    // further down.
    QTest::newRow("integer percent") << MetricValue(qint64(50)) << percent << 2 << false << false << 1 << "50 %";
    // Three significant figures cannot hold the four digits before the point, so the general
    // format turns to an exponent. 0.0005 in the next row is still large enough to be written out.
    QTest::newRow("general large") << MetricValue(1234.5) << "B" << 0 << false << false << 1 << "1.23e+03";
    QTest::newRow("general small") << MetricValue(0.0005) << "B" << 0 << false << false << 1 << "0.0005";
    QTest::newRow("fixed large") << MetricValue(1234.6) << "B" << 4 << false << false << 1 << "1,235";
    QTest::newRow("significant figures") << MetricValue(12.345) << "B" << 0 << false << false << 1 << "12.3";
    QTest::newRow("integer value") << MetricValue(quint64(7)) << "B" << 0 << false << false << 1 << "7.00";
    // The bold tags enclose the number alone; the units follow outside them.
    QTest::newRow("bold with units") << MetricValue(12.345) << "W" << 3 << false << false << 1 << "<strong>12.3</strong> W";
    QTest::newRow("per node dropped") << MetricValue(1.5) << "W/node" << 10 << false << false << 1 << "1.50 W";
    QTest::newRow("per proc dropped") << MetricValue(1.5) << "W/proc" << 10 << false << false << 1 << "1.50 W";
    QTest::newRow("per process dropped") << MetricValue(1.5) << "W/process" << 10 << false << false << 1 << "1.50 W";
    QTest::newRow("per node kept") << MetricValue(1.5) << "W/node" << 2 << false << false << 1 << "1.50 W/node";
    // The ending has to match up to the last character: "/nodes" contains "/node" but is kept
    // whole.
    QTest::newRow("ending only") << MetricValue(1.5) << "W/nodes" << 10 << false << false << 1 << "1.50 W/nodes";
}

void MetricModelTest::formatting()
{
    QFETCH(MetricValue, value);
    QFETCH(QString, units);
    QFETCH(int, flags);
    QFETCH(bool, clamp);
    QFETCH(bool, normalise);
    QFETCH(int, divisor);
    QFETCH(QString, text);

    MetricModelInfo formatInfo = info(units);
    formatInfo.clampPercentages = clamp;
    formatInfo.normalizePercentages = normalise;
    // formatMetricValue() is static and takes all it needs as arguments, so no model or row is
    // required. The display factor of 1.0 keeps unit scaling out of these cases.
    QCOMPARE(MetricModel::formatMetricValue(value, 1.0, units, flags, formatInfo, divisor), text);
}

// A factor or a core count of zero cannot scale: the value stands as it is,
// never "inf".
void MetricModelTest::aZeroFactorOrCoreCountLeavesTheValue_data()
{
    QTest::addColumn<QString>("units");
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<QString>("text");
    // A value is divided by its display factor, so a factor of 0 would give infinity. The value is
    // shown unscaled instead.
    QTest::newRow("zero display factor") << "B" << 0.0 << 1 << "12.5 B";
    QTest::newRow("zero core count") << "%" << 1.0 << 0 << "12.5 %";
    // Dividing by -2 would turn 12.5 into -6.25; a negative count is ignored just as zero is.
    QTest::newRow("negative core count") << "%" << 1.0 << -2 << "12.5 %";
}

void MetricModelTest::aZeroFactorOrCoreCountLeavesTheValue()
{
    QFETCH(QString, units);
    QFETCH(double, factor);
    QFETCH(int, divisor);
    QFETCH(QString, text);
    MetricModelInfo formatInfo = info(units);
    formatInfo.normalizePercentages = true;
    QCOMPARE(MetricModel::formatMetricValue(MetricValue(12.5), factor, units, MetricModel::WithUnits, formatInfo,
                                            divisor),
             text);
}

void MetricModelTest::valuesAreFormattedOnlyWithRows()
{
    MetricModelInfo percentInfo = info(QStringLiteral("%"));
    percentInfo.normalizePercentages = true;
    MetricModel model(1, percentInfo, MetricModelFlags(), 13);
    // A model without rows formats even a defined value as empty text. Once a row exists, an
    // undefined value still gives empty text.
    QCOMPARE(model.formatValue(MetricValue(50.0), 0), QString());
    addWindow(model, 1, 2, 3, 6);
    QCOMPARE(model.formatValue(MetricValue(), 0), QString());
    // With normalised percentages, 50 % spread over two cores is shown as 25 %.
    model.setCoresPerProcess(2);
    QCOMPARE(model.formatValue(MetricValue(50.0), MetricModel::WithUnits), QStringLiteral("25.0 %"));
}

void MetricModelTest::unitsChosenForAValue()
{
    MetricModelFlags binary;
    binary.bytesNotInSI = true;

    // A profile of file version 1 keeps "rss" in units of 1024 bytes.
    MetricModelInfo rssInfo = info(QStringLiteral("bytes"));
    rssInfo.metricName = QStringLiteral("rss");
    MetricModel oldRss(1, rssInfo, binary, 1);
    // The row is there because formatValue() returns empty text for a model without rows.
    addWindow(oldRss, 1, 2, 2048, 4);
    oldRss.autoScaleUnits(MetricValue(qint64(2048)));
    QString units;
    double factor = 0;
    // The expected unit and factor come from the same static chooser, fed with the value in bytes,
    // so the test spells out no unit name. The last argument is false to match bytesNotInSI being
    // true.
    MetricModel::chooseDisplayUnits(QStringLiteral("bytes"), 2048.0 * 1024, units, factor, false);
    QCOMPARE(oldRss.units(), units);
    // The factor is divided by 1024 because the stored value is already 1024 times smaller than
    // its bytes. 2048 stands for 2097152 bytes, whose factor is 1048576; the model divides by 1024
    // instead, and 2048 / 1024 reads "2.00".
    QCOMPARE(oldRss.displayFactor(), factor / 1024);
    QCOMPARE(oldRss.formatValue(MetricValue(qint64(2048)), MetricModel::WithUnits), QStringLiteral("2.00 ") + units);

    // From a newer profile the same 2048 means plain bytes, so value and factor are used
    // unchanged.
    MetricModel newRss(1, rssInfo, binary, 13);
    newRss.autoScaleUnits(MetricValue(qint64(2048)));
    MetricModel::chooseDisplayUnits(QStringLiteral("bytes"), 2048.0, units, factor, false);
    QCOMPARE(newRss.units(), units);
    QCOMPARE(newRss.displayFactor(), factor);

    // Percentages keep their unit; seconds below one keep theirs.
    MetricModel share(1, info(QStringLiteral("%")), MetricModelFlags(), 13);
    share.autoScaleUnits(MetricValue(5000.0));
    QCOMPARE(share.units(), QStringLiteral("%"));
    QCOMPARE(share.displayFactor(), 1.0);
    MetricModel::chooseDisplayUnits(QStringLiteral("seconds"), 0.25, units, factor, true);
    QCOMPARE(units, QStringLiteral("seconds"));
    QCOMPARE(factor, 1.0);

    // A value formatted with units chosen for it, the model's own kept.
    MetricModel bytes(1, info(QStringLiteral("B")), MetricModelFlags(), 13);
    addWindow(bytes, 1, 2, 3, 6);
    MetricModel::chooseDisplayUnits(QStringLiteral("B"), 3.0e6, units, factor, true);
    // Makes sure that a larger unit was really chosen; otherwise the last check, that the model
    // keeps "B", would show nothing.
    QVERIFY(factor > 1);
    QCOMPARE(bytes.formatValueScaled(MetricValue(3.0e6), MetricModel::WithUnits), QStringLiteral("3.00 ") + units);
    QCOMPARE(bytes.units(), QStringLiteral("B"));
}

CORVETH_TEST_GUILESS_MAIN(MetricModelTest)

#include "tst_metricmodel.moc"
