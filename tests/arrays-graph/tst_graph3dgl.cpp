// How the 3-D graph lays out one run of values, without a display: the
// k-th value at the k-th subscript vector counted like an odometer within
// its block, x from the second subscript and y from the first, and a run
// longer than its block.

#include <QTest>

#include "debugger/gui/arrays/graph/datasurface.h"
#include "debugger/gui/arrays/graph/graph3dgl.h"
#include "testmain.h"

#include <vector>

typedef QVector<QPointF> PointList;

namespace {

PointList positionsOf(const DataSurface &surface)
{
    PointList positions;
    for (const SurfacePoint &point : surface.points())
        positions.append(QPointF(point.x, point.y));
    return positions;
}

} // namespace

class TestGraph3DGL : public QObject
{
    Q_OBJECT

private slots:
    void odometer_data();
    void odometer();
    void valuesAndColour();
};

void TestGraph3DGL::odometer_data()
{
    QTest::addColumn<QVector<qint64>>("start");
    QTest::addColumn<QVector<qint64>>("from");
    QTest::addColumn<QVector<qint64>>("to");
    QTest::addColumn<bool>("columnMajor");
    QTest::addColumn<int>("count");
    QTest::addColumn<PointList>("positions");
    QTest::addColumn<bool>("warns");

    const QVector<qint64> origin{0, 0};
    QTest::newRow("row-major") << origin << origin << QVector<qint64>{1, 2} << false << 6
                               << PointList{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}} << false;
    QTest::newRow("column-major") << origin << origin << QVector<qint64>{1, 2} << true << 6
                                  << PointList{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}} << false;
    // A seventh value has no place: the surface keeps a zero record.
    QTest::newRow("row-major, one too many") << origin << origin << QVector<qint64>{1, 2} << false << 7
                                             << PointList{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 0}}
                                             << true;
    QTest::newRow("column-major, one too many") << origin << origin << QVector<qint64>{1, 2} << true << 7
                                                << PointList{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {0, 0}}
                                                << true;
    // A run that starts inside a block offset from the origin wraps to the
    // block's own first index.
    QTest::newRow("offset block") << QVector<qint64>{4, 9} << QVector<qint64>{4, 8} << QVector<qint64>{5, 9} << false
                                  << 3 << PointList{{9, 4}, {8, 5}, {9, 5}} << false;
    // Three subscripts: only the first two are plotted, the last varies
    // fastest in row-major order.
    QTest::newRow("three dimensions") << QVector<qint64>{0, 0, 0} << QVector<qint64>{0, 0, 0}
                                      << QVector<qint64>{0, 1, 1} << false << 4
                                      << PointList{{0, 0}, {0, 0}, {1, 0}, {1, 0}} << false;
    // One subscript: it is the row, the missing column is 0.
    QTest::newRow("one dimension") << QVector<qint64>{2} << QVector<qint64>{2} << QVector<qint64>{3} << false << 2
                                   << PointList{{0, 2}, {0, 3}} << false;
}

void TestGraph3DGL::odometer()
{
    QFETCH(QVector<qint64>, start);
    QFETCH(QVector<qint64>, from);
    QFETCH(QVector<qint64>, to);
    QFETCH(bool, columnMajor);
    QFETCH(int, count);
    QFETCH(PointList, positions);
    QFETCH(bool, warns);

    if (warns)
        QTest::ignoreMessage(QtWarningMsg, "More elements than expected in visualisation data block - got 7");
    const std::vector<double> values(size_t(count), 1.0);
    const auto surface = Graph3DGL::surfaceOfRun(start, from, to, columnMajor, values.data(), count, Qt::red);
    QCOMPARE(positionsOf(*surface), positions);
}

void TestGraph3DGL::valuesAndColour()
{
    const double values[] = {1.5, -2.0, 1e300};
    const auto surface = Graph3DGL::surfaceOfRun({0, 0}, {0, 0}, {0, 2}, false, values, 3, QColor(1, 2, 3));
    QCOMPARE(surface->color(), QColor(1, 2, 3));
    QCOMPARE(surface->points()[0].value, 1.5f);
    QCOMPARE(surface->points()[1].value, -2.0f);
    // A double beyond the float range is drawn at the float limit.
    QCOMPARE(surface->points()[2].value, FLT_MAX);
    QCOMPARE(surface->bounds().zmin, -2.0f);
    QCOMPARE(surface->bounds().xmax, 2.0f);
}

CORVETH_TEST_APPLESS_MAIN(TestGraph3DGL)
#include "tst_graph3dgl.moc"
