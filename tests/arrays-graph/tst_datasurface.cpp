// The data objects of the array viewer's 3-D graph without a display: the
// point records and bounds of a surface, the named set with its cached box
// and drawing order, the geometry of each render type, and the rotation
// matrices of the view.

#include <QTest>

#include "debugger/gui/arrays/graph/datasurface.h"
#include "debugger/gui/arrays/graph/glmatrix.h"
#include "debugger/gui/arrays/graph/surfaceset.h"
#include "recordingsink.h"
#include "testmain.h"

#include <GL/gl.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

std::unique_ptr<DataSurface> surfaceOf(const QVector<QVector3D> &points, const QColor &colour = Qt::red)
{
    auto surface = std::make_unique<DataSurface>();
    surface->setColor(colour);
    surface->resetPoints(points.size());
    for (const QVector3D &p : points)
        surface->addPoint(p.x(), p.y(), p.z());
    surface->updateBounds();
    return surface;
}

bool sameMatrix(const GLMatrix &a, const GLMatrix &b)
{
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(a[size_t(i)] - b[size_t(i)]) > 1e-6f)
            return false;
    }
    return true;
}

} // namespace

class TestDataSurface : public QObject
{
    Q_OBJECT

private slots:
    void pointsAndBounds();
    void setBoxOfVisibleSurfaces();
    void setDrawsInNameOrder();
    void replacingAndUnknownNames();
    void geometry_data();
    void geometry();
    void unsupportedRenderType();
    void rotationMatrices();
};

void TestDataSurface::pointsAndBounds()
{
    DataSurface surface;
    QVERIFY(surface.bounds().isEmpty());
    QVERIFY(!surface.color().isValid());

    // Infinities are stored at the float limits, NaN as it is; the record
    // not written stays (0, 0, 0) and still counts for the bounds.
    const float inf = std::numeric_limits<float>::infinity();
    surface.resetPoints(4);
    QVERIFY(surface.addPoint(3, 4, inf));
    QVERIFY(surface.addPoint(-inf, 2, std::nanf("")));
    QVERIFY(surface.addPoint(5, 6, -2.5f));
    QCOMPARE(surface.points().size(), size_t(4));
    QCOMPARE(surface.points()[0].value, FLT_MAX);
    QCOMPARE(surface.points()[1].x, -FLT_MAX);
    QVERIFY(std::isnan(surface.points()[1].value));
    QCOMPARE(surface.points()[3].x, 0.0f);
    surface.updateBounds();
    const BBox box = surface.bounds();
    QCOMPARE(box.xmin, -FLT_MAX);
    QCOMPARE(box.xmax, 5.0f);
    QCOMPARE(box.ymin, 0.0f);
    QCOMPARE(box.ymax, 6.0f);
    QCOMPARE(box.zmin, -2.5f);
    QCOMPARE(box.zmax, FLT_MAX);

    // Resetting starts writing at the first record again.
    surface.resetPoints(1);
    surface.addPoint(9, 9, 9);
    surface.updateBounds();
    QCOMPARE(surface.points().size(), size_t(1));
    QCOMPARE(surface.bounds().xmin, 9.0f);
    QCOMPARE(surface.bounds().zmax, 9.0f);
}

void TestDataSurface::setBoxOfVisibleSurfaces()
{
    SurfaceSet set;
    QVERIFY(set.isDirty());
    QVERIFY(set.boundingBox().isEmpty());
    QVERIFY(!set.isDirty());

    set.insert(SurfaceSet::surfaceName(1), surfaceOf({{0, 0, 1}, {2, 1, 5}}));
    set.insert(SurfaceSet::surfaceName(2), surfaceOf({{7, 3, -4}}));
    QVERIFY(set.isDirty());
    BBox box = set.boundingBox();
    QCOMPARE(box.xmin, 0.0f);
    QCOMPARE(box.xmax, 7.0f);
    QCOMPARE(box.ymax, 3.0f);
    QCOMPARE(box.zmin, -4.0f);
    QCOMPARE(box.zmax, 5.0f);

    set.setVisible(SurfaceSet::surfaceName(2), false);
    box = set.boundingBox();
    QCOMPARE(box.xmax, 2.0f);
    QCOMPARE(box.zmin, 1.0f);

    // Every surface hidden: the empty box, and nothing is drawn.
    set.setVisible(SurfaceSet::surfaceName(1), false);
    QVERIFY(set.boundingBox().isEmpty());
    RecordingSink sink;
    set.render(Bars, 0, true, sink);
    QVERIFY(sink.primitives.isEmpty());
    QCOMPARE(set.count(), 2);
}

void TestDataSurface::setDrawsInNameOrder()
{
    // Names compare as texts: "surface 10" is drawn before "surface 2".
    SurfaceSet set;
    set.insert(SurfaceSet::surfaceName(2), surfaceOf({{0, 0, 1}}, QColor(0, 0, 128)));
    set.insert(SurfaceSet::surfaceName(10), surfaceOf({{0, 0, 1}}, QColor(128, 0, 0)));
    RecordingSink sink;
    set.render(Points, 0, true, sink);
    QCOMPARE(sink.primitives.size(), 2);
    QCOMPARE(sink.primitives[0].colour, QVector3D(0.5f, 0, 0));
    QCOMPARE(sink.primitives[1].colour, QVector3D(0, 0, 0.5f));
    QCOMPARE(sink.open, 0);
}

void TestDataSurface::replacingAndUnknownNames()
{
    SurfaceSet set;
    const QString name = SurfaceSet::surfaceName(3);
    QCOMPARE(name, QStringLiteral("surface 3"));
    set.insert(name, surfaceOf({{1, 1, 1}}));
    set.setVisible(name, false);
    // Inserting under the same name replaces the surface and shows it.
    set.insert(name, surfaceOf({{4, 4, 4}, {5, 5, 5}}));
    QCOMPARE(set.count(), 1);
    QVERIFY(set.isVisible(name));
    QCOMPARE(set.surface(name)->points().size(), size_t(2));
    QCOMPARE(set.boundingBox().xmin, 4.0f);

    // Names without an entry only mark the set changed.
    set.remove(QStringLiteral("surface 99"));
    QVERIFY(set.isDirty());
    set.boundingBox();
    set.setVisible(QStringLiteral("surface 99"), false);
    QVERIFY(set.isDirty());
    QCOMPARE(set.count(), 1);
    QCOMPARE(set.boundingBox().xmin, 4.0f);
    set.remove(name);
    QCOMPARE(set.count(), 0);
    QVERIFY(set.boundingBox().isEmpty());
}

void TestDataSurface::geometry_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("useColour");
    QTest::addColumn<unsigned int>("mode");
    QTest::addColumn<QVector<QVector3D>>("vertices");
    QTest::addColumn<QVector<QVector3D>>("normals");

    // One record (2, 3, -1) with the base level 5.
    QTest::newRow("points") << int(Points) << true << unsigned(GL_POINTS) << QVector<QVector3D>{{2, 3, -1}}
                            << QVector<QVector3D>();
    // Lines drop to z = 0, not to the base, so a negative value rises.
    QTest::newRow("drop lines") << int(DropLines) << false << unsigned(GL_LINES)
                                << QVector<QVector3D>{{2, 3, -1}, {2, 3, 0}} << QVector<QVector3D>();
    // A value below the base has its top face under its bottom face.
    const float v = -1, b = 5;
    QTest::newRow("bars") << int(Bars) << true << unsigned(GL_QUADS)
                          << QVector<QVector3D>{{3, 4, v}, {2, 4, v}, {2, 3, v}, {3, 3, v},
                                                {2, 3, b}, {2, 4, b}, {3, 4, b}, {3, 3, b},
                                                {3, 4, v}, {3, 4, b}, {2, 4, b}, {2, 4, v},
                                                {2, 3, b}, {3, 3, b}, {3, 3, v}, {2, 3, v},
                                                {3, 4, v}, {3, 3, v}, {3, 3, b}, {3, 4, b},
                                                {2, 3, b}, {2, 3, v}, {2, 4, v}, {2, 4, b}}
                          << QVector<QVector3D>{{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};
}

void TestDataSurface::geometry()
{
    QFETCH(int, type);
    QFETCH(bool, useColour);
    QFETCH(unsigned int, mode);
    QFETCH(QVector<QVector3D>, vertices);
    QFETCH(QVector<QVector3D>, normals);

    const auto surface = surfaceOf({{2, 3, -1}}, QColor(255, 128, 0));
    RecordingSink sink;
    surface->render(RenderType(type), 5, useColour, sink);
    QCOMPARE(sink.primitives.size(), 1);
    QCOMPARE(sink.open, 0);
    const RecordedPrimitive &drawn = sink.primitives[0];
    QCOMPARE(drawn.mode, mode);
    QCOMPARE(drawn.vertices, vertices);
    QCOMPARE(drawn.normals, normals);
    // A component of 255 is drawn at 255/256 of full intensity.
    QCOMPARE(drawn.colour, useColour ? QVector3D(255 / 256.0f, 0.5f, 0) : QVector3D(-1, -1, -1));
}

void TestDataSurface::unsupportedRenderType()
{
    SurfaceSet set;
    set.insert(SurfaceSet::surfaceName(1), surfaceOf({{0, 0, 1}}));
    set.insert(SurfaceSet::surfaceName(2), surfaceOf({{0, 0, 1}}));
    QTest::ignoreMessage(QtWarningMsg, "Unsupported render type.");
    QTest::ignoreMessage(QtWarningMsg, "Unsupported render type.");
    RecordingSink sink;
    set.render(RenderType(3), 0, true, sink);
    QVERIFY(sink.primitives.isEmpty());
}

void TestDataSurface::rotationMatrices()
{
    const GLMatrix identity = identityMatrix();
    QVERIFY(sameMatrix(identity, GLMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    // A quarter turn about z takes x to y (column-major: the first column
    // is the image of x).
    const GLMatrix quarter = axisRotationMatrix(0, 0, 2, 90);
    QVERIFY(sameMatrix(quarter, GLMatrix{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    // No axis, no turn.
    QVERIFY(sameMatrix(axisRotationMatrix(0, 0, 1e-8f, 45), identity));
    QVERIFY(sameMatrix(axisRotationMatrix(0, 0, 0, 45), identity));
    // Turns about one axis add up; about two axes the order matters.
    QVERIFY(sameMatrix(multiplyMatrix(axisRotationMatrix(0, 0, 1, 30), axisRotationMatrix(0, 0, 1, 60)), quarter));
    const GLMatrix aboutX = axisRotationMatrix(1, 0, 0, 90);
    const GLMatrix xThenZ = multiplyMatrix(quarter, aboutX);
    // quarter x aboutX maps y to quarter(aboutX(y)) = quarter(z) = z.
    QVERIFY(sameMatrix(xThenZ, GLMatrix{0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1}));
    QVERIFY(!sameMatrix(xThenZ, multiplyMatrix(aboutX, quarter)));
    QVERIFY(sameMatrix(multiplyMatrix(identity, aboutX), aboutX));
}

CORVETH_TEST_APPLESS_MAIN(TestDataSurface)
#include "tst_datasurface.moc"
