// A saved profile explored as a user explores it, in the profiler's whole
// window opened with `corveth --tool=orq FILE`: the metrics panel draws its
// graphs and big glyphs; a drag in a graph narrows the selection, and every
// stack view takes its new tree once, in the selection's order, showing the
// narrowed windows; a click in the selection zooms to it and the zoom is
// undone and redone; a stack row the user chooses reaches the window and
// the code viewer once, without coming back; the source lines read in the
// background reach the trees' Source column, and a profile opened again
// still shows its hottest frame in the code viewer; the window with the
// graphs and the "Thread Stacks" tree is grabbed and is not blank. Another
// profile, whose worker threads sleep, is weighed afresh for a core count
// chosen in Processes and Cores, and loses its chosen row from the line
// panel in a range that does not hold it.
//
// The profile has 64 sample windows, so that a handful of them is not yet
// the graphs' largest zoom.

#include "imagecolours.h"
#include "modalanswers.h"
#include "orqguitesting.h"
#include "testprofiles.h"

#include "app/services.h"
#include "common/productpaths.h"
#include "debugger/gui/stacks/parallelstackviewmodel.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/editormanager.h"
#include "portal/portal.h"
#include "profiler/data/metricdefinitions.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/graphs/abstractmetricviewgraph.h"
#include "profiler/gui/graphs/metricview.h"
#include "profiler/gui/graphs/metricviewentry.h"
#include "profiler/gui/graphs/sampleselectionundohistory.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/source/instructionsperlinedatamodel.h"
#include "profiler/gui/source/lineinformationwidget.h"
#include "profiler/gui/source/orqcodeeditor.h"
#include "profiler/gui/stacks/orqgpuparallelstackview.h"
#include "profiler/gui/stacks/orqparallelstackview.h"
#include "profiler/gui/stacks/orqparallelstackviewmodel.h"
#include "profiler/gui/widgets/processesandcoresdialog.h"
#include "testmain.h"
#include "testsupport.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace TestSupport;
using OrqGuiTesting::drag;
using OrqGuiTesting::shownMetricGraph;

namespace {

constexpr int profileWindows = 64;

// The object name of the dock a view sits in.
QString dockOf(QWidget *view)
{
    for (QWidget *widget = view; widget; widget = widget->parentWidget()) {
        if (qobject_cast<QDockWidget *>(widget))
            return widget->objectName();
    }
    return QString();
}

// Every Source column text of the tree below `parent`.
QStringList sourceTexts(const QAbstractItemModel *model, const QModelIndex &parent = QModelIndex())
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        texts << model->index(row, OrqParallelStackViewModel::SourceColumn, parent).data().toString();
        texts << sourceTexts(model, index);
    }
    return texts;
}

// "path: shown | shown" for every row below `parent`, sorted: the functions
// of its frames from the top, then the texts of the two time columns.
QStringList stackShares(const QAbstractItemModel *model, const QModelIndex &parent = QModelIndex(),
                        const QString &path = QString())
{
    QStringList rows;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        const PSVModelItem *item = ParallelStackViewModel::itemOf(index);
        const QString at = path + QLatin1Char('/') + (item ? item->position().function : QString());
        rows << QStringLiteral("%1: %2 | %3")
                    .arg(at, model->index(row, OrqParallelStackViewModel::SelfOrTotalColumn, parent).data().toString(),
                         model->index(row, OrqParallelStackViewModel::ChildColumn, parent).data().toString());
        rows << stackShares(model, index, at);
    }
    if (!parent.isValid())
        rows.sort();
    return rows;
}

// "function:external" for every frame with a source file below `item`
// (external: its file counts as outside the application's folders).
QStringList externalFrames(const PSVModelItem *item)
{
    QStringList frames;
    if (!item)
        return frames;
    for (PSVModelItem *child : item->children()) {
        const auto *frame = dynamic_cast<const MultiSamplePSVModelItem *>(child);
        if (frame && !frame->position().file.filePath().isEmpty())
            frames << QStringLiteral("%1:%2").arg(frame->position().function).arg(frame->isExternal());
        frames << externalFrames(child);
    }
    return frames;
}

// Whether the selection's background work (the source lines) is over,
// waiting for it when it is not.
bool waitForBackgroundWork(OrqMainGUI *gui)
{
    return waitUntil([gui]() { return gui->selection()->hasBackgroundTasksFinished(); });
}

// Whether every shown row of the panel shades exactly the windows outside
// its selection: the middle column of each window is the graph's own
// rendering, under the shade colour outside the selection and untouched
// inside it (the edges' lines are left out).
QString shadingFault(MetricView *panel)
{
    for (MetricViewEntry *entry : panel->entries()) {
        AbstractMetricViewGraph *graph = entry->graph;
        if (!graph || !graph->isVisible())
            continue;
        const QImage shown = graph->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage expected = graph->cache().toImage().convertToFormat(QImage::Format_RGB32);
        if (expected.size() != shown.size())
            return entry->id + QStringLiteral(": no rendering of the viewport's size");
        {
            QPainter painter(&expected);
            const int left = graph->xForIndex(graph->selectionStart());
            const int right = graph->xForIndex(graph->selectionEnd() + 1);
            painter.fillRect(QRect(0, 0, left, expected.height()), graph->shadeColour());
            painter.fillRect(QRect(right, 0, expected.width() - right, expected.height()), graph->shadeColour());
        }
        for (int window = graph->visibleStart(); window <= graph->visibleEnd(); ++window) {
            const int x = (graph->xForIndex(window) + graph->xForIndex(window + 1)) / 2;
            for (int y = 0; y < shown.height(); ++y) {
                if (shown.pixel(x, y) != expected.pixel(x, y))
                    return QStringLiteral("%1: window %2 (selection %3..%4), row %5")
                        .arg(entry->id)
                        .arg(window)
                        .arg(graph->selectionStart())
                        .arg(graph->selectionEnd())
                        .arg(y);
            }
        }
    }
    return QString();
}

} // namespace

class TestProfileExploration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void theMetricsPanelDrawsEveryMetricAndTheBigGlyphs();
    void aDragInAGraphRebuildsEveryViewOnceInOrder();
    void aClickInTheSelectionZoomsToItThenUndoAndRedo();
    void aChosenStackRowReachesTheWindowWithoutBouncing();
    void theSourceLinesReachTheSourceColumnAndTheHottestFrameTheCodeViewer();
    void theExploredWindowShowsTheGraphsAndTheThreadStacks();
    void theGraphsShadeExactlyWhatIsOutsideTheSelection();
    void reclassifiedFoldersRegroupTheTrees();
    void aNewCoreCountReweighsEveryRowOfTheWholeRun();
    void processesAndCoresKeepsTheCountShown_data();
    void processesAndCoresKeepsTheCountShown();
    void aRangeWithoutTheChosenRowTakesItFromTheLinePanel();

private:
    // Explores the profile (the one of 64 windows unless given) in the
    // thread view, whose docks show every CPU tree the selection builds.
    OrqMainGUI *explore(const QString &profile = QString());

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    QTemporaryDir m_dir;
    QString m_profile;
    QString m_workersProfile;
};

void TestProfileExploration::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    QVERIFY(m_dir.isValid());
    m_config = OrqGuiTesting::prepareHome(m_home->path());
    QString error;
    QVERIFY(TestProfiles::writeSources(m_dir.path()));
    const MetricDefinitions definitions = TestProfiles::definitionsWithActivityRows();
    const std::unique_ptr<ProfilerData> profile =
        TestProfiles::gather(TestProfiles::OpenMpRegions, m_dir.path(), &error, &definitions, profileWindows);
    QVERIFY2(profile, qPrintable(error));
    m_profile = QDir(m_dir.path()).filePath(QStringLiteral("app_explored.orq"));
    QVERIFY(profile->writeToFile(m_profile));
    const std::unique_ptr<ProfilerData> workers =
        TestProfiles::gather(TestProfiles::SleepingWorkers, m_dir.path(), &error, &definitions);
    QVERIFY2(workers, qPrintable(error));
    m_workersProfile = QDir(m_dir.path()).filePath(QStringLiteral("app_workers.orq"));
    QVERIFY(workers->writeToFile(m_workersProfile));
}

void TestProfileExploration::cleanup()
{
    OrqGuiTesting::stop();
}

OrqMainGUI *TestProfileExploration::explore(const QString &profile)
{
    OrqMainGUI *gui = OrqGuiTesting::startWithWelcomePage(
        {QStringLiteral("corveth"), QStringLiteral("--tool=orq"), profile.isEmpty() ? m_profile : profile});
    if (!gui || !OrqGuiTesting::waitForExploring(gui))
        return nullptr;
    auto *threads = gui->findChild<QAction *>(QStringLiteral("mThreadViewAction"));
    if (!threads)
        return nullptr;
    threads->trigger();
    // The new view mode reads the selection's source lines again in the
    // background; its answer refreshes the views, so it must be in before a
    // test's own steps.
    ProfilerDataSelection *selection = gui->selection();
    if (!QTest::qWaitFor([selection] { return selection->hasBackgroundTasksFinished(); }, 60000))
        return nullptr;
    QCoreApplication::processEvents();
    return selection->viewMode() == OrqViewMode::ThreadView ? gui : nullptr;
}

void TestProfileExploration::theMetricsPanelDrawsEveryMetricAndTheBigGlyphs()
{
    OrqMainGUI *gui = explore();
    QVERIFY(gui);
    MetricView *panel = gui->metricView();
    QCOMPARE(panel->visibleMetricIds(),
             (QStringList{QStringLiteral("bigglyph_core_usage"), QStringLiteral("bigglyph_main_thread"),
                          QStringLiteral("cycles"), QStringLiteral("memory_usage")}));
    int glyphs = 0;
    for (MetricViewEntry *entry : panel->entries()) {
        if (!entry->graph || !entry->graph->isVisible())
            continue;
        glyphs += entry->graph->isTimeGlyph() ? 1 : 0;
        QCOMPARE(entry->graph->sampleCount(), profileWindows);
        // A drawn row: a metric's data give colours; a glyph is in its
        // categories' colours (here every window is one category); an
        // empty row is the viewport's background alone.
        QWidget *viewport = entry->graph->viewport();
        const QImage image = viewport->grab().toImage();
        if (entry->graph->isTimeGlyph()) {
            const QColor background = viewport->palette().color(viewport->backgroundRole());
            QVERIFY2(QColor(image.pixel(image.width() / 2, image.height() / 2)) != background, qPrintable(entry->id));
        } else {
            QVERIFY2(ImageColours::count(image, 3) >= 3, qPrintable(entry->id));
        }
    }
    QCOMPARE(glyphs, 2);
}

void TestProfileExploration::aDragInAGraphRebuildsEveryViewOnceInOrder()
{
    OrqMainGUI *gui = explore();
    QVERIFY(gui);
    ProfilerDataSelection *selection = gui->selection();
    AbstractMetricViewGraph *graph = shownMetricGraph(gui->metricView());
    QVERIFY(graph);

    // The selection's announcements and the views' new trees, as one list.
    // (The connections end with this function, before the window goes.)
    QStringList events;
    QObject listener;
    const auto record = [&events](const QString &what) { return [&events, what]() { events << what; }; };
    connect(selection, &ProfilerDataSelection::psvDataChanged, &listener, record(QStringLiteral("psvDataChanged")));
    connect(selection, &ProfilerDataSelection::ompRegionPsvDataChanged, &listener,
            record(QStringLiteral("ompRegionPsvDataChanged")));
    connect(selection, qOverload<int, int>(&ProfilerDataSelection::selectionChanged), &listener,
            record(QStringLiteral("selectionChanged")));
    connect(selection, &ProfilerDataSelection::functionProfileModelChanged, &listener,
            record(QStringLiteral("functionProfileModelChanged")));
    connect(selection, &ProfilerDataSelection::gpuPsvDataChanged, &listener, record(QStringLiteral("gpuPsvDataChanged")));
    connect(selection, &ProfilerDataSelection::gpuMemPsvDataChanged, &listener,
            record(QStringLiteral("gpuMemPsvDataChanged")));
    connect(selection, &ProfilerDataSelection::numSamplesChanged, &listener, record(QStringLiteral("numSamplesChanged")));
    QList<ParallelStackView *> views;
    for (auto *view : MainWindow::instance()->findChildren<OrqParallelStackView *>())
        views << view;
    for (auto *view : MainWindow::instance()->findChildren<OrqGpuStackViewBase *>())
        views << view;
    QCOMPARE(views.size(), 7);
    for (ParallelStackView *view : views)
        connect(view->model(), &QAbstractItemModel::modelReset, &listener, record(dockOf(view)));

    drag(graph, 10, 20);

    QCOMPARE(selection->startIndex(), 10);
    QCOMPARE(selection->endIndex(), 20);
    // Every view takes its tree once, from the signal that carries it (the
    // window's connections run before this test's).
    const QStringList expected = {
        QStringLiteral("mPSVDockWidget"),
        QStringLiteral("mMainThreadOnlyPSVDockWidget"),
        QStringLiteral("mMainThreadStretchedPSVDockWidget"),
        QStringLiteral("psvDataChanged"),
        QStringLiteral("mOmpRegionsPSVDockWidget"),
        QStringLiteral("ompRegionPsvDataChanged"),
        QStringLiteral("selectionChanged"),
        QStringLiteral("mFunctionsDockWidget"),
        QStringLiteral("functionProfileModelChanged"),
        QStringLiteral("mGpuPSVDockWidget"),
        QStringLiteral("gpuPsvDataChanged"),
        QStringLiteral("mGpuMemPSVDockWidget"),
        QStringLiteral("gpuMemPsvDataChanged"),
        QStringLiteral("numSamplesChanged"),
    };
    QVERIFY2(events == expected, qPrintable(events.join(QLatin1Char(' '))));

    // The CPU views show the eleven windows dragged over, and their shares
    // are of those windows' time.
    for (auto *view : MainWindow::instance()->findChildren<OrqParallelStackView *>()) {
        auto *model = qobject_cast<ParallelStackViewModel *>(view->model());
        QVERIFY(model);
        auto *root = dynamic_cast<MultiSamplePSVModelRootItem *>(model->getRootItem());
        QVERIFY2(root, qPrintable(dockOf(view)));
        QCOMPARE(root->numSamples(), 11);
    }
    auto *threadStacks = MainWindow::instance()->findChild<QDockWidget *>(QStringLiteral("mPSVDockWidget"));
    auto *threadView = threadStacks->findChild<OrqParallelStackView *>();
    QVERIFY(threadView);
    QCOMPARE(selection->psvRootItem()->expectedSamples(0),
             qint64(11) * 4 * 4);
    // Every graph shows the narrowed selection.
    for (MetricViewEntry *entry : gui->metricView()->entries()) {
        if (entry->graph) {
            QCOMPARE(entry->graph->selectionStart(), 10);
            QCOMPARE(entry->graph->selectionEnd(), 20);
        }
    }
}

void TestProfileExploration::aClickInTheSelectionZoomsToItThenUndoAndRedo()
{
    OrqMainGUI *gui = explore();
    QVERIFY(gui);
    MetricView *panel = gui->metricView();
    AbstractMetricViewGraph *graph = shownMetricGraph(panel);
    QVERIFY(graph);
    drag(graph, 30, 40);
    QCOMPARE(gui->selection()->startIndex(), 30);
    QCOMPARE(graph->visibleStart(), 0);
    QCOMPARE(graph->visibleEnd(), profileWindows - 1);

    // A click inside the selection zooms every graph to it.
    QTest::mouseClick(graph->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint((graph->xForIndex(35) + graph->xForIndex(36)) / 2, graph->viewport()->height() / 2));
    const int zoomedStart = graph->visibleStart();
    const int zoomedEnd = graph->visibleEnd();
    QVERIFY2(zoomedStart <= 30 && zoomedEnd >= 40 && zoomedEnd - zoomedStart + 1 < profileWindows,
             qPrintable(QStringLiteral("%1..%2").arg(zoomedStart).arg(zoomedEnd)));
    // The click chose the same windows again: nothing was rebuilt.
    QCOMPARE(gui->selection()->startIndex(), 30);
    QCOMPARE(gui->selection()->endIndex(), 40);
    for (MetricViewEntry *entry : panel->entries()) {
        if (entry->graph) {
            QCOMPARE(entry->graph->visibleStart(), zoomedStart);
            QCOMPARE(entry->graph->visibleEnd(), zoomedEnd);
        }
    }

    // A right click undoes the zoom; redo returns to it.
    SampleSelectionUndoHistory *history = panel->undoHistory();
    QVERIFY(history->canUndo());
    QTest::mouseClick(graph->viewport(), Qt::RightButton, Qt::NoModifier,
                      QPoint(graph->viewport()->width() / 2, graph->viewport()->height() / 2));
    QCOMPARE(graph->visibleStart(), 0);
    QCOMPARE(graph->visibleEnd(), profileWindows - 1);
    QVERIFY(history->canRedo());
    history->redo();
    QCOMPARE(graph->visibleStart(), zoomedStart);
    QCOMPARE(graph->visibleEnd(), zoomedEnd);
    QCOMPARE(gui->selection()->startIndex(), 30);
}

void TestProfileExploration::aChosenStackRowReachesTheWindowWithoutBouncing()
{
    OrqMainGUI *gui = explore();
    QVERIFY(gui);
    auto *dock = MainWindow::instance()->findChild<QDockWidget *>(QStringLiteral("mFunctionsDockWidget"));
    QVERIFY(dock);
    auto *functions = dock->findChild<OrqParallelStackView *>();
    QVERIFY(functions);
    dock->show();
    dock->raise();
    QCoreApplication::processEvents();

    // The row of the OpenMP body of compute in the flat list.
    QModelIndex bodyRow;
    for (int row = 0; row < functions->model()->rowCount(); ++row) {
        const QModelIndex index = functions->model()->index(row, 0);
        PSVModelItem *item = ParallelStackViewModel::itemOf(index);
        if (item && item->position().function == QLatin1String("compute._omp_fn.0"))
            bodyRow = index;
    }
    QVERIFY(bodyRow.isValid());

    // (function, reason) of every position the window announces.
    QList<QPair<QString, int>> chosen;
    QObject listener;
    connect(gui, &OrqMainGUI::selectedPositionChanged, &listener,
            [&chosen](const QString &function, const QString &, int, Orq::PositionChangeReason reason) {
                chosen << qMakePair(function, int(reason));
            });
    functions->scrollTo(bodyRow);
    QTest::mouseClick(functions->viewport(), Qt::LeftButton, Qt::NoModifier, functions->visualRect(bodyRow).center());
    // Once from the row, and the other views, handed it, send nothing back.
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0), qMakePair(QStringLiteral("compute._omp_fn.0"), int(Orq::StackViewRow)));
    // The code viewer shows the row's source beside the profile.
    CodeEditor *editor = gui->editorManager()->getActiveEditor();
    QVERIFY(editor);
    QCOMPARE(editor->getDebugPath(), QDir(m_dir.path()).filePath(QStringLiteral("compute.c")));

    // A position chosen in the code viewer moves the views, and they stay
    // silent: the signal the window sent is the only one.
    chosen.clear();
    emit gui->selectedPositionChanged(QStringLiteral("main"), QDir(m_dir.path()).filePath(QStringLiteral("main.c")),
                                      3, Orq::CodeEditor);
    QCOMPARE(chosen.count(), 1);
}

void TestProfileExploration::theSourceLinesReachTheSourceColumnAndTheHottestFrameTheCodeViewer()
{
    const WarningRecorder warnings;
    OrqMainGUI *gui = explore();
    QVERIFY(gui);
    auto *dock = MainWindow::instance()->findChild<QDockWidget *>(QStringLiteral("mPSVDockWidget"));
    QVERIFY(dock);
    auto *threads = dock->findChild<OrqParallelStackView *>();
    QVERIFY(threads);
    QVERIFY(waitForBackgroundWork(gui));
    // The line of compute's loop body, read from the source beside the
    // profile, in the tree the view shows.
    const QString body = QStringLiteral("a[i] = sqrt(a[i] + i);");
    QVERIFY(waitUntil([&]() {
        const QStringList texts = sourceTexts(threads->model());
        return std::any_of(texts.cbegin(), texts.cend(),
                           [&body](const QString &text) { return text.contains(body); });
    }));
    for (const QString &message : warnings.messages())
        QVERIFY2(!message.contains(QLatin1String("No thread tasks")), qPrintable(message));

    // The same profile opened again: the views get new trees and the code
    // viewer, emptied for it, shows its hottest frame again, although the
    // views may have kept that row current from the first opening.
    QSignalSpy exploring(gui, &OrqMainGUI::explorePhaseStarted);
    QVERIFY(gui->openProfileFile(m_profile));
    QVERIFY(waitForSignals(exploring));
    QVERIFY(waitForBackgroundWork(gui));
    QCoreApplication::processEvents();
    CodeEditor *editor = gui->editorManager()->getActiveEditor();
    QVERIFY(editor);
    QCOMPARE(QFileInfo(editor->getDebugPath()).path(), QFileInfo(m_profile).path());
}

void TestProfileExploration::theExploredWindowShowsTheGraphsAndTheThreadStacks()
{
    OrqMainGUI *gui = explore();
    QVERIFY(gui);
    auto *threadStacks = MainWindow::instance()->findChild<QDockWidget *>(QStringLiteral("mPSVDockWidget"));
    QVERIFY(threadStacks && threadStacks->isVisible());
    QCOMPARE(threadStacks->windowTitle(), QStringLiteral("Thread Stacks"));
    AbstractMetricViewGraph *graph = shownMetricGraph(gui->metricView());
    QVERIFY(graph);
    drag(graph, 8, 24);

    const QImage image = MainWindow::instance()->grab().toImage();
    QVERIFY(!image.isNull());
    // In the test's own folder: the test program's may not be writable.
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("explored.png"));
    QVERIFY2(image.save(path), qPrintable(path));
    QVERIFY2(ImageColours::count(QImage(path), 40) >= 40, qPrintable(path));
    // The tree and the graphs are in the picture, drawn.
    const QRect treeArea(threadStacks->mapTo(MainWindow::instance(), QPoint(0, 0)), threadStacks->size());
    QVERIFY2(ImageColours::count(image.copy(treeArea), 8) >= 8, qPrintable(path));
    const QRect graphArea(graph->viewport()->mapTo(MainWindow::instance(), QPoint(0, 0)), graph->viewport()->size());
    QVERIFY2(ImageColours::count(image.copy(graphArea), 3) >= 3, qPrintable(path));
}

// The shipped example has three windows, each a third of a graph: at load
// nothing is shaded, and after a drag from the middle to the end only the
// first third is, though the pointer still rests on the last window.
void TestProfileExploration::theGraphsShadeExactlyWhatIsOutsideTheSelection()
{
    OrqMainGUI *gui = OrqGuiTesting::startWithWelcomePage(
        {QStringLiteral("corveth"), QStringLiteral("--tool=orq"), fixturePath(QStringLiteral("profiles/example.orq"))});
    QVERIFY(gui && OrqGuiTesting::waitForExploring(gui));
    MetricView *panel = gui->metricView();
    AbstractMetricViewGraph *graph = shownMetricGraph(panel);
    QVERIFY(graph);
    QCOMPARE(graph->sampleCount(), 3);
    QVERIFY(gui->selection()->allSamplesSelected());
    for (MetricViewEntry *entry : panel->entries()) {
        if (entry->graph && entry->graph->isVisible())
            QCOMPARE(entry->graph->cursorLeftX(), -1);
    }
    QString fault = shadingFault(panel);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    drag(graph, 1, 2);
    QCOMPARE(gui->selection()->startIndex(), 1);
    QCOMPARE(gui->selection()->endIndex(), 2);
    QCOMPARE(graph->sampleCursor(), 2);
    fault = shadingFault(panel);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// Choosing the application's folders anew while a profile is explored
// (Project Files > Choose application/external directories...) regroups
// the trees: the thread stacks are built again with the program's frames
// now external, the Functions view takes a new tree too, and each view
// shows its new tree.
void TestProfileExploration::reclassifiedFoldersRegroupTheTrees()
{
    OrqMainGUI *gui = explore();
    QVERIFY(gui);
    ProfilerDataSelection *selection = gui->selection();
    ProjectFilesIndex *index = gui->projectFilesIndex();
    QVERIFY(index);
    const QStringList before = externalFrames(selection->psvRootItem());
    QVERIFY(!before.isEmpty());
    QVERIFY2(before.filter(QStringLiteral(":1")).isEmpty(), qPrintable(before.join(QLatin1Char(' '))));
    QSignalSpy functions(selection, &ProfilerDataSelection::functionProfileModelChanged);

    // The program's folder is no longer the application's.
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    index->setInternalDirs({elsewhere.path()});
    QVERIFY(waitUntil([selection] {
        const QStringList frames = externalFrames(selection->psvRootItem());
        return !frames.isEmpty() && frames.filter(QStringLiteral(":0")).isEmpty();
    }));
    QVERIFY(waitForBackgroundWork(gui));
    QVERIFY(!functions.isEmpty());
    QCOMPARE(gui->psv()->rootItem(), static_cast<PSVModelItem *>(selection->psvRootItem()));
    QCOMPARE(gui->functionsPSV()->rootItem(), static_cast<PSVModelItem *>(selection->functionProfileRootItem()));
}

// Processes and Cores (View menu) with another count, the whole run shown:
// the thread stacks keep their trees and weigh every row afresh, as a tree
// built for that count does. The profile's worker threads sleep more than
// two cores a process hold.
void TestProfileExploration::aNewCoreCountReweighsEveryRowOfTheWholeRun()
{
    OrqMainGUI *gui = explore(m_workersProfile);
    QVERIFY(gui);
    ProfilerDataSelection *selection = gui->selection();
    QVERIFY(selection->allSamplesSelected());
    QCOMPARE(selection->coresPerProcess(), 2);
    OrqParallelStackView *threads = gui->psv();
    QStringList atTwo = {
        QStringLiteral("/main:  | 50.0%"),
        QStringLiteral("/main/compute: 37.5% | "),
        QStringLiteral("/main/setup: 12.5% | "),
        QStringLiteral("/start_thread:  | 50.0%"),
        QStringLiteral("/start_thread/compute: 50.0% | "),
        QStringLiteral("/start_thread/pthread_cond_wait:  | "),
    };
    atTwo.sort();
    QCOMPARE(stackShares(threads->model()), atTwo);
    MultiSamplePSVModelRootItem *tree = selection->psvRootItem();

    whenChildShown<ProcessesAndCoresDialog>(MainWindow::instance(), [](ProcessesAndCoresDialog *dialog) {
        dialog->findChild<QSpinBox *>(QStringLiteral("mSpinCoresPerProc"))->setValue(4);
        dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    });
    gui->processesAndCoresAction()->trigger();
    QCOMPARE(selection->coresPerProcess(), 4);
    QCOMPARE(selection->psvRootItem(), tree);
    QStringList atFour = {
        QStringLiteral("/main:  | 25.0%"),
        QStringLiteral("/main/compute: 18.8% | "),
        QStringLiteral("/main/setup: 6.3% | "),
        QStringLiteral("/start_thread:  | 75.0%"),
        QStringLiteral("/start_thread/compute: 25.0% | "),
        QStringLiteral("/start_thread/pthread_cond_wait: 50.0% | "),
    };
    atFour.sort();
    QCOMPARE(stackShares(threads->model()), atFour);

    // Trees built for four cores show the same.
    selection->forceRegenerate();
    QVERIFY(selection->psvRootItem() != tree);
    QCOMPARE(stackShares(threads->model()), atFour);
}

// Processes and Cores opens on the count the views show, and OK without a
// change keeps it, whether or not the profile knows its nodes' cores (the
// OpenMP profile, four threads a process, does not).
void TestProfileExploration::processesAndCoresKeepsTheCountShown_data()
{
    QTest::addColumn<bool>("workers");
    QTest::newRow("cores per node recorded") << true;
    QTest::newRow("cores per node not recorded") << false;
}

void TestProfileExploration::processesAndCoresKeepsTheCountShown()
{
    QFETCH(bool, workers);
    OrqMainGUI *gui = explore(workers ? m_workersProfile : QString());
    QVERIFY(gui);
    ProfilerDataSelection *selection = gui->selection();
    const int shown = selection->coresPerProcess();
    QVERIFY(shown > 1);
    int offered = 0;
    whenChildShown<ProcessesAndCoresDialog>(MainWindow::instance(), [&offered](ProcessesAndCoresDialog *dialog) {
        offered = dialog->findChild<QSpinBox *>(QStringLiteral("mSpinCoresPerProc"))->value();
        dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    });
    gui->processesAndCoresAction()->trigger();
    QCOMPARE(offered, shown);
    QCOMPARE(selection->coresPerProcess(), shown);
}

// The line panel explains the row chosen in the stacks; a range whose trees
// do not hold that row leaves no row chosen, and the panel explains none,
// nor does the code viewer frame its line.
void TestProfileExploration::aRangeWithoutTheChosenRowTakesItFromTheLinePanel()
{
    OrqMainGUI *gui = explore(m_workersProfile);
    QVERIFY(gui);
    OrqParallelStackView *functions = gui->functionsPSV();
    auto *dock = qobject_cast<QDockWidget *>(functions->parentWidget());
    QVERIFY(dock);
    dock->show();
    dock->raise();
    QCoreApplication::processEvents();
    // setup, where the main threads are in the first window only.
    QModelIndex setupRow;
    for (int row = 0; row < functions->model()->rowCount(); ++row) {
        const QModelIndex index = functions->model()->index(row, 0);
        PSVModelItem *item = ParallelStackViewModel::itemOf(index);
        if (item && item->position().function == QLatin1String("setup"))
            setupRow = index;
    }
    QVERIFY(setupRow.isValid());
    functions->scrollTo(setupRow);
    QTest::mouseClick(functions->viewport(), Qt::LeftButton, Qt::NoModifier, functions->visualRect(setupRow).center());
    LineInformationWidget *panel = gui->lineInformationWidget();
    QCOMPARE(panel->windowTitle(), QStringLiteral("Time spent on line 7"));
    QVERIFY(!panel->breakdownModel()->title().isEmpty());
    const auto framed = [gui] {
        auto *editor = qobject_cast<OrqCodeEditor *>(gui->editorManager()->getActiveEditor());
        return editor && editor->isChosenLineFramed();
    };
    QVERIFY(framed());

    // A range that keeps the row keeps it in the panel.
    drag(shownMetricGraph(gui->metricView()), 0, 2);
    QCOMPARE(gui->selection()->endIndex(), 2);
    QVERIFY(functions->currentIndex().isValid());
    QCOMPARE(panel->windowTitle(), QStringLiteral("Time spent on line 7"));

    drag(shownMetricGraph(gui->metricView()), 1, 3);
    QCOMPARE(gui->selection()->startIndex(), 1);
    QVERIFY(!functions->currentIndex().isValid());
    QCOMPARE(panel->windowTitle(), QStringLiteral("Time spent on selected lines"));
    // Nor does the code viewer frame the row's line as chosen.
    QVERIFY(!framed());
    for (const InstructionsPerLineDataModel *model :
         {panel->breakdownModel(), panel->instructionModel(), panel->stallModel()}) {
        QVERIFY2(model->title().isEmpty(), qPrintable(model->title()));
        QCOMPARE(model->rowCount(), 0);
    }
}

CORVETH_TEST_SERVICES(TestProfileExploration, registerProgramServices();)
CORVETH_TEST_MAIN(TestProfileExploration)
#include "tst_profileexploration.moc"
