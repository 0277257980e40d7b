// The metric graph base: the drag, click, double-click and right-click
// gestures leave as user signals only (the graph's own ranges change only
// when the panel sends them back), zoom to the selection, vertical zoom,
// scrolling and auto zoom with their clamps and overlays, the visible
// range, the sample cursor strip, the vertical zoom thumb, and the time
// texts.

#include "graphtesting.h"

#include "testmain.h"

#include <QPainter>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QWhatsThis>

using GraphTesting::FixedGraph;

namespace {

// Every user signal of a graph, in the order they came, as "name(args)".
class GraphSignalLog : public QObject
{
public:
    // Connections are direct within one thread, so entries follow emission order across different
    // signals, which is what the tests compare. The log is also the context object and is declared
    // after its graph, so its connections go before the graph does. Changes made before the log
    // exists are not recorded, so tests set up the graph first.
    explicit GraphSignalLog(AbstractMetricViewGraph *graph)
    {
        using G = AbstractMetricViewGraph;
        connect(graph, &G::userSelectionChanging, this,
                [this](int a, int b) { entries << QStringLiteral("changing(%1,%2)").arg(a).arg(b); });
        connect(graph, &G::userSelectionChanged, this,
                [this](int a, int b) { entries << QStringLiteral("changed(%1,%2)").arg(a).arg(b); });
        connect(graph, &G::userVisibleRangeChanged, this,
                [this](int a, int b) { entries << QStringLiteral("visible(%1,%2)").arg(a).arg(b); });
        connect(graph, &G::userSelectAll, this, [this] { entries << QStringLiteral("selectAll"); });
        connect(graph, &G::userUndoSampleSelection, this, [this] { entries << QStringLiteral("undo"); });
        connect(graph, &G::userChangedSampleCursor, this,
                [this](int w) { entries << QStringLiteral("cursor(%1)").arg(w); });
        connect(graph, &G::detailsText, this, [this](const QString &t) { entries << QStringLiteral("text(%1)").arg(t); });
        // The bool goes through the integer overload of arg(), so the entries read autoZoom(1) and
        // autoZoom(0), not true and false.
        connect(graph, &G::verticalAutoZoomEnabledChanged, this,
                [this](bool on) { entries << QStringLiteral("autoZoom(%1)").arg(on); });
    }

    // The entries of one kind only.
    QStringList only(const QString &prefix) const { return entries.filter(QRegularExpression(QLatin1Char('^') + prefix)); }

    // Public so that a test can compare the whole sequence, or clear it between two phases and
    // look at the second alone.
    QStringList entries;
};

// Takes image pixels, not widget coordinates; the two agree at a device pixel ratio of 1. The
// colour comes back opaque, as QColor drops the alpha of a QRgb, so it compares equal to plain
// colours such as QColor(Qt::white).
QColor pixelAt(const QImage &image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

} // namespace

// Each test is a slot plus, where it has rows, a slot of the same name ending in _data; Qt Test
// pairs them by that name, so both must be renamed together. The class has no members: each test
// function builds its own graph, so no range, zoom or selection carries over between rows.
class TestMetricGraphBase : public QObject
{
    Q_OBJECT

private slots:
    void dragLeavesAsUserSignals_data();
    void dragLeavesAsUserSignals();
    void modifierDragsZoomAndScroll_data();
    void modifierDragsZoomAndScroll();
    void clickZoomsToSelection_data();
    void clickZoomsToSelection();
    void releasesAndDoubleClicks_data();
    void releasesAndDoubleClicks();
    void wheelZoom_data();
    void wheelZoom();
    void scrollClampsAndFlashes_data();
    void scrollClampsAndFlashes();
    void autoZoomFollowsSelection();
    void visibleRange_data();
    void visibleRange();
    void hoverAndLeave();
    void cursorStrip_data();
    void cursorStrip();
    void shadingIsExactlyOutsideTheSelection_data();
    void shadingIsExactlyOutsideTheSelection();
    void zoomThumb_data();
    void zoomThumb();
    void windowTimeText_data();
    void windowTimeText();
    void selectionText_data();
    void selectionText();
    void pictures_data();
    void pictures();
};

// A press near a selection edge moves that edge and keeps the other; a press elsewhere starts a
// new selection at the pressed window. The rows sit on both sides of the tolerance for wide and
// narrow windows.
void TestMetricGraphBase::dragLeavesAsUserSignals_data()
{
    QTest::addColumn<int>("windows");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionEnd");
    QTest::addColumn<int>("pressX");
    QTest::addColumn<int>("moveX");
    QTest::addColumn<QString>("changing");

    // 1000 pixels wide: 100 windows are 10 pixels (tolerance 10), 1000
    // windows 1 pixel (tolerance 3).
    QTest::newRow("backwards drag over all windows") << 100 << 0 << 99 << 105 << 45 << "changing(4,10)";
    // The right edge of [20, 29] is where window 30 begins, x 300. The press is 2 pixels off, so
    // the edge follows the pointer to x 355, which is window 35.
    QTest::newRow("right edge grabbed: the start stays") << 100 << 20 << 29 << 298 << 355 << "changing(20,35)";
    // The left edge is at x 200 and the press 3 pixels off; x 105 puts the new start at window 10.
    QTest::newRow("left edge grabbed: the end stays") << 100 << 20 << 29 << 203 << 105 << "changing(10,29)";
    QTest::newRow("10-pixel windows: 9 pixels off grabs") << 100 << 20 << 29 << 309 << 405 << "changing(20,40)";
    // 311 is 11 pixels past the edge at 300, just over the tolerance of 10, so window 31 becomes
    // the anchor and the old start of 20 plays no part.
    QTest::newRow("10-pixel windows: 11 pixels off anchors") << 100 << 20 << 29 << 311 << 405 << "changing(31,40)";
    // The edge of [200, 299] is at x 300. At 302 the start 200 is kept, while at 304 in the next
    // row the pressed window itself becomes the start.
    QTest::newRow("1-pixel windows: 2 pixels off grabs") << 1000 << 200 << 299 << 302 << 400 << "changing(200,400)";
    QTest::newRow("1-pixel windows: 4 pixels off anchors") << 1000 << 200 << 299 << 304 << 400 << "changing(304,400)";
}

// Sends press, move and release without any panel connected, which shows that the graph reports a
// drag but does not apply it to its own selection.
void TestMetricGraphBase::dragLeavesAsUserSignals()
{
    QFETCH(int, windows);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionEnd);
    QFETCH(int, pressX);
    QFETCH(int, moveX);
    QFETCH(QString, changing);

    FixedGraph graph(windows);
    // The graph needs its size first: the window under a pixel follows from the 1000-pixel width.
    QVERIFY(GraphTesting::showGraph(graph, QSize(1000, 60)));
    graph.setSelectedRange(selectionStart, selectionEnd);
    GraphSignalLog log(&graph);

    QTest::mousePress(graph.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(pressX, 30));
    // A press alone must stay silent; the first report comes with the move.
    QVERIFY(log.entries.isEmpty());
    GraphTesting::sendMove(graph.viewport(), QPoint(moveX, 30), Qt::LeftButton);
    QTest::mouseRelease(graph.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(moveX, 30));

    // Compares the full list, so the one move has to give exactly one report and the release must
    // not add another.
    QCOMPARE(log.only(QStringLiteral("changing")), QStringList{changing});
    // Nobody echoed the drag back: the graph's selection is what it was, and
    // the release reports that.
    QCOMPARE(graph.selectionStart(), selectionStart);
    QCOMPARE(graph.selectionEnd(), selectionEnd);
    QCOMPARE(log.only(QStringLiteral("changed")),
             QStringList{QStringLiteral("changed(%1,%2)").arg(selectionStart).arg(selectionEnd)});
    // A drag must not be taken for a click, which would zoom to the selection.
    QVERIFY(log.only(QStringLiteral("visible")).isEmpty());
}

// One zoom step adds 0.3 to the factor. Ten rows are 1.5 steps, so 2 becomes 2 x 1.45 = 2.9; four
// rows are 0.6 steps, giving 2 x 1.18 = 2.36. The value under the press row is 10 + 50 / 2 = 35,
// so the origin after the first drag is 35 - 50 / 2.9, about 17.76.
void TestMetricGraphBase::modifierDragsZoomAndScroll_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("toY");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("origin");

    // Data 0..100 over 100 rows, zoom 2, origin 10; the press is at row 50.
    // Control: steps (50 - y) x 0.15, the value under the press row stays.
    QTest::newRow("control drag up 10 rows") << int(Qt::ControlModifier) << 40 << 2 * 1.45
                                             << 10 + 50 / 2.0 - 50 / (2.0 * 1.45);
    QTest::newRow("meta drag up 4 rows") << int(Qt::MetaModifier) << 46 << 2 * 1.18
                                         << 10 + 50 / 2.0 - 50 / (2.0 * 1.18);
    // Shift: (y - 50) x 20 x 100 / (2 x 480) raises the origin on a downward drag.
    QTest::newRow("shift drag down 3 rows") << int(Qt::ShiftModifier) << 53 << 2.0 << 10 + 60 * 100 / 960.0;
}

// Drags with a modifier change the vertical view at once, without the panel's help, unlike
// selection drags. They must also leave the selection alone and end auto zoom.
void TestMetricGraphBase::modifierDragsZoomAndScroll()
{
    QFETCH(int, modifiers);
    QFETCH(int, toY);
    QFETCH(double, zoom);
    QFETCH(double, origin);

    FixedGraph graph(10);
    graph.range.dataMaximum = 100;
    QVERIFY(GraphTesting::showGraph(graph, QSize(100, 100)));
    graph.setSelectedRange(0, 9);
    // Set before the zoom and the scroll. The single autoZoom(0) expected below shows that both
    // calls leave auto zoom on and that only the drag ends it.
    graph.setVerticalAutoZoomEnabled(true);
    graph.setVerticalZoom(2);
    // A scroll of 480 is one full height, so 96 is 96 x 100 / 480 = 20 pixels, and at zoom 2 a
    // unit takes 2 pixels. The check on the next line guards the start value that the expected
    // origins build on.
    graph.scrollVertically(96); // 10 units at 2 pixels per unit
    QCOMPARE(graph.verticalOrigin(), 10.0);
    GraphSignalLog log(&graph);

    const auto mods = Qt::KeyboardModifiers(modifiers);
    QTest::mousePress(graph.viewport(), Qt::LeftButton, mods, QPoint(50, 50));
    GraphTesting::sendMove(graph.viewport(), QPoint(50, toY), Qt::LeftButton, mods);

    QVERIFY(log.only(QStringLiteral("changing")).isEmpty());
    QCOMPARE(log.only(QStringLiteral("autoZoom")), QStringList{QStringLiteral("autoZoom(0)")});
    // The expected zoom is written as a product in the rows and the graph gets there by its own
    // steps, so the two doubles may differ in the last digits.
    QVERIFY(qAbs(graph.verticalZoom() - zoom) < 1e-9);
    QVERIFY2(qAbs(graph.verticalOrigin() - origin) < 1e-6, qPrintable(QString::number(graph.verticalOrigin())));
    QTest::mouseRelease(graph.viewport(), Qt::LeftButton, mods, QPoint(50, toY));
    // Tool tips belong to the application, not to the graph, so one left open would be seen by
    // later tests that read QToolTip::text().
    QToolTip::hideText();
}

// The limit is 32 pixels per window, as 640 / 20. Each click lies inside the selection, for
// instance x 70 at 6.4 pixels per window is window 10.
void TestMetricGraphBase::clickZoomsToSelection_data()
{
    QTest::addColumn<int>("windows");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("visibleStart");
    QTest::addColumn<int>("visibleEnd");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionEnd");
    QTest::addColumn<int>("clickX");
    QTest::addColumn<QStringList>("visible");

    // 640 pixels: at most 20 windows before the zoom limit.
    QTest::newRow("narrow selection widened to the limit")
        << 100 << 640 << 0 << 99 << 10 << 11 << 70 << QStringList{"visible(1,19)"};
    // The margin is (63 - 0) / 32 = 1 in whole windows. At the left it would reach -1 and is
    // clamped to 0, at the right it gives 64.
    QTest::newRow("wide selection plus its margin")
        << 100 << 640 << 0 << 99 << 0 << 63 << 300 << QStringList{"visible(0,64)"};
    // (739 - 100) / 32 is 19 after truncation, hence 100 - 19 = 81 and 739 + 19 = 758.
    QTest::newRow("margin of 1/32 of the selection") << 1000 << 640 << 0 << 999 << 100 << 739 << 300
                                                      << QStringList{"visible(81,758)"};
    // 20 visible windows already take 32 pixels each. x 352 is window 11, inside the selection, so
    // the limit is the only thing that stops the zoom.
    QTest::newRow("already at the limit: no zoom") << 100 << 640 << 0 << 19 << 10 << 11 << 352 << QStringList{};
}

// A click without movement inside the selection asks for a new visible range. As with drags, the
// graph only asks.
void TestMetricGraphBase::clickZoomsToSelection()
{
    QFETCH(int, windows);
    QFETCH(int, width);
    QFETCH(int, visibleStart);
    QFETCH(int, visibleEnd);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionEnd);
    QFETCH(int, clickX);
    QFETCH(QStringList, visible);

    FixedGraph graph(windows);
    QVERIFY(GraphTesting::showGraph(graph, QSize(width, 40)));
    // Must come before the click, since the pixel-to-window mapping follows the visible range, not
    // the total number of windows.
    graph.setVisibleRows(visibleStart, visibleEnd);
    graph.setSelectedRange(selectionStart, selectionEnd);
    GraphSignalLog log(&graph);

    QTest::mouseClick(graph.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(clickX, 20));
    QCOMPARE(log.only(QStringLiteral("visible")), visible);
    // The zoom comes first; the release still reports the selection.
    QCOMPARE(log.only(QStringLiteral("(visible|changed)")),
             visible + QStringList{QStringLiteral("changed(%1,%2)").arg(selectionStart).arg(selectionEnd)});
    // Nobody answered the request, so the visible range has to be the old one still.
    QCOMPARE(graph.visibleStart(), visibleStart);
    QWhatsThis::hideText();
}

void TestMetricGraphBase::releasesAndDoubleClicks_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("undoAvailable");
    QTest::addColumn<int>("x");
    QTest::addColumn<QStringList>("entries");

    // 100 windows over 1000 pixels, selection [20, 29].
    QTest::newRow("right release without undo") << "right" << false << 500 << QStringList{"changed(20,29)"};
    // The undo request must come ahead of the release report; a panel that handles both gets them
    // in this order.
    QTest::newRow("right release with undo") << "right" << true << 500
                                             << QStringList{"undo", "changed(20,29)"};
    // x 250 is window 25, inside the selection, where a plain click would zoom. With Shift held
    // only the release report remains.
    QTest::newRow("modified click in the selection does not zoom") << "shiftclick" << false << 250
                                                                     << QStringList{"changed(20,29)"};
    // The panel answers userSelectAll at once here; the zoom then covers all.
    QTest::newRow("double click outside") << "double" << false << 500
                                          << QStringList{"selectAll", "visible(0,99)"};
    // The selection is already the wanted one here, so neither a select-all nor a zoom is sent.
    QTest::newRow("double click inside") << "double" << false << 250 << QStringList{};
}

// Runs the gestures that are neither drags nor plain clicks and compares their signals in order,
// since the sequence is part of what the panel relies on.
void TestMetricGraphBase::releasesAndDoubleClicks()
{
    QFETCH(QString, gesture);
    QFETCH(bool, undoAvailable);
    QFETCH(int, x);
    QFETCH(QStringList, entries);

    FixedGraph graph(100);
    QVERIFY(GraphTesting::showGraph(graph, QSize(1000, 40)));
    graph.setSelectedRange(20, 29);
    graph.setSampleSelectionUndoAvailable(undoAvailable);
    // Stands in for the panel. The call is direct, so the selection is already [0, 99] when the
    // emission returns; without it the zoom would still work from [20, 29].
    connect(&graph, &AbstractMetricViewGraph::userSelectAll, &graph, [&graph] { graph.setSelectedRange(0, 99); });
    GraphSignalLog log(&graph);

    const QPoint at(x, 20);
    if (gesture == QLatin1String("right"))
        QTest::mouseClick(graph.viewport(), Qt::RightButton, Qt::NoModifier, at);
    else if (gesture == QLatin1String("shiftclick"))
        QTest::mouseClick(graph.viewport(), Qt::LeftButton, Qt::ShiftModifier, at);
    else
        QTest::mouseDClick(graph.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The prefix leaves out cursor, text and changing entries, which are no concern of these rows.
    QCOMPARE(log.only(QStringLiteral("(changed|undo|selectAll|visible)")), entries);
}

// The factor is 1 + 0.3 per notch of 120, so 240 gives 1.6 rather than 1.3 x 1.3. With value 50
// held at row 50 the origin is 50 - 50 / 1.6 = 18.75. An origin of -1 and an empty tool tip mark
// what a row does not check.
void TestMetricGraphBase::wheelZoom_data()
{
    QTest::addColumn<double>("startZoom");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("origin");
    QTest::addColumn<QString>("toolTip");

    // Data 0..100 over 100 rows, origin 0; the wheel is at row 50, where
    // the value 50 stays.
    QTest::newRow("towards the user at 100%") << 1.0 << -120 << int(Qt::ControlModifier) << 1.0 << 0.0
                                              << "100% zoom";
    QTest::newRow("one notch away at 100%") << 1.0 << 120 << int(Qt::ControlModifier) << 1.3
                                            << 50 - 50 / 1.3 << "130% zoom";
    QTest::newRow("meta zooms as control") << 1.0 << 240 << int(Qt::MetaModifier) << 1.6 << 50 - 50 / 1.6
                                           << "160% zoom";
    // 19000000 x 1.3 would be 24700000, which the upper bound cuts to 20000000.
    QTest::newRow("never beyond 20000000") << 19000000.0 << 120 << int(Qt::ControlModifier) << 20000000.0
                                           << -1.0 << QString();
    QTest::newRow("alt does nothing") << 1.0 << 120 << int(Qt::AltModifier) << 1.0 << 0.0 << QString();
}

// Covers the three effects of a zooming wheel: the new range, the tool tip, and the anchor line
// that disappears by itself.
void TestMetricGraphBase::wheelZoom()
{
    QFETCH(double, startZoom);
    QFETCH(int, delta);
    QFETCH(int, modifiers);
    QFETCH(double, zoom);
    QFETCH(double, origin);
    QFETCH(QString, toolTip);

    FixedGraph graph(10);
    graph.range.dataMaximum = 100;
    QVERIFY(GraphTesting::showGraph(graph, QSize(100, 100)));
    graph.setVerticalZoom(startZoom);
    // Created after the start zoom is set, so it counts only what the wheel causes.
    QSignalSpy rangeChanged(&graph, &AbstractMetricViewGraph::verticalRangeChanged);

    GraphTesting::sendWheel(graph.viewport(), QPoint(50, 50), delta, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(graph.verticalZoom(), zoom);
    if (origin >= 0)
        QVERIFY2(qAbs(graph.verticalOrigin() - origin) < 1e-9, qPrintable(QString::number(graph.verticalOrigin())));
    if (!toolTip.isEmpty()) {
        QCOMPARE(QToolTip::text(), toolTip);
        // Read before the event loop runs again, as the wait further down lets the timer clear the
        // row to -1.
        QCOMPARE(graph.zoomAnchorRow(), 50);
        QVERIFY(!rangeChanged.isEmpty());
        // The anchor line goes with the 100 ms timer.
        QTRY_COMPARE_WITH_TIMEOUT(graph.zoomAnchorRow(), -1, 5000);
    } else if (modifiers == Qt::AltModifier) {
        // An ignored wheel must not announce a range change either; an unchanged zoom alone would
        // not show that.
        QVERIFY(rangeChanged.isEmpty());
    }
    QToolTip::hideText();
}

// 120 x 100 / 480 is 25 pixels, or 12.5 units at zoom 2. Four notches reach the bound of 50
// exactly; the fifth would give 62.5 and is cut back, with the flash at the edge that was hit.
void TestMetricGraphBase::scrollClampsAndFlashes_data()
{
    QTest::addColumn<int>("notches");
    QTest::addColumn<double>("origin");
    QTest::addColumn<int>("flash");

    // Data 0..100, zoom 2: the origin may go from 0 to 50; a notch moves
    // a quarter of the visible 50 units.
    QTest::newRow("one notch away") << 1 << 12.5 << int(AbstractMetricViewGraph::FlashNone);
    QTest::newRow("below the minimum") << -1 << 0.0 << int(AbstractMetricViewGraph::FlashBottom);
    QTest::newRow("above the top bound") << 5 << 50.0 << int(AbstractMetricViewGraph::FlashTop);
}

void TestMetricGraphBase::scrollClampsAndFlashes()
{
    QFETCH(int, notches);
    QFETCH(double, origin);
    QFETCH(int, flash);

    FixedGraph graph(10);
    graph.range.dataMaximum = 100;
    QVERIFY(GraphTesting::showGraph(graph, QSize(100, 100)));
    // With everything selected there is no shade, so the middle of the picture can be compared
    // with pure white.
    graph.setSelectedRange(0, 9);
    graph.setVerticalZoom(2);
    for (int i = 0; i < std::abs(notches); ++i)
        GraphTesting::sendWheel(graph.viewport(), QPoint(50, 50), notches > 0 ? 120 : -120, Qt::NoModifier);

    QCOMPARE(graph.verticalOrigin(), origin);
    QCOMPARE(int(graph.edgeFlash()), flash);
    if (flash != AbstractMetricViewGraph::FlashNone) {
        // Grabbed while the flash is on; it ends with a timer, which cannot fire until the event
        // loop runs in the wait below.
        const QImage image = graph.viewport()->grab().toImage();
        // The flash is drawn at the edge of the picture, the first row for the top and the last of
        // 100 rows for the bottom. A pixel in the middle then shows that it is a line and not a
        // fill.
        const int row = flash == AbstractMetricViewGraph::FlashTop ? 0 : 99;
        QCOMPARE(pixelAt(image, 50, row), QColor(Qt::darkBlue));
        QCOMPARE(pixelAt(image, 60, 50), QColor(Qt::white));
        QTRY_COMPARE_WITH_TIMEOUT(int(graph.edgeFlash()), int(AbstractMetricViewGraph::FlashNone), 5000);
    }
}

// Auto zoom fits the value range of the selection into the height. The steps build on each other,
// as each starts from the zoom and the log that the previous one left.
void TestMetricGraphBase::autoZoomFollowsSelection()
{
    FixedGraph graph(10);
    graph.range.dataMaximum = 100;
    graph.range.selectionMinimum = 20;
    graph.range.selectionMaximum = 40;
    QVERIFY(GraphTesting::showGraph(graph, QSize(100, 100)));
    graph.setSelectedRange(2, 4);
    GraphSignalLog log(&graph);

    graph.setVerticalAutoZoomEnabled(true);
    // The selection spans 40 - 20 = 20 of 100 units, hence zoom 100 / 20 = 5 with the origin at
    // its minimum of 20.
    QCOMPARE(graph.verticalZoom(), 5.0);
    QCOMPARE(graph.verticalOrigin(), 20.0);
    QCOMPARE(log.entries, QStringList{"autoZoom(1)"});

    // The end of a selection gesture re-applies it.
    graph.range.selectionMinimum = 0;
    // Changing the range alone does nothing; the call on the next line makes the graph read it. 0
    // to 50 is half the data, so the zoom becomes 2.
    graph.range.selectionMaximum = 50;
    graph.doUserSelectionChanged(0, 4);
    QCOMPARE(graph.verticalZoom(), 2.0);
    QCOMPARE(graph.verticalOrigin(), 0.0);

    // A manual zoom turns it off with a signal...
    GraphTesting::sendWheel(graph.viewport(), QPoint(50, 50), 120, Qt::ControlModifier);
    QToolTip::hideText();
    QCOMPARE(log.entries, (QStringList{"autoZoom(1)", "autoZoom(0)"}));
    QVERIFY(!graph.isVerticalAutoZoomEnabled());

    // ...turning it off resets the zoom with a signal, a reset without one.
    graph.setVerticalAutoZoomEnabled(true);
    graph.setVerticalAutoZoomEnabled(false);
    QCOMPARE(graph.verticalZoom(), 1.0);
    // Two entries from before plus one for switching on and one for switching off.
    QCOMPARE(log.entries.size(), 4);
    graph.setVerticalAutoZoomEnabled(true);
    // Cleared after switching on, so an entry found below could only come from the reset.
    log.entries.clear();
    graph.resetDisplay();
    QVERIFY(!graph.isVerticalAutoZoomEnabled());
    QCOMPARE(graph.verticalZoom(), 1.0);
    QCOMPARE(graph.verticalOrigin(), 0.0);
    QVERIFY(log.only(QStringLiteral("autoZoom")).isEmpty());
}

// Both ends are clamped to the existing windows. The pair 0 and 0 is special: it means all
// windows, not window 0 alone. A graph without windows reports 0 and 0 but does not count as
// covering all.
void TestMetricGraphBase::visibleRange_data()
{
    QTest::addColumn<int>("windows");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("visibleStart");
    QTest::addColumn<int>("visibleEnd");
    QTest::addColumn<bool>("coversAll");

    QTest::newRow("0 and 0 show all windows") << 50 << 0 << 0 << 0 << 49 << true;
    QTest::newRow("clamped to the last window") << 50 << 10 << 60 << 10 << 49 << false;
    QTest::newRow("clamped to window 0") << 50 << -5 << 20 << 0 << 20 << false;
    QTest::newRow("no windows") << 0 << 3 << 9 << 0 << 0 << false;
}

void TestMetricGraphBase::visibleRange()
{
    QFETCH(int, windows);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, visibleStart);
    QFETCH(int, visibleEnd);
    QFETCH(bool, coversAll);

    FixedGraph graph(windows);
    QVERIFY(GraphTesting::showGraph(graph, QSize(200, 40)));
    graph.setVisibleRows(start, end);
    QCOMPARE(graph.visibleStart(), visibleStart);
    QCOMPARE(graph.visibleEnd(), visibleEnd);
    QCOMPARE(graph.visibleRangeCoversAll(), coversAll);

    // The same pair again renders nothing anew.
    const int renders = graph.renderCount;
    graph.setVisibleRows(visibleStart, visibleEnd);
    QCOMPARE(graph.renderCount, renders);
}

// At 10 pixels per window x 425 is window 42. The cursor is reported before its text, and leaving
// takes both back with -1 and an empty text.
void TestMetricGraphBase::hoverAndLeave()
{
    FixedGraph graph(100);
    QVERIFY(GraphTesting::showGraph(graph, QSize(1000, 40)));
    graph.setSelectedRange(0, 99);
    GraphSignalLog log(&graph);

    GraphTesting::sendMove(graph.viewport(), QPoint(425, 20), Qt::NoButton);
    // Sent to the graph itself, while the moves go to its viewport.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&graph, &leave);
    QCOMPARE(log.entries, (QStringList{"cursor(42)", "text(window 42 bucket -3)", "cursor(-1)", "text()"}));

    // No windows: moves are ignored.
    FixedGraph none(0);
    QVERIFY(GraphTesting::showGraph(none, QSize(100, 40)));
    GraphSignalLog quiet(&none);
    GraphTesting::sendMove(none.viewport(), QPoint(25, 20), Qt::NoButton);
    QVERIFY(quiet.entries.isEmpty());
}

// The right edge is where the next window begins but at least one pixel past the left one. Window
// 200 of 400 starts at 50 and window 201 at 50.25, which would fall on the same column, so the
// right edge moves to 51. A cursor that cannot be seen gives -1 for both.
void TestMetricGraphBase::cursorStrip_data()
{
    QTest::addColumn<int>("windows");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<bool>("wide");

    // 100 pixels wide.
    QTest::newRow("10-pixel windows: two faint edges") << 10 << 3 << 30 << 40 << true;
    QTest::newRow("1-pixel windows: one opaque line") << 100 << 30 << 30 << 31 << false;
    QTest::newRow("windows narrower than a pixel") << 400 << 200 << 50 << 51 << false;
    QTest::newRow("outside the visible range") << 10 << 12 << -1 << -1 << false;
}

// Checks the strip twice, by its computed edges and by the pixels of one row, since a right
// position could still be painted wrongly.
void TestMetricGraphBase::cursorStrip()
{
    QFETCH(int, windows);
    QFETCH(int, cursor);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(bool, wide);

    FixedGraph graph(windows);
    QVERIFY(GraphTesting::showGraph(graph, QSize(100, 20)));
    // Selecting everything keeps the shade out of the picture, so any colour other than white
    // comes from the cursor.
    graph.setSelectedRange(0, windows - 1);
    graph.setSampleCursor(cursor);
    QCOMPARE(graph.cursorLeftX(), left);
    QCOMPARE(graph.cursorRightX(), right);

    const QImage image = graph.viewport()->grab().toImage();
    if (left < 0) {
        // Scans the full width, because a cursor drawn at a clamped place would show up at some
        // other column.
        for (int x = 0; x < 100; ++x)
            QCOMPARE(pixelAt(image, x, 10), QColor(Qt::white));
        return;
    }
    const QColor leftEdge = pixelAt(image, left, 10);
    const QColor rightEdge = pixelAt(image, right, 10);
    if (wide) {
        // Both edges at alpha 0.2; the inside is not filled, so that it
        // cannot pass for the shading outside the selection.
        QVERIFY(leftEdge != QColor(Qt::white) && leftEdge != QColor(Qt::black));
        QCOMPARE(rightEdge, leftEdge);
        for (int x = left + 1; x < right; ++x)
            QCOMPARE(pixelAt(image, x, 10), QColor(Qt::white));
    } else {
        // A narrow strip is drawn at its right edge only; the left column stays untouched, so the
        // line is one pixel wide.
        QCOMPARE(rightEdge, QColor(Qt::black));
        QCOMPARE(leftEdge, QColor(Qt::white));
    }
    QCOMPARE(pixelAt(image, right + 1, 10), QColor(Qt::white));
}

// The drags start in the middle window, 150 pixels from both edges of the full selection, so they
// anchor there instead of grabbing an edge.
void TestMetricGraphBase::shadingIsExactlyOutsideTheSelection_data()
{
    QTest::addColumn<int>("dragFrom");
    QTest::addColumn<int>("dragTo");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");

    // Three windows of 100 pixels, as a short run shows them; -1: no drag.
    QTest::newRow("as loaded, all selected") << -1 << -1 << 0 << 2;
    QTest::newRow("dragged from the middle to the end") << 1 << 2 << 1 << 2;
    QTest::newRow("dragged from the middle to the start") << 1 << 0 << 0 << 1;
}

// The shade covers every column outside the selection and none inside it,
// whether the pointer still rests on the graph after a drag (the cursor
// marks its window) or no cursor was ever placed.
void TestMetricGraphBase::shadingIsExactlyOutsideTheSelection()
{
    QFETCH(int, dragFrom);
    QFETCH(int, dragTo);
    QFETCH(int, start);
    QFETCH(int, end);

    FixedGraph graph(3);
    // The panel's call-backs.
    connect(&graph, &AbstractMetricViewGraph::userSelectionChanging, &graph,
            &AbstractMetricViewGraph::doUserSelectionChanging);
    // Without this the cursor would stay unset after a drag, and the case of a cursor resting
    // beside the shade would not be tested.
    connect(&graph, &AbstractMetricViewGraph::userChangedSampleCursor, &graph,
            &AbstractMetricViewGraph::setSampleCursor);
    graph.setSelectedRange(0, 2);
    QVERIFY(GraphTesting::showGraph(graph, QSize(300, 20)));
    if (dragFrom < 0) {
        QCOMPARE(graph.cursorLeftX(), -1);
    } else {
        QWidget *viewport = graph.viewport();
        // The middle of a window, 50 pixels from its borders, so rounding cannot move the press or
        // the target into a neighbour.
        const QPoint from(dragFrom * 100 + 50, 10);
        const QPoint to(dragTo * 100 + 50, 10);
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
        GraphTesting::sendMove(viewport, to, Qt::LeftButton);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
        QCOMPARE(graph.sampleCursor(), dragTo);
    }
    QCOMPARE(graph.selectionStart(), start);
    QCOMPARE(graph.selectionEnd(), end);

    // The expected colour is blended here just as the graph blends it, by painting the shade over
    // white. The inner scope ends the painter before the pixel is read.
    QImage shadedWhite(1, 1, QImage::Format_RGB32);
    shadedWhite.fill(Qt::white);
    {
        QPainter painter(&shadedWhite);
        painter.fillRect(QRect(0, 0, 1, 1), graph.shadeColour());
    }
    const QColor shaded = pixelAt(shadedWhite, 0, 0);
    // If the shade were white or fully transparent, the loop below could not tell inside from
    // outside and would pass without meaning.
    QVERIFY(shaded != QColor(Qt::white));

    // Lines, not areas: the selection's edges and the cursor's.
    const QSet<int> lines = {graph.xForIndex(start), graph.xForIndex(end + 1), graph.cursorLeftX(),
                             graph.cursorRightX()};
    const QImage image = graph.viewport()->grab().toImage();
    for (int x = 0; x < 300; ++x) {
        if (lines.contains(x))
            continue;
        // The selection covers [start, end + 1) in pixels: for windows 0 to 1 that is columns 0 to
        // 199, and the shade begins at 200.
        const bool outside = x < graph.xForIndex(start) || x >= graph.xForIndex(end + 1);
        QCOMPARE(pixelAt(image, x, 10), outside ? shaded : QColor(Qt::white));
    }
}

// The height is 100 / zoom rows and the top is 100 minus the offset minus the height. With minimum
// -50, zoom 4 and origin 0 the offset is 50 / 100 of the height, so the top is 100 - 50 - 25 = 25.
// A top of -1 stands for no thumb.
void TestMetricGraphBase::zoomThumb_data()
{
    QTest::addColumn<double>("dataMinimum");
    QTest::addColumn<double>("dataMaximum");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("origin");
    QTest::addColumn<int>("thumbTop");
    QTest::addColumn<int>("thumbHeight");

    // 100 rows; the thumb sits (origin - minimum) / span of the height up.
    QTest::newRow("origin at the minimum") << 0.0 << 100.0 << 2.0 << 0.0 << 50 << 50;
    QTest::newRow("origin at the top bound") << 0.0 << 100.0 << 2.0 << 50.0 << 0 << 50;
    QTest::newRow("negative minimum, origin at it") << -50.0 << 50.0 << 2.0 << -50.0 << 50 << 50;
    QTest::newRow("negative minimum, origin 0") << -50.0 << 50.0 << 4.0 << 0.0 << 25 << 25;
    QTest::newRow("no data span: the strip alone") << 0.0 << 0.0 << 2.0 << 0.0 << -1 << 0;
}

void TestMetricGraphBase::zoomThumb()
{
    QFETCH(double, dataMinimum);
    QFETCH(double, dataMaximum);
    QFETCH(double, zoom);
    QFETCH(double, origin);
    QFETCH(int, thumbTop);
    QFETCH(int, thumbHeight);

    FixedGraph graph(10);
    graph.range.dataMinimum = dataMinimum;
    graph.range.dataMaximum = dataMaximum;
    QVERIFY(GraphTesting::showGraph(graph, QSize(50, 100)));
    graph.setSelectedRange(0, 9);
    graph.setVerticalZoom(zoom);
    graph.resetDisplay();
    // The reset puts the origin at the minimum but also takes the zoom back to 1, so the zoom has
    // to be set once more.
    graph.setVerticalZoom(zoom);
    // From the minimum up to the origin, a notch at a time is not exact:
    // scroll by the exact amount instead.
    const GraphVerticalRange r = graph.verticalRange();
    // Inverts the scroll formula. For 50 units at 2 pixels per unit and 100 rows it is 50 x 2 x
    // 480 / 100 = 480, one full height.
    if (origin != dataMinimum)
        graph.scrollVertically((origin - dataMinimum) * r.pixelsPerUnit * 480 / r.usableHeight);
    QCOMPARE(graph.verticalOrigin(), origin);

    const QImage image = graph.viewport()->grab().toImage();
    for (int y = 0; y < 100; ++y) {
        const bool inThumb = thumbTop >= 0 && y >= thumbTop && y < thumbTop + thumbHeight;
        // Column 48 of 50 lies in the strip. Checking each row catches a thumb that is one row too
        // long, too short or misplaced.
        QCOMPARE(pixelAt(image, 48, y), inThumb ? QColor(Qt::black) : QColor(Qt::lightGray));
    }
    // Five columns from the right the plot is untouched, which bounds the width of the strip.
    QCOMPARE(pixelAt(image, 45, 50), QColor(Qt::white));
}

// The time is where the window begins, but the percentage counts up to its end. Window 3 of 8
// begins at 3 x 12.5 = 37.5 s and ends at 4 / 8 = 50%, and the last window reads 100%.
void TestMetricGraphBase::windowTimeText_data()
{
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<int>("windows");
    QTest::addColumn<bool>("clock");
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("text");

    QTest::newRow("first window, no clock") << qint64(100000) << 8 << false << 0 << "0.000s, 12.5%";
    QTest::newRow("fourth window, no clock") << qint64(100000) << 8 << false << 3 << "37.500s, 50.0%";
    QTest::newRow("truncating offset") << qint64(1000) << 3 << false << 1 << "0.333s, 66.7%";
    QTest::newRow("thousands") << qint64(2469134) << 2 << false << 1 << "1,234.567s, 100.0%";
    // The start of 14:03:09.500 plus 12.5 s gives 14:03:22; without the half second in the start
    // it would read 14:03:21.
    QTest::newRow("with the clock") << qint64(100000) << 8 << true << 1 << "14:03:22 (+12.500s, 25.0%)";
}

void TestMetricGraphBase::windowTimeText()
{
    QFETCH(qint64, duration);
    QFETCH(int, windows);
    QFETCH(bool, clock);
    QFETCH(int, window);
    QFETCH(QString, text);

    FixedGraph graph(windows);
    const QDateTime start(QDate(2026, 1, 1), QTime(14, 3, 9, 500), Qt::UTC);
    // The sample starts at 5000, not 0, so a text that used absolute times would be 5 s off. An
    // invalid QDateTime is how the graph learns that there is no clock time.
    graph.setSampleTimes(5000, 5000 + duration, clock ? start : QDateTime());
    QCOMPARE(graph.windowTimeText(window), text);
}

// The end counts as the end of the last selected window: windows 2 to 3 of 12.5 s run from 25 s to
// 50 s. The share of the total is left out when everything is selected.
void TestMetricGraphBase::selectionText_data()
{
    QTest::addColumn<int>("windows");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionEnd");
    QTest::addColumn<bool>("clock");
    QTest::addColumn<QString>("text");

    QTest::newRow("part, no clock") << 8 << 2 << 3 << false << "25.000s, 25.0% of total";
    QTest::newRow("part, with the clock") << 8 << 2 << 3 << true << "14:00:25-14:00:50 (25.000s, 25.0% of total)";
    QTest::newRow("all windows") << 8 << 0 << 7 << false << "100.000s";
    QTest::newRow("all windows, with the clock") << 8 << 0 << 7 << true << "14:00:00-14:01:40 (100.000s)";
    QTest::newRow("no windows") << 0 << 0 << 0 << true << "";
}

// The graph is never shown, as the text depends on the times and the selection and not on a size.
void TestMetricGraphBase::selectionText()
{
    QFETCH(int, windows);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionEnd);
    QFETCH(bool, clock);
    QFETCH(QString, text);

    FixedGraph graph(windows);
    graph.setSampleTimes(0, 100000, clock ? QDateTime(QDate(2026, 1, 1), QTime(14, 0), Qt::UTC) : QDateTime());
    // Also called with 0 and 0 on a graph without windows, where the text has to be empty even
    // though a clock is set.
    graph.setSelectedRange(selectionStart, selectionEnd);
    QCOMPARE(graph.selectionText(), text);
}

void TestMetricGraphBase::pictures_data()
{
    QTest::addColumn<QString>("path");
    for (const char *path : {":/zoom/viewmag_vertical.png", ":/zoom/viewmag_vertical2.png",
                             ":/zoom/autozoom-vertical.png", ":/metrics/22x22/volume_green.png",
                             ":/metrics/22x22/volume_red.png"})
        QTest::newRow(path) << QString::fromLatin1(path);
}

// The graph must be built before the picture is loaded, since its construction makes the resource
// paths available.
void TestMetricGraphBase::pictures()
{
    QFETCH(QString, path);
    // A graph registers the pictures it and the legend use.
    FixedGraph graph(1);
    // A QImage is null when the path does not resolve and also when the data cannot be decoded, so
    // both are covered.
    QVERIFY(!QImage(path).isNull());
}

// The moc include after this line is needed because the Q_OBJECT class is defined in a source
// file; Qt Test finds the slots through the meta-object generated there.
CORVETH_TEST_MAIN(TestMetricGraphBase)
#include "tst_metricgraphbase.moc"
