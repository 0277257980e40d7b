// The array viewer's visualisation window on an X server of its own with
// Mesa's software OpenGL, fed the raw-data answers of several ranks: the
// frame in the ranks' colours on the grey background, the legend that
// shows and hides a rank, the menus and their viewpoints, points for a
// large slice, answers of big-endian nodes, "Save Image" and Help.

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include "common/processset.h"
#include "debugger/gui/arrays/graph/graph3dgl.h"
#include "debugger/gui/arrays/graph/legenditem.h"
#include "debugger/gui/arrays/graph/mdavisualise.h"
#include "frameimages.h"
#include "modalanswers.h"
#include "protocol/replies/arrayresponse.h"
#include "testsupport.h"
#include "xvfbtesting.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace TestSupport;

namespace {

// The colours the frame shows for ranks 0, 1 and 12 (the window's
// 191/127/127, 127/191/127 and 163/163/163, each component drawn at
// 255/256 of its value).
const QColor drawnRank0(190, 126, 126);
const QColor drawnRank1(126, 190, 126);
const QColor drawnRank12(162, 162, 162);

QString base64Doubles(const std::vector<double> &values, bool bigEndian = false)
{
    QByteArray bytes(int(values.size() * sizeof(double)), Qt::Uninitialized);
    for (size_t i = 0; i < values.size(); ++i) {
        quint64 bits;
        std::memcpy(&bits, &values[i], sizeof bits);
        if (bigEndian)
            qToBigEndian(bits, bytes.data() + i * sizeof bits);
        else
            qToLittleEndian(bits, bytes.data() + i * sizeof bits);
    }
    return QString::fromLatin1(bytes.toBase64());
}

// One rank's answer: rows `firstRow`..`lastRow` of a slice `columns` wide
// in one block and one run, row r holding the value r + 1.
std::unique_ptr<ArrayResponse> rowsAnswer(int rank, quint64 firstRow, quint64 lastRow, quint64 columns,
                                          bool bigEndian = false)
{
    std::vector<double> values;
    for (quint64 r = firstRow; r <= lastRow; ++r)
        values.insert(values.end(), size_t(columns), double(r + 1));
    ArrayBlock block(rank, {firstRow, 0}, {lastRow, columns - 1});
    const ArrayValues text(base64Doubles(values, bigEndian), false, false);
    block.addRun(ArrayRun({firstRow, 0}, {lastRow, columns - 1}, text, false));
    auto answer = std::make_unique<ArrayResponse>();
    answer->addBlock(block);
    answer->setProcesses(ProcessSet(rank));
    return answer;
}

QList<int> legendOrder(const MDAVisualise &window)
{
    QList<int> ranks;
    QLayout *layout = window.findChild<QWidget *>(QStringLiteral("scrollAreaWidgetContents"))->layout();
    for (int i = 0; i < layout->count(); ++i) {
        if (auto *row = qobject_cast<LegendItem *>(layout->itemAt(i)->widget()))
            ranks.append(row->pid());
    }
    return ranks;
}

QAction *menuAction(QMenu *menu, const QString &text)
{
    emit menu->aboutToShow();
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

class TestMDAVisualise : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void ranksInTheirColours();
    void legendShowsAndHidesARank();
    void legendInRankOrder();
    void runsAndAnswersWithoutValues();
    void pointsForALargeSlice();
    void bigEndianAnswers();
    void viewpointRestoresTheCamera();
    void saveImageWritesTheFrame();
    void clearStartsAgain();
    void viewMenuAndHelp();

private:
    // The window with lighting, grid and axes off, so that every face of a
    // bar shows its rank's colour as it is.
    std::unique_ptr<MDAVisualise> m_window;
    // The file dialog remembers its folders under HOME.
    TemporaryHome m_home;
    QTemporaryDir m_dir;
};

void TestMDAVisualise::init()
{
    m_window = std::make_unique<MDAVisualise>();
    m_window->plot->setLighting(false);
    m_window->plot->setGrid(false);
    m_window->plot->setAxis(false);
    m_window->resize(800, 500);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestMDAVisualise::cleanup()
{
    m_window.reset();
}

void TestMDAVisualise::ranksInTheirColours()
{
    QCOMPARE(MDAVisualise::processColour(0), QColor(191, 127, 127));
    QCOMPARE(MDAVisualise::processColour(1), QColor(127, 191, 127));
    QCOMPARE(MDAVisualise::processColour(12), QColor(163, 163, 163));
    QCOMPARE(MDAVisualise::processColour(25), QColor(163, 163, 163));

    // A 3 x 6 slice distributed by rows over ranks 0, 1 and 12.
    m_window->addData(rowsAnswer(0, 0, 0, 6).get());
    m_window->addData(rowsAnswer(1, 1, 1, 6).get());
    m_window->addData(rowsAnswer(12, 2, 2, 6).get());
    const QImage frame = m_window->plot->renderedFrame();
    QCOMPARE(QColor(frame.pixel(0, 0)), QColor(120, 120, 120));
    QCOMPARE(QColor(frame.pixel(frame.width() - 1, frame.height() - 1)), QColor(120, 120, 120));
    QVERIFY2(FrameImages::pixelsNear(frame, drawnRank0) > 200, "rank 0");
    QVERIFY2(FrameImages::pixelsNear(frame, drawnRank1) > 200, "rank 1");
    QVERIFY2(FrameImages::pixelsNear(frame, drawnRank12) > 200, "rank 12");
    QCOMPARE(m_window->surfaceIds(0), QList<int>{1});
    QCOMPARE(m_window->surfaceIds(12), QList<int>{3});
}

void TestMDAVisualise::legendShowsAndHidesARank()
{
    m_window->addData(rowsAnswer(0, 0, 0, 6).get());
    m_window->addData(rowsAnswer(1, 1, 1, 6).get());
    LegendItem *row = m_window->legendItems().value(1);
    QVERIFY(row);
    QCOMPARE(row->text(), QStringLiteral("Process 1"));
    QVERIFY(row->checkBox()->isChecked());

    row->checkBox()->click();
    QImage frame = m_window->plot->renderedFrame();
    QCOMPARE(FrameImages::pixelsNear(frame, drawnRank1), 0);
    QVERIFY(FrameImages::pixelsNear(frame, drawnRank0) > 200);

    // Blocks arriving for an unchecked rank are shown; the row stays
    // unchecked until it is toggled.
    m_window->addData(rowsAnswer(1, 2, 2, 6).get());
    QVERIFY(!row->checkBox()->isChecked());
    frame = m_window->plot->renderedFrame();
    QVERIFY(FrameImages::pixelsNear(frame, drawnRank1) > 0);
    QCOMPARE(m_window->surfaceIds(1), (QList<int>{2, 3}));
    QVERIFY(!m_window->plot->surfaceSet().isVisible(SurfaceSet::surfaceName(2)));
    QVERIFY(m_window->plot->surfaceSet().isVisible(SurfaceSet::surfaceName(3)));

    row->checkBox()->click();
    QVERIFY(m_window->plot->surfaceSet().isVisible(SurfaceSet::surfaceName(2)));
    // A rank that sent nothing is ignored.
    m_window->clicked(7, false);
    QVERIFY(m_window->plot->surfaceSet().isVisible(SurfaceSet::surfaceName(1)));
}

void TestMDAVisualise::legendInRankOrder()
{
    for (int rank : {3, 1, 2})
        m_window->addData(rowsAnswer(rank, quint64(rank), quint64(rank), 2).get());
    // A second answer of a rank keeps its one row.
    m_window->addData(rowsAnswer(1, 4, 4, 2).get());
    QCOMPARE(legendOrder(*m_window), (QList<int>{1, 2, 3}));
    QCOMPARE(m_window->surfaceIds(1), (QList<int>{2, 4}));
}

void TestMDAVisualise::runsAndAnswersWithoutValues()
{
    // A blank run makes no surface, the tail of a text shorter than a
    // value is dropped, and an answer without blocks still gets its row.
    ArrayBlock block(5, {0, 0}, {0, 3});
    block.addRun(ArrayRun({0, 0}, {0, 1}, 2, false));
    QByteArray bytes = QByteArray::fromBase64(base64Doubles({4, 8}).toLatin1()) + QByteArray("xyz");
    block.addRun(ArrayRun({0, 2}, {0, 3}, ArrayValues(QString::fromLatin1(bytes.toBase64()), false, false), false));
    ArrayResponse answer;
    answer.addBlock(block);
    answer.setProcesses(ProcessSet(5));
    m_window->addData(&answer);
    QCOMPARE(m_window->surfaceIds(5), QList<int>{1});
    const DataSurface *surface = m_window->plot->surfaceSet().surface(SurfaceSet::surfaceName(1));
    QVERIFY(surface);
    QCOMPARE(surface->points().size(), size_t(2));
    QCOMPARE(surface->points()[1].x, 3.0f);
    QCOMPARE(surface->points()[1].value, 8.0f);

    ArrayResponse empty;
    empty.setProcesses(ProcessSet(9));
    m_window->addData(&empty);
    QCOMPARE(m_window->legendItems().keys(), (QList<int>{5, 9}));
    QVERIFY(m_window->surfaceIds(9).isEmpty());

    // An answer that names no process has no colour; it is left out.
    const auto unnamed = rowsAnswer(0, 0, 0, 2);
    unnamed->setProcesses(ProcessSet());
    QTest::ignoreMessage(QtWarningMsg, "Visualisation data without a process ignored");
    m_window->addData(unnamed.get());
    QCOMPARE(m_window->legendItems().keys(), (QList<int>{5, 9}));
    QCOMPARE(m_window->plot->surfaceSet().count(), 1);
}

void TestMDAVisualise::pointsForALargeSlice()
{
    // More than 100,000 cells: the actor draws them as points.
    m_window->addData(rowsAnswer(0, 0, 316, 316).get());
    m_window->plot->showPoints();
    QMenu *view = m_window->viewMenu();
    QVERIFY(menuAction(view, QStringLiteral("Points"))->isChecked());
    QVERIFY(!menuAction(view, QStringLiteral("Drop Lines"))->isChecked());
    QVERIFY(!menuAction(view, QStringLiteral("Bars"))->isChecked());
    const QImage frame = m_window->plot->renderedFrame();
    QCOMPARE(int(m_window->plot->surfaceSet().surface(SurfaceSet::surfaceName(1))->points().size()), 317 * 316);
    QVERIFY(FrameImages::pixelsNear(frame, drawnRank0) > 1000);
    QCOMPARE(QColor(frame.pixel(0, 0)), QColor(120, 120, 120));
}

void TestMDAVisualise::bigEndianAnswers()
{
    // The value 1.0 from a big-endian node is drawn as 1.0.
    m_window->setNeedsByteSwap(true);
    m_window->addData(rowsAnswer(0, 0, 0, 2, true).get());
    QCOMPARE(m_window->plot->surfaceSet().surface(SurfaceSet::surfaceName(1))->points()[0].value, 1.0f);
    m_window->setNeedsByteSwap(false);
    m_window->addData(rowsAnswer(1, 1, 1, 2, false).get());
    QCOMPARE(m_window->plot->surfaceSet().surface(SurfaceSet::surfaceName(2))->points()[0].value, 2.0f);
}

void TestMDAVisualise::viewpointRestoresTheCamera()
{
    m_window->addData(rowsAnswer(0, 0, 1, 4).get());
    const QImage before = m_window->plot->renderedFrame();
    const ViewPoint camera = m_window->plot->camera();
    QMenu *viewpoints = m_window->viewpointMenu();
    menuAction(viewpoints, QStringLiteral("Add viewpoint"))->trigger();
    const int key = m_window->plot->getViewpoints().lastKey();

    m_window->plot->rotateLeft(50);
    m_window->plot->rotateDown(20);
    m_window->plot->scaleIn();
    QVERIFY(m_window->plot->renderedFrame() != before);

    QAction *stored = menuAction(viewpoints, QStringLiteral("User defined %1").arg(key));
    QVERIFY(stored);
    QCOMPARE(stored->data().toInt(), key);
    stored->trigger();
    QVERIFY(m_window->plot->camera() == camera);
    QCOMPARE(m_window->plot->renderedFrame(), before);

    // The fixed items change no camera; clearing empties the menu's list.
    m_window->plot->rotateLeft(10);
    const ViewPoint turned = m_window->plot->camera();
    m_window->changeViewpoint(menuAction(viewpoints, QStringLiteral("Clear viewpoints")));
    QVERIFY(m_window->plot->camera() == turned);
    menuAction(viewpoints, QStringLiteral("Clear viewpoints"))->trigger();
    QVERIFY(!menuAction(viewpoints, QStringLiteral("User defined %1").arg(key)));
}

void TestMDAVisualise::saveImageWritesTheFrame()
{
    m_window->addData(rowsAnswer(0, 0, 0, 6).get());
    m_window->addData(rowsAnswer(12, 1, 1, 6).get());
    const QString path = m_dir.filePath(QStringLiteral("graph.png"));
    whenModal<QFileDialog>([&](QFileDialog *dialog) { answerFileDialog(dialog, path); });
    m_window->saveImageAction()->trigger();
    QImage saved;
    QVERIFY(saved.load(path, "PNG"));
    const QImage frame = m_window->plot->renderedFrame();
    QCOMPARE(saved.size(), m_window->plot->size());
    QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), frame.convertToFormat(QImage::Format_RGB32));
    QVERIFY(FrameImages::pixelsNear(saved, drawnRank12) > 200);
}

void TestMDAVisualise::clearStartsAgain()
{
    m_window->addData(rowsAnswer(0, 0, 0, 3).get());
    m_window->addData(rowsAnswer(1, 1, 1, 3).get());
    m_window->plot->addViewpoint();
    const int key = m_window->plot->getViewpoints().lastKey();
    m_window->plot->showDropLines();
    m_window->clear();
    QVERIFY(m_window->legendItems().isEmpty());
    QCOMPARE(m_window->plot->surfaceSet().count(), 0);
    QCOMPARE(FrameImages::pixelsNear(m_window->plot->renderedFrame(), QColor(120, 120, 120), 0),
             m_window->plot->width() * m_window->plot->height());
    // Viewpoints and the render mode stay; ids start again at 1.
    QVERIFY(menuAction(m_window->viewpointMenu(), QStringLiteral("User defined %1").arg(key)));
    QCOMPARE(m_window->plot->getRenderMode(), DropLines);
    m_window->addData(rowsAnswer(1, 0, 0, 3).get());
    QCOMPARE(m_window->surfaceIds(1), QList<int>{1});
}

void TestMDAVisualise::viewMenuAndHelp()
{
    QCOMPARE(m_window->objectName(), QStringLiteral("MDAVisualise"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Visualization"));
    QMenu *view = m_window->viewMenu();
    // The flags as the plot has them, toggled through the menu.
    QVERIFY(!menuAction(view, QStringLiteral("Lighting"))->isChecked());
    QVERIFY(menuAction(view, QStringLiteral("Real center"))->isChecked());
    menuAction(view, QStringLiteral("Lighting"))->trigger();
    QVERIFY(m_window->plot->lightsEnabled());
    QVERIFY(menuAction(view, QStringLiteral("Lighting"))->isChecked());
    QVERIFY(menuAction(view, QStringLiteral("Bars"))->isChecked());
    menuAction(view, QStringLiteral("Drop Lines"))->trigger();
    QCOMPARE(m_window->plot->getRenderMode(), DropLines);

    QSignalSpy help(m_window.get(), &MDAVisualise::launchAssistant);
    auto *buttons = m_window->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    buttons->button(QDialogButtonBox::Help)->click();
    QCOMPARE(help.count(), 1);
    QCOMPARE(help[0][0].toString(),
             QStringLiteral("kyr/variables_and_data/multi_dimensional_array_viewer.html#visualization"));
    buttons->button(QDialogButtonBox::Close)->click();
    QVERIFY(!m_window->isVisible());
}

CORVETH_TEST_XVFB_MAIN(TestMDAVisualise)
#include "tst_mdavisualise.moc"
