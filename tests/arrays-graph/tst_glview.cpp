// The OpenGL view of the array viewer's 3-D graph on an X server of its own
// with Mesa's software OpenGL: the camera under the mouse and the turning
// slots, viewpoints and their shared keys, the axes a frame fits to the
// data, and "Save Image" writing the frame as a PNG file (or saying why
// not).

#include <QFileDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include "debugger/gui/arrays/graph/datasurface.h"
#include "debugger/gui/arrays/graph/graph3dgl.h"
#include "frameimages.h"
#include "modalanswers.h"
#include "testsupport.h"
#include "xvfbtesting.h"

#include <functional>
#include <vector>

using namespace TestSupport;

namespace {

// A press or release of `button`, or a move with `button` held (a move
// with none held reaches only a widget that tracks the mouse).
void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &position, Qt::MouseButton button)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, position, type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void drag(QWidget *widget, Qt::MouseButton button, const QPoint &from, const QPoint &to)
{
    sendMouse(widget, QEvent::MouseButtonPress, from, button);
    sendMouse(widget, QEvent::MouseMove, to, button);
    sendMouse(widget, QEvent::MouseButtonRelease, to, button);
}

// A 3 x 4 slice of one colour, row r at height r + 1.
void addSlice(Graph3DGL &graph, int id = 1)
{
    const std::vector<double> values{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
    graph.addBlock({0, 0}, {2, 3}, {0, 0}, {2, 3}, false, values.data(), int(values.size()), QColor(191, 127, 127),
                   id);
}

bool showView(QWidget &view)
{
    view.resize(640, 440);
    view.show();
    return QTest::qWaitForWindowExposed(&view);
}

} // namespace

class TestGLView : public QObject
{
    Q_OBJECT

private slots:
    void viewpointKeys();
    void cameraUnderTheMouse();
    void axesFittedToTheData();
    void emptySetShowsBackground();
    void repaintsOnChangeOnly();
    void saveImage();
    void saveImageFailure();

private:
    // The file dialog remembers its folders under HOME.
    TemporaryHome m_home;
    QTemporaryDir m_dir;
};

void TestGLView::viewpointKeys()
{
    // The keys of all views come from one counter that starts at 1 and is
    // never reset.
    Graph3DGL first, second;
    first.addViewpoint();
    second.addViewpoint();
    first.clearViewpoints();
    first.addViewpoint();
    QCOMPARE(first.getViewpoints().keys(), QList<int>{3});
    QCOMPARE(second.getViewpoints().keys(), QList<int>{2});

    // A viewpoint brings the camera back; an unknown key changes nothing.
    const ViewPoint stored = first.camera();
    first.rotateLeft(40);
    first.rotateDown(15);
    first.scaleIn();
    drag(&first, Qt::MiddleButton, {10, 10}, {40, 30});
    QVERIFY(first.camera() != stored);
    const ViewPoint moved = first.camera();
    first.useViewpoint(99);
    QVERIFY(first.camera() == moved);
    first.useViewpoint(3);
    QVERIFY(first.camera() == stored);
}

void TestGLView::cameraUnderTheMouse()
{
    Graph3DGL view, reference;
    QVERIFY(showView(view));
    sendMouse(&view, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
    QCOMPARE(view.mouseMode(), GLView::MouseMode::Rotate);
    sendMouse(&view, QEvent::MouseButtonRelease, {100, 100}, Qt::LeftButton);
    // Dragging turns about the screen axes as the turning slots do.
    drag(&view, Qt::LeftButton, {100, 100}, {130, 100});
    reference.rotateRight(30);
    drag(&view, Qt::LeftButton, {100, 100}, {100, 80});
    reference.rotateUp(20);
    for (size_t i = 0; i < 16; ++i) {
        const float dragged = view.camera().rotation[i], turned = reference.camera().rotation[i];
        QVERIFY2(qAbs(dragged - turned) < 1e-5f, qPrintable(QStringLiteral("%1: %2 %3").arg(i).arg(dragged).arg(turned)));
    }
    // Pressing without moving turns nothing.
    const ViewPoint before = view.camera();
    drag(&view, Qt::LeftButton, {5, 5}, {5, 5});
    QVERIFY(view.camera() == before);

    // The shift stops at -1 and 1 and the distance at 0.4 and 10.
    drag(&view, Qt::MiddleButton, {0, 0}, {500, -500});
    QCOMPARE(view.camera().panX, 1.0f);
    QCOMPARE(view.camera().panY, 1.0f);
    drag(&view, Qt::MiddleButton, {0, 0}, {-20, 0});
    QCOMPARE(view.camera().panX, 0.8f);
    drag(&view, Qt::MiddleButton, {500, 0}, {-1500, 1500});
    QCOMPARE(view.camera().panX, -1.0f);
    QCOMPARE(view.camera().panY, -1.0f);
    drag(&view, Qt::RightButton, {0, 0}, {0, 2000});
    QCOMPARE(view.camera().zoom, 10.0f);
    view.scaleIn();
    QCOMPARE(view.camera().zoom, 10.0f);
    drag(&view, Qt::RightButton, {0, 2000}, {0, 0});
    QCOMPARE(view.camera().zoom, 0.4f);
    view.scaleOut();
    QCOMPARE(view.camera().zoom, 0.4f);

    // Another button during a drag switches the mode; any release ends it.
    sendMouse(&view, QEvent::MouseButtonPress, {0, 0}, Qt::LeftButton);
    QCOMPARE(view.mouseMode(), GLView::MouseMode::Rotate);
    sendMouse(&view, QEvent::MouseButtonPress, {0, 0}, Qt::RightButton);
    QCOMPARE(view.mouseMode(), GLView::MouseMode::Zoom);
    sendMouse(&view, QEvent::MouseButtonPress, {0, 0}, Qt::BackButton);
    QCOMPARE(view.mouseMode(), GLView::MouseMode::Zoom);
    sendMouse(&view, QEvent::MouseButtonRelease, {0, 0}, Qt::LeftButton);
    QCOMPARE(view.mouseMode(), GLView::MouseMode::None);
    const ViewPoint released = view.camera();
    sendMouse(&view, QEvent::MouseMove, {0, 300}, Qt::LeftButton);
    QVERIFY(view.camera() == released);
}

void TestGLView::axesFittedToTheData()
{
    Graph3DGL view;
    QVERIFY(showView(view));
    // Points at x 7..9 with values -7..-2.
    const std::vector<double> values{-7, -4.5, -2};
    view.addBlock({0, 7}, {0, 9}, {0, 7}, {0, 9}, false, values.data(), 3, Qt::red, 1);
    view.setRenderMode(Points);
    view.renderedFrame();
    QCOMPARE(view.axisTicks()[0].ticks, (std::vector<float>{5, 6, 7, 8, 9}));
    QCOMPARE(view.axisTicks()[2].ticks, (std::vector<float>{-10, -8, -6, -4, -2}));
    QCOMPARE(view.frameBox().xmin, 5.0f);
    QCOMPARE(view.frameBox().zmax, -2.0f);
    // A single row at index 0 has a single y tick.
    QCOMPARE(view.axisTicks()[1].ticks, std::vector<float>{0});

    // Bars reach one unit past their subscripts; a single value v on z is
    // ticked over v..v + 1.
    const double one[] = {3.0};
    view.addBlock({2, 4}, {2, 4}, {2, 4}, {2, 4}, false, one, 1, Qt::red, 1);
    view.showBars();
    view.renderedFrame();
    QCOMPARE(view.frameBox().xmax, 5.0f);
    QCOMPARE(view.frameBox().ymax, 3.0f);
    QVERIFY(view.frameBox().zmin <= 3.0f);
    QVERIFY(view.frameBox().zmax >= 4.0f);
}

void TestGLView::emptySetShowsBackground()
{
    Graph3DGL view;
    QVERIFY(showView(view));
    view.setBackgroundColor(QColor(10, 200, 30));
    addSlice(view);
    QVERIFY(FrameImages::pixelsNear(view.renderedFrame(), QColor(10, 200, 30), 0) < 640 * 440);
    const BBox box = view.frameBox();
    // With every surface hidden only the background is drawn, and the box
    // of the last frame with data stays.
    view.hideSurface(1);
    const QImage frame = view.renderedFrame();
    QCOMPARE(FrameImages::pixelsNear(frame, QColor(10, 200, 30), 0), frame.width() * frame.height());
    QCOMPARE(view.frameBox().zmax, box.zmax);
}

void TestGLView::repaintsOnChangeOnly()
{
    // A view with data that nothing changes comes to rest; a change of the
    // camera, a flag, the data or a drag paints again.
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    Graph3DGL view;
    addSlice(view);
    view.installEventFilter(&counter);
    QVERIFY(showView(view));
    QVERIFY(waitUntil([&] { return counter.paints >= 1; }, scaledTimeout(30000)));
    // At rest: a round of every pending event paints nothing (a view that
    // asks for its next frame in each paint never gets there).
    const auto quietRound = [&] {
        const int before = counter.paints;
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        return counter.paints == before;
    };
    QVERIFY(waitUntil(quietRound, scaledTimeout(30000)));
    QVERIFY(quietRound());

    const std::vector<std::function<void()>> changes{
        [&] { view.rotateLeft(10); },
        [&] { view.setGrid(false); },
        [&] { view.setBackgroundColor(QColor(0, 0, 90)); },
        [&] { addSlice(view, 2); },
        [&] { drag(&view, Qt::LeftButton, {100, 100}, {140, 120}); },
    };
    for (const auto &change : changes) {
        const int before = counter.paints;
        change();
        QVERIFY(waitUntil([&] { return counter.paints > before; }, scaledTimeout(30000)));
        QVERIFY(waitUntil(quietRound, scaledTimeout(30000)));
    }
}

void TestGLView::saveImage()
{
    Graph3DGL view;
    QVERIFY(showView(view));
    addSlice(view);
    view.setLighting(false);
    view.rotateLeft(20);

    const QString path = m_dir.filePath(QStringLiteral("frame.png"));
    QString caption, filter;
    whenModal<QFileDialog>([&](QFileDialog *dialog) {
        caption = dialog->windowTitle();
        filter = dialog->nameFilters().join(QStringLiteral(";;"));
        answerFileDialog(dialog, path);
    });
    view.saveImage();
    QCOMPARE(caption, QStringLiteral("Save Image"));
    QCOMPARE(filter, QStringLiteral("PNG Files (*.png)"));
    QImage saved;
    QVERIFY(saved.load(path, "PNG"));
    const QImage frame = view.renderedFrame();
    QVERIFY(FrameImages::pixelsNear(frame, QColor(190, 126, 126)) > 100);
    QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), frame.convertToFormat(QImage::Format_RGB32));

    // Cancelling writes nothing.
    const QString other = m_dir.filePath(QStringLiteral("other.png"));
    whenModal<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); });
    view.saveImage();
    QVERIFY(!QFile::exists(other));
}

void TestGLView::saveImageFailure()
{
    Graph3DGL view;
    QVERIFY(showView(view));
    addSlice(view);
    // The chosen name leads into a folder that does not exist, so the file
    // cannot be written (whoever runs the test).
    const QString path = m_dir.filePath(QStringLiteral("broken.png"));
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("missing/frame.png")), path));
    QString title, text;
    whenModal<QFileDialog>([&](QFileDialog *dialog) { answerFileDialog(dialog, path); });
    whenModal<QMessageBox>([&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        pressButton(box, QMessageBox::Ok);
    });
    view.saveImage();
    QCOMPARE(title, QStringLiteral("Save screenshot"));
    QCOMPARE(text, QStringLiteral("Could not save image!"));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("missing"))));
}

CORVETH_TEST_XVFB_MAIN(TestGLView)
#include "tst_glview.moc"
