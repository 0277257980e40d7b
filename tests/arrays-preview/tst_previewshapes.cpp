// The layout preview's shapes: projection and label placement, the shape
// transform, cubes, continuation dots, the 3 x 3 grid's defaults, layout,
// continuation rules and what it paints, and the surface label's font fit.

#include "debugger/gui/arrays/preview/continuationdots.h"
#include "debugger/gui/arrays/preview/cube.h"
#include "debugger/gui/arrays/preview/drawing.h"
#include "debugger/gui/arrays/preview/grid3d.h"
#include "debugger/gui/arrays/preview/surface.h"

#include "previewimages.h"
#include "tests/support/testmain.h"

#include <QPolygonF>
#include <QTest>

using namespace MDAPreview;

namespace {

// 50 pixels per unit, origin at (150, 150), y up.
const QRect kViewport(0, 0, 300, 300);

// Matches orthoProjection(3) on kViewport, where 6 units span 300 pixels. Image y grows downwards,
// hence the minus: (1, 1) lands on (200, 100).
QPointF pixelOf(double x, double y)
{
    return QPointF(150 + 50 * x, 150 - 50 * y);
}

QImage paintGrid(Grid3D &grid)
{
    // The last matrix is the identity, so the grid is seen straight from the front and a cell's
    // pixels follow from x and y alone.
    return PreviewImages::render(kViewport.size(), [&](QPainter *painter) {
        grid.paint(painter, kViewport, PreviewImages::orthoProjection(3), QMatrix4x4());
    });
}

// A point inside cell (row, column) of a unit grid, clear of its label and
// outline.
QPointF insideCell(int row, int column)
{
    // Cell (0, 0) has its centre at (100, 200) and covers x 75 to 125, so the sample lies at (85,
    // 215), 10 pixels in from the left and bottom edges.
    return pixelOf(column - 1, row - 1) + QPointF(-15, 15);
}

} // namespace

// Some tests compare numbers and others sample a painted image. The painted ones all rely on
// kViewport and the unit cell size, so changing either moves every pixel position used in them.
class TestPreviewShapes : public QObject
{
    Q_OBJECT

private slots:
    void projectsIntoTheViewport_data();
    void projectsIntoTheViewport();
    void placesLabelsBesideTheAnchor_data();
    void placesLabelsBesideTheAnchor();
    void transformScalesThenRotatesThenMoves();
    void cubeCornersAndFaces();
    void unsizedCubeBoundsIncludeTheOrigin();
    void continuationDotsStandUpOnlyForOrientationTwo();
    void newGridHasDefaultColoursLabelsAndAxes();
    void newGridPaintsItsDefaultColours();
    void flatGridHasCellsOfNoDepth();
    void continuationFollowsHideFlagsOnlyWhenSet();
    void hiddenColumnsLeaveRowLinesBesideColumnZero();
    void suppressedMiddleColumnLabelDrawsNoLine();
    void surfaceLabelFitsOrWrapsDownToThreePoints();
};

void TestPreviewShapes::projectsIntoTheViewport_data()
{
    QTest::addColumn<QVector3D>("point");
    QTest::addColumn<QPointF>("pixel");
    // With identity matrices the point is already in the -1 to 1 range. For the centre, x = 10 +
    // 200 / 2 = 110 and y = 100 - (20 + 100 / 2) = 30. The viewport has an offset on purpose: its
    // top of 20 moves the result up, not down.
    QTest::newRow("centre") << QVector3D(0, 0, 0) << QPointF(110, 30);
    QTest::newRow("top right") << QVector3D(1, 1, 0) << QPointF(210, -20);
    QTest::newRow("bottom left") << QVector3D(-1, -1, 0) << QPointF(10, 80);
}

void TestPreviewShapes::projectsIntoTheViewport()
{
    QFETCH(QVector3D, point);
    QFETCH(QPointF, pixel);
    // y is measured as height - (y0 + height·(ndc + 1)/2).
    QCOMPARE(projectPoint(point, QRect(10, 20, 200, 100), QMatrix4x4(), QMatrix4x4()), pixel);
}

void TestPreviewShapes::placesLabelsBesideTheAnchor_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QRect>("placed");
    // The alignment names the side of the anchor the label goes to. The anchor counts as (100,
    // 50), and the label's last column is 95 and its last row 45, both 5 short of it.
    QTest::newRow("left top") << int(Qt::AlignLeft | Qt::AlignTop) << QRect(76, 36, 20, 10);
    QTest::newRow("justify is left") << int(Qt::AlignJustify | Qt::AlignTop) << QRect(76, 36, 20, 10);
    // On the other side the rectangle starts at 100 + 5 and 50 + 5.
    QTest::newRow("right bottom") << int(Qt::AlignRight | Qt::AlignBottom) << QRect(105, 55, 20, 10);
    QTest::newRow("centred") << int(Qt::AlignCenter) << QRect(90, 46, 20, 10);
}

void TestPreviewShapes::placesLabelsBesideTheAnchor()
{
    QFETCH(int, alignment);
    QFETCH(QRect, placed);
    QRect rect(0, 0, 20, 10);
    placeLabel(rect, QPointF(100.7, 50.7), alignment, 5);
    QCOMPARE(rect, placed);
}

void TestPreviewShapes::transformScalesThenRotatesThenMoves()
{
    Shape shape;
    shape.setPosition(1, 0, 0);
    shape.setRotation(0, 0, 90);
    shape.setScale(2);
    // Scaling gives (2, 0, 0), the turn about z gives (0, 2, 0) and the move gives (1, 2, 0).
    // Moving first would end at (0, 4, 0). The setters were called in another order, which must
    // not matter.
    const QVector3D p = shape.mapPoint(QVector3D(1, 0, 0));
    QVERIFY(PreviewImages::closeTo(p, QVector3D(1, 2, 0)));
}

void TestPreviewShapes::cubeCornersAndFaces()
{
    Cube cube;
    cube.setSize(2, 4, 6);
    // Corners lie half a size away from the centre, so 2 x 4 x 6 reaches 1, 2 and 3.
    QCOMPARE(cube.corner(0), QVector3D(1, 2, 3));
    QCOMPARE(cube.corner(3), QVector3D(-1, -2, 3));
    QCOMPARE(cube.corner(7), QVector3D(-1, -2, -3));
    // In this overload the first three arguments are signs that pick the side along x, y and z.
    QCOMPARE(cube.corner(1, -1, -1), QVector3D(1, -2, -3));
    cube.setPosition(10, 0, 0);
    QCOMPARE(cube.corner(0), QVector3D(11, 2, 3));

    // Painted back to front: back, right, bottom, left, top, front.
    const Surface *order[] = {cube.back(), cube.right(), cube.bottom(), cube.left(), cube.top(), cube.front()};
    // The surface index is the painting order. Faces painted later cover earlier ones, so the
    // front has to come last.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(cube.surface(i), order[i]);
    for (const QVector3D &p : cube.front()->corners())
        QCOMPARE(p.z(), 3.0f);
    // The cube now stands at x = 10, yet the left face still reports -1: a face's corners are in
    // the cube's own coordinates, while corner() includes the position.
    for (const QVector3D &p : cube.left()->corners())
        QCOMPARE(p.x(), -1.0f);
    QCOMPARE(cube.front()->fillColor(), QColor(Qt::red).lighter(150));
    QCOMPARE(cube.back()->fillColor(), QColor(Qt::blue));

    // Changes the depth alone: z drops from 3 to 1, while the width, the height and the position
    // stay as they were.
    cube.setDepth(2);
    QCOMPARE(cube.corner(0), QVector3D(11, 2, 1));
    cube.setLabel(QStringLiteral("7"));
    QCOMPARE(cube.front()->label(), QStringLiteral("7"));
}

void TestPreviewShapes::unsizedCubeBoundsIncludeTheOrigin()
{
    Shape shape;
    shape.addChild(std::make_unique<Cube>(QColor(Qt::cyan)));
    shape.addPoint(QVector3D(1, 1, 0));
    // The added point on its own would project to x = 200, so a left edge at or below 0 can come
    // only from the unsized cube.
    const QRectF bounds = shape.boundingRect(QRect(100, 100, 100, 100), QMatrix4x4(), QMatrix4x4());
    QVERIFY(bounds.left() <= 0 && bounds.top() <= 0);
    // A shape with neither points nor children has nothing to bound and returns a null rectangle.
    QVERIFY(Shape().boundingRect(kViewport, QMatrix4x4(), QMatrix4x4()).isNull());
}

void TestPreviewShapes::continuationDotsStandUpOnlyForOrientationTwo()
{
    ContinuationDots standing(2, Qt::gray);
    QCOMPARE(standing.rotation(), QVector3D(0, 0, 90));
    QCOMPARE(standing.color(), QColor(Qt::gray));
    // The dots are laid out along x, and the quarter turn about z carries a point at x = 0.1 to y
    // = 0.1.
    QVERIFY(PreviewImages::closeTo(standing.mapPoint(QVector3D(0.1f, 0, 0)), QVector3D(0, 0.1f, 0)));
    for (int orientation : {0, 1, 3}) {
        ContinuationDots lying(orientation, QColor());
        QCOMPARE(lying.rotation(), QVector3D(0, 0, 0));
        // An invalid colour falls back to black.
        QCOMPARE(lying.color(), QColor(Qt::black));
        QCOMPARE(int(lying.points().size()), 3);
    }
}

void TestPreviewShapes::newGridHasDefaultColoursLabelsAndAxes()
{
    Grid3D grid;
    const QColor lightRed = QColor(Qt::red).lighter(150);
    const QColor colours[3][3] = {{lightRed, Qt::yellow, Qt::yellow},
                                  {Qt::cyan, Qt::green, Qt::green},
                                  {Qt::cyan, Qt::green, Qt::green}};
    // Row 0 counts from 0, row 1 from 1048576, and the top row has no text until a scene sets one.
    const char *labels[3][3] = {{"0", "1", "2"}, {"1048576", "1048577", "1048578"}, {"", "", ""}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            QCOMPARE(grid.cell(row, column)->front()->fillColor(), colours[row][column]);
            QCOMPARE(grid.cell(row, column)->label(), QString::fromLatin1(labels[row][column]));
        }
    }
    QCOMPARE(grid.xAxisLabel(), QStringLiteral("x"));
    QCOMPARE(grid.yAxisLabel(), QStringLiteral("y"));
    // Painting order: row by row, right to left, then the dots.
    QCOMPARE(grid.child(0), grid.cell(0, 2));
    // Cell (row, column) is child 3 * row + 2 - column, so cell (2, 0) is child 8 and the dots
    // begin at 9.
    QCOMPARE(grid.child(2), grid.cell(0, 0));
    QCOMPARE(grid.child(8), grid.cell(2, 0));
    QCOMPARE(grid.child(9), grid.dots(0));

    // A colour passed to the constructor replaces the whole default scheme, on the sides of the
    // cells as well as on their fronts.
    Grid3D single(Qt::magenta);
    QCOMPARE(single.cell(0, 0)->front()->fillColor(), QColor(Qt::magenta));
    QCOMPARE(single.cell(2, 2)->top()->fillColor(), QColor(Qt::magenta));
}

void TestPreviewShapes::newGridPaintsItsDefaultColours()
{
    Grid3D grid;
    const QImage image = paintGrid(grid);
    QCOMPARE(PreviewImages::colourAt(image, insideCell(0, 0)), PreviewImages::lightRed());
    QCOMPARE(PreviewImages::colourAt(image, insideCell(0, 2)), QColor(Qt::yellow));
    QCOMPARE(PreviewImages::colourAt(image, insideCell(2, 0)), QColor(Qt::cyan));
    QCOMPARE(PreviewImages::colourAt(image, insideCell(1, 1)), QColor(Qt::green));
}

void TestPreviewShapes::flatGridHasCellsOfNoDepth()
{
    Grid3D grid;
    QCOMPARE(grid.cell(1, 1)->depth(), 1.0);
    // The centre is at half the depth, which puts the back of every cell on the plane z = 0.
    QCOMPARE(grid.cell(1, 1)->position(), QVector3D(0, 0, 0.5f));
    grid.setFlat(true);
    // The depth of 3 must be ignored because the grid is already flat; the width and height still
    // apply.
    grid.setSize(2, 1, 3);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            QCOMPARE(grid.cell(row, column)->depth(), 0.0);
            QCOMPARE(grid.cell(row, column)->width(), 2.0);
            QCOMPARE(grid.cell(row, column)->position().z(), 0.0f);
        }
    }
    QVERIFY(PreviewImages::closeTo(grid.cell(0, 2)->position(), QVector3D(2, -1, 0)));
    // Dots sit 0.15 of the cell height beyond the top and right grid lines.
    QVERIFY(PreviewImages::closeTo(grid.dots(0)->position(), QVector3D(-3, 1.65f, 0)));
    // The grid now spans x -3 to 3 and y -1.5 to 1.5. The gap is 0.15 in both directions because
    // it is taken from the height of 1; taken from the width of 2 it would put these dots at 3.3.
    QVERIFY(PreviewImages::closeTo(grid.dots(4)->position(), QVector3D(3.15f, 1.5f, 0)));
}

void TestPreviewShapes::continuationFollowsHideFlagsOnlyWhenSet()
{
    Grid3D grid;
    for (int i = 0; i < 8; ++i)
        QVERIFY(!grid.dots(i)->isVisible());
    grid.setShowContinuation(true);
    for (int i = 0; i < 8; ++i)
        QVERIFY(grid.dots(i)->isVisible());

    grid.setHideRightColumn(true);
    grid.setHideTopRow(true);
    // Hiding a column or a row does not by itself touch the dots.
    QVERIFY(grid.dots(3)->isVisible());
    QVERIFY(grid.dots(4)->isVisible());
    // This call applies the hide flags to both sets of dots. Dots 3 go with the hidden right
    // column and dots 4, which stand level with the top grid line, with the hidden top row.
    grid.setVerticalContinuation(true);
    QVERIFY(!grid.dots(3)->isVisible());
    QVERIFY(!grid.dots(4)->isVisible());
    QVERIFY(grid.dots(2)->isVisible());
    QVERIFY(grid.dots(5)->isVisible());

    // Dots 4 to 7 belong to the horizontal direction and 0 to 3 to the vertical one, which is left
    // alone.
    grid.setHorizontalContinuation(false);
    for (int i = 4; i < 8; ++i)
        QVERIFY(!grid.dots(i)->isVisible());
    QVERIFY(grid.dots(0)->isVisible());
}

void TestPreviewShapes::hiddenColumnsLeaveRowLinesBesideColumnZero()
{
    Grid3D grid;
    grid.setShowDimensionLabels(true);
    grid.setShowPlaneLabel(false);
    grid.setHideMiddleColumn(true);
    grid.setHideRightColumn(true);
    const QImage image = paintGrid(grid);

    QCOMPARE(PreviewImages::colourAt(image, insideCell(0, 0)), PreviewImages::lightRed());
    // These two samples fall in columns 1 and 2 of the bottom row, where white means that no cell
    // was painted.
    QCOMPARE(PreviewImages::colourAt(image, QPointF(160, 220)), QColor(Qt::white));
    QCOMPARE(PreviewImages::colourAt(image, QPointF(210, 220)), QColor(Qt::white));
    // The row lines run 10 pixels right of column 0 (x = 125), none beside
    // column 2 (x = 225).
    QVERIFY(PreviewImages::darkPixels(image, QRect(133, 180, 5, 40)) > 20);
    QCOMPARE(PreviewImages::darkPixels(image, QRect(233, 80, 5, 140)), 0);
}

void TestPreviewShapes::suppressedMiddleColumnLabelDrawsNoLine()
{
    Grid3D grid;
    grid.setShowDimensionLabels(true);
    // Above the top row, over the middle of column 1 (x 125..175).
    const QRect aboveMiddleColumn(135, 30, 31, 44);
    // Painting once with the label shown proves that the rectangle does catch it, so the zero
    // below means something. It ends at y = 73, just short of the top row's edge at y = 75.
    QVERIFY(PreviewImages::darkPixels(paintGrid(grid), aboveMiddleColumn) > 0);

    grid.setSuppressMiddleColumnLabel(true);
    const QImage image = paintGrid(grid);
    QCOMPARE(PreviewImages::darkPixels(image, aboveMiddleColumn), 0);
    // The middle column itself is still painted, and the label above column 0 is still there: the
    // flag takes away one label and nothing else.
    QCOMPARE(PreviewImages::colourAt(image, insideCell(2, 1)), QColor(Qt::green));
    QVERIFY(PreviewImages::darkPixels(image, QRect(85, 30, 31, 44)) > 0);
}

void TestPreviewShapes::surfaceLabelFitsOrWrapsDownToThreePoints()
{
    // Stands in for the paint device whose resolution the font is measured against; nothing is
    // drawn on it.
    QImage device(10, 10, QImage::Format_ARGB32);
    const QFont font;
    const QPolygonF large(QRectF(0, 0, 200, 200));
    const Surface::LabelFit roomy = Surface::fitLabel(large, font, &device, QStringLiteral("7"));
    QCOMPARE(roomy.pointSize, 20);
    QCOMPARE(roomy.flags, int(Qt::AlignHCenter | Qt::AlignVCenter));
    // The box is the face less one pixel on the left and on the right, 200 - 2 = 198 wide, and
    // keeps the full height.
    QCOMPARE(roomy.box, QRect(1, 0, 198, 200));

    const QPolygonF tiny(QRectF(0, 0, 12, 8));
    const Surface::LabelFit cramped =
        Surface::fitLabel(tiny, font, &device, QStringLiteral("a label far too long for its face"));
    // A long text on a 12 by 8 face gets other flags than plain centring, and its size goes down
    // to 3 points.
    QCOMPARE(cramped.flags, 0x3084);
    QCOMPARE(cramped.pointSize, 3);
}

CORVETH_TEST_MAIN(TestPreviewShapes)
#include "tst_previewshapes.moc"
