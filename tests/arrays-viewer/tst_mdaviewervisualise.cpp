// Visualising the array viewer's slice on an X server of its own with
// Mesa's software OpenGL: the Visualize action asks the element type, then
// the whole slice as doubles; each rank's answer becomes its surfaces in
// the 3-D window, also from big-endian nodes; a later visualisation reuses
// the window.

#include "viewerworld.h"

#include "debugger/gui/arrays/graph/datasurface.h"
#include "debugger/gui/arrays/graph/graph3dgl.h"
#include "debugger/gui/arrays/graph/mdavisualise.h"
#include "testsupport.h"
#include "xvfbtesting.h"

#include <QAction>
#include <QtTest>

using namespace ViewerTesting;

class TestMDAViewerVisualise : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void eachRanksAnswerBecomesItsSurfaces_data();
    void eachRanksAnswerBecomesItsSurfaces();

private:
    std::unique_ptr<TestSupport::TemporaryHome> m_home;
    std::unique_ptr<ViewerWorld> m_world;
};

void TestMDAViewerVisualise::initTestCase()
{
    m_home = std::make_unique<TestSupport::TemporaryHome>();
    DebuggerWindow::prepare(m_home->path());
}

void TestMDAViewerVisualise::init()
{
    m_world = std::make_unique<ViewerWorld>(m_home->path());
    QVERIFY(m_world->isReady());
}

void TestMDAViewerVisualise::cleanup()
{
    m_world.reset();
}

void TestMDAViewerVisualise::eachRanksAnswerBecomesItsSurfaces_data()
{
    QTest::addColumn<bool>("bigEndian");
    QTest::newRow("little-endian nodes") << false;
    QTest::newRow("big-endian nodes") << true;
}

void TestMDAViewerVisualise::eachRanksAnswerBecomesItsSurfaces()
{
    QFETCH(bool, bigEndian);
    ViewerWorld &w = *m_world;
    w.backend->bigEndian = bigEndian;
    if (bigEndian)
        w.session->system->noteNodeArchitecture(QStringLiteral("ppc64"));
    QCOMPARE(w.session->system->needsByteSwap(), bigEndian);
    w.typeArray();
    w.evaluate();
    const int mark = w.mark();
    w.actor->viewer()->visualizeAction()->trigger();
    QTRY_VERIFY(w.actor->visualisation());
    QCOMPARE(w.sentSince(mark, QStringLiteral("get type")).size(), 1);
    // One request of the whole slice as doubles (beside it the table may ask
    // for cells a larger window now shows).
    QList<SentText> asked;
    for (const SentText &sent : w.sentSince(mark, QStringLiteral("evaluate array expression"))) {
        if (parameters(sent).value(QStringLiteral("binary")) == QLatin1String("true"))
            asked << sent;
    }
    QCOMPARE(asked.size(), 1);
    QCOMPARE(parameters(asked.first()).value(QStringLiteral("convert to double")), QStringLiteral("true"));
    QVERIFY(!parameters(asked.first()).contains(QStringLiteral("yorigin")));
    MDAVisualise *window = w.actor->visualisation();
    QCOMPARE(window->objectName(), QStringLiteral("Visualize - multi-dimensional array viewer"));
    QTRY_VERIFY(!w.actor->hasRunningActions(true));
    for (int rank = 0; rank < rankCount; ++rank)
        QVERIFY2(!window->surfaceIds(rank).isEmpty(), qPrintable(QString::number(rank)));
    // The values arrive in the front end's byte order: rank 2's rows hold
    // 100·i + j from i = 50.
    float highest = 0;
    const SurfaceSet &surfaces = window->plot->surfaceSet();
    for (int id : window->surfaceIds(2)) {
        const DataSurface *surface = surfaces.surface(QStringLiteral("surface %1").arg(id));
        QVERIFY(surface);
        for (const SurfacePoint &point : surface->points())
            highest = qMax(highest, point.value);
    }
    QCOMPARE(highest, float(SyntheticArrayBackend::valueAt(74, columnCount - 1)));
    QVERIFY(w.boxes.isEmpty());

    // A second visualisation empties and reuses the window.
    w.actor->viewer()->visualizeAction()->trigger();
    QTRY_VERIFY(!w.actor->hasRunningActions(true));
    QTRY_VERIFY(!window->surfaceIds(3).isEmpty());
    QCOMPARE(w.actor->visualisation(), window);
    window->close();
    QTRY_VERIFY(!w.actor->visualisation());
}

CORVETH_TEST_XVFB_MAIN(TestMDAViewerVisualise)
#include "tst_mdaviewervisualise.moc"
