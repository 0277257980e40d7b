// The layout preview's scenes: which extents each kind accepts (and the
// warning it logs otherwise), how a layer grid labels its ranks and hides
// what the layer does not fill, the layered scenes' placement and plane
// labels, the process pictures' proportions and their captions.

#include "debugger/gui/arrays/preview/cube.h"
#include "debugger/gui/arrays/preview/grid3d.h"
#include "debugger/gui/arrays/preview/scene2d2d.h"
#include "debugger/gui/arrays/preview/scene2d3d.h"
#include "debugger/gui/arrays/preview/scene3d2d.h"
#include "debugger/gui/arrays/preview/scene3d3d.h"
#include "debugger/gui/arrays/preview/sceneprocesscube.h"
#include "debugger/gui/arrays/preview/sceneprocessgrid.h"

#include "previewimages.h"
#include "tests/support/testmain.h"

#include <QTest>

#include <algorithm>

using namespace MDAPreview;

namespace {

// A kind that matches none of the tests, "cube" included, yields a SceneProcessCube, so a misspelt
// kind in a data row runs against that scene instead of failing here.
std::unique_ptr<Scene> makeScene(const QString &kind)
{
    if (kind == QLatin1String("2D2D"))
        return std::make_unique<Scene2D2D>();
    if (kind == QLatin1String("2D3D"))
        return std::make_unique<Scene2D3D>();
    if (kind == QLatin1String("3D2D"))
        return std::make_unique<Scene3D2D>();
    if (kind == QLatin1String("3D3D"))
        return std::make_unique<Scene3D3D>();
    if (kind == QLatin1String("grid"))
        return std::make_unique<SceneProcessGrid>();
    return std::make_unique<SceneProcessCube>();
}

// Collects the warnings logged while it lives.
class WarningLog
{
public:
    // A Qt message handler is a plain function with no object to refer to, so the list is static.
    // Two logs alive at once would share it, and the second would wipe what the first had
    // collected.
    WarningLog()
    {
        // The list outlives the object, so without this the warnings of one data row would be
        // counted again in the next.
        s_messages.clear();
        m_previous = qInstallMessageHandler(&WarningLog::handle);
    }
    // Puts back the handler that was in force before, so messages logged after the scope ends
    // reach the test output again.
    ~WarningLog() { qInstallMessageHandler(m_previous); }
    QStringList messages() const { return s_messages; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        // Messages of other types are dropped here and nothing is passed on to the previous
        // handler, so debug output from code under test stays out of the log while one of these
        // lives.
        if (type == QtWarningMsg)
            s_messages.append(message);
    }
    static QStringList s_messages;
    QtMessageHandler m_previous = nullptr;
};
QStringList WarningLog::s_messages;

// Reads the labels row by row from row 0, the bottom row, and does not look at the hide flags.
// Cells the scene hides therefore still appear in the expected strings.
QStringList cellLabels(const Grid3D *grid)
{
    QStringList labels;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            labels << grid->cell(row, column)->label();
    }
    return labels;
}

QString hiddenParts(const Grid3D *grid)
{
    // The parts are joined in the fixed order of the tests below, so the "hidden" column of the
    // data rows must name them in that order. No hidden part gives an empty string.
    QStringList parts;
    if (grid->hideMiddleRow())
        parts << QStringLiteral("middle row");
    if (grid->hideTopRow())
        parts << QStringLiteral("top row");
    if (grid->hideMiddleColumn())
        parts << QStringLiteral("middle column");
    if (grid->hideRightColumn())
        parts << QStringLiteral("right column");
    return parts.join(QLatin1Char(','));
}

// The x range a cube covers once placed.
std::pair<float, float> xRange(const Cube *cube)
{
    // The limits start out inverted, so the first corner replaces both. Taking all eight corners
    // keeps the result right for a turned cube, whose extreme x need not lie at a particular
    // corner.
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < 8; ++i) {
        low = std::min(low, cube->corner(i).x());
        high = std::max(high, cube->corner(i).x());
    }
    return {low, high};
}

} // namespace

// The Qt test runner pairs a slot with the one named like it plus _data and runs it once per data
// row. Each test builds its own scenes, so none depends on what another has set.
class TestPreviewScenes : public QObject
{
    Q_OBJECT

private slots:
    void validity_data();
    void validity();
    void layerLabelsAndHiddenParts_data();
    void layerLabelsAndHiddenParts();
    void layeredSceneWithOneLayerShowsOnlyTheFirst();
    void layeredScenePlacesAndLabelsFirstAndLastLayer();
    void layeredSceneOfDeepBlocksCaptionsBothLayers();
    void processGridProportions_data();
    void processGridProportions();
    void processCubeSlabsTouch();
    void emptyXCaptionSkippedOnlyByTheProcessGrid();
};

void TestPreviewScenes::validity_data()
{
    QTest::addColumn<QString>("kind");
    // The six extents are the ranks along X, Y and Z followed by the array dimensions along X, Y
    // and Z, in the order setExtents() takes them.
    QTest::addColumn<QVector<qint64>>("extents");
    QTest::addColumn<bool>("valid");
    // An empty text means that no warning at all may be logged, which is not the same as being
    // valid: some rows are refused silently.
    QTest::addColumn<QString>("warning");
    using E = QVector<qint64>;
    QTest::newRow("2D2D plane") << "2D2D" << E{2, 3, 1, 4, 5, 1} << true << "";
    QTest::newRow("2D2D two layers") << "2D2D" << E{2, 3, 2, 4, 5, 1} << false
                                     << "Scene intended for a single process along Z axis : 2";
    QTest::newRow("2D2D deep blocks") << "2D2D" << E{2, 3, 1, 4, 5, 2} << false
                                      << "Scene not intended for array dimensions along Z axis : 2";
    // An empty X or Y extent makes the scene invalid without a warning; a wrong Z extent is what
    // gets reported.
    QTest::newRow("2D2D no array X") << "2D2D" << E{2, 3, 1, 0, 5, 1} << false << "";
    QTest::newRow("2D3D deep blocks") << "2D3D" << E{2, 3, 1, 4, 5, 6} << true << "";
    QTest::newRow("2D3D two layers") << "2D3D" << E{2, 3, 2, 4, 5, 6} << false
                                     << "Scene intended for a single process along Z axis : 2";
    QTest::newRow("2D3D flat blocks") << "2D3D" << E{2, 3, 1, 4, 5, 0} << false
                                      << "Scene intended for array dimensions along Z axis : 0";
    // For the layered flat scene the array Z extent has to be 0 here. The "array Z" row below
    // shows that 1 already counts as a third dimension, while the 2D2D rows accept 1.
    QTest::newRow("3D2D layers") << "3D2D" << E{2, 3, 4, 4, 5, 0} << true << "";
    QTest::newRow("3D2D one layer") << "3D2D" << E{2, 3, 1, 4, 5, 0} << false
                                    << "Scene intended for at least two processes along Z axis : 1";
    QTest::newRow("3D2D array Z") << "3D2D" << E{2, 3, 4, 4, 5, 1} << false
                                  << "Scene intended for at most 2 normal dimensions : 1";
    QTest::newRow("3D2D no ranks along Y") << "3D2D" << E{2, 0, 4, 4, 5, 0} << false << "";
    QTest::newRow("3D3D layers") << "3D3D" << E{2, 3, 4, 4, 5, 6} << true << "";
    QTest::newRow("3D3D one layer") << "3D3D" << E{2, 3, 1, 4, 5, 6} << false
                                    << "Scene intended for at least two processes along Z axis";
    QTest::newRow("3D3D flat blocks") << "3D3D" << E{2, 3, 4, 4, 5, 0} << false
                                      << "Scene intended for 3 normal dimensions";
    // The two process pictures report themselves invalid for these ordinary extents, and do so
    // without a warning.
    QTest::newRow("process grid") << "grid" << E{2, 3, 1, 4, 5, 1} << false << "";
    QTest::newRow("process cube") << "cube" << E{2, 3, 4, 4, 5, 6} << false << "";
}

void TestPreviewScenes::validity()
{
    QFETCH(QString, kind);
    QFETCH(QVector<qint64>, extents);
    QFETCH(bool, valid);
    QFETCH(QString, warning);
    const auto scene = makeScene(kind);
    scene->setExtents(extents[0], extents[1], extents[2], extents[3], extents[4], extents[5]);
    // Installed after setExtents(), so that what is counted comes from isValid() alone.
    const WarningLog log;
    QCOMPARE(scene->isValid(), valid);
    if (warning.isEmpty()) {
        QCOMPARE(log.messages(), QStringList());
    } else {
        // QCOMPARE leaves the function on a mismatch, so first() below is reached with exactly one
        // message in the list.
        QCOMPARE(log.messages().size(), 1);
        // The operation's signature, then the text and the value.
        QVERIFY2(log.messages().first().endsWith(QLatin1String("::isValid() const ") + warning),
                 qPrintable(log.messages().first()));
    }
}

// The labels follow rank = row * nx + column, taken at the first, second and last index of each
// direction. For 2 x 5 the columns are 0, 1, 1 and the last row is 4, which gives 8, 9, 9 at the
// top.
void TestPreviewScenes::layerLabelsAndHiddenParts_data()
{
    QTest::addColumn<qint64>("nx");
    QTest::addColumn<qint64>("ny");
    QTest::addColumn<QString>("labels");
    QTest::addColumn<QString>("hidden");
    QTest::addColumn<bool>("suppressMiddleColumn");
    QTest::addColumn<bool>("suppressMiddleRow");
    // With one rank the last index is 0 again, so the outer rows and columns repeat 0 and the
    // middle ones count past the end. Those cells keep their labels but are hidden, leaving cell
    // (0, 0).
    QTest::newRow("one rank") << qint64(1) << qint64(1) << "0,1,0,1,2,1,0,1,0"
                              << "middle row,top row,middle column,right column" << false << false;
    // Two rows put both the middle and the last one at index 1. The top row would repeat 3, 4, 5
    // and is the one hidden.
    QTest::newRow("3 x 2") << qint64(3) << qint64(2) << "0,1,2,3,4,5,3,4,5" << "top row" << false << false;
    QTest::newRow("2 x 5") << qint64(2) << qint64(5) << "0,1,1,...,...,...,8,9,9" << "right column" << false << true;
    QTest::newRow("5 x 1") << qint64(5) << qint64(1) << "0,...,4,5,...,9,0,...,4" << "middle row,top row" << true
                           << false;
    // Nothing is hidden in a large layer. The middle row and column stand for all the ranks
    // between and read "...", and their dimension labels are suppressed. In the row below, the top
    // row would start at (2^32 - 1) * 2^32, beyond 2^63 - 1, so it reads "..." as well.
    QTest::newRow("10 x 10") << qint64(10) << qint64(10) << "0,...,9,...,...,...,90,...,99" << "" << true << true;
    // Ranks past the 64-bit range are left out rather than wrapped.
    QTest::newRow("2^32 x 2^32") << (qint64(1) << 32) << (qint64(1) << 32) << "0,...,4294967295,...,...,...,...,...,..."
                                 << "" << true << true;
}

void TestPreviewScenes::layerLabelsAndHiddenParts()
{
    QFETCH(qint64, nx);
    QFETCH(qint64, ny);
    QFETCH(QString, labels);
    QFETCH(QString, hidden);
    QFETCH(bool, suppressMiddleColumn);
    QFETCH(bool, suppressMiddleRow);
    Scene2D2D scene;
    scene.setExtents(nx, ny, 1, 4, 5, 1);
    scene.setLabels(QStringLiteral("$p"), QStringLiteral("$q"), QStringLiteral("1"), QStringLiteral("$i"),
                    QStringLiteral("$j"), QStringLiteral("1"));
    const Grid3D *grid = scene.grid();
    QCOMPARE(cellLabels(grid).join(QLatin1Char(',')), labels);
    QCOMPARE(hiddenParts(grid), hidden);
    QCOMPARE(grid->suppressMiddleColumnLabel(), suppressMiddleColumn);
    QCOMPARE(grid->suppressMiddleRowLabel(), suppressMiddleRow);
    QCOMPARE(grid->iLabel(), QStringLiteral("$i"));
    QCOMPARE(grid->jLabel(), QStringLiteral("$j"));
    // The single-layer scene shows a large extent through its "..." cells, so the continuation
    // dots stay hidden for every size in the table.
    for (int i = 0; i < 8; ++i)
        QVERIFY(!grid->dots(i)->isVisible());
    QVERIFY(grid->isFlat());
    QVERIFY(!scene.is3D());
}

void TestPreviewScenes::layeredSceneWithOneLayerShowsOnlyTheFirst()
{
    Scene3D2D scene;
    // The layout is worked out for one layer too, although isValid() asks for at least two. This
    // test checks placement and does not ask whether the scene is valid.
    scene.setExtents(2, 2, 1, 4, 5, 1);
    scene.setStarts(0, 0, 0, 0, 0, 0);
    scene.setLabels(QStringLiteral("$p"), QStringLiteral("$q"), QStringLiteral("1"), QStringLiteral("$i"),
                    QStringLiteral("$j"), QStringLiteral("1"));
    QVERIFY(scene.firstLayer()->isVisible());
    QVERIFY(!scene.middleLayer()->isVisible());
    QVERIFY(!scene.lastLayer()->isVisible());
    QVERIFY(!scene.dots()->isVisible());
    QVERIFY(PreviewImages::closeTo(scene.firstLayer()->position(), QVector3D(0, 0, 0)));
    // A lone layer sits at the origin and carries the dimension labels itself. With several layers
    // the first one has these two flags the other way round, as the next test checks.
    QVERIFY(!scene.firstLayer()->showPlaneLabel());
    QVERIFY(scene.firstLayer()->showDimensionLabels());
}

void TestPreviewScenes::layeredScenePlacesAndLabelsFirstAndLastLayer()
{
    Scene3D2D scene;
    scene.setExtents(2, 3, 4, 4, 5, 1);
    // Only the start along the ranks' Z axis differs from 0, so the plane labels must begin at 7
    // while the rank numbers in the cells still begin at 0.
    scene.setStarts(0, 0, 7, 0, 0, 0);
    scene.setLabels(QStringLiteral("$p"), QStringLiteral("$q"), QStringLiteral("$r"), QStringLiteral("$a"),
                    QStringLiteral("$b"), QStringLiteral("1"));
    const Grid3D *first = scene.firstLayer();
    const Grid3D *last = scene.lastLayer();
    QVERIFY(PreviewImages::closeTo(first->position(), QVector3D(-3, 0, 0)));
    QVERIFY(PreviewImages::closeTo(last->position(), QVector3D(2, 0, 0)));
    QCOMPARE(first->planeLabel(), QStringLiteral("$r=7"));
    // The last of four layers starting at 7 is 7 + 4 - 1 = 10.
    QCOMPARE(last->planeLabel(), QStringLiteral("$r=10"));
    QVERIFY(first->showPlaneLabel());
    QVERIFY(!first->showDimensionLabels());
    QVERIFY(last->isVisible());
    QVERIFY(!scene.middleLayer()->isVisible());
    QCOMPARE(cellLabels(first).join(QLatin1Char(',')), QStringLiteral("0,1,1,2,3,3,4,5,5"));
    // A layer holds 2 * 3 = 6 ranks, so the fourth one starts at 3 * 6 = 18. The third column
    // repeats the second because there are just two ranks along X.
    QCOMPARE(cellLabels(last).join(QLatin1Char(',')), QStringLiteral("18,19,19,20,21,21,22,23,23"));
    // Flat blocks: only the last layer names the array dimensions.
    QCOMPARE(last->iLabel(), QStringLiteral("$a"));
    QCOMPARE(last->jLabel(), QStringLiteral("$b"));
    // "$i" and "$j" were not passed to setLabels(). Using "$a" and "$b" for the array captions is
    // what lets this test tell a caption that was set from one that was left alone.
    QCOMPARE(first->iLabel(), QStringLiteral("$i"));
    QCOMPARE(first->jLabel(), QStringLiteral("$j"));
    QVERIFY(first->isFlat() && last->isFlat());
    QCOMPARE(scene.viewRect(), QRectF(-5, -3.2, 9.6, 6.7));
}

void TestPreviewScenes::layeredSceneOfDeepBlocksCaptionsBothLayers()
{
    Scene3D3D scene;
    scene.setExtents(2, 2, 3, 4, 5, 6);
    scene.setLabels(QStringLiteral("$p"), QStringLiteral("$q"), QStringLiteral("$r"), QStringLiteral("$a"),
                    QStringLiteral("$b"), QStringLiteral("$c"));
    for (const Grid3D *grid : {scene.firstLayer(), scene.lastLayer()}) {
        QCOMPARE(grid->iLabel(), QStringLiteral("$a"));
        QCOMPARE(grid->jLabel(), QStringLiteral("$b"));
        QCOMPARE(grid->kLabel(), QStringLiteral("$c"));
        QVERIFY(!grid->isFlat());
    }
    // Three layers of 2 * 2 ranks: the last one begins at 2 * 4 = 8.
    QCOMPARE(cellLabels(scene.lastLayer()).first(), QStringLiteral("8"));

    // No extents are set here, which shows that setLabels() alone decides which layer of a flat
    // scene gets the array captions.
    Scene3D2D flat;
    flat.setLabels(QStringLiteral("$p"), QStringLiteral("$q"), QStringLiteral("$r"), QStringLiteral("$a"),
                   QStringLiteral("$b"), QStringLiteral("1"));
    QCOMPARE(flat.firstLayer()->iLabel(), QStringLiteral("$i"));
    QCOMPARE(flat.lastLayer()->iLabel(), QStringLiteral("$a"));
}

void TestPreviewScenes::processGridProportions_data()
{
    QTest::addColumn<int>("nx");
    QTest::addColumn<int>("ny");
    QTest::addColumn<QVector3D>("block");
    QTest::addColumn<QVector3D>("marker");
    QTest::addColumn<QVector3D>("markerPosition");
    // The block is 1 wide and ny / nx = 2 / 8 = 0.25 high, and the marker is one rank of it, 1/8
    // by 0.25/2. Its centre lies half a marker in from the lower left corner: -0.5 + 0.0625 =
    // -0.4375 and -0.125 + 0.0625 = -0.0625.
    QTest::newRow("8 x 2") << 8 << 2 << QVector3D(1, 0.25f, 1) << QVector3D(0.125f, 0.125f, 1)
                           << QVector3D(-0.4375f, -0.0625f, 0.5f);
    // The true proportion of 1 / 100 would leave a sliver, and the height comes out as 0.12
    // instead. The marker keeps its exact width of 0.01 and takes the full height.
    QTest::newRow("100 x 1") << 100 << 1 << QVector3D(1, 0.12f, 1) << QVector3D(0.01f, 0.12f, 1)
                             << QVector3D(-0.495f, 0, 0.5f);
    // Extents of 0 must not lead to a division by zero: the block and its marker both become unit
    // cubes with the same centre.
    QTest::newRow("none") << 0 << 0 << QVector3D(1, 1, 1) << QVector3D(1, 1, 1) << QVector3D(0, 0, 0.5f);
}

void TestPreviewScenes::processGridProportions()
{
    QFETCH(int, nx);
    QFETCH(int, ny);
    QFETCH(QVector3D, block);
    QFETCH(QVector3D, marker);
    QFETCH(QVector3D, markerPosition);
    SceneProcessGrid scene;
    scene.setExtents(nx, ny, 1, 1, 1, 1);
    const auto size = [](const Cube *c) { return QVector3D(float(c->width()), float(c->height()), float(c->depth())); };
    QVERIFY(PreviewImages::closeTo(size(scene.block()), block));
    QVERIFY(PreviewImages::closeTo(size(scene.marker()), marker));
    QVERIFY(PreviewImages::closeTo(scene.marker()->position(), markerPosition));
}

void TestPreviewScenes::processCubeSlabsTouch()
{
    SceneProcessCube scene;
    // The third extent decides how many slabs show: one for 1, two for 2 and all three for 4. The
    // same scene is resized throughout, so slabs hidden at first have to come back.
    scene.setExtents(1, 1, 1, 1, 1, 1);
    QVERIFY(scene.firstSlab()->isVisible());
    QVERIFY(!scene.middleSlab()->isVisible());
    QVERIFY(!scene.lastSlab()->isVisible());
    QCOMPARE(scene.firstSlab()->depth(), 1.0);
    QVERIFY(PreviewImages::closeTo(scene.firstSlab()->position(), QVector3D(-0.5f, 0, 0)));

    scene.setExtents(1, 1, 2, 1, 1, 1);
    QVERIFY(!scene.middleSlab()->isVisible());
    QVERIFY(scene.lastSlab()->isVisible());
    QCOMPARE(scene.firstSlab()->depth(), 0.5);
    // Two slabs of half the depth meet at x = 0. The depth counts along x because the slabs are
    // turned.
    QVERIFY(qAbs(xRange(scene.firstSlab()).second) < 1e-5f);
    QVERIFY(qAbs(xRange(scene.lastSlab()).first) < 1e-5f);

    scene.setExtents(2, 1, 4, 1, 1, 1);
    QVERIFY(scene.middleSlab()->isVisible());
    // With three slabs the seams are compared with each other, not with a fixed x, so a gap or an
    // overlap fails wherever the seam lies.
    QVERIFY(qAbs(xRange(scene.firstSlab()).second - xRange(scene.middleSlab()).first) < 1e-5f);
    QVERIFY(qAbs(xRange(scene.middleSlab()).second - xRange(scene.lastSlab()).first) < 1e-5f);
    QCOMPARE(scene.firstSlab()->width(), 0.5);
}

void TestPreviewScenes::emptyXCaptionSkippedOnlyByTheProcessGrid()
{
    const QRect viewport(0, 0, 300, 300);
    // Both scenes are painted with the same viewport and projection, which lets the pixel
    // rectangles below be compared between them.
    const auto paint = [&](Scene &scene) {
        return PreviewImages::render(viewport.size(), [&](QPainter *painter) {
            scene.paint(painter, viewport, PreviewImages::orthoProjection(3), QMatrix4x4());
        });
    };
    // A unit block centred in the image: its bottom edge at y = 175, the X
    // caption's line 10 pixels below, from x = 125 to 175.
    SceneProcessGrid grid;
    // Two by two ranks give a height of 2 / 2 = 1, hence the unit block the pixel positions rely
    // on.
    grid.setExtents(2, 2, 1, 1, 1, 1);
    grid.setLabels(QStringLiteral("$p processes"), QString(), QString(), QString(), QString(), QString());
    // Covers x 120 to 180 and y 181 to 189: the whole caption line at y = 185, but not the block's
    // edge at y = 175. The line is 50 pixels long, so a drawn one passes the limit of 40.
    const QRect belowBlock(120, 181, 61, 9);
    QVERIFY(PreviewImages::darkPixels(paint(grid), belowBlock) > 40);
    // Zero dark pixels means that the line and its ticks go away together with the text.
    grid.setLabels(QString(), QString(), QString(), QString(), QString(), QString());
    QCOMPARE(PreviewImages::darkPixels(paint(grid), belowBlock), 0);

    // The single slab is turned to face along x: its X caption shrinks to
    // its ticks at x = 150, drawn with or without a text.
    SceneProcessCube cube;
    // One rank in every direction leaves the first slab alone, so the ticks checked below are
    // those of that slab.
    cube.setExtents(1, 1, 1, 1, 1, 1);
    cube.setLabels(QString(), QString(), QString(), QString(), QString(), QString());
    QVERIFY(PreviewImages::darkPixels(paint(cube), QRect(148, 181, 5, 9)) > 0);
}

// The class is declared in a .cpp file, so moc's output has to be included after it; without the
// include below, its meta-object code would be missing at link time.
CORVETH_TEST_MAIN(TestPreviewScenes)
#include "tst_previewscenes.moc"
