// The installation's example profiles as a user meets them in the
// profiler's whole window, opened with `corveth --tool=orq
// --source-dirs=... FILE` over the example sources the build stages: the
// code viewer opens every one of them on its hottest line, however its
// time is spread over the tree, with that line's breakdown in the line
// panel; every row of every stack view (the CPU stacks of each view mode,
// the OpenMP regions, the GPU kernels and memory transfers), clicked,
// takes the code viewer to its line and the line panel shows the share the
// stacks hold on that line, never "No time was measured on this line." for
// a line with time; the Functions view gives each function the share the
// stacks give it; and the graphs, stacks, OpenMP regions and GPU views of
// each example tell one story. Whatever row is chosen, the line panel
// explains the line the code viewer frames: the row's own, the line of the
// nearest frame above a row without one (a call without debugging
// information), the line the tree gives where the viewer cannot find the
// file; and a row that names no line leaves no line framed and the panel
// saying so. The panel says what it explains after a range without the
// line's samples and once the last file is closed, and Revert to Saved
// names its file and keeps the user's line.

#include "orqguitesting.h"
#include "modalanswers.h"
#include "screenofsize.h"
#include "stackshares.h"

#include "debugger/gui/stacks/parallelstackviewmodel.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/codeviewcontainer.h"
#include "gui/sourceviews/codeviewcontainerproxy.h"
#include "gui/sourceviews/editormanager.h"
#include "profiler/data/gpuprofilepsvmodelitem.h"
#include "profiler/data/profile/gpu/multisamplegpumemorytransferpsvmodelitem.h"
#include "profiler/data/profile/gpu/multisamplegpupsvmodelitem.h"
#include "profiler/data/sample.h"
#include "profiler/gui/graphs/metricview.h"
#include "profiler/gui/graphs/metricviewentry.h"
#include "profiler/gui/graphs/metricviewlegend.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelitem.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/orqviewmode.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/source/instructionsperlinedatamodel.h"
#include "profiler/gui/source/instructionsperlinewidget.h"
#include "profiler/gui/source/fileprofilemodel.h"
#include "profiler/gui/source/lineinformationwidget.h"
#include "profiler/gui/source/orqcodeeditor.h"
#include "profiler/gui/stacks/orqgpumemorytransferparallelstackviewmodel.h"
#include "profiler/gui/stacks/orqgpuparallelstackview.h"
#include "profiler/gui/stacks/orqgpuparallelstackviewmodel.h"
#include "profiler/gui/stacks/orqparallelstackview.h"
#include "profiler/gui/stacks/orqparallelstackviewmodel.h"
#include "testmain.h"
#include "testsupport.h"
#include "tests/profile-lines/linesprofile.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileDialog>
#include <QMessageBox>
#include <QLabel>
#include <QTableView>
#include <QContextMenuEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QRegularExpression>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

#include <QSet>
#include <QTabBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVector>

using namespace TestSupport;

// The folder's test classes share one translation unit: the helpers have a
// namespace of their own.
namespace ExampleWindow {

using StackShares::Item;
using StackShares::percent;

// The installation's example profiles, below its root.
const char *const kExamples[] = {
    "examples/slow.orq",
    "orq/frontend/screenshots/wave_openmp.orq",
    "orq/frontend/screenshots/python_profiling.orq",
    "orq/frontend/screenshots/rocm.orq",
    "orq/frontend/screenshots/hello.orq",
    "orq/frontend/screenshots/gpu-memory-transfers.orq",
    "orq/frontend/screenshots/only_transfers.orq",
    "orq/frontend/screenshots/file-read.orq",
    "orq/frontend/screenshots/file-write.orq",
    "kyrdocs/userguide/screenshot-src/gpu/singlegpu.orq",
    "kyrdocs/userguide/screenshot-src/gpu/noanalysis.orq",
    "kyrdocs/userguide/screenshot-src/torsamp/slow_f_cache.orq",
    "kyrdocs/userguide/screenshot-src/caliper/slow_caliper.orq",
};

// A line as the code viewer and the trees name it: the file's name and the
// line (the examples' files have names of their own).
QString lineKey(const QString &file, int line)
{
    return StackShares::lineKey(QFileInfo(file).fileName(), line);
}

// The first share a title gives ("Breakdown of the 56.0% time ..."), 0.0
// for an empty title.
QString titleShare(const QString &title)
{
    static const QRegularExpression share(QStringLiteral("([0-9]+\\.[0-9])%"));
    return title.isEmpty() ? percent(0, 1) : share.match(title).captured(1);
}

// Each line's share of the CPU stacks: the time of every sample with a
// frame at that line, whatever the frame stands for.
QMap<QString, QString> cpuLineShares(const ProfilerDataSelection *selection)
{
    const int scope = int(selection->dataScope());
    const Item *root = selection->psvRootItem();
    QMap<QString, QString> shares;
    if (!root)
        return shares;
    const double denominator = double(qMax<qint64>(1, root->expectedSamples(scope)));
    const StackShares::Shares stacks(root, scope, denominator, [](const Item *) { return true; });
    for (auto line = stacks.lines.cbegin(); line != stacks.lines.cend(); ++line) {
        const int colon = line.key().lastIndexOf(QLatin1Char(':'));
        shares.insert(lineKey(line.key().left(colon), line.key().mid(colon + 1).toInt()),
                      percent(line.value(), denominator));
    }
    return shares;
}

// Each line's share of the GPU kernels' warp samples: the weights of the
// nodes at the line, the outermost on each path.
void addGpuLines(const MultiSampleGpuPSVModelItem *node, QSet<QString> &onPath, QMap<QString, double> &weights)
{
    const Position &position = node->position();
    QString line;
    if (!position.file.filePath().isEmpty() && position.line >= 1)
        line = lineKey(position.file.filePath(), position.line);
    const bool counts = !line.isEmpty() && !onPath.contains(line);
    if (counts) {
        weights[line] += node->weight();
        onPath.insert(line);
    }
    for (int i = 0; i < node->childCount(); ++i)
        addGpuLines(static_cast<const MultiSampleGpuPSVModelItem *>(node->child(i)), onPath, weights);
    if (counts)
        onPath.remove(line);
}

QMap<QString, QString> gpuLineShares(const ProfilerDataSelection *selection)
{
    QMap<QString, QString> shares;
    const MultiSampleGpuPSVModelRootItem *root = selection->gpuPsvRootItem();
    if (!root)
        return shares;
    QSet<QString> onPath;
    QMap<QString, double> weights;
    addGpuLines(root, onPath, weights);
    const double denominator = qMax(1.0, double(root->expectedSamples()));
    for (auto line = weights.cbegin(); line != weights.cend(); ++line)
        shares.insert(line.key(), percent(line.value(), denominator));
    return shares;
}

// Every row below `parent`, depth first, with the rows above them opened.
QList<QModelIndex> allRows(QTreeView *view, const QModelIndex &parent = QModelIndex())
{
    QList<QModelIndex> rows;
    const QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        rows << index;
        if (model->rowCount(index) > 0) {
            view->expand(index);
            rows << allRows(view, index);
        }
    }
    return rows;
}

QString rowName(const QModelIndex &index)
{
    PSVModelItem *item = ParallelStackViewModel::itemOf(index);
    const QString label = index.data().toString();
    return item ? QStringLiteral("\"%1\" (%2)").arg(label, item->position().toString()) : label;
}

bool hasOwnLine(const Position &position)
{
    return !position.file.filePath().isEmpty() && position.line >= 1;
}

// What a chosen row gives the code viewer to show: the line of the
// nearest frame whose file is found, the row's own first; where no file
// on its way is found, its own line, or no line.
enum class RowLine { Own, Callers, None, Other };

const char *const kRowLineNames[] = {"own line", "caller's line", "no line", "other"};

RowLine rowLine(const PSVModelItem *item, ProjectFilesIndex *files, QString *line)
{
    const auto *cpu = dynamic_cast<const MultiSamplePSVModelItem *>(item);
    const auto *gpu = dynamic_cast<const MultiSampleGpuPSVModelItem *>(item);
    // The row of a parent's insignificant frames stands for its hottest; a
    // kernel may be found by its name among the sources.
    if (!item || (cpu && cpu->isOthersNode()) || (gpu && (gpu->isOthersNode() || gpu->isCuda())))
        return RowLine::Other;
    for (const PSVModelItem *at = item; at; at = at->parent()) {
        const Position &position = at->position();
        if (position.file.filePath().isEmpty() || files->findLocalPath(position.file.filePath(), false, true).isEmpty())
            continue;
        if (!hasOwnLine(position))
            return RowLine::Other;
        *line = lineKey(position.file.filePath(), position.line);
        return at == item ? RowLine::Own : RowLine::Callers;
    }
    if (!hasOwnLine(item->position()))
        return RowLine::None;
    *line = lineKey(item->position().file.filePath(), item->position().line);
    return RowLine::Own;
}

// The line the code viewer marks as the chosen one: its framed line, or
// where the file is not found the line it keeps for when it is; empty for
// none.
QString framedLine(OrqMainGUI *gui)
{
    auto *editor = qobject_cast<OrqCodeEditor *>(gui->editorManager()->getActiveEditor());
    if (!editor || !editor->isChosenLineFramed())
        return QString();
    if (editor->isShowingMissingFile())
        return editor->pendingLine() > 0 ? lineKey(editor->getDebugPath(), editor->pendingLine()) : QString();
    return lineKey(editor->getDebugPath(), editor->currentLine());
}

// What keeps the view's current row from showing whole between the top
// and the bottom of its viewport; empty when it shows.
QString rowOutOfSight(QTreeView *view)
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return QStringLiteral("no row is current");
    const QRect row = view->visualRect(current);
    if (!row.isEmpty() && row.top() >= 0 && row.bottom() < view->viewport()->height())
        return QString();
    return QStringLiteral("the current row %1 lies at %2..%3 of %4 pixels")
        .arg(rowName(current))
        .arg(row.top())
        .arg(row.bottom())
        .arg(view->viewport()->height());
}

using OrqGuiTesting::ScreenOfSize;

// The mean the metrics panel gives a metric over the whole run; negative
// when the panel shows no graph of it.
double shownMean(MetricView *panel, const QString &id)
{
    for (MetricViewEntry *entry : panel->entries()) {
        if (entry->id != id || !entry->legend)
            continue;
        static const QRegularExpression number(QStringLiteral("([0-9]+(\\.[0-9]+)?)"));
        const QRegularExpressionMatch match = number.match(entry->legend->meanText());
        return match.hasMatch() ? match.captured(1).toDouble() : -1;
    }
    return -1;
}

// The windows in which the GPU kernels were sampled.
QSet<int> kernelWindows(const ProfilerData *profile)
{
    QSet<int> windows;
    const QList<Sample *> samples = profile->samples();
    for (int window = 0; window < samples.size(); ++window) {
        const GpuProfilePSVModelItem *tree = samples.at(window)->gpuTree();
        if (tree && tree->processHits() > 0)
            windows.insert(window);
    }
    return windows;
}

// The windows in which a metric's mean over the processes is above 0.
QSet<int> metricWindows(const ProfilerData *profile, const QString &id)
{
    QSet<int> windows;
    const QList<Sample *> samples = profile->samples();
    for (int window = 0; window < samples.size(); ++window) {
        const ScalarMetricMap &metrics = samples.at(window)->metrics();
        const auto metric = metrics.constFind(id);
        if (metric != metrics.constEnd() && metric->mean().toDouble() > 0)
            windows.insert(window);
    }
    return windows;
}

// What the line panel shows of the lines first..last of the code viewer's
// file against the stacks: the time of every sample with a frame on one of
// them, once, executing where the innermost of those frames executes it
// (StackShares::RangeTime); empty when they agree.
QString rangeFault(OrqMainGUI *gui, int first, int last)
{
    const CodeEditor *editor = gui->editorManager()->getActiveEditor();
    const ProfilerDataSelection *selection = gui->selection();
    const Item *root = selection->psvRootItem();
    if (!editor || !root)
        return QStringLiteral("no code viewer or no stacks");
    const int scope = int(selection->dataScope());
    const QString file = QFileInfo(editor->getDebugPath()).fileName();
    const auto inFile = [&file](const Item *node) {
        return QFileInfo(node->position().file.filePath()).fileName() == file;
    };
    const StackShares::RangeTime stacks(root, scope, inFile, first, last);
    const double denominator = double(qMax<qint64>(1, root->expectedSamples(scope)));
    const LineInformationWidget *panel = gui->lineInformationWidget();
    QStringList faults;
    const QString title = first == last ? QStringLiteral("Time spent on line %1").arg(first)
                                        : QStringLiteral("Time spent on lines %1-%2").arg(first).arg(last);
    if (panel->windowTitle() != title)
        faults << QStringLiteral("its title is \"%1\"").arg(panel->windowTitle());
    const QString shown = titleShare(panel->breakdownModel()->title());
    const QString wanted = percent(stacks.total, denominator);
    if (shown != wanted)
        faults << QStringLiteral("its breakdown says %1% where the stacks hold %2%").arg(shown, wanted);
    QStringList rows;
    for (int row = 0; row < panel->breakdownModel()->rowCount(); ++row)
        rows << panel->breakdownModel()->index(row, 1).data().toString();
    const QStringList wantedRows = stacks.total > 0 ? QStringList{percent(stacks.executing, stacks.total) + "%",
                                                                  percent(stacks.total - stacks.executing, stacks.total)
                                                                      + "%"}
                                                    : QStringList();
    if (rows != wantedRows)
        faults << QStringLiteral("its rows say %1 where the stacks hold %2")
                      .arg(rows.join(QStringLiteral(", ")), wantedRows.join(QStringLiteral(", ")));
    return faults.isEmpty() ? QString()
                            : QStringLiteral("%1:%2-%3: %4").arg(file).arg(first).arg(last).arg(faults.join("; "));
}

// The code viewer's text widget, the active editor's.
CodeEditorBaseWidget *viewerText(OrqMainGUI *gui)
{
    CodeEditor *editor = gui->editorManager()->getActiveEditor();
    return editor ? editor->textWidget() : nullptr;
}

// What the line panel shows under its title, as the user reads it: the
// texts of its visible labels and a mark for each visible table.
QStringList panelBody(LineInformationWidget *panel)
{
    QStringList shown;
    for (InstructionsPerLineWidget *section :
         {panel->breakdownSection(), panel->instructionSection(), panel->stallSection()}) {
        if (!section->isVisibleTo(panel))
            continue;
        for (QLabel *label : {section->titleLabel(), section->helpLabel()}) {
            if (label->isVisibleTo(panel) && !label->text().isEmpty())
                shown << label->text();
        }
        for (QTableView *table : section->findChildren<QTableView *>()) {
            if (table->isVisibleTo(panel))
                shown << QStringLiteral("(a table of %1 rows)").arg(table->model()->rowCount());
        }
    }
    return shown;
}

} // namespace ExampleWindow

class TestExampleWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void opensOnItsHottestLine_data();
    void opensOnItsHottestLine();
    void everyStackRowShowsItsLineInTheLinePanel_data() { exampleRows(); }
    void everyStackRowShowsItsLineInTheLinePanel();
    void linePanelExplainsTheFramedLine_data();
    void linePanelExplainsTheFramedLine();
    void eachExampleTellsOneStory_data() { exampleRows(); }
    void eachExampleTellsOneStory();
    void eachViewQuotesItsSourceLines_data();
    void eachViewQuotesItsSourceLines();
    void keysKeepTheCurrentRowInSight_data();
    void keysKeepTheCurrentRowInSight();
    void aRangeKeepsTheCurrentRowInSight_data();
    void aRangeKeepsTheCurrentRowInSight();
    void aPositionChosenElsewhereIsTheCurrentRowInSight();
    void openingAllBelowARowKeepsItChosen_data();
    void openingAllBelowARowKeepsItChosen();
    void aNewSelectionKeepsTheChosenRow_data();
    void aNewSelectionKeepsTheChosenRow();
    void theChosenLineStaysInViewAsTheViewerResizes();
    void chosenLinesCountEachSampleOnce_data();
    void chosenLinesCountEachSampleOnce();
    void aFoldedBlockCountsEachSampleOnce_data() { screens(); }
    void aFoldedBlockCountsEachSampleOnce();
    void selectAllActsWhereTheKeyboardIs_data() { screens(); }
    void selectAllActsWhereTheKeyboardIs();
    void aClaimingFrameHoldsTheLinesBelowItOnce_data() { screens(); }
    void aClaimingFrameHoldsTheLinesBelowItOnce();
    void theLinePanelSaysWhatItExplains_data();
    void theLinePanelSaysWhatItExplains();
    void revertToSavedNamesItsFileAndKeepsTheUsersLine_data() { screens(); }
    void revertToSavedNamesItsFileAndKeepsTheUsersLine();

private:
    // The laptop's and the wide desktop's screens.
    void screens();
    // The window over an example on a screen of that size, as large as the
    // screen and active, every line of its code viewer shown (View >
    // Unfold all).
    OrqMainGUI *openOnScreen(const QString &example, const QSize &screen);
    void exampleRows();
    // Each kind of stack view, in an example whose tree has more rows than
    // the view shows (the CPU stacks in each view mode).
    void stackViewRows();
    // The view of `dock` in the explored window, in the view mode the
    // action `mode` chooses (none: the mode the profile opened in), shown,
    // with every row opened and room for two rows and a half, so that its
    // tree scrolls whatever the font.
    QTreeView *scrollingView(OrqMainGUI *gui, const QString &dock, const QString &mode);
    // The window over a profile (a staged example, or a file), explored,
    // with the examples' sources found or without them.
    OrqMainGUI *open(const QString &example, bool withSources = true);
    // What the line panel shows of a line, against the stacks' shares;
    // empty when they agree.
    QString panelFault(OrqMainGUI *gui, const QString &line, const QMap<QString, QString> &cpu,
                       const QMap<QString, QString> &gpu) const;
    // Clicks every row of `view` and collects what disagrees; counts the
    // kinds of rows met in `kinds` when given.
    QStringList clickEveryRow(OrqMainGUI *gui, QTreeView *view, const QString &viewName,
                              QMap<int, int> *kinds = nullptr);
    // The chosen row's line is framed and explained, or no line is framed
    // and the panel says the row names none.
    QStringList panelOfChosenRow(OrqMainGUI *gui, const QModelIndex &index, const QString &where,
                                 const QMap<QString, QString> &cpu, const QMap<QString, QString> &gpu,
                                 QMap<int, int> *kinds) const;
    // A stall table has shares; kernels sampled without program counters
    // get a text instead.
    QStringList stallFault(OrqMainGUI *gui, const QString &where) const;

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
};

void TestExampleWindow::initTestCase()
{
    using namespace ExampleWindow;
    QVERIFY2(QFileInfo(QDir(stageDirectory()).filePath(QLatin1String(kExamples[0]))).isFile(),
             "the staged installation holds no example profiles");
    QVERIFY2(LinesProfile::readerIsInput(), "the categories were made before the list of reads was set");
    m_home = std::make_unique<TemporaryHome>();
    m_config = OrqGuiTesting::prepareHome(m_home->path());
}

void TestExampleWindow::cleanup()
{
    OrqGuiTesting::stop();
}

void TestExampleWindow::exampleRows()
{
    using namespace ExampleWindow;
    QTest::addColumn<QString>("example");
    for (const char *example : kExamples)
        QTest::newRow(example) << QString::fromLatin1(example);
}

OrqMainGUI *TestExampleWindow::open(const QString &example, bool withSources)
{
    using namespace ExampleWindow;
    const QDir stage(stageDirectory());
    QStringList sources;
    for (const char *folder : {"examples", "kyrdocs/userguide/screenshot-src/gpu",
                               "kyrdocs/userguide/screenshot-src/python", "kyrdocs/userguide/screenshot-src/torsamp",
                               "kyrdocs/userguide/screenshot-src/caliper"})
        sources << stage.filePath(QLatin1String(folder));
    QStringList arguments{QStringLiteral("corveth"), QStringLiteral("--tool=orq")};
    if (withSources)
        arguments << QStringLiteral("--source-dirs=") + sources.join(QLatin1Char(':'));
    OrqMainGUI *gui = OrqGuiTesting::startWithWelcomePage(arguments << stage.filePath(example));
    if (!gui || !OrqGuiTesting::waitForExploring(gui))
        return nullptr;
    ProfilerDataSelection *selection = gui->selection();
    if (!waitUntil([selection] { return selection->hasBackgroundTasksFinished(); }))
        return nullptr;
    QCoreApplication::processEvents();
    return gui;
}

QString TestExampleWindow::panelFault(OrqMainGUI *gui, const QString &line, const QMap<QString, QString> &cpu,
                                      const QMap<QString, QString> &gpu) const
{
    using namespace ExampleWindow;
    LineInformationWidget *panel = gui->lineInformationWidget();
    const QString shownCpu = titleShare(panel->breakdownModel()->title());
    const QString shownGpu = titleShare(panel->stallModel()->title());
    const QString wantedCpu = cpu.value(line, percent(0, 1));
    const QString wantedGpu = gpu.value(line, percent(0, 1));
    QStringList faults;
    const int number = line.mid(line.lastIndexOf(QLatin1Char(':')) + 1).toInt();
    if (panel->windowTitle() != QStringLiteral("Time spent on line %1").arg(number)
        && panel->windowTitle() != QStringLiteral("Warp stall reasons on line %1").arg(number))
        faults << QStringLiteral("its title is \"%1\"").arg(panel->windowTitle());
    if (shownCpu != wantedCpu)
        faults << QStringLiteral("its breakdown says %1% where the stacks hold %2% (\"%3\")")
                      .arg(shownCpu, wantedCpu, panel->breakdownModel()->noDataReasonText());
    if (shownGpu != wantedGpu)
        faults << QStringLiteral("its warp stalls say %1% where the kernels hold %2%").arg(shownGpu, wantedGpu);
    return faults.isEmpty() ? QString() : QStringLiteral("line %1: %2").arg(line, faults.join(QStringLiteral("; ")));
}

QStringList TestExampleWindow::clickEveryRow(OrqMainGUI *gui, QTreeView *view, const QString &viewName,
                                             QMap<int, int> *kinds)
{
    using namespace ExampleWindow;
    QStringList faults;
    ProfilerDataSelection *selection = gui->selection();
    const QMap<QString, QString> cpu = cpuLineShares(selection);
    const QMap<QString, QString> gpu = gpuLineShares(selection);
    for (QWidget *dock = view; dock; dock = dock->parentWidget()) {
        if (auto *docked = qobject_cast<QDockWidget *>(dock)) {
            docked->show();
            docked->raise();
        }
    }
    QCoreApplication::processEvents();
    for (const QModelIndex &index : allRows(view)) {
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
        const QString where = QStringLiteral("%1, row %2").arg(viewName, rowName(index));
        const QStringList rowFaults = panelOfChosenRow(gui, index, where, cpu, gpu, kinds);
        faults << rowFaults;
        if (rowFaults.isEmpty() && !framedLine(gui).isEmpty())
            faults << stallFault(gui, where);
    }
    return faults;
}

QStringList TestExampleWindow::panelOfChosenRow(OrqMainGUI *gui, const QModelIndex &index, const QString &where,
                                                const QMap<QString, QString> &cpu, const QMap<QString, QString> &gpu,
                                                QMap<int, int> *kinds) const
{
    using namespace ExampleWindow;
    QString wanted;
    const RowLine kind = rowLine(ParallelStackViewModel::itemOf(index), gui->projectFilesIndex(), &wanted);
    if (kinds)
        ++(*kinds)[int(kind)];
    const QString framed = framedLine(gui);
    QStringList faults;
    if (kind != RowLine::Other && framed != wanted)
        faults << QStringLiteral("%1 (%2): the code viewer frames \"%3\" where the row names \"%4\"")
                      .arg(where, QLatin1String(kRowLineNames[int(kind)]), framed, wanted);
    LineInformationWidget *panel = gui->lineInformationWidget();
    if (!framed.isEmpty()) {
        const QString fault = panelFault(gui, framed, cpu, gpu);
        if (!fault.isEmpty())
            faults << QStringLiteral("%1: the line panel explains the framed %2").arg(where, fault);
        return faults;
    }
    // No line framed: the panel explains none and says why.
    if (panel->windowTitle() != QLatin1String("Time spent on selected lines"))
        faults << QStringLiteral("%1: no line framed, the line panel's title is \"%2\"")
                      .arg(where, panel->windowTitle());
    for (const InstructionsPerLineDataModel *model :
         {panel->breakdownModel(), panel->instructionModel(), panel->stallModel()}) {
        if (!model->title().isEmpty() || model->rowCount() > 0)
            faults << QStringLiteral("%1: no line framed, the line panel shows \"%2\"").arg(where, model->title());
    }
    if (panel->breakdownModel()->noDataReasonText() != QLatin1String("The chosen row has no source line."))
        faults << QStringLiteral("%1: no line framed, the line panel says \"%2\"")
                      .arg(where, panel->breakdownModel()->noDataReasonText());
    return faults;
}

QStringList TestExampleWindow::stallFault(OrqMainGUI *gui, const QString &where) const
{
    LineInformationWidget *panel = gui->lineInformationWidget();
    const InstructionsPerLineDataModel *stalls = panel->stallModel();
    double sum = 0;
    for (int row = 0; row < stalls->rowCount(); ++row)
        sum += stalls->index(row, 2).data().toDouble();
    if (stalls->rowCount() > 0 && sum <= 0)
        return {QStringLiteral("%1: \"%2\" over a table of nothing but 0.0%").arg(where, stalls->title())};
    // Kernels sampled without their program counters carry no stall reasons.
    if (panel->windowTitle().startsWith(QLatin1String("Warp stall reasons on line")) && stalls->rowCount() == 0
        && stalls->noDataReasonText().isEmpty())
        return {QStringLiteral("%1: the stall section does not say why it is empty").arg(where)};
    return {};
}

void TestExampleWindow::opensOnItsHottestLine_data()
{
    using namespace ExampleWindow;
    QTest::addColumn<QString>("example");
    QTest::addColumn<QString>("line");
    // The frame of each that spends the most time in its own code (or in
    // calls the stacks show no source of).
    const struct
    {
        const char *example;
        const char *line;
    } rows[] = {
        {"examples/slow.orq", "slow.f90:41"},
        {"orq/frontend/screenshots/wave_openmp.orq", "wave_openmp.c:216"},
        {"orq/frontend/screenshots/python_profiling.orq", "python-profiling.py:19"},
        {"orq/frontend/screenshots/rocm.orq", "device_hip.cpp:99"},
        {"orq/frontend/screenshots/hello.orq", "hello.c:131"},
        {"kyrdocs/userguide/screenshot-src/gpu/singlegpu.orq", "device.cu:98"},
        {"kyrdocs/userguide/screenshot-src/caliper/slow_caliper.orq", "slow.f90:41"},
    };
    for (const auto &row : rows)
        QTest::newRow(row.example) << QString::fromLatin1(row.example) << QString::fromLatin1(row.line);
}

void TestExampleWindow::opensOnItsHottestLine()
{
    using namespace ExampleWindow;
    QFETCH(QString, example);
    QFETCH(QString, line);
    OrqMainGUI *gui = open(example);
    QVERIFY(gui);
    CodeEditor *editor = gui->editorManager()->getActiveEditor();
    QVERIFY2(editor, "the code viewer shows no file");
    QCOMPARE(lineKey(editor->getDebugPath(), editor->currentLine()), line);
    QCOMPARE(framedLine(gui), line);
    const QString fault = panelFault(gui, line, cpuLineShares(gui->selection()), gpuLineShares(gui->selection()));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(!gui->lineInformationWidget()->breakdownModel()->title().isEmpty());
}

void TestExampleWindow::everyStackRowShowsItsLineInTheLinePanel()
{
    using namespace ExampleWindow;
    QFETCH(QString, example);
    OrqMainGUI *gui = open(example);
    QVERIFY(gui);
    ProfilerDataSelection *selection = gui->selection();
    QStringList faults;
    // The CPU stacks of each view mode the profile offers; the Functions
    // view follows the mode.
    const struct
    {
        const char *action;
        OrqViewMode::Enum mode;
        const char *name;
    } modes[] = {{"mMainThreadOnlyViewAction", OrqViewMode::MainThreadOnlyView, "main thread only"},
                 {"mThreadViewAction", OrqViewMode::ThreadView, "threads"},
                 {"mOpenMPViewAction", OrqViewMode::OpenMPView, "OpenMP"}};
    for (const auto &mode : modes) {
        auto *action = gui->findChild<QAction *>(QLatin1String(mode.action));
        QVERIFY(action);
        // The mode the profile opened in may be its only one.
        if (selection->viewMode() != int(mode.mode)) {
            if (!action->isEnabled())
                continue;
            action->trigger();
            QVERIFY(waitUntil([selection] { return selection->hasBackgroundTasksFinished(); }));
            QCoreApplication::processEvents();
            if (selection->viewMode() != int(mode.mode))
                continue;
        }
        for (OrqParallelStackView *view : {gui->psv(), gui->mainThreadOnlyPSV(), gui->mainThreadStretchedPSV(),
                                           gui->ompRegionsPSV()}) {
            QDockWidget *dock = qobject_cast<QDockWidget *>(view->parentWidget());
            if (dock && dock->isEnabled())
                faults << clickEveryRow(gui, view, QStringLiteral("%1, %2").arg(mode.name, dock->windowTitle()));
        }

        // The Functions view: each function the share of the samples with
        // a frame of it.
        const int scope = int(selection->dataScope());
        const Item *stacks = selection->psvRootItem();
        const Item *functions = selection->functionProfileRootItem();
        QVERIFY(stacks && functions);
        const double denominator = double(qMax<qint64>(1, stacks->expectedSamples(scope)));
        const StackShares::Shares shown(stacks, scope, denominator, [](const Item *) { return true; });
        QMap<QString, double> listed;
        const QAbstractItemModel *model = gui->functionsPSV()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const auto *item = static_cast<const Item *>(ParallelStackViewModel::itemOf(model->index(row, 0)));
            if (item)
                listed[StackShares::functionKey(item)] += item->totalTime(scope);
        }
        for (auto function = shown.functions.cbegin(); function != shown.functions.cend(); ++function) {
            const QString wanted = percent(function.value(), denominator);
            const QString got = percent(listed.value(function.key()), denominator);
            if (wanted != got)
                faults << QStringLiteral("%1, Functions: %2 holds %3%, the stacks %4%")
                              .arg(mode.name, function.key(), got, wanted);
        }
    }
    // The GPU views show the same whatever the mode.
    if (gui->gpuPSV() && gui->gpuPSV()->isEnabled())
        faults << clickEveryRow(gui, gui->gpuPSV(), QStringLiteral("GPU Kernels"));
    if (gui->gpuMemPSV() && gui->gpuMemPSV()->isEnabled())
        faults << clickEveryRow(gui, gui->gpuMemPSV(), QStringLiteral("GPU Memory Transfers"));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// The row kinds the views hold, each chosen in the views of a profile: a
// row with a line of its own; a call without debugging information below
// a frame with a line (the viewer frames the caller's line, and the panel
// explains that line with its time); a row that names no line at all
// ("[OpenMP overhead (no region active)]" and the library frames below it,
// MPI and thread start functions in the Functions view, a transfer call
// whose sources are missing, a GPU program): the viewer frames no line and
// the panel says that the row has none. A profile whose source files are
// nowhere to be found shows none of them, and the panel explains the line
// of each row as the tree gives it.
void TestExampleWindow::linePanelExplainsTheFramedLine_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<bool>("withSources");
    QTest::addColumn<QStringList>("docks");
    // Kinds of rows the views must hold (ExampleWindow::RowLine).
    QTest::addColumn<QList<int>>("kinds");
    using ExampleWindow::RowLine;
    const int own = int(RowLine::Own);
    const int callers = int(RowLine::Callers);
    const int none = int(RowLine::None);
    const QStringList cpuStacks{"mPSVDockWidget", "mMainThreadOnlyPSVDockWidget", "mMainThreadStretchedPSVDockWidget",
                                "mOmpRegionsPSVDockWidget"};
    QTest::newRow("sources missing, CPU stacks")
        << fixturePath(QStringLiteral("profiles/example.orq")) << false << cpuStacks << QList<int>{own};
    QTest::newRow("wave_openmp, OpenMP stacks and functions")
        << "orq/frontend/screenshots/wave_openmp.orq" << true
        << QStringList{"mMainThreadStretchedPSVDockWidget", "mFunctionsDockWidget"} << QList<int>{own, none};
    QTest::newRow("slow, functions") << "examples/slow.orq" << true << QStringList{"mFunctionsDockWidget"}
                                     << QList<int>{own, none};
    QTest::newRow("gpu-memory-transfers, main thread and GPU views")
        << "orq/frontend/screenshots/gpu-memory-transfers.orq" << true
        << QStringList{"mMainThreadOnlyPSVDockWidget", "mGpuPSVDockWidget", "mGpuMemPSVDockWidget"}
        << QList<int>{own, callers, none};
    QTest::newRow("gpu-memory-transfers, sources missing, transfers")
        << "orq/frontend/screenshots/gpu-memory-transfers.orq" << false << QStringList{"mGpuMemPSVDockWidget"}
        << QList<int>{own, none};
    QTest::newRow("python_profiling, main thread") << "orq/frontend/screenshots/python_profiling.orq" << true
                                                   << QStringList{"mMainThreadOnlyPSVDockWidget"}
                                                   << QList<int>{own, callers};
}

void TestExampleWindow::linePanelExplainsTheFramedLine()
{
    using namespace ExampleWindow;
    QFETCH(QString, profile);
    QFETCH(bool, withSources);
    QFETCH(QStringList, docks);
    QFETCH(QList<int>, kinds);
    OrqMainGUI *gui = open(profile, withSources);
    QVERIFY(gui);
    // The profile opens on its hottest line, framed and explained.
    const QString opened = framedLine(gui);
    QVERIFY(!opened.isEmpty());
    QStringList faults;
    const QString fault =
        panelFault(gui, opened, cpuLineShares(gui->selection()), gpuLineShares(gui->selection()));
    if (!fault.isEmpty())
        faults << QStringLiteral("at the open: ") + fault;
    QMap<int, int> met;
    int views = 0;
    for (const QString &name : docks) {
        auto *dock = MainWindow::instance()->findChild<QDockWidget *>(name);
        QVERIFY2(dock, qPrintable(name));
        auto *view = dock->findChild<QTreeView *>();
        QVERIFY2(view, qPrintable(name));
        // A view the profile's view mode leaves out.
        if (!dock->isEnabled())
            continue;
        ++views;
        faults << clickEveryRow(gui, view, dock->windowTitle(), &met);
    }
    QVERIFY(views > 0);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    for (const int kind : kinds)
        QVERIFY2(met.value(kind) > 0, kRowLineNames[kind]);
}

// What the metric graphs, the stacks, the OpenMP regions and the GPU views
// show of one example agrees: the time in MPI calls and the CPU time the
// graphs give are the stacks' (the main threads', the share of the run in
// MPI functions and on active cores), the GPU is busy in the windows its
// kernels were sampled in, every memory transfer took the time the stacks
// find its call site in, and every OpenMP region's line is one region.
void TestExampleWindow::eachExampleTellsOneStory()
{
    using namespace ExampleWindow;
    QFETCH(QString, example);
    OrqMainGUI *gui = open(example);
    QVERIFY(gui);
    ProfilerDataSelection *selection = gui->selection();
    const ProfilerData *profile = selection->profilerData();
    const Item *stacks = selection->psvRootItem();
    QVERIFY(profile && stacks);
    QStringList faults;

    const double mainThreads = double(qMax<qint64>(1, stacks->expectedSamples(2)));
    const struct
    {
        const char *metric;
        double stacksShare;
        double within;
    } graphs[] = {
        {"mpi_call_time", 100 * stacks->mpiTime(2) / mainThreads, 1},
        // The sampler's own load and the waves of the graph keep the CPU
        // time a little below the active cores.
        {"cpu_time", 100 * stacks->totalActiveTime(2) / mainThreads, 5},
    };
    for (const auto &graph : graphs) {
        const double mean = shownMean(gui->metricView(), QLatin1String(graph.metric));
        if (mean >= 0 && qAbs(mean - graph.stacksShare) > graph.within)
            faults << QStringLiteral("%1: the graph's mean is %2%, the stacks' share %3%")
                          .arg(QLatin1String(graph.metric))
                          .arg(mean)
                          .arg(graph.stacksShare, 0, 'f', 1);
    }

    if (profile->gpuUsed()) {
        const QSet<int> sampled = kernelWindows(profile);
        for (const char *busy : {"gpu_utilisation", "rocm.gpu_busy"}) {
            const QSet<int> windows = metricWindows(profile, QLatin1String(busy));
            if (!windows.isEmpty() && windows != sampled)
                faults << QStringLiteral("%1 is above 0 in %2 windows, the kernels were sampled in %3 (%4 in both)")
                              .arg(QLatin1String(busy))
                              .arg(windows.size())
                              .arg(sampled.size())
                              .arg(QSet<int>(windows).intersect(sampled).size());
        }
    }

    if (const MultiSampleGpuMemoryTransferPSVModelRootItem *transfers = selection->gpuMemPsvRootItem()) {
        const QMap<QString, QString> cpu = cpuLineShares(selection);
        const double runSeconds = double(profile->startTime().secsTo(profile->finishedTimestamp()));
        const double windowSeconds = runSeconds / qMax(1, profile->numSampleWindows());
        for (const MultiSampleGpuMemoryTransferPSVModelItem *node :
             StackShares::allNodes<MultiSampleGpuMemoryTransferPSVModelItem>(transfers)) {
            double seconds = 0;
            for (auto cell = node->windowMetrics().begin(); cell != node->windowMetrics().end(); ++cell) {
                const MetricValue time = cell->value(QStringLiteral("orq_gpu_mem_time")).sum();
                if (!time.isUndefined())
                    seconds += time.toDouble();
            }
            // The call site's own frame above the transfer function.
            const PSVModelItem *site = node->parent();
            if (seconds <= 0 || !site || site->position().file.filePath().isEmpty())
                continue;
            const QString line = lineKey(site->position().file.filePath(), site->position().line);
            const double stacksSeconds =
                cpu.value(line, percent(0, 1)).toDouble() / 100 * runSeconds * profile->profiledRankCount();
            if (qAbs(seconds - stacksSeconds) > windowSeconds)
                faults << QStringLiteral("the transfers at %1 took %2 s, the stacks find the process there %3 s")
                              .arg(line)
                              .arg(seconds)
                              .arg(stacksSeconds);
        }
    }

    if (const Item *regions = selection->ompRegionPsvRootItem()) {
        QMap<QString, int> listed;
        for (const Item *node : StackShares::allNodes(regions)) {
            if (node->specialKind() == OrqSpecialOmp && StackShares::hasSource(node))
                ++listed[lineKey(node->position().file.filePath(), node->position().line)];
        }
        for (auto region = listed.cbegin(); region != listed.cend(); ++region) {
            if (region.value() != 1)
                faults << QStringLiteral("the OpenMP Regions view lists the region at %1 %2 times")
                              .arg(region.key())
                              .arg(region.value());
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// On a laptop's screen each stack view's Source column shows its title,
// and its lines whole where the view has room for every column's texts;
// where it has not, the tree's names leave the Source column at least half
// of what they share (down to their title).
void TestExampleWindow::eachViewQuotesItsSourceLines_data()
{
    QTest::addColumn<QString>("example");
    QTest::addColumn<QString>("dock");
    QTest::addColumn<int>("source");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("window");
    const int cpu = OrqParallelStackViewModel::SourceColumn;
    const int kernels = OrqGpuParallelStackViewModel::SourceColumn;
    const int transfers = OrqGpuMemoryTransferParallelStackViewModel::SourceColumn;
    const struct
    {
        const char *name;
        const char *example;
        const char *dock;
        int source;
    } views[] = {
        {"slow, Main Thread Stacks", "examples/slow.orq", "mMainThreadOnlyPSVDockWidget", cpu},
        {"wave_openmp, OpenMP Stacks", "orq/frontend/screenshots/wave_openmp.orq", "mMainThreadStretchedPSVDockWidget",
         cpu},
        {"gpu-memory-transfers, Main Thread Stacks", "orq/frontend/screenshots/gpu-memory-transfers.orq",
         "mMainThreadOnlyPSVDockWidget", cpu},
        {"gpu-memory-transfers, GPU Kernels", "orq/frontend/screenshots/gpu-memory-transfers.orq", "mGpuPSVDockWidget",
         kernels},
        {"gpu-memory-transfers, GPU Memory Transfers", "orq/frontend/screenshots/gpu-memory-transfers.orq",
         "mGpuMemPSVDockWidget", transfers},
        {"singlegpu, GPU Kernels", "kyrdocs/userguide/screenshot-src/gpu/singlegpu.orq", "mGpuPSVDockWidget", kernels},
    };
    // A laptop's screen with the window as it opens there (three quarters
    // of the screen, or its least size) and as large as the screen, and a
    // wide desktop's.
    const struct
    {
        const char *name;
        QSize screen;
        QSize window;
    } windows[] = {{"laptop, opened", QSize(1280, 800), QSize(960, 600)},
                   {"laptop, whole screen", QSize(1280, 800), QSize(1280, 800)},
                   {"wide desktop", QSize(1600, 1000), QSize(1600, 1000)}};
    for (const auto &view : views) {
        for (const auto &window : windows)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(view.name), QLatin1String(window.name))))
                << QString::fromLatin1(view.example) << QString::fromLatin1(view.dock) << view.source << window.screen
                << window.window;
    }
}

void TestExampleWindow::eachViewQuotesItsSourceLines()
{
    using namespace ExampleWindow;
    QFETCH(QString, example);
    QFETCH(QString, dock);
    QFETCH(int, source);
    QFETCH(QSize, screen);
    QFETCH(QSize, window);
    const ScreenOfSize shown(screen);
    QVERIFY(shown.holds(screen));
    OrqMainGUI *gui = open(example);
    QVERIFY(gui);
    MainWindow::instance()->resize(window);
    auto *docked = MainWindow::instance()->findChild<QDockWidget *>(dock);
    QVERIFY(docked && docked->isEnabled());
    docked->show();
    docked->raise();
    auto *view = docked->findChild<QTreeView *>();
    QVERIFY(view);
    QCoreApplication::processEvents();
    // Every row the user may open.
    for (const QModelIndex &row : allRows(view))
        view->expand(row);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    QHeaderView *header = view->header();
    const auto need = [view, header](int column) {
        return qMax(header->sectionSizeHint(column), static_cast<QAbstractItemView *>(view)->sizeHintForColumn(column));
    };
    int needs = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (!view->isColumnHidden(column))
            needs += need(column);
    }
    const int width = view->columnWidth(source);
    const QString columns = QStringLiteral("the Source column is %1 pixels (its title needs %2, its lines %3; the "
                                         "names take %4, the columns need %5 of %6)")
                              .arg(width)
                              .arg(header->sectionSizeHint(source))
                              .arg(need(source))
                              .arg(view->columnWidth(0))
                              .arg(needs)
                              .arg(view->viewport()->width());
    QVERIFY2(!view->isColumnHidden(source), "the Source column is hidden");
    QVERIFY2(width >= header->sectionSizeHint(source), qPrintable(columns));
    if (needs <= view->viewport()->width())
        QVERIFY2(width >= need(source), qPrintable(columns));
    else if (width < need(source))
        QVERIFY2(view->columnWidth(0) <= qMax(width, header->sectionSizeHint(0)), qPrintable(columns));
}

void TestExampleWindow::stackViewRows()
{
    QTest::addColumn<QString>("example");
    QTest::addColumn<QString>("dock");
    QTest::addColumn<QString>("mode");
    // A letter typed in the view finds the one row whose name starts with
    // it, out of sight below the first row; none where no row is alone.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found");
    const struct
    {
        const char *name;
        const char *example;
        const char *dock;
        const char *mode;
        const char *typed;
        const char *found;
    } views[] = {
        {"slow, Main Thread Stacks", "examples/slow.orq", "mMainThreadOnlyPSVDockWidget", "", "e", "exchange"},
        {"slow, Functions", "examples/slow.orq", "mFunctionsDockWidget", "", "r", "run_experiment"},
        {"wave_openmp, Thread Stacks", "orq/frontend/screenshots/wave_openmp.orq", "mPSVDockWidget",
         "mThreadViewAction", "[", "[OpenMP overhead (no region active)]"},
        {"wave_openmp, OpenMP Stacks", "orq/frontend/screenshots/wave_openmp.orq",
         "mMainThreadStretchedPSVDockWidget", "", "[", "[OpenMP overhead (no region active)]"},
        {"wave_openmp, OpenMP Regions", "orq/frontend/screenshots/wave_openmp.orq", "mOmpRegionsPSVDockWidget", "", "",
         ""},
        {"singlegpu, GPU Kernels", "kyrdocs/userguide/screenshot-src/gpu/singlegpu.orq", "mGpuPSVDockWidget", "", "c",
         "clearBorder"},
        {"gpu-memory-transfers, GPU Memory Transfers", "orq/frontend/screenshots/gpu-memory-transfers.orq",
         "mGpuMemPSVDockWidget", "", "", ""},
    };
    for (const auto &view : views)
        QTest::newRow(view.name) << QString::fromLatin1(view.example) << QString::fromLatin1(view.dock)
                                 << QString::fromLatin1(view.mode) << QString::fromLatin1(view.typed)
                                 << QString::fromLatin1(view.found);
}

QTreeView *TestExampleWindow::scrollingView(OrqMainGUI *gui, const QString &dockName, const QString &mode)
{
    using namespace ExampleWindow;
    if (!mode.isEmpty()) {
        auto *action = gui->findChild<QAction *>(mode);
        if (!action || !action->isEnabled())
            return nullptr;
        action->trigger();
        if (!waitUntil([gui] { return gui->selection()->hasBackgroundTasksFinished(); }))
            return nullptr;
        QCoreApplication::processEvents();
    }
    auto *dock = MainWindow::instance()->findChild<QDockWidget *>(dockName);
    auto *view = dock ? dock->findChild<QTreeView *>() : nullptr;
    if (!view || !dock->isEnabled())
        return nullptr;
    dock->show();
    dock->raise();
    QCoreApplication::processEvents();
    allRows(view);
    const int row = view->sizeHintForRow(0);
    view->setMaximumHeight(view->height() - view->viewport()->height() + 2 * row + row / 2);
    QCoreApplication::processEvents();
    return view->verticalScrollBar()->maximum() > 0 ? view : nullptr;
}

// After a click on its first row, every key that moves the current row
// (End, Home, Page Down, Page Up, Down, Up) and a letter typed to find a
// row scroll the view to the row it takes, in each stack view.
void TestExampleWindow::keysKeepTheCurrentRowInSight_data()
{
    stackViewRows();
}

void TestExampleWindow::keysKeepTheCurrentRowInSight()
{
    using namespace ExampleWindow;
    QFETCH(QString, example);
    QFETCH(QString, dock);
    QFETCH(QString, mode);
    QFETCH(QString, typed);
    QFETCH(QString, found);
    OrqMainGUI *gui = open(example);
    QVERIFY(gui);
    QTreeView *view = scrollingView(gui, dock, mode);
    QVERIFY2(view, "no view whose tree scrolls");
    const QList<QModelIndex> rows = allRows(view);
    const QModelIndex first = rows.first();
    const QModelIndex last = rows.last();
    view->scrollToTop();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(first).center());
    QCOMPARE(view->currentIndex().siblingAtColumn(0), first);

    QStringList faults;
    // Presses the key until the current row is `until` (once at least).
    const auto pressUntil = [&](Qt::Key key, const char *name, const QModelIndex &until) {
        for (int press = 0; press <= rows.size(); ++press) {
            QTest::keyClick(view, key);
            const QString fault = rowOutOfSight(view);
            if (!fault.isEmpty())
                faults << QStringLiteral("%1: %2").arg(QLatin1String(name), fault);
            if (view->currentIndex().siblingAtColumn(0) == until)
                return;
        }
        faults << QStringLiteral("%1 never reached %2").arg(QLatin1String(name), rowName(until));
    };
    pressUntil(Qt::Key_End, "End", last);
    pressUntil(Qt::Key_Home, "Home", first);
    pressUntil(Qt::Key_PageDown, "Page Down", last);
    pressUntil(Qt::Key_PageUp, "Page Up", first);
    pressUntil(Qt::Key_Down, "Down", last);
    pressUntil(Qt::Key_Up, "Up", first);
    if (!typed.isEmpty()) {
        const auto named = std::find_if(rows.begin(), rows.end(),
                                        [&found](const QModelIndex &row) { return row.data().toString() == found; });
        QVERIFY(named != rows.end());
        QVERIFY2(view->visualRect(*named).top() >= view->viewport()->height(), "the row to find is in sight");
        QTest::keyClicks(view, typed);
        QCOMPARE(view->currentIndex().data().toString(), found);
        const QString fault = rowOutOfSight(view);
        if (!fault.isEmpty())
            faults << QStringLiteral("typed \"%1\": %2").arg(typed, fault);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// The row the window opens at is in sight in the stacks it opens; a range
// dragged over all windows but the last gives each view a new tree of the
// same rows, whose current row, the last, is in sight again.
void TestExampleWindow::aRangeKeepsTheCurrentRowInSight_data()
{
    stackViewRows();
}

void TestExampleWindow::aRangeKeepsTheCurrentRowInSight()
{
    using namespace ExampleWindow;
    QFETCH(QString, example);
    QFETCH(QString, dock);
    QFETCH(QString, mode);
    OrqMainGUI *gui = open(example);
    QVERIFY(gui);
    for (OrqParallelStackView *opened : {gui->psv(), gui->mainThreadOnlyPSV(), gui->mainThreadStretchedPSV()}) {
        if (opened->isVisible()) {
            const QString fault = rowOutOfSight(opened);
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("at the open: ") + fault));
        }
    }
    QTreeView *view = scrollingView(gui, dock, mode);
    QVERIFY2(view, "no view whose tree scrolls");
    const QModelIndex last = allRows(view).last();
    const QString lastRow = rowName(last);
    view->scrollToTop();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(view->model()->index(0, 0)).center());
    QTest::keyClick(view, Qt::Key_End);
    QCOMPARE(view->currentIndex().siblingAtColumn(0), last);
    // All windows but the last: the rows stay, with times of their own.
    const int windows = gui->selection()->profilerData()->numSampleWindows();
    QSignalSpy rebuilt(view->model(), &QAbstractItemModel::modelReset);
    OrqGuiTesting::drag(OrqGuiTesting::shownMetricGraph(gui->metricView()), 0, windows - 2);
    QVERIFY(waitForSignals(rebuilt));
    QVERIFY(waitUntil([gui] { return gui->selection()->hasBackgroundTasksFinished(); }));
    QCoreApplication::processEvents();
    QCOMPARE(rowName(view->currentIndex()), lastRow);
    const QString fault = rowOutOfSight(view);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// A position another view announces (a Torsamp table's row, the jump to an
// OpenMP region) that names a row below a closed one: the stacks open the
// way to that row, make it current in sight, and announce nothing back,
// where the row's own opening would choose its parent's heaviest row.
void TestExampleWindow::aPositionChosenElsewhereIsTheCurrentRowInSight()
{
    using namespace ExampleWindow;
    OrqMainGUI *gui = open(QStringLiteral("examples/slow.orq"));
    QVERIFY(gui);
    OrqParallelStackView *view = gui->mainThreadOnlyPSV();
    // A row with a line of its own below a closed row, lighter than a
    // sibling (the rows are sorted by their time, heaviest first): the
    // first met level by level.
    QModelIndex target;
    QVector<QModelIndex> pending{QModelIndex()};
    while (!target.isValid() && !pending.isEmpty()) {
        const QModelIndex parent = pending.takeFirst();
        for (int row = 0; row < view->model()->rowCount(parent) && !target.isValid(); ++row) {
            const QModelIndex child = view->model()->index(row, 0, parent);
            if (row > 0 && parent.isValid() && !view->isExpanded(parent)
                && hasOwnLine(ParallelStackViewModel::itemOf(child)->position()))
                target = child;
            pending.append(child);
        }
    }
    QVERIFY(target.isValid());
    const Position position = ParallelStackViewModel::itemOf(target)->position();
    QSignalSpy announced(view, &OrqParallelStackView::selectedPositionChanged);
    emit gui->selectedPositionChanged(position.function, position.file.filePath(), position.line,
                                      Orq::TorsampTable);
    QCOMPARE(rowName(view->currentIndex()), rowName(target));
    const QString fault = rowOutOfSight(view);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(announced.size(), 0);
    QCOMPARE(framedLine(gui), lineKey(position.file.filePath(), position.line));
}

// "*" of the main keyboard (Shift+8) and of the keypad, and "Show
// Children" in the row's menu, after a click on a view's first row: every
// row below it opens, and the row stays current and alone selected, with
// the code viewer and the line panel on its line; the openings choose
// none of the rows they open.
void TestExampleWindow::openingAllBelowARowKeepsItChosen_data()
{
    QTest::addColumn<QString>("example");
    QTest::addColumn<QString>("dock");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // No modifiers: the menu's "Show Children" instead of a key.
    QTest::addColumn<bool>("key");
    const struct
    {
        const char *name;
        const char *example;
        const char *dock;
    } views[] = {
        {"slow, Main Thread Stacks", "examples/slow.orq", "mMainThreadOnlyPSVDockWidget"},
        {"singlegpu, GPU Kernels", "kyrdocs/userguide/screenshot-src/gpu/singlegpu.orq", "mGpuPSVDockWidget"},
    };
    const struct
    {
        const char *name;
        Qt::KeyboardModifiers modifiers;
        bool key;
    } ways[] = {{"main keyboard's *", Qt::ShiftModifier, true},
                {"keypad's *", Qt::KeypadModifier, true},
                {"Show Children", Qt::NoModifier, false}};
    for (const auto &view : views) {
        for (const auto &way : ways)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(view.name), QLatin1String(way.name))))
                << QString::fromLatin1(view.example) << QString::fromLatin1(view.dock) << way.modifiers << way.key;
    }
}

void TestExampleWindow::openingAllBelowARowKeepsItChosen()
{
    using namespace ExampleWindow;
    QFETCH(QString, example);
    QFETCH(QString, dock);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, key);
    OrqMainGUI *gui = open(example);
    QVERIFY(gui);
    auto *docked = MainWindow::instance()->findChild<QDockWidget *>(dock);
    QVERIFY(docked && docked->isEnabled());
    docked->show();
    docked->raise();
    auto *view = docked->findChild<ParallelStackView *>();
    QVERIFY(view);
    QCoreApplication::processEvents();
    view->scrollToTop();
    const QModelIndex row = view->model()->index(0, 0);
    const QPoint at = view->visualRect(row).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(view->currentIndex().siblingAtColumn(0), row);
    const QString line = framedLine(gui);
    const QString panel = gui->lineInformationWidget()->windowTitle();

    if (key) {
        QTest::keyClick(view, Qt::Key_Asterisk, modifiers);
    } else {
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &menuEvent);
        QAction *show = nullptr;
        for (QAction *action : view->contextMenu().actions()) {
            if (action->text() == QLatin1String("Show Children"))
                show = action;
        }
        QVERIFY(show && show->isEnabled());
        show->trigger();
        if (QWidget *menu = QApplication::activePopupWidget())
            menu->close();
    }
    QCoreApplication::processEvents();

    QStringList closed;
    QVector<QModelIndex> below{row};
    while (!below.isEmpty()) {
        const QModelIndex at = below.takeLast();
        if (view->model()->rowCount(at) > 0 && !view->isExpanded(at))
            closed << rowName(at);
        for (int child = 0; child < view->model()->rowCount(at); ++child)
            below.append(view->model()->index(child, 0, at));
    }
    QVERIFY2(closed.isEmpty(), qPrintable(QStringLiteral("closed: ") + closed.join(QStringLiteral(", "))));
    QCOMPARE(rowName(view->currentIndex()), rowName(row));
    const QModelIndexList selected = view->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first(), row);
    QCOMPARE(framedLine(gui), line);
    QCOMPARE(gui->lineInformationWidget()->windowTitle(), panel);
}

// A row chosen with a click on its Source cell, where a user clicks it,
// through each way a user makes a new selection of windows: a range
// dragged over the first half of the graph, and after such a range select
// all (a double-click outside it) and its undo (a right-click). Where the
// new tree holds the row, it stays current, alone selected and in sight,
// the code viewer frames its line and the line panel explains that line
// with its share of the new selection; a row the new tree lacks leaves no
// row chosen, no line framed and the panel on no line.
void TestExampleWindow::aNewSelectionKeepsTheChosenRow_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("line");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("kept");
    const struct
    {
        const char *name;
        QSize screen;
    } screens[] = {{"laptop", QSize(1280, 800)}, {"wide desktop", QSize(1600, 1000)}};
    for (const auto &screen : screens) {
        for (const char *way : {"range", "select all", "undo"})
            QTest::newRow(qPrintable(QStringLiteral("slow.f90:41, %1, %2").arg(QLatin1String(way), QLatin1String(screen.name))))
                << QString::fromLatin1(way) << 41 << screen.screen << true;
    }
    // fast_multiply runs in the second half only.
    QTest::newRow("slow.f90:59, range, wide desktop") << "range" << 59 << QSize(1600, 1000) << false;
}

void TestExampleWindow::aNewSelectionKeepsTheChosenRow()
{
    using namespace ExampleWindow;
    QFETCH(QString, way);
    QFETCH(int, line);
    QFETCH(QSize, screen);
    QFETCH(bool, kept);
    const ScreenOfSize shown(screen);
    QVERIFY(shown.holds(screen));
    OrqMainGUI *gui = open(QStringLiteral("examples/slow.orq"));
    QVERIFY(gui);
    MainWindow::instance()->resize(screen);
    QCoreApplication::processEvents();
    OrqParallelStackView *view = gui->mainThreadOnlyPSV();
    QVERIFY(view->isVisible());
    // The row of the line's own frame, below the function that holds it.
    const auto rowAtLine = [view, line] {
        for (const QModelIndex &row : allRows(view)) {
            const Position position = ParallelStackViewModel::itemOf(row)->position();
            if (position.line == line && row.data().toString().isEmpty())
                return row;
        }
        return QModelIndex();
    };
    const QModelIndex chosen = rowAtLine();
    QVERIFY(chosen.isValid());
    const QString chosenName = rowName(chosen);
    const QString chosenLine = lineKey(QStringLiteral("slow.f90"), line);
    view->scrollTo(chosen);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(chosen.siblingAtColumn(OrqParallelStackViewModel::SourceColumn)).center());
    QCOMPARE(rowName(view->currentIndex().siblingAtColumn(0)), chosenName);
    QCOMPARE(framedLine(gui), chosenLine);

    AbstractMetricViewGraph *graph = OrqGuiTesting::shownMetricGraph(gui->metricView());
    QVERIFY(graph);
    const int windows = gui->selection()->profilerData()->numSampleWindows();
    ProfilerDataSelection *selection = gui->selection();
    const auto rebuiltBy = [view, selection](const std::function<void()> &act) {
        QSignalSpy rebuilt(view->model(), &QAbstractItemModel::modelReset);
        act();
        return waitForSignals(rebuilt) && waitUntil([selection] { return selection->hasBackgroundTasksFinished(); });
    };
    QVERIFY(rebuiltBy([graph, windows] { OrqGuiTesting::drag(graph, 0, windows / 2 - 1); }));
    const QPoint lastWindow((graph->xForIndex(windows - 1) + graph->xForIndex(windows)) / 2,
                            graph->viewport()->height() / 2);
    if (way == QLatin1String("select all"))
        QVERIFY(rebuiltBy([graph, lastWindow] { QTest::mouseDClick(graph->viewport(), Qt::LeftButton, {}, lastWindow); }));
    else if (way == QLatin1String("undo"))
        QVERIFY(rebuiltBy([graph, lastWindow] { QTest::mouseClick(graph->viewport(), Qt::RightButton, {}, lastWindow); }));
    QCoreApplication::processEvents();
    QCOMPARE(selection->allSamplesSelected(), way != QLatin1String("range"));

    LineInformationWidget *panel = gui->lineInformationWidget();
    if (!kept) {
        QVERIFY2(!rowAtLine().isValid(), "the new tree still holds the row");
        QVERIFY(!view->currentIndex().isValid());
        QCOMPARE(framedLine(gui), QString());
        QCOMPARE(panel->windowTitle(), QStringLiteral("Time spent on selected lines"));
        return;
    }
    QCOMPARE(rowName(view->currentIndex().siblingAtColumn(0)), chosenName);
    const QModelIndexList selected = view->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first(), view->currentIndex().siblingAtColumn(0));
    const QString fault = rowOutOfSight(view);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(framedLine(gui), chosenLine);
    const QString panelShows = panelFault(gui, chosenLine, cpuLineShares(selection), gpuLineShares(selection));
    QVERIFY2(panelShows.isEmpty(), qPrintable(panelShows));
}

// The code viewer opens slow on its line 41, centred; the window then
// changes its size, as a window system resizes a window shown again after
// the jump (a tool switched back to, a maximised window laid out late):
// the line stays centred in the smaller and in the larger viewer. Once the
// user has scrolled, a resize leaves the lines where the user put them.
void TestExampleWindow::theChosenLineStaysInViewAsTheViewerResizes()
{
    using namespace ExampleWindow;
    const QSize screen(1600, 1000);
    const ScreenOfSize shown(screen);
    QVERIFY(shown.holds(screen));
    OrqMainGUI *gui = open(QStringLiteral("examples/slow.orq"));
    QVERIFY(gui);
    MainWindow *window = MainWindow::instance();
    auto *editor = qobject_cast<OrqCodeEditor *>(gui->editorManager()->getActiveEditor());
    QVERIFY(editor);
    QCOMPARE(framedLine(gui), QStringLiteral("slow.f90:41"));
    CodeEditorBaseWidget *text = editor->textWidget();
    QWidget *viewport = text->viewport();
    // How far the chosen line's middle lies from the viewer's, in lines.
    const auto offCentre = [text, viewport] {
        const QRect line = text->cursorRect();
        return double(line.center().y() - viewport->height() / 2) / qMax(1, line.height());
    };
    const auto resized = [window, viewport](int height) {
        const int before = viewport->height();
        window->resize(window->width(), height);
        return waitUntil([viewport, before] { return viewport->height() != before; });
    };
    const auto centred = [&](const char *when) {
        QCoreApplication::processEvents();
        const double off = offCentre();
        return qAbs(off) <= 1 ? QString()
                              : QStringLiteral("%1: line 41 lies %2 lines from the middle of %3 pixels")
                                    .arg(QLatin1String(when))
                                    .arg(off, 0, 'f', 1)
                                    .arg(viewport->height());
    };
    QString fault = centred("at the open");
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(resized(screen.height()));
    fault = centred("grown");
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const int tall = viewport->height();
    QVERIFY(resized(screen.height() * 6 / 10));
    QVERIFY2(viewport->height() < tall * 2 / 3, "the viewer did not shrink");
    fault = centred("shrunk");
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(resized(screen.height()));
    fault = centred("grown again");
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    QWheelEvent wheel(QPointF(viewport->rect().center()), QPointF(viewport->mapToGlobal(viewport->rect().center())),
                      QPoint(), QPoint(0, -3 * 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    const int centredTop = text->verticalScrollBar()->value();
    QApplication::sendEvent(viewport, &wheel);
    const int top = text->verticalScrollBar()->value();
    QVERIFY(top != centredTop);
    QVERIFY(resized(screen.height() * 6 / 10));
    QCoreApplication::processEvents();
    QCOMPARE(text->verticalScrollBar()->value(), top);
}

void TestExampleWindow::screens()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("laptop") << QSize(1280, 800);
    QTest::newRow("wide desktop") << QSize(1600, 1000);
}

OrqMainGUI *TestExampleWindow::openOnScreen(const QString &example, const QSize &screen)
{
    OrqMainGUI *gui = open(example);
    if (!gui)
        return nullptr;
    MainWindow *window = MainWindow::instance();
    window->resize(screen);
    // The keyboard's window, as the user's click makes it.
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return nullptr;
    const QList<QAction *> folds = gui->editorManager()->foldActions();
    if (folds.size() < 2 || !folds.at(1)->isEnabled())
        return nullptr;
    folds.at(1)->trigger();
    return gui;
}

// Lines chosen together in the code viewer: the line panel counts each
// sample with a frame on them once, however many of its frames lie there
// (a parallel region and its loop body, a function and the lines it calls),
// as the stacks hold it; one line keeps its figures.
void TestExampleWindow::chosenLinesCountEachSampleOnce_data()
{
    QTest::addColumn<QString>("example");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QSize>("screen");
    const QSize laptop(1280, 800);
    const QSize wide(1600, 1000);
    const char *const python = "orq/frontend/screenshots/python_profiling.orq";
    const char *const wave = "orq/frontend/screenshots/wave_openmp.orq";
    QTest::newRow("python main, laptop") << python << 29 << 36 << laptop;
    QTest::newRow("python series to main, wide desktop") << python << 18 << 36 << wide;
    QTest::newRow("python main's sort, one line, laptop") << python << 32 << 32 << laptop;
    QTest::newRow("wave while loop, wide desktop") << wave << 205 << 220 << wide;
    QTest::newRow("wave parallel loop, one line, wide desktop") << wave << 210 << 210 << wide;
    QTest::newRow("slow whole program, laptop") << "examples/slow.orq" << 1 << 119 << laptop;
}

void TestExampleWindow::chosenLinesCountEachSampleOnce()
{
    using namespace ExampleWindow;
    QFETCH(QString, example);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QSize, screen);
    const ScreenOfSize shown(screen);
    QVERIFY(shown.holds(screen));
    OrqMainGUI *gui = openOnScreen(example, screen);
    QVERIFY(gui);
    CodeEditorBaseWidget *text = viewerText(gui);
    QVERIFY(text);
    QTextDocument *document = text->document();
    QVERIFY(document->blockCount() >= last);
    // As a drag over the lines leaves the viewer's selection.
    QTextCursor lines(document->findBlockByNumber(first - 1));
    lines.setPosition(document->findBlockByNumber(last - 1).position(), QTextCursor::KeepAnchor);
    text->setTextCursor(lines);
    QCoreApplication::processEvents();
    const QString fault = rangeFault(gui, first, last);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// View > Fold all folds the body of wave's run (line 198 on): its line-cost
// cell, and the line panel once the folded line is clicked, give the
// block's time with each sample once.
void TestExampleWindow::aFoldedBlockCountsEachSampleOnce()
{
    using namespace ExampleWindow;
    QFETCH(QSize, screen);
    const ScreenOfSize shown(screen);
    QVERIFY(shown.holds(screen));
    OrqMainGUI *gui = openOnScreen(QStringLiteral("orq/frontend/screenshots/wave_openmp.orq"), screen);
    QVERIFY(gui);
    CodeEditorBaseWidget *text = viewerText(gui);
    QVERIFY(text);
    gui->editorManager()->foldActions().at(0)->trigger();
    const int line = 198;
    QVERIFY(text->isFolded(line));
    const QList<QModelIndex> cells = text->annotationIndexes(OrqCodeEditor::TimeGlyphColumn, line);
    QVERIFY(cells.size() > 1);
    const int last = cells.last().row();
    // The cell's tool tip: the time the block calls and the time it executes.
    const QString tip = text->annotationToolTip(OrqCodeEditor::TimeGlyphColumn, line);
    static const QRegularExpression share(QStringLiteral("<strong>([0-9.]+)</strong>% of [a-z ]+ (in functions "
                                                         "called from|executing instructions in) this block"));
    double cellShare = 0;
    for (auto match = share.globalMatch(tip); match.hasNext();)
        cellShare += match.next().captured(1).toDouble();
    const ProfilerDataSelection *selection = gui->selection();
    const int scope = int(selection->dataScope());
    const Item *root = selection->psvRootItem();
    const StackShares::RangeTime stacks(
        root, scope,
        [](const Item *node) { return QFileInfo(node->position().file.filePath()).fileName() == "wave_openmp.c"; },
        line, last);
    const double wanted = stacks.total * 100 / double(qMax<qint64>(1, root->expectedSamples(scope)));
    QVERIFY2(wanted > 50, qPrintable(QString::number(wanted)));
    QVERIFY2(qAbs(cellShare - wanted) < 0.02, qPrintable(QStringLiteral("the cell holds %1% where the stacks hold "
                                                                        "%2%: %3")
                                                             .arg(cellShare)
                                                             .arg(wanted)
                                                             .arg(tip)));

    const QRect folded = text->cursorRect(QTextCursor(text->document()->findBlockByNumber(line - 1)));
    QVERIFY(text->viewport()->rect().contains(folded.center()));
    QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::NoModifier, folded.center());
    QCoreApplication::processEvents();
    const QString fault = rangeFault(gui, line, last);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// Ctrl+A selects in the widget that has the keyboard: on a stack view it
// leaves the code viewer's text, the framed line and the line panel as
// they were; in the code viewer it selects the whole file, whose figures
// the panel then gives with each sample once.
void TestExampleWindow::selectAllActsWhereTheKeyboardIs()
{
    using namespace ExampleWindow;
    QFETCH(QSize, screen);
    const ScreenOfSize shown(screen);
    QVERIFY(shown.holds(screen));
    OrqMainGUI *gui = openOnScreen(QStringLiteral("examples/slow.orq"), screen);
    QVERIFY(gui);
    CodeEditorBaseWidget *text = viewerText(gui);
    QVERIFY(text);
    OrqParallelStackView *view = gui->mainThreadOnlyPSV();
    QVERIFY(view->isVisible());
    const QModelIndex row = view->model()->index(0, OrqParallelStackViewModel::SourceColumn);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(row).center());
    QVERIFY(view->hasFocus());
    const QString framed = framedLine(gui);
    QVERIFY(!framed.isEmpty());
    LineInformationWidget *panel = gui->lineInformationWidget();
    const QString title = panel->windowTitle();
    const QString breakdown = panel->breakdownModel()->title();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QVERIFY2(!text->textCursor().hasSelection(), qPrintable(text->textCursor().selectedText().left(80)));
    QCOMPARE(framedLine(gui), framed);
    QCOMPARE(panel->windowTitle(), title);
    QCOMPARE(panel->breakdownModel()->title(), breakdown);
    QCOMPARE(view->selectionModel()->selectedRows().size(), 1);

    QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::NoModifier, text->viewport()->rect().center());
    QVERIFY(text->hasFocus());
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QVERIFY(text->textCursor().hasSelection());
    const QString fault = rangeFault(gui, 1, text->document()->blockCount());
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// A reader on main.c's line 7 that the environment's list counts as I/O,
// which claims its callees' time, calls a helper on line 8: the two lines
// chosen together hold the reader's 75% once, executing, and with main's
// call on line 9 (Ctrl+A in the viewer, and main's folded body) the whole
// run, the reader's time main's call. The folded cell's tool tip splits
// the same way.
void TestExampleWindow::aClaimingFrameHoldsTheLinesBelowItOnce()
{
    using namespace ExampleWindow;
    QFETCH(QSize, screen);
    const ScreenOfSize shown(screen);
    QVERIFY(shown.holds(screen));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(TestProfiles::writeSources(dir.path()));
    QString error;
    const std::unique_ptr<ProfilerData> profile =
        LinesProfile::gather(dir.path(), true, &error, QString(), LinesProfile::readerTree);
    QVERIFY2(profile, qPrintable(error));
    const QString path = dir.filePath(QStringLiteral("reader.orq"));
    QVERIFY(profile->writeToFile(path));
    OrqMainGUI *gui = openOnScreen(path, screen);
    QVERIFY(gui);
    CodeEditorBaseWidget *text = viewerText(gui);
    QVERIFY(text);
    QCOMPARE(QFileInfo(gui->editorManager()->getActiveEditor()->getDebugPath()).fileName(), QStringLiteral("main.c"));
    LineInformationWidget *panel = gui->lineInformationWidget();
    const auto panelShows = [panel] {
        QStringList shown{panel->breakdownModel()->title()};
        for (int row = 0; row < panel->breakdownModel()->rowCount(); ++row)
            shown << panel->breakdownModel()->index(row, 1).data().toString();
        return shown;
    };
    QTextDocument *document = text->document();
    // As a drag over the lines leaves the viewer's selection.
    QTextCursor lines(document->findBlockByNumber(7 - 1));
    lines.setPosition(document->findBlockByNumber(8 - 1).position(), QTextCursor::KeepAnchor);
    text->setTextCursor(lines);
    QCoreApplication::processEvents();
    QCOMPARE(panelShows(), (QStringList{"Breakdown of the 75.0% time spent on these lines:", "100.0%", "0.0%"}));
    QString fault = rangeFault(gui, 7, 8);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QVERIFY(text->textCursor().hasSelection());
    QCOMPARE(panelShows(), (QStringList{"Breakdown of the 100.0% time spent on these lines:", "75.0%", "25.0%"}));
    fault = rangeFault(gui, 1, document->blockCount());
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    gui->editorManager()->foldActions().at(0)->trigger();
    const int body = 6;
    QVERIFY(text->isFolded(body));
    QVERIFY(!document->findBlockByNumber(7 - 1).isVisible());
    const QString tip = text->annotationToolTip(OrqCodeEditor::TimeGlyphColumn, body);
    for (const char *share : {"<strong>25.00</strong>% of total time in functions called from this block",
                              "<strong>75.00</strong>% of total time executing instructions in this block",
                              "<strong>75.00</strong></font>% of the total time was in I/O read calls"})
        QVERIFY2(tip.contains(QLatin1String(share)), qPrintable(tip));
}


// The line panel says what it explains. The code viewer opens slow.orq on
// its hottest line, which the user then clicks in the viewer; a range of
// sample windows in which that line has no samples leaves the panel on the
// line with "No time was measured on this line." under its title, where it
// showed its own title over an empty body (the stack row chosen at the open
// was gone); File > Close All Source Files, or the tab's close button of
// the one file open, leaves no line chosen: the panel's own title and
// nothing of the closed file's line.
void TestExampleWindow::theLinePanelSaysWhatItExplains_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("road");
    for (const QSize &screen : {QSize(1280, 800), QSize(1600, 1000)}) {
        const QByteArray size = QByteArray::number(screen.width()) + 'x' + QByteArray::number(screen.height());
        for (const char *road : {"a range without the line's samples", "Close All Source Files", "the tab's close button"})
            QTest::newRow((QByteArray(road) + ", " + size).constData()) << screen << QString::fromLatin1(road);
    }
}

void TestExampleWindow::theLinePanelSaysWhatItExplains()
{
    using namespace ExampleWindow;
    QFETCH(QSize, screen);
    QFETCH(QString, road);
    const ScreenOfSize shown(screen);
    QVERIFY(shown.holds(screen));
    OrqMainGUI *gui = openOnScreen(QStringLiteral("examples/slow.orq"), screen);
    QVERIFY(gui);
    CodeEditor *editor = gui->editorManager()->getActiveEditor();
    QVERIFY(editor);
    LineInformationWidget *panel = gui->lineInformationWidget();
    const int line = editor->currentLine();
    QCOMPARE(panel->windowTitle(), QStringLiteral("Time spent on line %1").arg(line));
    QVERIFY(!panelBody(panel).isEmpty());
    if (road != QLatin1String("a range without the line's samples")) {
        if (road == QLatin1String("Close All Source Files")) {
            gui->editorManager()->mCloseAllAction->trigger();
        } else {
            QTabBar *tabs = gui->editorManager()->activeViewer()->container()->tabBar();
            QCOMPARE(tabs->count(), 1);
            qobject_cast<QAbstractButton *>(tabs->tabButton(0, QTabBar::RightSide))->click();
        }
        // The closed page goes as the event loop deletes it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCOMPARE(gui->editorManager()->openEditors().size(), 0);
        QCOMPARE(panel->windowTitle(), QStringLiteral("Time spent on selected lines"));
        QCOMPARE(panelBody(panel), QStringList());
        return;
    }
    // The line clicked in the code viewer, as the user chooses it there.
    CodeEditorBaseWidget *text = editor->textWidget();
    for (int clicked : {line + 1, line})
        QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::NoModifier,
                          text->cursorRect(QTextCursor(text->document()->findBlockByNumber(clicked - 1))).center());
    QCOMPARE(editor->currentLine(), line);
    QCOMPARE(panel->windowTitle(), QStringLiteral("Time spent on line %1").arg(line));
    ProfilerDataSelection *selection = gui->selection();
    const QString file = editor->getDebugPath();
    const auto lineTime = [selection, file, line] {
        const FileProfileModel *model = selection->fileProfileModel(file);
        const FileProfileModel::LinesTime time = model ? model->cpuTime(line, line) : FileProfileModel::LinesTime();
        return time.executing + time.calling;
    };
    QVERIFY(lineTime() > 0);
    AbstractMetricViewGraph *graph = OrqGuiTesting::shownMetricGraph(gui->metricView());
    QVERIFY(graph);
    const int windows = selection->profilerData()->numSampleWindows();
    bool found = false;
    for (int first = 0; first + 1 < windows && !found; ++first) {
        QSignalSpy changed(selection, &ProfilerDataSelection::numSamplesChanged);
        OrqGuiTesting::drag(graph, first, first + 1);
        QVERIFY(waitForSignals(changed));
        QVERIFY(waitUntil([selection] { return selection->hasBackgroundTasksFinished(); }));
        QCoreApplication::processEvents();
        found = lineTime() == 0;
    }
    QVERIFY2(found, "no range of two windows without the line's samples");
    QCOMPARE(panel->windowTitle(), QStringLiteral("Time spent on line %1").arg(line));
    QCOMPARE(panelBody(panel), QStringList{QStringLiteral("No time was measured on this line.")});
}

// Edit > Revert to Saved Source File with two edited files open: slow.f90,
// scrolled down and edited on the line the cursor is on, and hello.c,
// opened with File > Open Source File and edited too. The question names
// the file it reverts, the active one; Apply reads it again from its file,
// and the cursor stays on the user's line with the same lines in view,
// where the viewer went to line 1. The other file keeps its edit.
void TestExampleWindow::revertToSavedNamesItsFileAndKeepsTheUsersLine()
{
    using namespace ExampleWindow;
    QFETCH(QSize, screen);
    const ScreenOfSize shown(screen);
    QVERIFY(shown.holds(screen));
    OrqMainGUI *gui = openOnScreen(QStringLiteral("examples/slow.orq"), screen);
    QVERIFY(gui);
    EditorManager *editors = gui->editorManager();
    CodeEditor *slow = editors->getActiveEditor();
    QVERIFY(slow && slow->fileName() == QLatin1String("slow.f90"));
    const QString hello = QDir(stageDirectory()).filePath(QStringLiteral("examples/hello.c"));
    whenModal<QFileDialog>([hello](QFileDialog *dialog) { answerFileDialog(dialog, hello); });
    editors->mOpenAction->trigger();
    CodeEditor *other = editors->getActiveEditor();
    QVERIFY(other && other != slow && other->getLocalPath() == hello);
    const auto typeAtTheEndOf = [](CodeEditor *editor, int line) {
        CodeEditorBaseWidget *text = editor->textWidget();
        editor->jumpTo(line, 0, false);
        text->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(text, Qt::Key_End);
        QTest::keyClick(text, Qt::Key_Q);
    };
    typeAtTheEndOf(other, 3);
    QVERIFY(other->isModified());
    editors->activeViewer()->showPage(slow);
    QCoreApplication::processEvents();
    QCOMPARE(editors->getActiveEditor(), slow);
    CodeEditorBaseWidget *text = slow->textWidget();
    const int line = 90;
    QVERIFY(text->document()->blockCount() > line);
    typeAtTheEndOf(slow, line);
    QVERIFY(slow->isModified());
    const int column = slow->getColumn();
    const int firstShown = text->verticalScrollBar()->value();
    QVERIFY(firstShown > 0);

    QStringList asked;
    whenModal<QMessageBox>([&asked](QMessageBox *box) {
        asked << box->windowTitle() << box->text();
        pressButton(box, QMessageBox::Apply);
    });
    editors->mRevertAction->trigger();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.at(0), QStringLiteral("Revert to Saved"));
    QVERIFY2(asked.at(1).contains(QLatin1String("All unsaved changes will be lost. Do you want to revert the file"))
                 && asked.at(1).contains(QLatin1String("slow.f90")) && !asked.at(1).contains(QLatin1String("hello.c")),
             qPrintable(asked.at(1)));
    QCoreApplication::processEvents();
    QVERIFY(!slow->isModified());
    QVERIFY(other->isModified());
    QCOMPARE(slow->currentLine(), line);
    QCOMPARE(slow->getColumn(), qMin(column, text->document()->findBlockByNumber(line - 1).length() - 1));
    QCOMPARE(text->verticalScrollBar()->value(), firstShown);
    // Taken back, so that the window closes without asking.
    other->textWidget()->document()->undo();
    QVERIFY(!other->isModified());
}

CORVETH_TEST_MAIN(TestExampleWindow)
#include "tst_examplewindow.moc"
