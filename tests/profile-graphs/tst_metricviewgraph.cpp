// The graph of one metric over a MetricModel: its vertical range, the
// pixels of the spread and histogram rules (a normaliser of 0 or less
// draws the spread instead), the bucket under the mouse with its hover
// texts, the visible value labels, colours by style or name, and the rich
// texts with the profile's names escaped.

#include "graphtesting.h"

#include "editor/colorscheme.h"
#include "profiler/gui/graphs/metricviewgraph.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

using GraphTesting::Window;

namespace {

// A window 0..30 drawn one pixel per unit: 32 rows (margin 1), so value v
// sits at row 31 - v.
const QSize unitSize(20, 32);

// Reads the graph's cached drawing and not a grab of the widget, so the cache has to be up to
// date: the tests set a model or call updateVisibleRange() first.
QImage renderedImage(const MetricViewGraph &graph)
{
    return graph.cache().toImage();
}

// The hue is fixed at 200, that of the default metric colour, so an expected colour is told by
// saturation and value alone. The result is a QRgb, which compares directly with QImage::pixel().
QRgb hsv(int saturation, int value)
{
    return QColor::fromHsv(200, saturation, value, 255).rgba();
}

} // namespace

// Windows are written as minimum, mean, maximum and deviation, with a trailing false for one
// without data. A histogram is added through buckets, lowest first, with low and high as its
// bounds. Most checks come down to tracing these few numbers to a row, a colour or a text.
class TestMetricViewGraph : public QObject
{
    Q_OBJECT

private slots:
    void verticalRange_data();
    void verticalRange();
    void spreadRule();
    void histogramRule();
    void nonPositiveNormaliserDrawsSpread_data();
    void nonPositiveNormaliserDrawsSpread();
    void selectionHistogramTotals();
    void hoverTexts_data();
    void hoverTexts();
    void visibleValueLabels();
    void colourByName_data();
    void colourByName();
    void namesAreEscaped();
    void statisticsToolTipBlocks();
    void withoutMetricModel();
};

void TestMetricViewGraph::verticalRange_data()
{
    QTest::addColumn<QString>("units");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("dataMinimum");
    QTest::addColumn<double>("dataMaximum");

    // A percentage axis reaches at least 100 even when the largest value is 40, and starts at 0
    // like other non-negative data.
    QTest::newRow("percentage below 40 spans 0..100") << "%" << 10.0 << 40.0 << 0.0 << 100.0;
    // The 100 is a floor for the top and not a cap: a maximum of 140 stays 140.
    QTest::newRow("percentage with blanks") << " % " << 10.0 << 140.0 << 0.0 << 140.0;
    QTest::newRow("non-negative values start at 0") << "s" << 5.0 << 30.0 << 0.0 << 30.0;
    // Only non-negative data is extended down to 0; here the span is 30 - (-20) = 50.
    QTest::newRow("a negative minimum is kept") << "s" << -20.0 << 30.0 << -20.0 << 30.0;
}

void TestMetricViewGraph::verticalRange()
{
    QFETCH(QString, units);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, dataMinimum);
    QFETCH(double, dataMaximum);

    // Window 1 holds the extremes of a selection [1, 2].
    const auto model = GraphTesting::metricModel(
        {{minimum, minimum, minimum}, {minimum + 1, 20, 25}, {22, 23, 24}, {minimum, maximum, maximum}}, units);
    // Windows 0 and 3 carry the extremes of the whole data and lie outside the selection, so the
    // data range and the selection range cannot be mistaken for each other.
    MetricViewGraph graph;
    graph.setModel(model.get());
    // 102 rows less a margin of 1 at the top and at the bottom leave 100 usable ones.
    QVERIFY(GraphTesting::showGraph(graph, QSize(40, 102)));
    graph.setSelectedRange(1, 2);

    const GraphVerticalRange range = graph.verticalRange();
    QCOMPARE(range.margin, 1);
    QCOMPARE(range.usableHeight, 100);
    QCOMPARE(range.dataMinimum, dataMinimum);
    QCOMPARE(range.dataMaximum, dataMaximum);
    QCOMPARE(range.dataSpan, dataMaximum - dataMinimum);
    // The selection minimum is the measured value, not extended to 0: with a minimum of 10 the
    // data range starts at 0 while the selection starts at 11.
    QCOMPARE(range.selectionMinimum, minimum + 1);
    QCOMPARE(range.selectionMaximum, 25.0);
    // For the row from -20 to 30 this is 100 / 50 = 2 pixels per unit; for the percentage row up
    // to 100 it is 1.
    QCOMPARE(range.pixelsPerUnit, 100 / (dataMaximum - dataMinimum));
    // The model's origin is the data minimum.
    QCOMPARE(graph.verticalOrigin(), dataMinimum);
}

void TestMetricViewGraph::spreadRule()
{
    // One window from 10 to 30 with mean 20 and no deviation; the metric
    // colour is HSV (200, 196, 255).
    const auto model = GraphTesting::metricModel({{10, 20, 30, 0}});
    MetricViewGraph graph;
    graph.setModel(model.get());
    QVERIFY(GraphTesting::showGraph(graph, unitSize));
    // Brings the cache up to date for the shown size before its pixels are read.
    graph.updateVisibleRange();
    const QImage image = renderedImage(graph);
    QCOMPARE(image.size(), unitSize);

    const QRgb background = graph.backgroundColour().rgba();
    // The end and mean lines keep the metric colour's saturation of 196 and are darkened through
    // the value. The halo and the area between keep the full value and are paler, the area between
    // the palest.
    const QRgb ends = hsv(196, 179);
    const QRgb mean = hsv(196, 153);
    const QRgb between = hsv(16, 255);
    const QRgb halo = hsv(49, 255);
    // One window fills the whole width of 20 pixels, so the first and the last column must look
    // the same, with no gap at either edge.
    for (int x : {0, 19}) {
        QCOMPARE(image.pixel(x, 0), halo);
        // The maximum of 30 lies at row 31 - 30 = 1, which leaves row 0 for the halo just outside
        // the line.
        QCOMPARE(image.pixel(x, 1), ends);
        QCOMPARE(image.pixel(x, 2), between);
        QCOMPARE(image.pixel(x, 10), between);
        // The mean of 20 lies at row 31 - 20 = 11.
        QCOMPARE(image.pixel(x, 11), mean);
        QCOMPARE(image.pixel(x, 20), between);
        // The minimum of 10 lies at row 31 - 10 = 21, with its halo in row 22 and plain background
        // from there down.
        QCOMPARE(image.pixel(x, 21), ends);
        QCOMPARE(image.pixel(x, 22), halo);
        QCOMPARE(image.pixel(x, 23), background);
        QCOMPARE(image.pixel(x, 31), background);
    }

    // With a deviation, the shade fades from the mean.
    const auto spread = GraphTesting::metricModel({{10, 20, 30, 4}});
    // Setting another model is enough to redraw the cache; no further update call is made before
    // the image is read.
    graph.setModel(spread.get());
    const QImage shaded = renderedImage(graph);
    // Row 12 stands for value 19, one unit from the mean.
    const int nearMean = QColor(shaded.pixel(5, 12)).hsvSaturation();
    // Row 19 stands for value 12, eight units or two deviations from the mean. It may fade down to
    // saturation 16, the shade used without a deviation, but not below it.
    const int farFromMean = QColor(shaded.pixel(5, 19)).hsvSaturation();
    QVERIFY2(nearMean > farFromMean && farFromMean >= 16, qPrintable(QStringLiteral("%1 %2").arg(nearMean).arg(farFromMean)));
}

void TestMetricViewGraph::histogramRule()
{
    // Ranks from 0 to 30 in three buckets of 10; the largest bucket holds 4.
    Window window{0, 15, 30, 2};
    // Counts run from the lowest bucket up, so the 4 ranks belong to values 0 to 10 at the bottom
    // of the picture and the 2 to the top.
    window.buckets = {4, 0, 2};
    window.low = 0;
    window.high = 30;
    const auto model = GraphTesting::metricModel({window});
    MetricViewGraph graph;
    graph.setModel(model.get());
    QVERIFY(GraphTesting::showGraph(graph, unitSize));
    graph.updateVisibleRange();
    const QImage image = renderedImage(graph);

    // Rows 1 (top, 30) to 31 (bottom, 0); 30 rows, ten per bucket.
    QCOMPARE(image.pixel(3, 1), hsv(196, 179));
    QCOMPARE(image.pixel(3, 31), hsv(196, 179));
    // The top bucket (2 of 4 ranks): saturation 2 x 235 / 4 + 20, value
    // 2 x (255 - 255) / 4 + 255.
    QCOMPARE(image.pixel(3, 5), hsv(qRound(2 * 235 / 4.0 + 20), 255));
    // The middle bucket is empty: white.
    QCOMPARE(image.pixel(3, 15), QColor(Qt::white).rgba());
    // The full bottom bucket: saturation 255.
    QCOMPARE(image.pixel(3, 25), hsv(255, 255));
}

void TestMetricViewGraph::nonPositiveNormaliserDrawsSpread_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("warns");

    // Window 1's own histogram holds no ranks: method 1 has nothing to
    // divide by for it. An unknown method has no normaliser at all.
    QTest::newRow("a window's own empty histogram") << 1 << false;
    // The warning also tells what to expect of window 0: an unknown method takes the histogram
    // from both windows, while method 1 takes it only from the empty one.
    QTest::newRow("an unknown method") << 9 << true;
}

void TestMetricViewGraph::nonPositiveNormaliserDrawsSpread()
{
    QFETCH(int, method);
    QFETCH(bool, warns);

    Window full{0, 15, 30, 5};
    full.buckets = {1, 3, 1};
    full.low = 0;
    full.high = 30;
    // The window has buckets and bounds but no ranks in them, so it differs from a window without
    // a histogram only until a normaliser is asked for.
    Window empty{5, 15, 25, 3};
    empty.buckets = {0, 0, 0};
    empty.low = 5;
    empty.high = 25;
    const auto withHistograms = GraphTesting::metricModel({full, empty});
    // The copies keep minimum, mean, maximum and deviation and drop only the buckets, so the
    // reference graph draws the same values by the spread rule.
    Window plainFull = full;
    plainFull.buckets.clear();
    Window plainEmpty = empty;
    plainEmpty.buckets.clear();
    const auto spreadOnly = GraphTesting::metricModel({plainFull, plainEmpty});

    MetricViewGraph graph;
    graph.setModel(withHistograms.get());
    QVERIFY(GraphTesting::showGraph(graph, unitSize));
    // Set before the drawing is updated, since the colours of the buckets depend on the method.
    graph.setNormalisation(method);
    // The message has to be announced before the call that prints it. Qt Test fails the case if it
    // never comes, so this also checks that the warning is given.
    if (warns)
        QTest::ignoreMessage(QtWarningMsg, "Normalisation method not recognised.");
    graph.updateVisibleRange();
    const QImage histogramImage = renderedImage(graph);

    MetricViewGraph reference;
    reference.setModel(spreadOnly.get());
    QVERIFY(GraphTesting::showGraph(reference, unitSize));
    reference.updateVisibleRange();
    const QImage spreadImage = renderedImage(reference);

    // Window 1 (right half) is drawn by the spread rule either way.
    for (int y = 0; y < unitSize.height(); ++y)
        QCOMPARE(histogramImage.pixel(15, y), spreadImage.pixel(15, y));
    // Window 0 keeps its histogram under method 1 only.
    bool same = true;
    // The loop needs just one differing pixel in column 5, inside window 0, to show that the
    // histogram was drawn.
    for (int y = 0; y < unitSize.height(); ++y)
        same = same && histogramImage.pixel(5, y) == spreadImage.pixel(5, y);
    // The images agree in window 0 exactly when the method was unknown and the spread replaced its
    // histogram too.
    QCOMPARE(same, warns);
}

void TestMetricViewGraph::selectionHistogramTotals()
{
    std::vector<Window> windows;
    // The peaks are unordered and the largest is neither first nor last, so a result taken from an
    // end of a range does not pass by chance.
    for (int peak : {2, 7, 3, 5}) {
        Window w{0, 1, 2, 0};
        // The second bucket tells the largest bucket from the sum: a window with peak 5 holds 6
        // ranks.
        w.buckets = {peak, 1};
        w.low = 0;
        w.high = 2;
        windows.push_back(w);
    }
    const auto model = GraphTesting::metricModel(windows);
    MetricViewGraph graph;
    graph.setModel(model.get());
    QVERIFY(GraphTesting::showGraph(graph, QSize(40, 20)));

    graph.setVisibleRows(2, 3);
    // Windows 2 and 3 have peaks 3 and 5. The result is the largest single bucket, not the 6 ranks
    // of window 3.
    QCOMPARE(graph.visibleLargestHistogramTotal(), 5);
    graph.setSelectedRange(1, 1);
    // A selection of one window gives 0, although window 1 has the largest peak of all.
    QCOMPARE(graph.selectionLargestHistogramTotal(), 0);
    graph.setSelectedRange(0, 2);
    // Windows 0 to 2 have peaks 2, 7 and 3.
    QCOMPARE(graph.selectionLargestHistogramTotal(), 7);
    // The selection raises the visible total.
    QCOMPARE(graph.visibleLargestHistogramTotal(), 7);

    // Method 2 follows the visible total only under auto zoom.
    QCOMPARE(graph.histogramNormaliser(0), 7);
    graph.setVisibleRows(3, 3);
    // Only window 3 with its peak of 5 is visible now, yet without auto zoom the normaliser does
    // not follow, so colours stay put while the user scrolls.
    QCOMPARE(graph.histogramNormaliser(0), 7);
    graph.setVerticalAutoZoomEnabled(true);
    // The change of the visible rows also ended the raise by the selection: the visible total is
    // back to window 3's own 5.
    QCOMPARE(graph.histogramNormaliser(0), 5);
    graph.setNormalisation(MetricViewGraph::NormaliseBySelectionLargest);
    // This method takes the selection's 7 although auto zoom is still on and the visible total is
    // 5.
    QCOMPARE(graph.histogramNormaliser(0), 7);
}

void TestMetricViewGraph::hoverTexts_data()
{
    QTest::addColumn<bool>("histogram");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("bucket");
    QTest::addColumn<QString>("text");

    // Ranks 0..40 over 4 buckets of 10 on 100 rows (margin 1): the low
    // bound is at row 101, the high one at row 1.
    const QString time = QStringLiteral("0.000s, 100.0%: Time: ");
    // The only window starts at 0 ms and ends with the run, hence 0.000s together with 100.0%.
    const QString statistics = QStringLiteral("mean <strong>20.0</strong> s, range <strong>0</strong> s (rank 0) to "
                                              "<strong>40.0</strong> s (rank 1)");
    // A position exactly on the low bound counts as below the histogram, not as part of the lowest
    // bucket.
    QTest::newRow("at the low bound") << true << 101 << -1
                                      << time + statistics + " | <strong>0</strong> ranks less than <strong>0</strong> s";
    // One row above the bound is (101 - 100) x 40 / 100 = 0.4, inside the first bucket of 0 to 10.
    QTest::newRow("lowest bucket") << true << 100 << 0
                                   << time + statistics + " | <strong>3</strong> ranks from <strong>0</strong> s to "
                                                          "<strong>10.0</strong> s";
    // Row 30 is (101 - 30) x 0.4 = 28.4, in the bucket from 20 to 30. Its count of 1 also checks
    // the singular "rank".
    QTest::newRow("a single rank") << true << 30 << 2
                                   << time + statistics + " | <strong>1</strong> rank from <strong>20.0</strong> s to "
                                                          "<strong>30.0</strong> s";
    // Row 0 is the margin above the high bound, so the answer is -2 with no ranks beyond the
    // maximum.
    QTest::newRow("above the high bound") << true << 0 << -2
                                          << time + statistics + " | <strong>0</strong> ranks greater than "
                                                                 "<strong>40.0</strong> s";
    // Without a histogram there is no bucket to describe, so the text has another form and adds
    // the standard deviation.
    QTest::newRow("no histogram") << false << 30 << -3
                                  << "0.000s, 100.0%: Time ranged from <strong>0</strong> s (rank 0) to "
                                     "<strong>40.0</strong> s (rank 1) with mean <strong>20.0</strong> s and s.d. "
                                     "<strong>4.00</strong> s";
}

void TestMetricViewGraph::hoverTexts()
{
    QFETCH(bool, histogram);
    QFETCH(int, y);
    QFETCH(int, bucket);
    QFETCH(QString, text);

    Window window{0, 20, 40, 4};
    // Without buckets the bounds stay unset too, and the same minimum, mean, maximum and deviation
    // feed the plain text.
    if (histogram) {
        window.buckets = {3, 0, 1, 2};
        window.low = 0;
        window.high = 40;
    }
    const auto model = GraphTesting::metricModel({window});
    MetricViewGraph graph;
    graph.setModel(model.get());
    QVERIFY(GraphTesting::showGraph(graph, QSize(50, 102)));
    graph.setSampleTimes(0, 1000, QDateTime());
    // The bucket is checked directly first, so a failure here points to the position and one
    // further down to the wording.
    QCOMPARE(graph.bucketAt(0, y), bucket);

    // The spy starts after the set-up, so the single signal counted is the one from the mouse
    // move.
    QSignalSpy details(&graph, &AbstractMetricViewGraph::detailsText);
    GraphTesting::sendMove(graph.viewport(), QPoint(25, y), Qt::NoButton);
    QCOMPARE(details.size(), 1);
    QCOMPARE(details.at(0).at(0).toString(), text);
}

void TestMetricViewGraph::visibleValueLabels()
{
    const auto model = GraphTesting::metricModel({{0, 50, 100}, {10, 20, 30}});
    MetricViewGraph graph;
    graph.setModel(model.get());
    QVERIFY(GraphTesting::showGraph(graph, QSize(50, 102)));
    QSignalSpy labels(&graph, &MetricViewGraph::visibleRangeChanged);

    // Window 1's range of 10 to 30 is a fifth of the data's 0 to 100, which makes the zoom and the
    // origin easy to follow.
    graph.setVerticalAutoZoomEnabled(true);
    graph.setSelectedRange(1, 1);
    graph.doUserSelectionChanged(1, 1);
    // Zoom 100 / 20 = 5 from 10: the plot shows 10 to 30.
    QCOMPARE(graph.visibleBottomValue().toDouble(), 10.0);
    // The top is the origin plus the zoomed height: 10 + 100 / 5 = 30.
    QCOMPARE(graph.visibleTopValue().toDouble(), 30.0);
    QVERIFY(!labels.isEmpty());
    // The signal carries the bottom value first, then the top, as texts with three significant
    // digits. Only the last emission counts, since the steps before may have sent others.
    QCOMPARE(labels.last().at(0).toString(), QStringLiteral("10.0"));
    QCOMPARE(labels.last().at(1).toString(), QStringLiteral("30.0"));

    // The top never passes the data maximum.
    graph.setVerticalAutoZoomEnabled(false);
    // The selection is still window 1, so the return to 100 comes from switching the zoom off.
    QCOMPARE(graph.visibleTopValue().toDouble(), 100.0);
    QCOMPARE(labels.last().at(1).toString(), QStringLiteral("100"));
}

void TestMetricViewGraph::colourByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("metric");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("warns");

    // A style found in the scheme sets both colours, the metric's from its foreground and the
    // graph's background from its own.
    QTest::newRow("a style of the scheme") << "MetricCpu" << QColor(10, 20, 30) << QColor(40, 50, 60) << false;
    // Being a style name is not enough: without a format in the scheme it is tried as a colour
    // name, fails there too and ends as blue with a warning.
    QTest::newRow("a style the scheme lacks falls to the colour names") << "MetricMemory" << QColor(Qt::blue)
                                                                         << QColor() << true;
    // A plain colour name sets only the metric colour. The invalid background in the table stands
    // for the palette's own.
    QTest::newRow("a colour name") << "red" << QColor(Qt::red) << QColor() << false;
    QTest::newRow("neither") << "notacolour" << QColor(Qt::blue) << QColor() << true;
}

void TestMetricViewGraph::colourByName()
{
    QFETCH(QString, name);
    QFETCH(QColor, metric);
    QFETCH(QColor, background);
    QFETCH(bool, warns);

    Scrivel::ColorScheme scheme;
    // Only this one style gets a format, which is what makes the other style name of the table a
    // missing one.
    scheme.setFormatFor(Scrivel::Constants::styleFromName("MetricCpu"),
                        Scrivel::Format(QColor(10, 20, 30), QColor(40, 50, 60)));
    MetricViewGraph graph;
    // The text has to match the warning letter for letter, with the name filled in, and must be
    // announced before setColorByName() prints it.
    if (warns)
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("\"%1\" is not a known colour. Simple colour names such as "
                                                       "\"red\" are supported, as are names from the colour scheme "
                                                       "XML files in resource/styles/ such as \"SpecialLine5\". "
                                                       "Defaulting to blue.")
                                            .arg(name)));
    graph.setColorByName(scheme, name);
    QCOMPARE(graph.metricColour(), metric);
    const QPalette palette = graph.palette();
    // With no background from the scheme the graph uses its palette's base colour, read from the
    // widget so that the test holds under any desktop theme.
    QCOMPARE(graph.backgroundColour(), background.isValid() ? background : palette.color(QPalette::Base));
}

void TestMetricViewGraph::namesAreEscaped()
{
    const QString name = QStringLiteral("<img src=\"x\">&co");
    // Quotes are escaped as well as the angle brackets and the ampersand, so the name can also
    // stand inside an attribute. The ampersand is escaped once, not again for the entities made
    // from the other characters.
    const QString escapedName = QStringLiteral("&lt;img src=&quot;x&quot;&gt;&amp;co");
    const auto model = GraphTesting::metricModel({{1, 2, 3}, {1, 2, 3}}, QStringLiteral("s"), name,
                                                 QStringLiteral("Bytes of <b>std::vector<int></b>"));
    MetricViewGraph graph;
    graph.setModel(model.get());
    QVERIFY(GraphTesting::showGraph(graph, QSize(50, 40)));
    // One of the two windows is selected, so the selection texts checked below have something to
    // say.
    graph.setSelectedRange(0, 0);

    // The tool tip opens with the metric's description, while the other texts use its name; both
    // come from the profile and both need escaping.
    QVERIFY2(graph.statisticsToolTip().startsWith(
                 QStringLiteral("<nobr>Bytes of &lt;b&gt;std::vector&lt;int&gt;&lt;/b&gt;</nobr><br/><br/>")),
             qPrintable(graph.statisticsToolTip()));
    QVERIFY(graph.selectionSummaryText().startsWith(escapedName + QLatin1Char(' ')));
    QVERIFY(graph.selectionDetailsRow().startsWith(QStringLiteral("<tr><td align=\"left\">") + escapedName + " </td>"));
    QVERIFY(graph.windowDetailsText(0).contains(QStringLiteral(": ") + escapedName + QLatin1Char(' ')));
    // The graph's own markup uses the strong tag, so a b tag or an img tag in these texts could
    // only have come from the profile unescaped.
    for (const QString &text : {graph.statisticsToolTip(), graph.selectionSummaryText(), graph.selectionDetailsRow(),
                                graph.windowDetailsText(0)})
        QVERIFY2(!text.contains(QStringLiteral("<img")) && !text.contains(QStringLiteral("<b>")), qPrintable(text));
}

void TestMetricViewGraph::statisticsToolTipBlocks()
{
    const auto model = GraphTesting::metricModel({{1, 2, 3}, {4, 5, 6}});
    MetricViewGraph graph;
    graph.setModel(model.get());
    QVERIFY(GraphTesting::showGraph(graph, QSize(50, 40)));

    // The selection covers all the windows, so a block for it would repeat the overall figures and
    // the headings are left out.
    graph.setSelectedRange(0, 1);
    const QString all = graph.statisticsToolTip();
    QVERIFY(!all.contains(QStringLiteral("Overall:")));
    // The extremes come from different windows, 1 from the first and 6 from the second, and the
    // mean is (2 + 5) / 2 = 3.5. The model numbers two ranks per window, so the second window's
    // maximum belongs to rank 3.
    QVERIFY2(all.contains(QStringLiteral("Minimum: <strong>1.00</strong> s (rank 0)<br/>Maximum: "
                                         "<strong>6.00</strong> s (rank 3)<br/>Mean: <strong>3.50</strong> s")),
             qPrintable(all));
    QVERIFY(all.contains(QStringLiteral("Peak total summed over all ranks: ")));

    // With only window 1 selected the tool tip has two blocks: the overall one still starts from
    // 1, the selection's from 4 at rank 2.
    graph.setSelectedRange(1, 1);
    const QString part = graph.statisticsToolTip();
    QVERIFY(part.contains(QStringLiteral("<strong>Overall:</strong><br/>Minimum: <strong>1.00</strong> s (rank 0)")));
    QVERIFY(part.contains(QStringLiteral("<br/><strong>Selection:</strong><br/>Minimum: <strong>4.00</strong> s "
                                         "(rank 2)")));

    // The final false marks the window as having no data, so its 1, 2 and 3 must not show up in
    // the tool tip.
    const auto none = GraphTesting::metricModel({{1, 2, 3, 0, false}});
    graph.setModel(none.get());
    QCOMPARE(graph.statisticsToolTip(),
             QStringLiteral("<nobr>Time spent</nobr><br/><br/>No data is available for this metric."));
    // A model with a window but no data counts as empty, just like a graph without a model.
    QVERIFY(graph.isEmpty());
}

void TestMetricViewGraph::withoutMetricModel()
{
    MetricViewGraph graph;
    QVERIFY(GraphTesting::showGraph(graph, QSize(50, 40)));
    QVERIFY(graph.isEmpty());
    // Without a model there is no row to point to, even for a position well inside the widget.
    QVERIFY(!graph.indexAt(QPoint(10, 10)).isValid());
    QVERIFY(graph.statisticsToolTip().isEmpty());

    // Another model: its rows count, nothing else.
    QStringListModel other(QStringList{"a", "b", "c"});
    // A model of another type still lays out windows by its rows, but the metric's texts, buckets
    // and drawing have to cope with finding no metric in it.
    graph.setModel(&other);
    QCOMPARE(graph.sampleCount(), 3);
    // Three rows share 50 pixels, so the rightmost pixel belongs to the last one, row 2.
    QCOMPARE(graph.indexAt(QPoint(49, 10)).row(), 2);
    QVERIFY(graph.statisticsToolTip().isEmpty());
    QVERIFY(graph.selectionSummaryText().isEmpty());
    // The same -3 as for a metric without a histogram, so callers need no separate case for a
    // foreign model.
    QCOMPARE(graph.bucketAt(0, 10), -3);
    const QImage image = renderedImage(graph);
    // The cache exists and is filled with the background alone; the middle pixel would show a
    // spread or histogram if one were drawn.
    QCOMPARE(image.pixel(25, 20), graph.backgroundColour().rgba());
}

CORVETH_TEST_MAIN(TestMetricViewGraph)
#include "tst_metricviewgraph.moc"
