// The legend of a metrics-panel row with its regions switch, and the big
// time-glyph graph: its windows are the glyph's bins, its vertical range
// follows the bins' heights, and an empty glyph draws and reports nothing.

#include "graphtesting.h"

#include "profiler/data/profile/glyphs/cputimeglyphdata.h"
#include "profiler/gui/categories/applicationactivitycategoryphylum.h"
#include "profiler/gui/graphs/metricviewlegend.h"
#include "profiler/gui/graphs/metricviewtimeglyph.h"
#include "profiler/gui/graphs/timeglyphdelegate.h"
#include "profiler/gui/graphs/timeglyphswitchbutton.h"
#include "testmain.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// Four bins of 100 expected samples each: a half-full bin, a full one, an
// empty one and a bin with its own total of 50 holding 25.
CpuTimeGlyphData fourBinGlyph()
{
    // The third bin, index 2, is left as built by default, which makes it the empty one.
    const ApplicationActivityCategoryPhylum *app = ApplicationActivityCategoryPhylum::instance();
    CpuTimeGlyphData glyph;
    // Spread over four bins this gives 100 samples per bin, the data maximum that the vertical
    // range test expects.
    glyph.expectedSamples = 400;
    glyph.bins = TimeGlyphBins(4);
    glyph.bins.at(0) = TimeGlyphBin({{app->mpiCollectiveMainThread, 50}}, 100, false);
    glyph.bins.at(1) = TimeGlyphBin({{app->mpiP2PMainThread, 100}}, 100, false);
    // The bin's own total differs from the common 100, so its 25 samples have to be scaled: 25 of
    // 50 is half, drawn as high as 50 of 100.
    glyph.bins.at(3) = TimeGlyphBin({{app->ioRead, 25}}, 50, true);
    // Comes after the last bin is filled, so that the totals take in all the bins set above.
    glyph.updateTotals();
    return glyph;
}

} // namespace

// Qt Test runs the private slots as test cases. A slot ending in _data fills the table whose rows
// feed the case of the same name, so the two names have to change together.
class TestMetricLegend : public QObject
{
    Q_OBJECT

private slots:
    void newLegend();
    void rightClickAsksForTheMenu();
    void switchButton();
    void emptyTimeGlyph();
    void timeGlyphWindowsAreBins_data();
    void timeGlyphWindowsAreBins();
    void timeGlyphVerticalRange_data();
    void timeGlyphVerticalRange();
    void timeGlyphTexts();
    void timeGlyphDrawsItsBins();
};

void TestMetricLegend::newLegend()
{
    MetricViewLegend legend(QStringLiteral("cpu"));
    QCOMPARE(legend.objectName(), QStringLiteral("MetricViewLegend"));
    QCOMPARE(legend.minimumWidth(), 210);
    QCOMPARE(legend.titleText(), QString());
    // An unset value reads as one blank because the legend appends a blank to the value texts; the
    // title gets none.
    QCOMPARE(legend.meanText(), QStringLiteral(" "));
    QCOMPARE(legend.minText(), QStringLiteral(" "));
    QCOMPARE(legend.maxText(), QStringLiteral(" "));
    // The children are looked up by object name, so renaming one in the legend breaks these tests
    // although the code still compiles.
    auto *grid = legend.findChild<QGridLayout *>(QStringLiteral("gridLayout"));
    QVERIFY(grid);
    // The maximum sits in the top row and the minimum two rows below it, matching the direction of
    // the graph's vertical axis.
    QCOMPARE(grid->itemAtPosition(0, 3)->widget()->objectName(), QStringLiteral("visibleMax"));
    QCOMPARE(grid->itemAtPosition(2, 3)->widget()->objectName(), QStringLiteral("visibleMin"));
    QCOMPARE(legend.findChild<QLabel *>(QStringLiteral("visibleMax"))->font().pointSize(), 7);

    // The mean is passed as rich text and has to come back with its tags intact, followed by the
    // appended blank.
    legend.setFixedLabels(QStringLiteral("CPU time"), QStringLiteral("<b>42</b>"));
    legend.setRangeLabels(QStringLiteral("0"), QStringLiteral("100"));
    QCOMPARE(legend.titleText(), QStringLiteral("CPU time"));
    QCOMPARE(legend.meanText(), QStringLiteral("<b>42</b> "));
    QCOMPARE(legend.minText(), QStringLiteral("0 "));
    QCOMPARE(legend.maxText(), QStringLiteral("100 "));
}

void TestMetricLegend::rightClickAsksForTheMenu()
{
    MetricViewLegend legend(QStringLiteral("memory"));
    QSignalSpy menu(&legend, &MetricViewLegend::showMetricsMenu);
    // The first point is local to the widget, the second global. They differ, so a menu position
    // taken from the wrong one fails the test.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 6), QPoint(305, 406));
    QApplication::sendEvent(&legend, &event);
    QCOMPARE(menu.size(), 1);
    QCOMPARE(menu.at(0).at(0).toString(), QStringLiteral("memory"));
    QCOMPARE(menu.at(0).at(1).toPoint(), QPoint(305, 406));
}

void TestMetricLegend::switchButton()
{
    MetricViewLegend legend(QStringLiteral("bigglyph_regions"));
    // The button is added to a legend already on screen, so its size and place are checked in a
    // live layout.
    legend.show();
    QVERIFY(QTest::qWaitForWindowExposed(&legend));
    legend.addTimeGlyphSwitchButton();
    TimeglyphSwitchButton *button = legend.timeGlyphSwitchButton();
    QVERIFY(button);
    QVERIFY(legend.findChild<QLabel *>(QStringLiteral("selectionMean"))->isHidden());
    auto *grid = legend.findChild<QGridLayout *>(QStringLiteral("gridLayout"));
    int index = grid->indexOf(button);
    // Starting from -1 keeps a position that was never filled in from passing as row 1, column 0.
    int row = -1, column = -1, rows = 0, columns = 0;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    // The point is built as column, then row, so (0, 1) means the first column of the second row.
    QCOMPARE(QPoint(column, row), QPoint(0, 1));
    QCOMPARE(grid->itemAt(index)->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    QCOMPARE(button->size(), QSize(21, 21));
    QVERIFY(button->isCheckable());
    QCOMPARE(button->toolTip(), QStringLiteral("Activate regions focused view"));
    QVERIFY(!button->icon().isNull());
    // The cache key identifies the pixmap's contents. Asking for the same 22 x 22 size before and
    // after the click leaves the changed state as the reason for a new key.
    const qint64 unchecked = button->icon().pixmap(22, 22).cacheKey();

    QSignalSpy toggled(&legend, &MetricViewLegend::timeGlyphSwitchButtonToggled);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(toggled.size(), 1);
    QCOMPARE(toggled.at(0).at(0).toBool(), true);
    QVERIFY(button->state());
    QVERIFY(button->icon().pixmap(22, 22).cacheKey() != unchecked);

    // The panel sets the state back through the legend.
    emit legend.signalSetTimeGlyphSwitchButtonChecked(false);
    QVERIFY(!button->isChecked());
    QVERIFY(!button->state());
    // Setting the state from the panel's side emits the signal again, so a receiver hears its own
    // change as well as the user's click.
    QCOMPARE(toggled.size(), 2);
}

void TestMetricLegend::emptyTimeGlyph()
{
    MetricViewTimeGlyph graph(nullptr);
    QCOMPARE(graph.delegate()->objectName(), QStringLiteral("MetricViewTimeGlyph::mDelegate"));
    QVERIFY(!graph.delegate()->showShareText());
    QVERIFY(!graph.delegate()->marginEnabled());
    QVERIFY(graph.delegate()->paintInsignificant());
    // The graph gets a real size first, so that the silence checked below comes from the missing
    // bins and not from a missing area.
    QVERIFY(GraphTesting::showGraph(graph, QSize(100, 30)));
    QVERIFY(graph.isTimeGlyph());
    QVERIFY(graph.isEmpty());
    QCOMPARE(graph.sampleCount(), 0);

    QSignalSpy details(&graph, &AbstractMetricViewGraph::detailsText);
    QSignalSpy cursor(&graph, &AbstractMetricViewGraph::userChangedSampleCursor);
    // The point is the middle of the 100 x 30 area, where a filled glyph would have a window to
    // report.
    GraphTesting::sendMove(graph.viewport(), QPoint(50, 15), Qt::NoButton);
    QVERIFY(details.isEmpty());
    QVERIFY(cursor.isEmpty());
    QVERIFY(graph.selectionText().isEmpty());
    QVERIFY(graph.selectionSummaryText().isEmpty());
    // Even an explicit refresh must leave the cache null: with no bins there is nothing to draw
    // into it.
    graph.refresh();
    QVERIFY(graph.cache().isNull());
}

void TestMetricLegend::timeGlyphWindowsAreBins_data()
{
    QTest::addColumn<int>("visibleStart");
    QTest::addColumn<int>("visibleEnd");
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("windowAtX");

    // 400 pixels.
    QTest::newRow("all bins: 100 pixels each") << 0 << 3 << 2 << 200 << 2;
    QTest::newRow("all bins: right edge") << 0 << 3 << 3 << 300 << 3;
    // Two visible bins share 400 pixels, so bin 3 starts at (3 - 2) x 200 = 200.
    QTest::newRow("last two bins: 200 pixels each") << 2 << 3 << 3 << 200 << 3;
    QTest::newRow("left of the visible bins") << 2 << 3 << 2 << 0 << 2;
}

void TestMetricLegend::timeGlyphWindowsAreBins()
{
    QFETCH(int, visibleStart);
    QFETCH(int, visibleEnd);
    QFETCH(int, window);
    QFETCH(int, x);
    QFETCH(int, windowAtX);

    MetricViewTimeGlyph graph(nullptr);
    graph.setGlyphData(fourBinGlyph());
    QVERIFY(GraphTesting::showGraph(graph, QSize(400, 30)));
    // Narrowing the visible range changes the pixel positions but not the sample count, which
    // stays at 4.
    graph.setVisibleRows(visibleStart, visibleEnd);
    QCOMPARE(graph.sampleCount(), 4);
    QCOMPARE(graph.xForIndex(window), x);
    QCOMPARE(graph.indexAtX(x), windowAtX);
    // Positions outside the widget are held to the visible bins, not to the whole glyph: with bins
    // 2 to 3 visible, -50 gives 2 and not 0.
    QCOMPARE(graph.indexAtX(-50), visibleStart);
    QCOMPARE(graph.indexAtX(1000), visibleEnd);
    // -3 is the answer where a window has no histogram, whatever the height asked for.
    QCOMPARE(graph.bucketAt(window, 10), -3);
    // The graph was given glyph data but no item model, so no position has a model index.
    QVERIFY(!graph.indexAt(QPoint(x, 10)).isValid());
}

void TestMetricLegend::timeGlyphVerticalRange_data()
{
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionEnd");
    QTest::addColumn<double>("selectionMaximum");
    QTest::addColumn<double>("autoZoom");

    // A full bin is 400 / 4 = 100 samples; the last bin's 25 of its own 50
    // stand for 50.
    QTest::newRow("all bins") << 0 << 3 << 100.0 << 1.0;
    // The zoom is the data maximum over the selection maximum: 100 / 50 = 2.
    QTest::newRow("the half-full first bin") << 0 << 0 << 50.0 << 2.0;
    QTest::newRow("the empty bin is skipped") << 2 << 3 << 50.0 << 2.0;
    // A selection maximum of 0 cannot be divided by, so the zoom stays at 1.
    QTest::newRow("the empty bin alone") << 2 << 2 << 0.0 << 1.0;
}

void TestMetricLegend::timeGlyphVerticalRange()
{
    QFETCH(int, selectionStart);
    QFETCH(int, selectionEnd);
    QFETCH(double, selectionMaximum);
    QFETCH(double, autoZoom);

    MetricViewTimeGlyph graph(nullptr);
    graph.setGlyphData(fourBinGlyph());
    QVERIFY(GraphTesting::showGraph(graph, QSize(400, 50)));
    graph.setSelectedRange(selectionStart, selectionEnd);

    const GraphVerticalRange range = graph.verticalRange();
    QCOMPARE(range.margin, 0);
    // With no margin all 50 rows are usable, which gives 50 / 100 = 0.5 pixels per sample below.
    QCOMPARE(range.usableHeight, 50);
    QCOMPARE(range.dataMaximum, 100.0);
    QCOMPARE(range.dataMinimum, 0.0);
    QCOMPARE(range.selectionMaximum, selectionMaximum);
    QCOMPARE(range.pixelsPerUnit, 0.5);
    graph.setVerticalAutoZoomEnabled(true);
    QCOMPARE(graph.verticalZoom(), autoZoom);
}

void TestMetricLegend::timeGlyphTexts()
{
    CpuTimeGlyphData glyph = fourBinGlyph();
    MetricViewTimeGlyph graph(nullptr);
    graph.setGlyphData(glyph);
    // The graph holds its own copy.
    glyph.bins = TimeGlyphBins(9);
    QCOMPARE(graph.sampleCount(), 4);
    graph.setSampleTimes(0, 4000, QDateTime());
    graph.setToolTipText(QStringLiteral("<b>Core usage</b>"));
    QCOMPARE(graph.statisticsToolTip(), QStringLiteral("<b>Core usage</b>"));

    const CpuTimeGlyphData reference = fourBinGlyph();
    // Window 1 of 4 starts at 4000 / 4 = 1000 ms, while the percentage counts to the window's end:
    // 2 / 4 = 50 %.
    QCOMPARE(graph.detailsTextAt(1, -3), QStringLiteral("1.000s, 50.0%: ") + reference.shareSummary(false, 1, 1));
    // Window 4 is one past the last bin, so the time text stands without any shares.
    QCOMPARE(graph.detailsTextAt(4, -3), graph.windowTimeText(4));

    graph.setSelectedRange(1, 3);
    QVERIFY(!graph.selectionSummaryText().isEmpty());
    QCOMPARE(graph.selectionSummaryText(), reference.shareSummary(false, 1, 3));
    QCOMPARE(graph.selectionDetailsRow(), reference.shareSummary(true, 1, 3));
    // A selection that reaches past either end gives no text at all; it is not cut down to the
    // bins that exist.
    graph.setSelectedRange(2, 4);
    QVERIFY(graph.selectionSummaryText().isEmpty());
    QVERIFY(graph.selectionDetailsRow().isEmpty());
    graph.setSelectedRange(-1, 2);
    QVERIFY(graph.selectionSummaryText().isEmpty());
}

void TestMetricLegend::timeGlyphDrawsItsBins()
{
    MetricViewTimeGlyph graph(nullptr);
    graph.setGlyphData(fourBinGlyph());
    QVERIFY(GraphTesting::showGraph(graph, QSize(400, 40)));
    graph.setSelectedRange(0, 3);
    // The cursor is moved to no window before drawing, so that its line cannot cover a sampled
    // pixel.
    graph.setSampleCursor(-1);
    graph.refresh();
    QCOMPARE(graph.cache().size(), QSize(400, 40));

    const QImage image = graph.viewport()->grab().toImage();
    // Column 250 is the middle of the empty bin, which spans 200 to 299, so even its bottom row
    // shows the bare background.
    const QColor background(image.pixel(250, 39));
    // The full bin fills its columns, the half-full one its lower half.
    QVERIFY(QColor(image.pixel(150, 39)) != background);
    QVERIFY(QColor(image.pixel(150, 1)) != background);
    QVERIFY(QColor(image.pixel(50, 39)) != background);
    // Half of 40 rows is 20, so row 5 lies above the first bin's fill and must match the empty bin
    // in the same row.
    QCOMPARE(QColor(image.pixel(50, 5)), QColor(image.pixel(250, 5)));
}

// The class uses Q_OBJECT inside a source file, so the generated moc file is included after it;
// without that the build does not link.
CORVETH_TEST_MAIN(TestMetricLegend)
#include "tst_metriclegend.moc"
