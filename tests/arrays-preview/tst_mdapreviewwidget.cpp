// The layout preview widget: the texts and the scenes it chooses for an
// array request and a process count (a table of requests), the values it
// hands the scenes, dragging, and how a scene view fits its picture.

#include "debugger/gui/arrays/preview/mdapreviewwidget.h"
#include "debugger/gui/arrays/preview/cube.h"
#include "debugger/gui/arrays/preview/grid3d.h"
#include "debugger/gui/arrays/preview/scene2d2d.h"
#include "debugger/gui/arrays/preview/scenewidget.h"
#include "debugger/gui/nomenclature/nomenclature.h"

#include "previewimages.h"
#include "tests/support/testmain.h"

#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using namespace MDAPreview;

namespace {

// Describes one array request. `mins` and `maxs` are inclusive, so 0 to 7 is eight indices and 0
// to -1 is none. `axes` holds one entry per dimension: 0 is Y, 1 is X and 2 is Z. `distributed`
// counts the dimensions spread over the processes: the leading ones, or the trailing ones when
// `columnMajor` is set. The remaining dimensions form the block each process holds.
ArrayExpression request(const QString &expression, const QStringList &replacees, int distributed,
                        const QVector<qint64> &mins, const QVector<qint64> &maxs, const QVector<int> &axes,
                        bool columnMajor = false)
{
    return ArrayExpression(expression, replacees, distributed, mins, maxs, axes, columnMajor, QStringList(),
                           QStringList(), QString(), QString());
}

// A label that cannot be found gives a marker text instead of a null dereference, so a renamed
// object name fails the comparison with a message that names it.
QString labelText(const MDAPreviewWidget &widget, const char *name)
{
    const auto *label = widget.findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("(no label %1)").arg(QLatin1String(name));
}

// The meta-object gives the scene's dynamic class, which tells the scene types apart through the
// base pointer. A view without a scene gives a null string, which Qt compares equal to the "" in
// the table.
QString sceneKind(const SceneWidget *view)
{
    if (!view->scene())
        return QString();
    return QString::fromLatin1(view->scene()->metaObject()->className()).remove(QStringLiteral("MDAPreview::"));
}

// Sends a press and a single move straight to the view, so the whole distance arrives in one step
// and no shown window is needed. No release follows; the next call starts over with its own press.
void drag(SceneWidget *view, Qt::MouseButton button, const QPoint &from, const QPoint &to)
{
    QMouseEvent press(QEvent::MouseButtonPress, from, button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &press);
    // As in Qt's own move events, no button caused the move; the held button appears only in the
    // set of pressed buttons.
    QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, button, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
}

const QString kNoPreview = QStringLiteral("Unable to display preview for current expression");
const QString kComplex =
    QStringLiteral("Unable to preview complex array expressions (those including operators i.e. + - * / ^ % = |)");
const QString kRectangle = QStringLiteral("How data from multiple ranks is laid out in the visualization - "
                                          "each cell represents the rectangle of data from its labelled rank.");
const QString kCuboid = QStringLiteral("How data from multiple ranks is laid out in the visualization - "
                                       "each cell represents the cuboid of data from its labelled rank.");

} // namespace

class TestMDAPreviewWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textsAndScenes_data();
    void textsAndScenes();
    void noPreviewKeepsTheDescription();
    void scenesGetExtentsStartsAndCaptions();
    void processCountRebuildsFromTheKeptRequest();
    void draggingTurnsBothViewsWhenEnabled();
    void viewCentresItsPictureAndForgetsDeletedScenes();
};

// Qt Test runs this before the other tests and skips them if it fails, so a different vocabulary
// shows up here once and not as a mismatch in nearly every row.
void TestMDAPreviewWidget::initTestCase()
{
    // The texts below use the MPI words the test's default configuration
    // gives.
    QCOMPARE(Nomenclature::processesTerm(false, true, false, true), QStringLiteral("processes"));
    QCOMPARE(Nomenclature::ranksTerm(false, true, false, true), QStringLiteral("ranks"));
}

// Each row streams its values in the order of the columns below. A string literal is stored as a
// QString, so it fits the text columns. The array side and the process side are chosen separately:
// many rows have an error on one side and a scene on the other.
void TestMDAPreviewWidget::textsAndScenes_data()
{
    QTest::addColumn<ArrayExpression>("value");
    QTest::addColumn<int>("processes");
    QTest::addColumn<QString>("arrayText");
    QTest::addColumn<QString>("processText");
    QTest::addColumn<QString>("arrayScene");
    QTest::addColumn<QString>("processScene");
    QTest::addColumn<QString>("description");
    using B = QVector<qint64>;
    using A = QVector<int>;
    const QStringList pi{QStringLiteral("p"), QStringLiteral("i")};
    const QStringList pqi{QStringLiteral("p"), QStringLiteral("q"), QStringLiteral("i")};
    const QStringList pij{QStringLiteral("p"), QStringLiteral("i"), QStringLiteral("j")};

    QTest::newRow("no expression") << ArrayExpression(QString()) << 4 << kNoPreview << "" << "" << "" << "";
    // The only dimension is distributed, which leaves none for a block, so neither side is
    // previewed and no description is set.
    QTest::newRow("all dimensions distributed")
        << request("a[$p]", {"p"}, 1, B{0}, B{7}, A{1}) << 8 << kNoPreview << "" << "" << "" << "";
    // $p runs from 0 to 7, which gives 8 places for 8 processes and so no gaps; $i runs from 0 to
    // 9, which gives 10 values. The space after the full stop is part of the expected text, as the
    // remark about gaps would follow it.
    QTest::newRow("8 in a line")
        << request("a[$p][$i]", pi, 1, B{0, 0}, B{7, 9}, A{1, 0}) << 8
        << "Each process is a block of <tt>10</tt> values from <tt>a[$p][0]</tt> to <tt>a[$p][9]</tt>."
        << "<tt>8</tt> processes arranged <tt>in a line</tt>. " << "Scene2D2D" << "SceneProcessGrid" << kRectangle;
    // $p gives 4 places and $q gives 2, so 8 places for 6 processes leave gaps.
    QTest::newRow("4x2 on 6 has gaps")
        << request("a[$i]", pqi, 2, B{0, 0, 0}, B{3, 1, 4}, A{1, 0, 1}) << 6
        << "Each process is a block of <tt>5</tt> values from <tt>a[0]</tt> to <tt>a[4]</tt>."
        << "<tt>6</tt> processes arranged <tt>4x2</tt>. There will be gaps." << "Scene2D2D" << "SceneProcessGrid"
        << kRectangle;
    QTest::newRow("one process")
        << request("a[$i]", pi, 1, B{0, 0}, B{0, 5}, A{1, 1}) << 1
        << "Each process is a block of <tt>6</tt> values from <tt>a[0]</tt> to <tt>a[5]</tt>."
        << "<tt>1</tt> process. " << "Scene2D2D" << "SceneProcessGrid" << kRectangle;
    // $p and $q both have axis 1. Only the process side loses its scene; the block's own dimension
    // is still drawn.
    QTest::newRow("two distributed on X")
        << request("a[$i]", pqi, 2, B{0, 0, 0}, B{1, 1, 2}, A{1, 1, 0}) << 4
        << "Each process is a block of <tt>3</tt> values from <tt>a[0]</tt> to <tt>a[2]</tt>."
        << "Unable to preview as multiple distributed dimensions are mapped to the X-axis" << "Scene2D2D" << ""
        << kRectangle;
    // The size is -1 - 0 + 1 = 0, and the message has to name the axis the empty dimension is
    // mapped to.
    QTest::newRow("empty distributed dimension")
        << request("a[$i]", pi, 1, B{0, 0}, B{-1, 3}, A{0, 1}) << 4
        << "Each process is a block of <tt>4</tt> values from <tt>a[0]</tt> to <tt>a[3]</tt>."
        << "Unable to preview as the distributed dimension mapped to the Y-axis has an invalid size (0)"
        << "Scene2D2D" << "" << kRectangle;
    QTest::newRow("nothing distributed")
        << request("a[$i][$j]", {"i", "j"}, 0, B{0, 0}, B{3, 4}, A{1, 0}) << 4
        << "Each process is a block of <tt>4x5</tt> values from <tt>a[0][0]</tt> to <tt>a[3][4]</tt>."
        << "No distributed dimensions" << "Scene2D2D" << "" << kRectangle;
    // $i and $j both have axis 0, the counterpart of two distributed dimensions on X: here the
    // array side gets the error and the process scene stays.
    QTest::newRow("two array dimensions on Y")
        << request("a[$p][$i][$j]", pij, 1, B{0, 0, 0}, B{3, 4, 5}, A{1, 0, 0}) << 4
        << "Unable to preview as multiple array dimensions are mapped to the Y-axis"
        << "<tt>4</tt> processes arranged <tt>in a line</tt>. " << "" << "SceneProcessGrid" << kRectangle;
    // The size is 4 - 5 + 1 = 0. The description still speaks of cuboids, because it depends on an
    // array dimension being mapped to Z and not on its size.
    QTest::newRow("empty array dimension on Z")
        << request("a[$p][$i]", pi, 1, B{0, 5}, B{3, 4}, A{1, 2}) << 4
        << "Unable to preview as the array dimension mapped to the Z-axis has an invalid size (0)"
        << "<tt>4</tt> processes arranged <tt>in a line</tt>. " << "" << "SceneProcessGrid" << kCuboid;
    QTest::newRow("element times a number")
        << request("a[$p][$i] * 2", pi, 1, B{0, 0}, B{3, 4}, A{1, 0}) << 4 << kComplex
        << "<tt>4</tt> processes arranged <tt>in a line</tt>. " << "" << "SceneProcessGrid" << kRectangle;
    // Bounds and axes are those of the row with two array dimensions on Y, so that error applies
    // here too; the message about operators takes precedence.
    QTest::newRow("complex hides other array errors")
        << request("a[$j]/2", pij, 1, B{0, 0, 0}, B{3, 4, 5}, A{1, 0, 0}) << 4 << kComplex
        << "<tt>4</tt> processes arranged <tt>in a line</tt>. " << "" << "SceneProcessGrid" << kRectangle;
    QTest::newRow("sum") << request("a[$i]+b", pi, 1, B{0, 0}, B{3, 4}, A{1, 0}) << 4 << kComplex
                         << "<tt>4</tt> processes arranged <tt>in a line</tt>. " << "" << "SceneProcessGrid"
                         << kRectangle;
    // The leading * and the -> contain operator characters but belong to naming the array, so they
    // must not count as arithmetic.
    QTest::newRow("arrow and dereference")
        << request("*s->v[$i]", pi, 1, B{0, 0}, B{3, 4}, A{1, 0}) << 4
        << "Each process is a block of <tt>5</tt> values from <tt>*s->v[0]</tt> to <tt>*s->v[4]</tt>."
        << "<tt>4</tt> processes arranged <tt>in a line</tt>. " << "Scene2D2D" << "SceneProcessGrid" << kRectangle;
    // In the scene names the first figure stands for the arrangement of processes and the second
    // for the block. $p on Z makes the first 3D, while $i on X and $j on Y keep the block flat.
    // The two rows after this one cover the other combinations with Z.
    QTest::newRow("layers of ranks")
        << request("a[$i][$j]", pij, 1, B{0, 0, 0}, B{2, 3, 4}, A{2, 1, 0}) << 3
        << "Each process is a block of <tt>4x5</tt> values from <tt>a[0][0]</tt> to <tt>a[3][4]</tt>."
        << "<tt>3</tt> processes arranged <tt>in a line</tt>. " << "Scene3D2D" << "SceneProcessCube" << kRectangle;
    // $p and $i share axis 2 without an error: a distributed and an array dimension may lie on the
    // same axis, only two of the same sort may not.
    QTest::newRow("layers of deep blocks")
        << request("a[$i][$j]", pij, 1, B{0, 0, 0}, B{2, 3, 4}, A{2, 2, 0}) << 3
        << "Each process is a block of <tt>4x5</tt> values from <tt>a[0][0]</tt> to <tt>a[3][4]</tt>."
        << "<tt>3</tt> processes arranged <tt>in a line</tt>. " << "Scene3D3D" << "SceneProcessCube" << kCuboid;
    QTest::newRow("plane of deep blocks")
        << request("a[$i][$j]", pij, 1, B{0, 0, 0}, B{2, 3, 4}, A{1, 2, 0}) << 3
        << "Each process is a block of <tt>4x5</tt> values from <tt>a[0][0]</tt> to <tt>a[3][4]</tt>."
        << "<tt>3</tt> processes arranged <tt>in a line</tt>. " << "Scene2D3D" << "SceneProcessGrid" << kCuboid;
    // With `columnMajor` set the last dimension is the distributed one: $p from 1 to 3 gives the 3
    // processes and $i from 1 to 4 the block of 4 values.
    QTest::newRow("column major, distributed last")
        << request("a($i)", {"i", "p"}, 1, B{1, 1}, B{4, 3}, A{1, 0}, true) << 3
        << "Each process is a block of <tt>4</tt> values from <tt>a(0)</tt> to <tt>a(3)</tt>."
        << "<tt>3</tt> processes arranged <tt>in a line</tt>. " << "Scene2D2D" << "SceneProcessGrid" << kRectangle;
    // Five distributed dimensions are claimed but only two exist. The three that do not exist are
    // shown with size 0, and no dimension is left for the block.
    QTest::newRow("more distributed dimensions than dimensions")
        << request("a[$i]", pi, 5, B{0, 0}, B{3, 4}, A{1, 0}) << 4
        << "Unable to preview array expressions without replacees (i.e. <tt>$i</tt>)"
        << "<tt>4</tt> processes arranged <tt>4x5x0x0x0</tt>. There will be gaps." << ""
        << "SceneProcessGrid" << kRectangle;
}

void TestMDAPreviewWidget::textsAndScenes()
{
    QFETCH(ArrayExpression, value);
    QFETCH(int, processes);
    QFETCH(QString, arrayText);
    QFETCH(QString, processText);
    QFETCH(QString, arrayScene);
    QFETCH(QString, processScene);
    QFETCH(QString, description);
    MDAPreviewWidget widget;
    // The count is set before the request here; processCountRebuildsFromTheKeptRequest() covers
    // the opposite order.
    widget.setProcessCount(processes);
    widget.setArrayExpression(value);
    QCOMPARE(labelText(widget, "arrayPreviewLabel"), arrayText);
    QCOMPARE(labelText(widget, "processPreviewLabel"), processText);
    QCOMPARE(sceneKind(widget.arrayView()), arrayScene);
    QCOMPARE(sceneKind(widget.processView()), processScene);
    QCOMPARE(labelText(widget, "descriptionLabel"), description);
}

// Going from a valid request to one without a preview resets both texts and removes both scenes,
// but the description stays as the last valid request left it.
void TestMDAPreviewWidget::noPreviewKeepsTheDescription()
{
    MDAPreviewWidget widget;
    QCOMPARE(labelText(widget, "arrayPreviewLabel"), kNoPreview);
    // Mapping $i to Z selects the cuboid text, which the later check then finds unchanged.
    widget.setArrayExpression(request("a[$i]", {"p", "i"}, 1, {0, 0}, {3, 4}, {1, 2}));
    QCOMPARE(labelText(widget, "descriptionLabel"), kCuboid);
    widget.setArrayExpression(ArrayExpression(QStringLiteral("a")));
    QCOMPARE(labelText(widget, "arrayPreviewLabel"), kNoPreview);
    QCOMPARE(labelText(widget, "processPreviewLabel"), QString());
    QCOMPARE(labelText(widget, "descriptionLabel"), kCuboid);
    QVERIFY(!widget.arrayView()->scene());
    QVERIFY(!widget.processView()->scene());
}

void TestMDAPreviewWidget::scenesGetExtentsStartsAndCaptions()
{
    MDAPreviewWidget widget;
    widget.setProcessCount(8);
    // Every start is non-zero and the extents differ, so a mixed-up value is noticed: $p from 2 to
    // 9 gives 8, $i from 10 to 13 gives 4 and $j from 20 to 24 gives 5. $p and $i lie on X and $j
    // on Y. Axes without a dimension get extent 1, start 0 and the caption "1".
    widget.setArrayExpression(request("a[$p][$i][$j]", {"p", "i", "j"}, 1, {2, 10, 20}, {9, 13, 24}, {1, 1, 0}));
    const Scene *process = widget.processView()->scene();
    const Scene *array = widget.arrayView()->scene();
    // Stops the test before the loop dereferences a missing scene.
    QVERIFY(process && array);
    for (const Scene *scene : {process, array}) {
        QCOMPARE(scene->distributedExtentX(), 8);
        QCOMPARE(scene->distributedExtentY(), 1);
        QCOMPARE(scene->distributedExtentZ(), 1);
        QCOMPARE(scene->arrayExtentX(), 4);
        QCOMPARE(scene->arrayExtentY(), 5);
        QCOMPARE(scene->arrayExtentZ(), 1);
        QCOMPARE(scene->distributedStartX(), 2);
        QCOMPARE(scene->arrayStartX(), 10);
        QCOMPARE(scene->arrayStartY(), 20);
        QCOMPARE(scene->arrayStartZ(), 0);
        QCOMPARE(scene->arrayLabelX(), QStringLiteral("$i"));
        QCOMPARE(scene->arrayLabelZ(), QStringLiteral("1"));
    }
    // Only the process scene's captions carry the word for processes, in the singular for an
    // extent of 1; the array scene shows the bare replacee or number.
    QCOMPARE(process->distributedLabelX(), QStringLiteral("$p processes"));
    QCOMPARE(process->distributedLabelY(), QStringLiteral("1 process"));
    QCOMPARE(array->distributedLabelX(), QStringLiteral("$p"));
    QCOMPARE(array->distributedLabelY(), QStringLiteral("1"));
    // The cast relies on both sides being flat, which selects Scene2D2D. With 8 ranks in the line,
    // the third cell is labelled 7, the last rank, and not 2.
    QCOMPARE(static_cast<const Scene2D2D *>(array)->grid()->cell(0, 2)->label(), QStringLiteral("7"));
}

void TestMDAPreviewWidget::processCountRebuildsFromTheKeptRequest()
{
    MDAPreviewWidget widget;
    // No count has been set, so the widget assumes one process; against the 8 places of $p that
    // leaves gaps.
    widget.setArrayExpression(request("a[$i]", {"p", "i"}, 1, {0, 0}, {7, 4}, {1, 0}));
    QCOMPARE(labelText(widget, "processPreviewLabel"), QStringLiteral("<tt>1</tt> process. There will be gaps."));
    // The request is not passed again: the widget has to keep it and lay it out anew for the new
    // count.
    widget.setProcessCount(8);
    QCOMPARE(widget.processCount(), 8);
    QCOMPARE(labelText(widget, "processPreviewLabel"),
             QStringLiteral("<tt>8</tt> processes arranged <tt>in a line</tt>. "));
}

void TestMDAPreviewWidget::draggingTurnsBothViewsWhenEnabled()
{
    MDAPreviewWidget widget;
    widget.resize(600, 400);
    SceneWidget *view = widget.arrayView();
    // The drag angles depend on the view's size, so it is fixed here: 200 pixels are half a turn.
    view->resize(200, 200);
    QSignalSpy turned(view, &SceneWidget::rotationDragChanged);

    // With dragging off, the same movement that turns the view further down must neither emit the
    // signal nor change the initial rotation of 1 degree about each axis.
    drag(view, Qt::LeftButton, QPoint(10, 0), QPoint(10, 200));
    QCOMPARE(turned.count(), 0);
    QCOMPARE(view->rotation(), QVector3D(1, 1, 1));

    widget.setDragRotateEnabled(true);
    QVERIFY(widget.property("dragRotateEnabled").toBool());
    QVERIFY(widget.processView()->dragRotateEnabled());
    // The full height is 180 degrees, so X would go from 1 to 181; it is held at the limit of 20.
    // The signal carries the limited value, and the other view takes it over.
    drag(view, Qt::LeftButton, QPoint(10, 0), QPoint(10, 200));
    QCOMPARE(turned.count(), 1);
    QCOMPARE(view->rotation(), QVector3D(20, 1, 1));
    QCOMPARE(turned.first().first().value<QVector3D>(), QVector3D(20, 1, 1));
    QCOMPARE(widget.processView()->rotation(), QVector3D(20, 1, 1));

    // The right button turns about Z: 20 pixels of 200 are 18 degrees.
    drag(view, Qt::RightButton, QPoint(10, 100), QPoint(10, 80));
    // Dragging upwards turns the negative way: 1 - 18 = -17, which is within the limit.
    QCOMPARE(view->rotation(), QVector3D(20, 1, -17));

    // The limits apply to rotations set in code as well: -45 becomes -20, 30 becomes 20, and 5
    // stays. The signal count remains at the two drags, since the signal reports dragging only.
    widget.setRotation(QVector3D(-45, 5, 30));
    QCOMPARE(widget.processView()->rotation(), QVector3D(-20, 5, 20));
    QCOMPARE(turned.count(), 2);
}

void TestMDAPreviewWidget::viewCentresItsPictureAndForgetsDeletedScenes()
{
    // The test owns the scene and the view only refers to it, so the scene can be deleted first at
    // the end.
    auto scene = std::make_unique<Scene2D2D>();
    scene->setScale(0.65f);
    scene->setExtents(2, 2, 1, 3, 3, 1);
    SceneWidget view;
    view.resize(400, 200);
    view.setScene(scene.get());
    // grab() paints the widget although it is never shown.
    const QImage wide = view.grab().toImage();
    // The picture is a square with the shorter side of the view, 200, centred along the longer
    // one: (400 - 200) / 2 = 100. The two strips checked next end 10 pixels short of it on either
    // side.
    QCOMPARE(view.viewport(), QRect(100, 0, 200, 200));
    QCOMPARE(PreviewImages::darkPixels(wide, QRect(0, 0, 90, 200)), 0);
    QCOMPARE(PreviewImages::darkPixels(wide, QRect(310, 0, 90, 200)), 0);
    // Rank 0's block, bottom left of the 2 x 2 layer (cells of 32.5 pixels
    // from the centre), and rank 3's above right of it.
    QCOMPARE(PreviewImages::colourAt(wide, QPointF(155, 145)), PreviewImages::lightRed());
    QCOMPARE(PreviewImages::colourAt(wide, QPointF(188, 113)), QColor(Qt::cyan));

    view.resize(200, 400);
    const QImage tall = view.grab().toImage();
    // The offset along the height is negative, yet the picture stands in the middle of the view,
    // as the next check shows: (55, 245) lies 45 pixels left of and below the centre (100, 200),
    // just as (155, 145) did from (200, 100) in the wide view.
    QCOMPARE(view.viewport(), QRect(0, -100, 200, 200));
    QCOMPARE(PreviewImages::colourAt(tall, QPointF(55, 245)), PreviewImages::lightRed());
    QCOMPARE(PreviewImages::darkPixels(tall, QRect(0, 0, 200, 90)), 0);

    // After the deletion the view must report no scene instead of a dangling pointer, and painting
    // it must give a plain white area.
    scene.reset();
    QVERIFY(!view.scene());
    const QImage empty = view.grab().toImage();
    QCOMPARE(PreviewImages::darkPixels(empty, empty.rect()), 0);
    QCOMPARE(PreviewImages::colourAt(empty, QPointF(100, 200)), QColor(Qt::white));
}

CORVETH_TEST_MAIN(TestMDAPreviewWidget)
#include "tst_mdapreviewwidget.moc"
