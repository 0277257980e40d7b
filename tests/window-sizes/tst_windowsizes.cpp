// Every window and dialog of both tools as it first opens, at the size its
// own code gives it, with the kind of contents it exists to show: nothing
// below its minimum size, no scroll bar that its contents do not need,
// table columns that fit their headers and first rows where the width
// allows, fields that show their texts from one end, no band of empty space
// and nothing under a dialog's buttons, and main windows that give the code
// view its room (windowfit.h says how each is judged). The same windows'
// visible, enabled buttons and actions each reach a receiver
// (windowreceivers.h).
//
// The windows are judged on a screen of 1280 x 960: the offscreen platform's
// 800 x 600 screen seen through a scale factor of 0.625, set before the
// application starts. A window may then open as large as a small desktop
// lets it, and a scroll bar it shows on that screen is one a user sees.
// The windows that grow with their contents, and the main window, are
// judged on a wide desktop (1600 x 1000) and a laptop's screen (1280 x 800)
// too: the screen's geometry is changed as a window system changes it, and
// the tool starts again on it. There, a table that exists to be read
// across (the message queues') shows all its columns without scrolling
// sideways.

#include "accesskeys.h"
#include "windowfit.h"
#include "windowreceivers.h"

#include "../gui-main/shellfixture.h"

#include "app/debuggertool.h"
#include "app/services.h"
#include "common/tasks/gui/backgroundtaskprogressdialog.h"
#include "config/argparser.h"
#include "config/buildconfigdialog.h"
#include "config/kyrconfig.h"
#include "config/optionsdialog.h"
#include "debugger/gui/arrays/arrayexpressioneditor.h"
#include "debugger/gui/arrays/graph/mdavisualise.h"
#include "debugger/gui/arrays/mdarrayviewer.h"
#include "debugger/gui/arrays/viewasvectordialog.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/breakpoints/values/simplebreakpoint.h"
#include "debugger/gui/breakpoints/views/addbreakpointdialog.h"
#include "debugger/gui/breakpoints/views/kyrbreakpointview.h"
#include "debugger/gui/control/attachdialog.h"
#include "debugger/gui/control/changeattachedprocesses.h"
#include "debugger/gui/control/coredialog.h"
#include "debugger/gui/control/executethreadsdialog.h"
#include "debugger/gui/control/processsync.h"
#include "debugger/gui/control/relabelranksdialog.h"
#include "debugger/gui/control/signaldispositiondialog.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/logbook/logbookcomparewindow.h"
#include "debugger/gui/logbook/logbookview.h"
#include "debugger/gui/logbook/logbookwidget.h"
#include "gui/logbookevent.h"
#include "debugger/gui/memory/memorydebugger.h"
#include "debugger/gui/memory/memorydebuggeroptions.h"
#include "debugger/gui/memory/memorystatistics.h"
#include "debugger/gui/memory/memoryusagedialog.h"
#include "debugger/gui/memory/pointerdetailsdialog.h"
#include "debugger/gui/memory/suppressiondialog.h"
#include "debugger/gui/messagequeues/gatherqueuedatadialog.h"
#include "debugger/gui/messagequeues/messagequeuedialog.h"
#include "debugger/gui/messagequeues/messagequeuetable.h"
#include "debugger/gui/processes/creategroupdialog.h"
#include "debugger/gui/processes/kyrprocessdetails.h"
#include "debugger/gui/screenshots/messagequeuescenedata.h"
#include "debugger/gui/screenshots/sweeplisting.h"
#include "debugger/gui/sessiondialogs/hostsdialog.h"
#include "debugger/gui/sessiondialogs/templatedialog.h"
#include "debugger/gui/simpleoutputview.h"
#include "debugger/gui/variables/addevaluatedialog.h"
#include "debugger/gui/variables/edittypedialog.h"
#include "debugger/gui/variables/editvaluedialog.h"
#include "debugger/gui/variables/kyrcpcwidget.h"
#include "debugger/model/modelbreakpointlink.h"
#include "gui/featuredockwidget.h"
#include "gui/jobsubmitteddialog.h"
#include "gui/maingui.h"
#include "gui/mainwindow.h"
#include "gui/morphable.h"
#include "gui/morvanetoolwithlogic.h"
#include "gui/projectfiles/findfileorfunction.h"
#include "gui/projectfiles/internaldirsdialog.h"
#include "gui/projectfiles/sourcedirectoryselector.h"
#include "gui/shareddirectorydialog.h"
#include "gui/shutdownprogressdialog.h"
#include "gui/sourceviews/disassemblyactor.h"
#include "gui/sourceviews/disassemblywindow.h"
#include "gui/sourceviews/findinfilesdialog.h"
#include "gui/sourceviews/gotoline.h"
#include "gui/startupprogressdialog.h"
#include "gui/windowgrowth.h"
#include "gui/vcs/commitdialog.h"
#include "gui/sourceviews/editormanager.h"
#include "libs/util-gui/detailsbutton.h"
#include "libs/util-gui/detailswidget.h"
#include "libs/util-gui/mdatable.h"
#include "libs/util-gui/remotefiledialog.h"
#include "libs/util-gui/stringlisteditdialog.h"
#include "portal/portal.h"
#include "profiler/cpumetrics/cpumetricconfigdialog.h"
#include "profiler/gui/graphs/metricview.h"
#include "profiler/gui/orqfilemenu.h"
#include "profiler/gui/orqmaingui.h"
#include "profiler/gui/profilertool.h"
#include "profiler/gui/stacks/orqparallelstackview.h"
#include "profiler/gui/widgets/processesandcoresdialog.h"
#include "protocol/replies/arrayexpression.h"
#include "protocol/replies/pointerdetailsresponse.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/stackresponse.h"
#include "remote/connectingtoremotehostdialog.h"
#include "remote/remoteconnectionsdialog.h"
#include "gui/welcomepage.h"
#include "libs/util-gui/terminalwidget.h"
#include "libs/util/gzipstream.h"
#include "remote/autoterminalwidget.h"
#include "common/productpaths.h"
#include "remote/remotelaunchoptions.h"
#include "remote/testremotelaunchdialog.h"
#include "remote/values/remotelaunchsettings.h"
#include "testmain.h"
#include "modalanswers.h"
#include "screensize.h"
#include "testsupport.h"

#include <QAction>
#include <QScopeGuard>
#include <QTcpServer>
#include <QStyleOptionFrame>
#include <QStyle>
#include <QPushButton>
#include <QListView>
#include <QLineEdit>
#include <QLabel>
#include <QDialogButtonBox>
#include <QComboBox>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolBar>
#include <QTreeWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <functional>
#include <memory>
#include <vector>

using namespace TestSupport;

namespace {

// The profiler's rows run before and after it opened an example profile
// from its command line.
enum class Tool { Debugger, Profiler, ProfilerExploring };

// A window to judge: made for the row, or one the main GUI keeps.
struct Opened
{
    QPointer<QWidget> window;
    std::unique_ptr<QWidget> owned;
};

Opened keep(QWidget *window)
{
    return {window, nullptr};
}

Opened own(QWidget *window)
{
    return {window, std::unique_ptr<QWidget>(window)};
}

using Opener = std::function<Opened(MainGUI *)>;

// The screen most rows are judged on, and the two desktops the windows
// that grow with their contents are also judged on.
constexpr QSize smallDesktop(1280, 960);
constexpr QSize wideDesktop(1600, 1000);
constexpr QSize laptop(1280, 800);

struct Row
{
    const char *name;
    Tool tool;
    Opener open;
    QSize screen = smallDesktop;
    // A table of the window (its object name) that shows all its columns
    // across the window's width, without scrolling sideways.
    const char *fitsAcross = nullptr;
};

// The table named, where it scrolls sideways.
QStringList scrollsAcross(QWidget *window, const char *table)
{
    if (!table)
        return {};
    auto *view = window->findChild<QTableView *>(QLatin1String(table));
    if (!view)
        return {QStringLiteral("no table %1").arg(QLatin1String(table))};
    const int columns = view->horizontalHeader()->length();
    if (!view->horizontalScrollBar()->isVisibleTo(window) && columns <= view->viewport()->width() + WindowFit::slack)
        return {};
    return {QStringLiteral("%1 scrolls sideways: its columns take %2 px of %3")
                .arg(WindowFit::pathOf(view, window))
                .arg(columns)
                .arg(view->viewport()->width())};
}


QWidget *mainWindow()
{
    return MainWindow::instance();
}

// A data row for the wide desktop and one for the laptop's screen.
void addDesktopRows()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("wide desktop") << wideDesktop;
    QTest::newRow("laptop") << laptop;
}

// Lets the window lay itself out: the layout requests its first show
// posts, and those its widgets' changed texts post in turn.
void settle()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Shows the window, as its opener does, before what it then receives.
template<typename T>
T *shown(T *window)
{
    window->show();
    settle();
    return window;
}

QString example(const char *name)
{
    return stageDirectory() + QStringLiteral("/examples/") + QLatin1String(name);
}

// --- Windows with contents ----------------------------------------------------

// The array viewer after evaluating a 12 x 12 slice of "tables[$i][$j]",
// filled as its actor fills it.
Opened arrayViewer(MainGUI *)
{
    auto *viewer = shown(new MDArrayViewer(mainWindow(), "mdaViewer"));
    constexpr int size = 12;
    viewer->editor()->setArrayExpression(ArrayExpression(QStringLiteral("tables[$i][$j]"),
                                                         {QStringLiteral("i"), QStringLiteral("j")}, 0, {0, 0},
                                                         {size - 1, size - 1}, {0, 1}, false, {}, {}, QString(),
                                                         QString()));
    MDATable *table = viewer->table();
    table->setLeftHeaderLines(1);
    table->setTopHeaderLines(1);
    table->setNumCols(size);
    table->setNumRows(size);
    table->setLeftHeaderLineNameAndBounds(0, QStringLiteral("i"), 0, size - 1);
    table->setTopHeaderLineNameAndBounds(0, QStringLiteral("j"), 0, size - 1);
    table->showColumns(0, size - 1);
    table->showRows(0, size - 1);
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size; ++j)
            table->setText(i, j, QString::number((i + 1) * (j + 1)));
    }
    table->adjustColumnWidth();
    viewer->setDataComplete(true);
    return own(viewer);
}

// The message queues of a 512-process job: seven communicators and twelve
// pending receives, gathered once the window is open.
Opened messageQueues(MainGUI *)
{
    auto *dialog = shown(new MessageQueueDialog(mainWindow()));
    dialog->updateView(MessageQueueSceneData::communicators(), MessageQueueSceneData::communicatorMembers(),
                       MessageQueueSceneData::messages());
    return own(dialog);
}

// The same, the table sorted by a column of numbers with a long title.
Opened messageQueuesSortedByRank(MainGUI *gui)
{
    Opened opened = messageQueues(gui);
    if (auto *dialog = qobject_cast<MessageQueueDialog *>(opened.window.data()))
        dialog->sortTableByColumn(MessageQueueTable::ActualGlobalRankColumn);
    return opened;
}

// The attach dialog on its list of all processes, as a scan that found no
// job leaves it.
Opened attachProcesses(MainGUI *gui)
{
    AttachDialog *dialog = static_cast<KyrMainGUI *>(gui)->attachDialog();
    shown(dialog);
    if (auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("mTabWidget")))
        tabs->setCurrentIndex(1);
    return keep(dialog);
}

// The disassembly of a function of 208 instructions, received once the
// window is open.
Opened disassemblyListing(MainGUI *)
{
    auto *window = shown(new DisassemblyWindow(new DisassemblyActor(mainWindow()), mainWindow()));
    window->symbolChanged(QStringLiteral("sweep1d"));
    window->disassembly(SweepListing::instructions());
    return own(window);
}

// One configured connection through a gateway: its host names are long,
// its entry shows the name and the installation folder.
Opened remoteConnectionsWithEntry(MainGUI *)
{
    RemoteLaunchSettings entry;
    entry.connectionName = QStringLiteral("login via gateway");
    entry.hostName = QStringLiteral("gateway.example.com:2022 login.cluster.example.com");
    entry.installDirectory = QStringLiteral("/opt/tavik/corveth");
    KyrConfig::instance()->setRemoteLaunchSettings({entry});
    return own(new RemoteConnectionsDialog(mainWindow()));
}

// The key the message-queue window opens beside itself.
Opened diagramKey(MainGUI *)
{
    auto queues = std::make_unique<MessageQueueDialog>(mainWindow());
    const QList<QDialog *> before = queues->findChildren<QDialog *>(QString(), Qt::FindDirectChildrenOnly);
    queues->showDiagramKeyDialog();
    for (QDialog *child : queues->findChildren<QDialog *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!before.contains(child)) {
            child->setParent(mainWindow(), child->windowFlags());
            return own(child);
        }
    }
    return {};
}

// --- Dialogs with contents -----------------------------------------------------------

// A stack of frames in main.c, innermost first.
std::unique_ptr<StackResponse> stackOf(std::initializer_list<std::pair<const char *, int>> frames)
{
    auto stack = std::make_unique<StackResponse>();
    for (const auto &frame : frames) {
        auto *position = new PositionResponse(QStringLiteral("main.c"), frame.second, QString::fromLatin1(frame.first));
        stack->addFrame(position->description(), position);
    }
    return stack;
}

Opened pointerDetails(MainGUI *)
{
    auto *dialog = new PointerDetailsDialog(mainWindow());
    PointerDetailsResponse response;
    response.setDetails(QStringLiteral("global_string"), PointerHeap, 10,
                        stackOf({{"func2", 59}, {"func1", 70}, {"main", 152}}),
                        stackOf({{"func3", 29}, {"func1", 86}, {"main", 152}}), 0, QString());
    response.setCommand(QStringLiteral("get pointer details"));
    dialog->responseReceived(nullptr, &response);
    return own(dialog);
}

Opened signalDispositions(MainGUI *)
{
    auto *dialog = new SignalDispositionDialog(mainWindow());
    dialog->setDispositions(KyrConfig::instance()->signalDispositions());
    return own(dialog);
}

Opened editType(MainGUI *)
{
    auto *dialog = new EditTypeDialog(mainWindow());
    dialog->setVariableText(QStringLiteral("arr"));
    dialog->setOriginalType(QStringLiteral("integer arr(kind=4)(10,*)"));
    dialog->setNewType(QStringLiteral("integer arr(kind=4)(10,10)"));
    dialog->setLanguage(3);
    dialog->setDeclarationStyle(true);
    return own(dialog);
}

// The parameters of a queue template with five fields of four kinds.
Opened queueParameters(MainGUI *)
{
    const QString path = QDir::home().filePath(QStringLiteral("pbs.qtf"));
    writeFile(path, "#!/bin/sh\n"
                    "# NAME_TAG: {label = Job name, default=hello, description=The name the queue shows}\n"
                    "# QUEUE_TAG: {type=select, label=Queue, options=short|long|debug, default=short}\n"
                    "# NODES_TAG: {type=integer, label=Nodes, min=1, max=64, default=4, suffix= nodes}\n"
                    "# WALL_TAG: {label = Wall clock limit, default=00:30:00}\n"
                    "# EXCLUSIVE_TAG: {type=check, label=Whole nodes, checked=yes, unchecked=no, default=yes}\n"
                    "#PBS -N NAME_TAG -q QUEUE_TAG -l nodes=NODES_TAG,walltime=WALL_TAG\n"
                    "mpirun AUTO_MPI_ARGUMENTS_TAG PROGRAM_TAG\n");
    auto *dialog = new TemplateDialog(mainWindow());
    dialog->loadTemplate(path);
    return own(dialog);
}

Opened processesAndCores(MainGUI *)
{
    auto *dialog = new ProcessesAndCoresDialog(mainWindow());
    dialog->setProgramName(QStringLiteral("wave_openmp"));
    dialog->setNumProcesses(256);
    dialog->setNumNodes(16);
    dialog->setCoresPerProcess(4);
    dialog->setMaxCoresPerProcess(4);
    dialog->setRecordedCoresPerProcess(4.0);
    dialog->setConfiguredCoresPerProcess(4);
    dialog->setCoresPerNode(4, 4);
    return own(dialog);
}

// The options dialog made as small as it lets the user make it, on the
// page of the queue commands, one of them long.
Opened optionsAtMinimum(MainGUI *gui)
{
    KyrConfig::instance()->setQueueSubmitCommand(
        QStringLiteral("mpirun AUTO_MPI_ARGUMENTS_TAG KYR_DEBUGGER_TAG KYR_DEBUGGER_ARGUMENTS PROGRAM_ARGUMENTS_TAG"));
    OptionsDialog *dialog = gui->optionsDialog();
    dialog->setCurrentValues();
    // Shown, the dialog offers the pages the local host supports; a
    // cluster's host supports this one too.
    shown(dialog)->setPageVisible(OptionsDialog::JobSubmissionPage, true);
    dialog->selectPageIndex(OptionsDialog::JobSubmissionPage);
    dialog->resize(dialog->minimumSize());
    return keep(dialog);
}

// The run dialog once the user opened its MPI section.
Opened runWithMpiOpen(MainGUI *gui)
{
    QDialog *dialog = shown(gui->runDialog());
    auto *mpi = dialog->findChild<DetailsWidget *>(QStringLiteral("mpiDetailsWidget"));
    if (!mpi)
        return {};
    mpi->setChecked(true);
    mpi->setState(DetailsWidget::Expanded);
    return keep(dialog);
}

// The run dialog with these sections open, each checked on where it has a
// box to check.
Opened runWithSectionsOpen(MainGUI *gui, std::initializer_list<const char *> sections)
{
    QDialog *dialog = shown(gui->runDialog());
    for (const char *name : sections) {
        auto *section = dialog->findChild<DetailsWidget *>(QLatin1String(name));
        if (!section)
            return {};
        section->setChecked(true);
        section->setState(DetailsWidget::Expanded);
    }
    settle();
    return keep(dialog);
}

// The run dialog once the user has ticked these boxes (a section's own box,
// or a box inside an open section), each with a click, as a user ticks them.
Opened runWithBoxesTicked(MainGUI *gui, std::initializer_list<const char *> boxes)
{
    QDialog *dialog = shown(gui->runDialog());
    for (const char *name : boxes) {
        QCheckBox *box = dialog->findChild<QCheckBox *>(QLatin1String(name));
        if (!box) {
            auto *section = dialog->findChild<DetailsWidget *>(QLatin1String(name));
            box = section ? section->findChild<QCheckBox *>() : nullptr;
        }
        if (!box || !box->isVisible())
            return {};
        box->click();
        settle();
    }
    return keep(dialog);
}

Opened runWithCuda(MainGUI *gui)
{
    return runWithBoxesTicked(gui, {"cudaDetailsWidget"});
}

Opened runWithCudaTrackingAllocations(MainGUI *gui)
{
    return runWithBoxesTicked(gui, {"cudaDetailsWidget", "cudaTrackAllocsCheckBox"});
}

Opened runWithMemoryDebugging(MainGUI *gui)
{
    return runWithBoxesTicked(gui, {"memoryDebuggingDetailsWidget"});
}

// The run dialog after the user opened its Environment section and closed
// it again, then closed the dialog and opened it once more.
Opened runAfterASectionOpenedAndClosed(MainGUI *gui)
{
    QDialog *dialog = shown(gui->runDialog());
    auto *environment = dialog->findChild<DetailsWidget *>(QStringLiteral("environmentDetailsWidget"));
    if (!environment)
        return {};
    environment->setState(DetailsWidget::Expanded);
    settle();
    environment->setState(DetailsWidget::Collapsed);
    settle();
    dialog->hide();
    settle();
    return keep(dialog);
}

// The run dialog in manual-launch mode, once the user has opened it in run
// mode with its sections open.
Opened manualLaunchAfterARun(MainGUI *gui)
{
    runWithSectionsOpen(gui, {"mpiDetailsWidget", "openmpDetailsWidget", "environmentDetailsWidget"});
    gui->runDialog()->hide();
    settle();
    KyrConfig::instance()->setManualLaunchModeEnabled(true);
    QDialog *dialog = shown(gui->runDialog());
    return keep(dialog);
}

// The debugger's window during a session: the example's source in the code
// view and two breakpoints in the Breakpoints dock, raised.
Opened debuggerSession(MainGUI *base)
{
    auto *gui = static_cast<KyrMainGUI *>(base);
    gui->hideWelcomePage();
    const QString file = example("hello.c");
    gui->jumpTo(file, 141);
    ModelBreakpointLink::installForModel();
    BreakpointModel *model = BreakpointModel::instance();
    model->clear(true, true, 3);
    model->insertBreakpoint(Breakpoint::createBreakpoint(file, 133, QString(), QString(), QStringLiteral("process 0"),
                                                         0, false, true),
                            false);
    model->insertBreakpoint(Breakpoint::createBreakpoint(file, 148, QString(), QStringLiteral("my_rank == 3"),
                                                         QStringLiteral("All"), 0, false, true),
                            false);
    // Without processes no breakpoint applies to the focus: the table shows
    // them all, as its "Show all" entry does.
    if (!gui->breakpointView()->showsAll())
        gui->breakpointView()->toggleShowAll();
    gui->breakpointDock()->raise();
    return keep(gui->mainWindow());
}

// The comparison of two saved logbook pages, each loaded into its side as
// the side's Open Logbook loads it: the sides name their pages.
Opened logbookComparisonOfTwoPages(MainGUI *gui)
{
    auto *kyr = static_cast<KyrMainGUI *>(gui);
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/lb-XXXXXX"));
    const LogMessage started(LogMessage::Info, QStringLiteral("Startup complete."), QString());
    kyr->logbookView()->log(&started);
    LogbookCompareWindow *window = kyr->logbookCompareWindow();
    window->showRHSLogbook(true);
    for (const char *side : {"left", "right"}) {
        const QString page = folder.filePath(QStringLiteral("solver-run-12-%1.html").arg(QLatin1String(side)));
        kyr->logbookView()->exportHtml(page, false);
        if (qstrcmp(side, "left") == 0)
            window->loadLeft(page);
        else
            window->loadRight(page);
    }
    return keep(window);
}

// The Logbook View as Tools > Open Logbook opens it.
Opened logbookView(MainGUI *gui)
{
    auto *kyr = static_cast<KyrMainGUI *>(gui);
    kyr->openLogbookWindow();
    return keep(kyr->logbookCompareWindow());
}

Opened startPage(MainGUI *gui)
{
    gui->showWelcomePage();
    return keep(gui->mainWindow());
}

// --- The windows -----------------------------------------------------------------

const Row rows[] = {
    // The debugger's start page, its window during a session, and the
    // dialogs it keeps.
    {"debugger: start page", Tool::Debugger, startPage},
    {"debugger: main window", Tool::Debugger, debuggerSession},
    {"debugger: main window, wide desktop", Tool::Debugger, debuggerSession, wideDesktop},
    {"debugger: main window, laptop", Tool::Debugger, debuggerSession, laptop},
    {"debugger: run", Tool::Debugger, [](MainGUI *gui) { return keep(gui->runDialog()); }},
    {"debugger: run, MPI section open", Tool::Debugger, runWithMpiOpen},
    {"debugger: run, a section opened and closed", Tool::Debugger, runAfterASectionOpenedAndClosed},
    {"debugger: run, MPI, OpenMP and Environment open, laptop", Tool::Debugger,
     [](MainGUI *gui) {
         return runWithSectionsOpen(gui, {"mpiDetailsWidget", "openmpDetailsWidget", "environmentDetailsWidget"});
     },
     laptop},
    {"debugger: run, CUDA ticked, wide desktop", Tool::Debugger, runWithCuda, wideDesktop},
    {"debugger: run, CUDA ticked, laptop", Tool::Debugger, runWithCuda, laptop},
    {"debugger: run, CUDA tracking GPU allocations, wide desktop", Tool::Debugger, runWithCudaTrackingAllocations,
     wideDesktop},
    {"debugger: run, CUDA tracking GPU allocations, laptop", Tool::Debugger, runWithCudaTrackingAllocations, laptop},
    {"debugger: run, memory debugging ticked, wide desktop", Tool::Debugger, runWithMemoryDebugging, wideDesktop},
    {"debugger: run, memory debugging ticked, laptop", Tool::Debugger, runWithMemoryDebugging, laptop},
    {"debugger: manual launch after a run, wide desktop", Tool::Debugger, manualLaunchAfterARun, wideDesktop},
    {"debugger: manual launch after a run, laptop", Tool::Debugger, manualLaunchAfterARun, laptop},
    {"debugger: options", Tool::Debugger, [](MainGUI *gui) { return keep(gui->optionsDialog()); }},
    {"debugger: options at its minimum size", Tool::Debugger, optionsAtMinimum},
    {"debugger: attach", Tool::Debugger,
     [](MainGUI *gui) { return keep(static_cast<KyrMainGUI *>(gui)->attachDialog()); }},
    {"debugger: attach, list of all processes", Tool::Debugger, attachProcesses},
    {"debugger: core files", Tool::Debugger,
     [](MainGUI *gui) { return keep(static_cast<KyrMainGUI *>(gui)->coreDialog()); }},
    {"debugger: run to line", Tool::Debugger,
     [](MainGUI *gui) { return keep(static_cast<KyrMainGUI *>(gui)->runToLineDialog()); }},
    {"debugger: logbook comparison", Tool::Debugger,
     [](MainGUI *gui) { return keep(static_cast<KyrMainGUI *>(gui)->logbookCompareWindow()); }},
    {"debugger: logbook comparison of two pages", Tool::Debugger, logbookComparisonOfTwoPages},
    {"debugger: logbook comparison of two pages, wide desktop", Tool::Debugger, logbookComparisonOfTwoPages,
     wideDesktop},
    {"debugger: logbook comparison of two pages, laptop", Tool::Debugger, logbookComparisonOfTwoPages, laptop},
    {"debugger: logbook view, laptop", Tool::Debugger, logbookView, laptop},
    {"debugger: find in files", Tool::Debugger, [](MainGUI *gui) { return keep(gui->findInFilesDialog()); }},
    {"debugger: go to line", Tool::Debugger, [](MainGUI *gui) { return keep(gui->gotoLineDialog()); }},
    // Breakpoints, variables and arrays.
    {"debugger: add breakpoint", Tool::Debugger,
     [](MainGUI *gui) {
         auto *dialog =
             new AddBreakpointDialog(SimpleBreakpoint::BreakpointType, gui->projectFilesIndex(), mainWindow());
         dialog->setFileAndLine(example("hello.c"), 133);
         return own(dialog);
     }},
    {"debugger: add watchpoint", Tool::Debugger,
     [](MainGUI *gui) {
         return own(new AddBreakpointDialog(SimpleBreakpoint::WatchpointType, gui->projectFilesIndex(), mainWindow()));
     }},
    {"debugger: add tracepoint", Tool::Debugger,
     [](MainGUI *gui) {
         return own(new AddBreakpointDialog(SimpleBreakpoint::TracepointType, gui->projectFilesIndex(), mainWindow()));
     }},
    {"debugger: add evaluate", Tool::Debugger, [](MainGUI *) { return own(new AddEvaluateDialog(mainWindow())); }},
    {"debugger: edit type", Tool::Debugger, editType},
    {"debugger: edit value", Tool::Debugger,
     [](MainGUI *) {
         auto *dialog = new EditValueDialog(mainWindow());
         dialog->setExpression(QStringLiteral("message"));
         dialog->setValue(QStringLiteral("\"Greetings from process 1!\""));
         return own(dialog);
     }},
    {"debugger: cross-process comparison", Tool::Debugger,
     [](MainGUI *) { return own(new KyrCPCWidget(mainWindow())); }},
    {"debugger: array viewer", Tool::Debugger, arrayViewer},
    {"debugger: array graph", Tool::Debugger, [](MainGUI *) { return own(new MDAVisualise(mainWindow())); }},
    {"debugger: view as vector", Tool::Debugger,
     [](MainGUI *) {
         auto *dialog = new ViewAsVectorDialog(mainWindow());
         dialog->setElementCount(1000);
         return own(dialog);
     }},
    // Process control.
    {"debugger: change attached processes", Tool::Debugger,
     [](MainGUI *) { return own(new ChangeAttachedProcesses(mainWindow())); }},
    {"debugger: create group", Tool::Debugger,
     [](MainGUI *) {
         auto *dialog = new CreateGroupDialog(mainWindow(), QStringLiteral("createGroup"));
         dialog->setRanks(ProcessRankSet(QStringLiteral("0-3")), ProcessRankSet(QStringLiteral("0-511")));
         return own(dialog);
     }},
    {"debugger: stepping threads", Tool::Debugger,
     [](MainGUI *) { return own(new ExecuteThreadsDialog(mainWindow(), nullptr, 0, nullptr)); }},
    {"debugger: process details", Tool::Debugger,
     [](MainGUI *) { return own(new KyrProcessDetails(mainWindow(), "processDetails")); }},
    {"debugger: synchronise processes", Tool::Debugger,
     [](MainGUI *) { return own(new ProcessSync(mainWindow(), QStringLiteral("hello.c"), 141)); }},
    {"debugger: relabel ranks", Tool::Debugger,
     [](MainGUI *) { return own(new RelabelRanksDialog(QStringLiteral("my_rank"), mainWindow())); }},
    {"debugger: signal dispositions", Tool::Debugger, signalDispositions},
    {"debugger: signal dispositions, laptop", Tool::Debugger, signalDispositions, laptop},
    {"debugger: disassembly", Tool::Debugger,
     [](MainGUI *) { return own(new DisassemblyWindow(new DisassemblyActor(mainWindow()), mainWindow())); }},
    {"debugger: disassembly of a function", Tool::Debugger, disassemblyListing},
    {"debugger: output", Tool::Debugger, [](MainGUI *) { return own(new SimpleOutputView(mainWindow())); }},
    // Memory debugging and message queues.
    {"debugger: memory debugging options", Tool::Debugger,
     [](MainGUI *) {
         return own(new MemoryDebuggerOptions(ProcessRankSet(QStringLiteral("0-7")), mainWindow(), false, true));
     }},
    {"debugger: memory statistics", Tool::Debugger, [](MainGUI *) { return own(new MemoryStatistics(mainWindow())); }},
    {"debugger: memory usage", Tool::Debugger, [](MainGUI *) { return own(new MemoryUsageDialog(mainWindow())); }},
    {"debugger: pointer details", Tool::Debugger, pointerDetails},
    {"debugger: suppressions", Tool::Debugger, [](MainGUI *) { return own(new SuppressionDialog(0, mainWindow())); }},
    {"debugger: message queues", Tool::Debugger, messageQueues},
    {"debugger: message queues, wide desktop", Tool::Debugger, messageQueues, wideDesktop, "mTable"},
    {"debugger: message queues, laptop", Tool::Debugger, messageQueues, laptop, "mTable"},
    {"debugger: message queues sorted by a rank, laptop", Tool::Debugger, messageQueuesSortedByRank, laptop,
     "mTable"},
    {"debugger: message queue key", Tool::Debugger, diagramKey},
    {"debugger: gathering message queues", Tool::Debugger,
     [](MainGUI *) { return own(new GatherQueueDataDialog(mainWindow())); }},
    // Sessions: queues, hosts, start and end.
    {"debugger: queue parameters", Tool::Debugger, queueParameters},
    {"debugger: hosts", Tool::Debugger,
     [](MainGUI *) {
         auto *dialog = new HostsDialog(mainWindow());
         dialog->setHosts({{QStringLiteral("comp000"), true},
                           {QStringLiteral("comp001"), true},
                           {QStringLiteral("login.cluster.example.org"), false}});
         return own(dialog);
     }},
    {"debugger: job submitted", Tool::Debugger,
     [](MainGUI *) {
         auto *dialog = new JobSubmittedDialog(mainWindow());
         dialog->setJobId(QStringLiteral("4242.sched01"));
         return own(dialog);
     }},
    {"debugger: starting", Tool::Debugger,
     [](MainGUI *) { return own(new StartupProgressDialog(mainWindow(), QStringLiteral("hello"), 512)); }},
    {"debugger: ending", Tool::Debugger, [](MainGUI *) { return own(new ShutdownProgressDialog(mainWindow())); }},
    {"debugger: shared directory", Tool::Debugger,
     [](MainGUI *) { return own(new SharedDirectoryDialog(mainWindow())); }},
    {"debugger: background task", Tool::Debugger,
     [](MainGUI *) {
         auto *dialog = new BackgroundTaskProgressDialog(mainWindow());
         dialog->setName(QStringLiteral("Searching for source files"));
         return own(dialog);
     }},
    // Sources, project files and version control.
    {"debugger: find file or function", Tool::Debugger,
     [](MainGUI *gui) { return own(new FindFileOrFunction(gui->projectFilesIndex(), mainWindow())); }},
    {"debugger: internal directories", Tool::Debugger,
     [](MainGUI *gui) { return own(new InternalDirsDialog(gui->projectFilesIndex(), mainWindow())); }},
    {"debugger: source directories", Tool::Debugger,
     [](MainGUI *) { return own(new SourceDirectorySelector(mainWindow())); }},
    {"debugger: build command", Tool::Debugger, [](MainGUI *) { return own(new BuildConfigDialog(mainWindow())); }},
    {"debugger: commit", Tool::Debugger,
     [](MainGUI *) { return own(new CommitDialog(QStringLiteral("M hello.c\nA slow.f90"), mainWindow())); }},
    // Remote hosts and files.
    {"debugger: remote connections", Tool::Debugger,
     [](MainGUI *) { return own(new RemoteConnectionsDialog(mainWindow())); }},
    {"debugger: remote connections, one through a gateway", Tool::Debugger, remoteConnectionsWithEntry},
    {"debugger: remote launch settings", Tool::Debugger,
     [](MainGUI *) { return own(new RemoteLaunchOptions(mainWindow(), RemoteLaunchSettings())); }},
    {"debugger: remote launch test", Tool::Debugger,
     [](MainGUI *) { return own(new TestRemoteLaunchDialog(RemoteLaunchSettings(), mainWindow())); }},
    {"debugger: connecting", Tool::Debugger,
     [](MainGUI *) {
         return own(new ConnectingToRemoteHostDialog(QStringLiteral("login.cluster.example.org"), mainWindow()));
     }},
    {"debugger: remote file dialog", Tool::Debugger,
     [](MainGUI *) {
         return own(new RemoteFileDialog(mainWindow(), QStringLiteral("Choose Application"), QDir::homePath()));
     }},
    {"debugger: list editor", Tool::Debugger,
     [](MainGUI *) {
         return own(new StringListEditDialog({QStringLiteral("/home/user/src"), QStringLiteral("/opt/lib/include")},
                                             mainWindow()));
     }},
    // The profiler: its start page, its window exploring a profile, and its
    // dialogs.
    {"profiler: start page", Tool::Profiler, startPage},
    {"profiler: run", Tool::Profiler, [](MainGUI *gui) { return keep(gui->runDialog()); }},
    {"profiler: run, MPI section open", Tool::Profiler, runWithMpiOpen},
    {"profiler: options", Tool::Profiler, [](MainGUI *gui) { return keep(gui->optionsDialog()); }},
    {"profiler: options at its minimum size", Tool::Profiler, optionsAtMinimum},
    {"profiler: perf metrics", Tool::Profiler,
     [](MainGUI *) { return own(new CpuMetricConfigDialog(CpuMetricConfiguration(), mainWindow())); }},
    {"profiler: processes and cores", Tool::Profiler, processesAndCores},
    {"profiler: main window", Tool::ProfilerExploring, [](MainGUI *gui) { return keep(gui->mainWindow()); }},
    {"profiler: main window, wide desktop", Tool::ProfilerExploring,
     [](MainGUI *gui) { return keep(gui->mainWindow()); }, wideDesktop},
    {"profiler: main window, laptop", Tool::ProfilerExploring, [](MainGUI *gui) { return keep(gui->mainWindow()); },
     laptop},
};

// Faults the rows find that are not mended yet, each with what it is: the
// row, the start of the fault's line. None so far.
struct KnownFault
{
    const char *row;
    const char *fault;
    const char *what;
};

const std::vector<KnownFault> knownFaults = {};

// Controls that do nothing by design, with the reason: the row of the
// window, the control as deadControls names it. None so far: each control
// these windows show does something.
struct InertControl
{
    const char *row;
    const char *control;
    const char *reason;
};

const std::vector<InertControl> inertControls = {};


QStringList namedFor(const std::vector<InertControl> &table, const char *row)
{
    QStringList controls;
    for (const InertControl &control : table) {
        if (qstrcmp(control.row, row) == 0)
            controls << QLatin1String(control.control);
    }
    return controls;
}

// Configure Remote Connections from the debugger start page's
// "Configure..." entry: `first` in the dialog as it opens, then the
// first entry's Test from its editor, where `testTheEntry` meets the
// test's dialog; every dialog closed after.
void testTheFirstEntryFromTheStartPage(MainGUI *gui, const std::function<void(TestRemoteLaunchDialog *)> &testTheEntry,
                                       const std::function<void(RemoteConnectionsDialog *)> &first = {})
{
    whenModal<RemoteConnectionsDialog>([testTheEntry, first](RemoteConnectionsDialog *dialog) {
        if (first)
            first(dialog);
        whenModal<TestRemoteLaunchDialog>(testTheEntry);
        whenModal<RemoteLaunchOptions>([](RemoteLaunchOptions *editor) {
            namedChild<QPushButton>(editor, "testRemoteLaunchButton")->click();
            editor->reject();
        });
        dialog->findChild<QListView *>()->setCurrentIndex(dialog->findChild<QListView *>()->model()->index(0, 0));
        namedChild<QPushButton>(dialog, "editButton")->click();
        dialog->reject();
    });
    QComboBox *connections = gui->welcomePage()->form().connectedTo;
    connections->setCurrentIndex(connections->findText(QStringLiteral("Configure...")));
}

} // namespace

class TestWindowSizes : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ShellFixture::Home> m_home;
    MainGUI *m_gui = nullptr;
    Tool m_tool = Tool::Debugger;
    // The screen the tool started on: its windows take their sizes from it.
    QSize m_screen;

    void stopTool()
    {
        // A tool started again starts as a new run of the program does,
        // without the breakpoints of the window before.
        if (m_gui && BreakpointModel::instance())
            BreakpointModel::instance()->clear(true, true, 3);
        ShellFixture::stopTool();
        m_gui = nullptr;
    }

    // The debugger's window during a CUDA session, started with this saved
    // layout of its docks.
    QWidget *cudaSession(const QString &layout = QString())
    {
        MainGUI *gui = startTool(Tool::Debugger, layout);
        if (!gui)
            return nullptr;
        Morphable::setCudaDebugging(true);
        Morphable::morphNow();
        QWidget *window = debuggerSession(gui).window;
        if (window) {
            window->show();
            settle();
        }
        return window;
    }

    // The tab bar of the dock's tab group (a main window keeps each tab's
    // dock in its data).
    static QTabBar *tabBarHolding(QMainWindow *window, const QDockWidget *dock)
    {
        for (QTabBar *bar : window->findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly)) {
            for (int tab = 0; tab < bar->count(); ++tab) {
                if (bar->tabData(tab).value<quintptr>() == reinterpret_cast<quintptr>(dock))
                    return bar;
            }
        }
        return nullptr;
    }

    // A dock in view below the code view.
    static bool shownBelowTheCodeView(QMainWindow *window, QDockWidget *dock)
    {
        return window->dockWidgetArea(dock) == Qt::BottomDockWidgetArea && !dock->isHidden() && !dock->isFloating()
               && window->rect().intersects(dock->geometry());
    }

    // The tool's main GUI in the application window, as the program starts
    // it on a first start (or with this layout of its docks saved): for an
    // empty command line, or for the example profile once it is explored.
    MainGUI *startTool(Tool tool, const QString &layout = QString())
    {
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        if (m_gui && m_tool == tool && m_screen == screen)
            return m_gui;
        m_screen = screen;
        stopTool();
        m_home->config()->setWindowSize(QSize());
        m_home->config()->setDockWindows(layout);
        MorvaneToolWithLogic *descriptor = ProfilerTool::instance();
        if (tool == Tool::Debugger)
            descriptor = DebuggerTool::instance();
        if (!MorvaneTool::allTools().contains(descriptor))
            MorvaneTool::registerTool(descriptor);
        if (tool == Tool::ProfilerExploring) {
            MorvaneTool::setCurrent(descriptor);
            ArgParser::setInstance(descriptor->createArgParser({QStringLiteral("corveth"), example("slow.orq")}, 0));
            m_gui = MorvaneToolWithLogic::createCurrentMainGUI(ArgParser::instance());
        } else {
            m_gui = ShellFixture::startTool(descriptor);
        }
        m_tool = tool;
        if (!m_gui)
            return nullptr;
        MainWindow::instance()->show();
        if (auto *orq = qobject_cast<OrqMainGUI *>(m_gui)) {
            QSignalSpy exploring(orq, &OrqMainGUI::explorePhaseStarted);
            orq->setupStartupActions();
            if (tool == Tool::ProfilerExploring && !waitForSignals(exploring))
                return nullptr;
        }
        return m_gui;
    }

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<ShellFixture::Home>();
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1280, 960));
    }

    void cleanupTestCase()
    {
        stopTool();
        m_home->closeConfiguration();
    }

    // The explored profile's stacks below the code viewer show a tree, not
    // a few rows of it, on a laptop and on desktops: ten rows, or as many
    // rows of the font in use as a third of the window holds with the
    // stacks' tab bar, title and header.
    void theProfilersStacksShowAShareOfTheWindow_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("laptop") << QSize(1280, 800);
        QTest::newRow("desktop") << QSize(1600, 1000);
        QTest::newRow("tall desktop") << QSize(1920, 1200);
    }

    void theProfilersStacksShowAShareOfTheWindow()
    {
        QFETCH(QSize, screen);
        QVERIFY(useScreen(screen));
        MainGUI *gui = startTool(Tool::ProfilerExploring);
        QVERIFY(gui);
        settle();
        auto *view = MainWindow::instance()->findChild<OrqParallelStackView *>(
            QStringLiteral("mMainThreadOnlyPSVDockWidget_view"));
        QVERIFY(view);
        QVERIFY(view->isVisible());
        auto *dock = MainWindow::instance()->findChild<QDockWidget *>(
            QStringLiteral("mMainThreadOnlyPSVDockWidget"));
        QVERIFY(dock);
        // The tab bar of the docks tabbed with the stacks.
        int tabs = 0;
        for (const QTabBar *bar : MainWindow::instance()->findChildren<QTabBar *>()) {
            for (int i = 0; i < bar->count(); ++i) {
                if (bar->isVisible() && bar->tabText(i) == dock->windowTitle())
                    tabs = bar->height();
            }
        }
        QVERIFY(tabs > 0);
        const int taken = dock->height() + tabs;
        const int rowHeight = view->visualRect(view->model()->index(0, 0)).height();
        QVERIFY(rowHeight > 0);
        const int rows = view->viewport()->height() / rowHeight;
        const int third = MainWindow::instance()->height() / 3;
        const int fitting = (third - (taken - view->viewport()->height())) / rowHeight;
        QVERIFY2(rows >= qMin(10, fitting) && taken <= third,
                 qPrintable(QStringLiteral("%1 rows of %2 pixels in %3 of %4, where %5 fit in a third of %6")
                                .arg(rows)
                                .arg(rowHeight)
                                .arg(view->viewport()->height())
                                .arg(taken)
                                .arg(fitting)
                                .arg(MainWindow::instance()->height())));
        // The code viewer keeps what its file needs.
        QSplitter *codeViews = gui->editorManager()->codeViewSplitter();
        QVERIFY(codeViews->height() >= codeViews->minimumSizeHint().height());
    }

    void windowFitsAtItsOpeningSize_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(sizeof(rows) / sizeof(rows[0])); ++i)
            QTest::newRow(rows[i].name) << i;
    }

    void windowFitsAtItsOpeningSize()
    {
        QFETCH(int, row);
        // A window must open without a message box; one that comes is
        // answered, so that the row ends, and recorded.
        const ShellFixture::MessageBoxCatcher boxes;
        QVERIFY(useScreen(rows[row].screen));
        MainGUI *gui = startTool(rows[row].tool);
        QVERIFY(gui);
        Opened opened = rows[row].open(gui);
        QVERIFY(opened.window);
        opened.window->show();
        settle();
        const QStringList faults =
            WindowFit::faultsOf(opened.window) + scrollsAcross(opened.window, rows[row].fitsAcross);
        opened.window->hide();
        KyrConfig::instance()->setManualLaunchModeEnabled(false);
        QStringList known;
        for (const KnownFault &fault : knownFaults) {
            if (qstrcmp(fault.row, rows[row].name) == 0)
                known << QLatin1String(fault.fault);
        }
        QStringList unknown;
        for (const QString &fault : faults) {
            const bool isKnown = std::any_of(known.begin(), known.end(),
                                             [&](const QString &start) { return fault.startsWith(start); });
            if (!isKnown)
                unknown << fault;
            qWarning("%s%s", isKnown ? "known, not mended yet: " : "", qPrintable(fault));
        }
        QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("%1 faults, listed above").arg(unknown.size())));
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(QStringLiteral("message boxes came: ") + boxes.titles.join(QStringLiteral(" | "))
                                                   + QStringLiteral(": ") + boxes.texts.join(QStringLiteral(" | "))));
    }

    // A CUDA session's window on a wide desktop and a laptop's screen: the
    // tab group below the code view (the Kernel Progress View among its
    // tabs) is as wide as its titles need, as far as the docks beside it
    // can give it the width, and scrolls only where they cannot. In the
    // next session, with the layout saved after the user narrowed that
    // group, its tabs scroll with their titles whole: no tab bar shortens a
    // title ("St...").
    void cudaSessionShowsItsDockTitlesWhole_data()
    {
        addDesktopRows();
    }

    void cudaSessionShowsItsDockTitlesWhole()
    {
        QFETCH(QSize, screen);
        QVERIFY(useScreen(screen));
        stopTool();
        auto *main = qobject_cast<QMainWindow *>(cudaSession());
        QVERIFY(main);
        QStringList faults;
        QDockWidget *group = nullptr;
        for (QDockWidget *dock : main->findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (shownBelowTheCodeView(main, dock) && !main->tabifiedDockWidgets(dock).isEmpty())
                group = dock;
        }
        QVERIFY(group);
        const QTabBar *bar = tabBarHolding(main, group);
        QVERIFY(bar);
        for (QDockWidget *beside : main->findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            const int least = qMax(beside->minimumSizeHint().width(), beside->minimumWidth());
            if (bar->width() + WindowFit::slack < bar->sizeHint().width() && beside != group
                && shownBelowTheCodeView(main, beside) && beside->width() > least + WindowFit::slack)
                faults << QStringLiteral("the tabs below the code view scroll (%1 px where they need %2) while %3 "
                                         "is %4 px wide where it needs %5")
                              .arg(bar->width())
                              .arg(bar->sizeHint().width())
                              .arg(beside->windowTitle())
                              .arg(beside->width())
                              .arg(least);
        }
        faults += WindowFit::cutTabTitles(main);
        // The user narrows the group; closing saves the layout, which the
        // next start restores.
        main->resizeDocks({group}, {group->width() / 3}, Qt::Horizontal);
        settle();
        const QByteArray layout = main->saveState(310).toPercentEncoding(QByteArray(), QByteArray(), '%');
        stopTool();
        QWidget *next = cudaSession(QString::fromLocal8Bit(layout));
        QVERIFY(next);
        faults += WindowFit::cutTabTitles(next);
        Morphable::setCudaDebugging(false);
        Morphable::morphNow();
        stopTool();
        QCOMPARE(faults.join(QLatin1Char('\n')), QString());
    }

    // The Run dialog once the user has opened MPI, CUDA, Environment and
    // Plugins, in that order, each by its box or its Details button, on a
    // wide desktop and a laptop's screen: it fits as every window must (on
    // the laptop it scrolls down, never across), and the section opened
    // last shows whole, the note that no plug-in was found to its last
    // line.
    void runShowsTheSectionOpenedLast_data()
    {
        addDesktopRows();
    }

    void runShowsTheSectionOpenedLast()
    {
        QFETCH(QSize, screen);
        QVERIFY(useScreen(screen));
        MainGUI *gui = startTool(Tool::Debugger);
        QVERIFY(gui);
        QDialog *run = shown(gui->runDialog());
        for (const char *name : {"mpiDetailsWidget", "cudaDetailsWidget", "environmentDetailsWidget",
                                 "pluginsDetailsWidget"}) {
            auto *section = run->findChild<DetailsWidget *>(QLatin1String(name));
            QVERIFY(section);
            if (section->useCheckBox() && !section->isChecked())
                section->findChild<QCheckBox *>(QString(), Qt::FindDirectChildrenOnly)->click();
            settle();
            // Ticked, a section opens its body itself.
            auto *details = section->findChild<DetailsButton *>(QString(), Qt::FindDirectChildrenOnly);
            QVERIFY(details && details->isEnabled());
            if (section->state() != DetailsWidget::Expanded)
                details->click();
            settle();
            QCOMPARE(section->state(), DetailsWidget::Expanded);
        }
        QStringList faults = WindowFit::faultsOf(run);
        auto *area = run->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
        auto *note = run->findChild<QWidget *>(QStringLiteral("noPluginsText"));
        QVERIFY(area && note && note->isVisible());
        const QRect inView(note->mapTo(area->viewport(), QPoint(0, 0)), note->size());
        if (!area->viewport()->rect().contains(inView))
            faults << QStringLiteral("the plugins note lies at %1,%2 (%3x%4) in a view of %5x%6")
                          .arg(inView.x())
                          .arg(inView.y())
                          .arg(inView.width())
                          .arg(inView.height())
                          .arg(area->viewport()->width())
                          .arg(area->viewport()->height());
        for (DetailsWidget *section : run->findChildren<DetailsWidget *>()) {
            section->setState(DetailsWidget::Collapsed);
            if (section->useCheckBox())
                section->setChecked(false);
        }
        run->hide();
        QCOMPARE(faults.join(QLatin1Char('\n')), QString());
    }

    // Memory Debugging Options as the Run dialog's memory debugging section
    // opens it, on a wide desktop and a laptop's screen: while "Only enable
    // for these processes" is unticked its field is painted as a disabled
    // field is, not in the green that says its ranks read; ticked, the
    // field shows that green.
    void disabledRanksFieldLooksDisabled_data()
    {
        addDesktopRows();
    }

    void disabledRanksFieldLooksDisabled()
    {
        QFETCH(QSize, screen);
        QVERIFY(useScreen(screen));
        MainGUI *gui = startTool(Tool::Debugger);
        QVERIFY(gui);
        QDialog *run = shown(gui->runDialog());
        auto *section = run->findChild<DetailsWidget *>(QStringLiteral("memoryDebuggingDetailsWidget"));
        QVERIFY(section);
        if (!section->isChecked())
            section->findChild<QCheckBox *>(QString(), Qt::FindDirectChildrenOnly)->click();
        settle();
        // A field's colour, inside its frame and right of its text.
        const auto paintedAs = [](QLineEdit *field) {
            const QImage image = field->grab().toImage();
            return image.pixelColor(image.width() * 3 / 4, image.height() / 2);
        };
        const auto near = [](const QColor &a, const QColor &b) {
            return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 && qAbs(a.blue() - b.blue()) <= 8;
        };
        QStringList faults = {QStringLiteral("the options did not open")};
        whenModal<MemoryDebuggerOptions>([&](MemoryDebuggerOptions *options) {
            faults.clear();
            auto *box = options->findChild<QCheckBox *>(QStringLiteral("mSubsetCheckBox"));
            auto *field = options->findChild<QLineEdit *>(QStringLiteral("mSubsetEdit"));
            if (!box || !field) {
                faults << QStringLiteral("no field for the processes");
                return;
            }
            if (box->isChecked())
                box->click();
            settle();
            // The colour a line edit's palette gives a disabled field (the
            // field's own palette takes the colour its style sheet gives).
            const QColor disabled = QApplication::palette(field).color(QPalette::Disabled, QPalette::Base);
            if (field->isEnabled() || !near(paintedAs(field), disabled))
                faults << QStringLiteral("unticked, the field is painted %1 where a disabled field is %2")
                              .arg(paintedAs(field).name(), disabled.name());
            box->click();
            settle();
            if (!field->isEnabled() || !near(paintedAs(field), QColor(QStringLiteral("lightgreen"))))
                faults << QStringLiteral("ticked, the field is painted %1, not green").arg(paintedAs(field).name());
            options->reject();
        });
        section->findChild<DetailsButton *>(QString(), Qt::FindDirectChildrenOnly)->click();
        settle();
        section->findChild<QCheckBox *>(QString(), Qt::FindDirectChildrenOnly)->click();
        run->hide();
        QCOMPARE(faults.join(QLatin1Char('\n')), QString());
    }

    // Configure Remote Connections as the start page's "Configure..." entry
    // opens it, on a wide desktop and a laptop's screen: a new entry's
    // installation directory says "Required", whole in its field, while OK
    // and Test stay grey; an entry's Test to a port where nothing listens
    // keeps its reason after Return in the terminal pane, and Escape then
    // closes the test.
    void remoteConnectionsFromTheStartPage_data()
    {
        addDesktopRows();
    }

    void remoteConnectionsFromTheStartPage()
    {
        QFETCH(QSize, screen);
        if (findProgram(QStringLiteral("ssh")).isEmpty())
            SKIP_FOR_MISSING_PROGRAM("OpenSSH's client ssh is needed");
        QVERIFY(useScreen(screen));
        MainGUI *gui = startTool(Tool::Debugger);
        QVERIFY(gui);
        gui->showWelcomePage();
        QVERIFY(gui->welcomePage());
        // The test runs ssh through the installation's helper.
        ProductPaths *paths = ProductPaths::instance();
        const auto kept = qScopeGuard(
            [paths, installation = paths->installationDirectory()] { paths->setInstallationDirectory(installation); });
        paths->setAllDirectories(stageDirectory() + QStringLiteral("/libexec"));
        quint16 port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        RemoteLaunchSettings refused;
        refused.connectionName = QStringLiteral("refused");
        refused.hostName = QStringLiteral("nobody@127.0.0.1:%1").arg(port);
        refused.installDirectory = QStringLiteral("/opt/suite");
        m_home->config()->setRemoteLaunchSettings({refused});

        QStringList faults = {QStringLiteral("Configure Remote Connections did not open")};
        QString failure;
        QString afterReturn;
        bool closedByEscape = false;
        const auto newEntry = [&](RemoteLaunchOptions *editor) {
            auto *directory = namedChild<QLineEdit>(editor, "pathToKyr");
            QPushButton *ok = namedChild<QDialogButtonBox>(editor, "buttonBox")->button(QDialogButtonBox::Ok);
            QPushButton *test = namedChild<QPushButton>(editor, "testRemoteLaunchButton");
            namedChild<QLineEdit>(editor, "hostname")->setText(QStringLiteral("me@cluster"));
            settle();
            QStyleOptionFrame option;
            option.initFrom(directory);
            const QRect text = directory->style()->subElementRect(QStyle::SE_LineEditContents, &option, directory);
            if (directory->placeholderText() != QStringLiteral("Required"))
                faults << QStringLiteral("the directory's hint reads \"%1\"").arg(directory->placeholderText());
            else if (directory->fontMetrics().horizontalAdvance(directory->placeholderText()) > text.width())
                faults << QStringLiteral("the directory's hint is cut: %1 px wide").arg(text.width());
            if (ok->isEnabled() || test->isEnabled())
                faults << QStringLiteral("OK or Test is enabled without a directory");
            directory->setText(QStringLiteral("/opt/suite"));
            if (!ok->isEnabled() || !test->isEnabled())
                faults << QStringLiteral("OK or Test stays grey with a directory");
            editor->reject();
        };
        const auto testTheEntry = [&](TestRemoteLaunchDialog *test) {
            if (!waitUntil([test] { return test->buttonBox()->button(QDialogButtonBox::Ok); }, 30000))
                return;
            failure = test->label()->text();
            AutoTerminalWidget *pane = test->terminalWidget();
            pane->showTerminal();
            QApplication::setActiveWindow(test);
            QTest::keyClick(pane->terminalWidget(), Qt::Key_Return);
            settle();
            // A time-out still running would replace the reason with "timed out".
            afterReturn = test->timer()->isActive() ? QStringLiteral("timing out again") : test->label()->text();
            QTest::keyClick(pane->terminalWidget(), Qt::Key_Escape);
            closedByEscape = !test->isVisible();
        };
        testTheFirstEntryFromTheStartPage(gui, testTheEntry, [&](RemoteConnectionsDialog *dialog) {
            faults = WindowFit::faultsOf(dialog);
            whenModal<RemoteLaunchOptions>(newEntry);
            namedChild<QPushButton>(dialog, "addButton")->click();
        });

        QCOMPARE(faults.join(QLatin1Char('\n')), QString());
        QVERIFY2(failure.contains(QStringLiteral("Could not connect using SSH to nobody@127.0.0.1")),
                 qPrintable(failure));
        QCOMPARE(afterReturn, failure);
        QVERIFY(closedByEscape);
    }

    // The Test's terminal pane over a program that reports its terminal's
    // window (stty size) at the start and at every SIGWINCH, and prints a
    // line longer than the pane: the program is told the columns and rows
    // the pane shows once it opens and again when the dialog is widened,
    // and the long line breaks at the pane's width, not at 80 columns.
    void connectionTestTerminalFollowsThePane_data()
    {
        addDesktopRows();
    }

    void connectionTestTerminalFollowsThePane()
    {
        QFETCH(QSize, screen);
        QVERIFY(useScreen(screen));
        MainGUI *gui = startTool(Tool::Debugger);
        QVERIFY(gui);
        gui->showWelcomePage();
        QVERIFY(gui->welcomePage());
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QStringList words;
        for (int i = 1; i <= 40; ++i)
            words << QStringLiteral("/opt/corveth/%1").arg(i);
        const QString longLine = words.join(QLatin1Char(' '));
        const QString script = folder.filePath(QStringLiteral("remote-exec"));
        QVERIFY(writeFile(script, "#!/bin/sh\n"
                                  "report() { echo \"window $(stty size </dev/tty 2>&1)\" >&2; }\n"
                                  "trap report WINCH\n"
                                  "report\n"
                                  "echo '" + longLine.toUtf8() + "' >&2\n"
                                  "while :; do sleep 30 & pid=$!; wait $pid; kill $pid 2>/dev/null; done\n"));
        QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray scriptSwitch("KYR_REMOTE_EXEC_SCRIPT");
        qputenv(scriptSwitch.constData(), QFile::encodeName(script));
        const auto restored = qScopeGuard([scriptSwitch] { qunsetenv(scriptSwitch.constData()); });
        RemoteLaunchSettings entry;
        entry.connectionName = QStringLiteral("sized");
        entry.hostName = QStringLiteral("nobody@127.0.0.1");
        entry.installDirectory = QStringLiteral("/opt/corveth");
        m_home->config()->setRemoteLaunchSettings({entry});

        QStringList faults = {QStringLiteral("the connection test did not open")};
        const auto testTheEntry = [&](TestRemoteLaunchDialog *test) {
            faults.clear();
            AutoTerminalWidget *pane = test->terminalWidget();
            TerminalWidget *view = pane->terminalWidget();
            pane->showTerminal();
            settle();
            // How many characters of the pane's font fit across its
            // viewport, and how many lines down.
            const auto paneWindow = [view] {
                const QFontMetricsF metrics(view->font());
                const qreal margin = view->document()->documentMargin();
                const QSizeF room = QSizeF(view->viewport()->size()) - QSizeF(2 * margin, 2 * margin);
                return QSize(int(room.width() / metrics.horizontalAdvance(QLatin1Char('M'))),
                             int(room.height() / metrics.height()));
            };
            // The window the program reported last, as columns x rows.
            const auto reported = [view] {
                const QRegularExpression line(QStringLiteral("window (\\d+) (\\d+)\n"));
                QSize last;
                for (auto match = line.globalMatch(view->toPlainText()); match.hasNext();) {
                    const QRegularExpressionMatch found = match.next();
                    last = QSize(found.captured(2).toInt(), found.captured(1).toInt());
                }
                return last;
            };
            const auto toldThePane = [&](const char *when) {
                if (!waitUntil([&] { return reported() == paneWindow() && view->toPlainText().contains(longLine); },
                               20000))
                    faults << QStringLiteral("%1 the program reports %2 x %3 where the pane holds %4 x %5; it shows:\n%6")
                                  .arg(QLatin1String(when))
                                  .arg(reported().width())
                                  .arg(reported().height())
                                  .arg(paneWindow().width())
                                  .arg(paneWindow().height())
                                  .arg(view->toPlainText());
                return paneWindow();
            };
            const QSize opened = toldThePane("once the pane is open");
            test->resize(test->width() + 240, test->height() + 60);
            settle();
            const QSize widened = toldThePane("once the dialog is wider");
            if (widened.width() <= opened.width() || widened.width() <= 80)
                faults << QStringLiteral("the pane holds %1 columns after widening from %2")
                              .arg(widened.width())
                              .arg(opened.width());
            const QTextBlock block = view->document()->find(longLine.left(30)).block();
            const QTextLayout *layout = block.layout();
            if (!layout || layout->lineCount() < 2) {
                faults << QStringLiteral("the long line is not shown broken: %1").arg(view->toPlainText());
            } else if (layout->lineAt(0).textLength() != widened.width()
                       || layout->lineAt(0).naturalTextWidth() > view->viewport()->width()) {
                faults << QStringLiteral("the long line breaks after %1 characters, %2 px, in a pane of %3 columns, %4 px")
                              .arg(layout->lineAt(0).textLength())
                              .arg(layout->lineAt(0).naturalTextWidth())
                              .arg(widened.width())
                              .arg(view->viewport()->width());
            }
            test->reject();
        };
        testTheFirstEntryFromTheStartPage(gui, testTheEntry);
        QCOMPARE(faults.join(QLatin1Char('\n')), QString());
    }

    // The Test's terminal pane over a program that asks as the SSH client
    // does, on its terminal: a host-key question read with the echo on, then
    // a password read with the echo off. With the keyboard in the pane, the
    // answer shows while it is typed (an erased letter goes), the password
    // never shows, and Escape closes the window while the program runs.
    void connectionTestTerminalShowsTheEcho_data()
    {
        addDesktopRows();
    }

    void connectionTestTerminalShowsTheEcho()
    {
        QFETCH(QSize, screen);
        QVERIFY(useScreen(screen));
        MainGUI *gui = startTool(Tool::Debugger);
        QVERIFY(gui);
        gui->showWelcomePage();
        QVERIFY(gui->welcomePage());
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString script = folder.filePath(QStringLiteral("remote-exec"));
        QVERIFY(writeFile(script, "#!/bin/sh\n"
                                  "exec 3<>/dev/tty\n"
                                  "printf 'Are you sure you want to continue connecting (yes/no/[fingerprint])? ' >&3\n"
                                  "read answer <&3\n"
                                  "echo \"answered [$answer]\" >&2\n"
                                  "stty -echo <&3; printf \"nobody@127.0.0.1's password: \" >&3\n"
                                  "read secret <&3; stty echo <&3; echo >&3\n"
                                  "echo \"password of ${#secret}\" >&2\n"
                                  "while :; do sleep 30 & pid=$!; wait $pid; kill $pid 2>/dev/null; done\n"));
        QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray scriptSwitch("KYR_REMOTE_EXEC_SCRIPT");
        qputenv(scriptSwitch.constData(), QFile::encodeName(script));
        const auto restored = qScopeGuard([scriptSwitch] { qunsetenv(scriptSwitch.constData()); });
        RemoteLaunchSettings entry;
        entry.connectionName = QStringLiteral("asking");
        entry.hostName = QStringLiteral("nobody@127.0.0.1");
        entry.installDirectory = QStringLiteral("/opt/corveth");
        m_home->config()->setRemoteLaunchSettings({entry});

        QStringList faults = {QStringLiteral("the connection test did not open")};
        const auto testTheEntry = [&](TestRemoteLaunchDialog *test) {
            faults.clear();
            TerminalWidget *view = test->terminalWidget()->terminalWidget();
            QApplication::setActiveWindow(test);
            const auto shows = [view](const QString &text) {
                return waitUntil([&] { return view->toPlainText().contains(text); }, 20000);
            };
            // The keys go wherever the keyboard is, as a user's do.
            const auto type = [](const QString &text, Qt::Key last = Qt::Key_unknown) {
                QWidget *focus = QApplication::focusWidget();
                if (!focus)
                    return;
                QTest::keyClicks(focus, text);
                if (last != Qt::Key_unknown)
                    QTest::keyClick(QApplication::focusWidget(), last);
            };
            if (!shows(QStringLiteral("(yes/no/[fingerprint])? "))) {
                faults << QStringLiteral("no host-key question: %1").arg(view->toPlainText());
            } else if (QApplication::focusWidget() != view) {
                faults << QStringLiteral("the keyboard is not in the pane once it asks");
            } else {
                type(QStringLiteral("yez"), Qt::Key_Backspace);
                type(QStringLiteral("s"));
                if (!shows(QStringLiteral("[fingerprint])? yes")) || view->toPlainText().contains(QLatin1String("yez")))
                    faults << QStringLiteral("the answer does not show as typed: %1").arg(view->toPlainText());
                type(QString(), Qt::Key_Return);
                if (!shows(QStringLiteral("answered [yes]\n")) || !shows(QStringLiteral("password: ")))
                    faults << QStringLiteral("the answer did not reach the program: %1").arg(view->toPlainText());
                type(QStringLiteral("hunter2"), Qt::Key_Return);
                if (!shows(QStringLiteral("password of 7\n")))
                    faults << QStringLiteral("the password did not reach the program: %1").arg(view->toPlainText());
                if (view->toPlainText().contains(QLatin1String("hunter2")))
                    faults << QStringLiteral("the password shows: %1").arg(view->toPlainText());
                type(QString(), Qt::Key_Escape);
                if (test->isVisible())
                    faults << QStringLiteral("Escape in the pane left the window open");
            }
            if (test->isVisible())
                test->reject();
        };
        testTheFirstEntryFromTheStartPage(gui, testTheEntry);
        QCOMPARE(faults.join(QLatin1Char('\n')), QString());
    }

    // The run dialog is as tall as its sections as they stand: it grows
    // for a section the user opens, shrinks back when it is closed, and
    // opens again at its contents' height, in manual-launch mode too
    // (which shows fewer sections), never at a height it once grew to.
    void runDialogFollowsItsSections()
    {
        QVERIFY(useScreen(smallDesktop));
        MainGUI *gui = startTool(Tool::Debugger);
        QVERIFY(gui);
        QDialog *run = shown(gui->runDialog());
        const QList<DetailsWidget *> sections = run->findChildren<DetailsWidget *>();
        for (DetailsWidget *section : sections)
            section->setState(DetailsWidget::Collapsed);
        run->hide();
        shown(run);
        const int closed = run->height();
        const auto section = [run](const char *name) {
            return run->findChild<DetailsWidget *>(QLatin1String(name));
        };
        QVERIFY(section("environmentDetailsWidget"));
        section("environmentDetailsWidget")->setChecked(true);
        section("environmentDetailsWidget")->setState(DetailsWidget::Expanded);
        settle();
        const int opened = run->height();
        QVERIFY2(opened > closed, qPrintable(QStringLiteral("%1 then %2").arg(closed).arg(opened)));
        section("environmentDetailsWidget")->setState(DetailsWidget::Collapsed);
        settle();
        const auto near = [](int height, int wanted) { return qAbs(height - wanted) <= WindowFit::slack; };
        QVERIFY2(near(run->height(), closed), qPrintable(QStringLiteral("%1, closed again").arg(run->height())));
        run->hide();
        shown(run);
        QVERIFY2(near(run->height(), closed), qPrintable(QStringLiteral("%1, opened again").arg(run->height())));

        for (const char *name : {"mpiDetailsWidget", "openmpDetailsWidget", "environmentDetailsWidget"}) {
            section(name)->setChecked(true);
            section(name)->setState(DetailsWidget::Expanded);
        }
        settle();
        run->hide();
        KyrConfig::instance()->setManualLaunchModeEnabled(true);
        shown(run);
        const int manual = run->height();
        const QStringList bands = WindowFit::emptyBands(run);
        run->hide();
        KyrConfig::instance()->setManualLaunchModeEnabled(false);
        QCOMPARE(bands, QStringList());
        QVERIFY2(manual < opened, qPrintable(QStringLiteral("manual launch opens %1 high").arg(manual)));
    }

    // Ticking ROCm shows its note under the section and the dialog grows
    // for it; unticking takes the note away and the dialog shrinks back to
    // its height before, in the Run dialog and in Manual Launch.
    void rocmNoteComesAndGoes_data()
    {
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QSize>("screen");
        QTest::newRow("run, wide desktop") << false << wideDesktop;
        QTest::newRow("run, laptop") << false << laptop;
        QTest::newRow("manual launch, wide desktop") << true << wideDesktop;
        QTest::newRow("manual launch, laptop") << true << laptop;
    }

    void rocmNoteComesAndGoes()
    {
        QFETCH(bool, manual);
        QFETCH(QSize, screen);
        QVERIFY(useScreen(screen));
        MainGUI *gui = startTool(Tool::Debugger);
        QVERIFY(gui);
        KyrConfig::instance()->setManualLaunchModeEnabled(manual);
        QDialog *run = shown(gui->runDialog());
        auto *rocm = run->findChild<DetailsWidget *>(QStringLiteral("rocmDetailsWidget"));
        QVERIFY(rocm);
        // The section's own box, the one the user ticks (it has no body).
        auto *box = rocm->findChild<QCheckBox *>();
        QVERIFY(box && box->isVisible() && !box->isChecked());
        const int before = run->height();
        box->click();
        settle();
        const QString note = rocm->additionalSummaryText();
        const int ticked = run->height();
        box->click();
        settle();
        const int unticked = run->height();
        const QStringList bands = WindowFit::emptyBands(run);
        run->hide();
        KyrConfig::instance()->setManualLaunchModeEnabled(false);
        QCOMPARE(note, QStringLiteral("This option cannot be used alongside CUDA."));
        QVERIFY2(ticked > before, qPrintable(QStringLiteral("%1 then %2").arg(before).arg(ticked)));
        QCOMPARE(rocm->additionalSummaryText(), QString());
        QCOMPARE(unticked, before);
        QCOMPARE(bands, QStringList());
    }

    // Submit to Queue ticked and unticked again shows its two buttons as
    // before, Configure... and Parameters..., both disabled with the
    // section; ticked, Parameters... shows only where a queue template is
    // configured.
    void queueSectionKeepsItsButtons_data()
    {
        QTest::addColumn<bool>("withTemplate");
        QTest::newRow("no template") << false;
        QTest::newRow("a template") << true;
    }

    void queueSectionKeepsItsButtons()
    {
        QFETCH(bool, withTemplate);
        QVERIFY(useScreen(smallDesktop));
        MainGUI *gui = startTool(Tool::Debugger);
        QVERIFY(gui);
        const QString path = QDir::home().filePath(QStringLiteral("queue-buttons.qtf"));
        writeFile(path, "#!/bin/sh\n# WALL_TAG: {label = Wall clock limit, default=00:30:00}\nmpirun PROGRAM_TAG\n");
        KyrConfig::instance()->setQueueTemplateFile(withTemplate ? path : QString());
        QDialog *run = shown(gui->runDialog());
        auto *queue = run->findChild<DetailsWidget *>(QStringLiteral("queueSubmissionDetailsWidget"));
        QVERIFY(queue);
        auto *box = queue->findChild<QCheckBox *>();
        QVERIFY(box && box->isVisible() && !box->isChecked());
        // The buttons shown, each with whether it takes a click.
        const auto buttons = [queue] {
            QStringList shown;
            for (DetailsButton *button : queue->findChildren<DetailsButton *>()) {
                if (button->isVisible())
                    shown << button->detailButtonText() + (button->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
            }
            shown.sort();
            return shown;
        };
        const QStringList before = buttons();
        box->click();
        settle();
        const QStringList ticked = buttons();
        box->click();
        settle();
        const QStringList unticked = buttons();
        run->hide();
        KyrConfig::instance()->setQueueTemplateFile(QString());
        QCOMPARE(before, QStringList({QStringLiteral("Configure... (disabled)"), QStringLiteral("Parameters... (disabled)")}));
        QCOMPARE(ticked, withTemplate ? QStringList({QStringLiteral("Configure..."), QStringLiteral("Parameters...")})
                                  : QStringList({QStringLiteral("Configure...")}));
        QCOMPARE(unticked, before);
    }

    // Every metric the metrics panel's menu offers shown, one after the
    // other as the user ticks them: the rows grow the panel, and the window
    // for them, only as far as the screen lets it; the rest scroll.
    void metricsMenuKeepsTheWindowOnScreen()
    {
        const ShellFixture::MessageBoxCatcher boxes;
        QVERIFY(useScreen(laptop));
        auto *gui = qobject_cast<OrqMainGUI *>(startTool(Tool::ProfilerExploring));
        QVERIFY2(gui && gui->metricView(), qPrintable(boxes.texts.join(QLatin1Char('\n'))));
        QWidget *window = gui->mainWindow();
        window->show();
        settle();
        const QRect room = window->screen()->availableGeometry();
        int ticked = 0;
        QStringList outside;
        const std::function<void(QMenu *)> tickAll = [&](QMenu *menu) {
            for (QAction *action : menu->actions()) {
                if (action->menu()) {
                    tickAll(action->menu());
                } else if (action->isCheckable() && !action->isChecked() && action->isEnabled()) {
                    action->trigger();
                    settle();
                    ++ticked;
                    if (!room.contains(window->frameGeometry()))
                        outside << QStringLiteral("%1: %2,%3 %4x%5")
                                       .arg(action->text())
                                       .arg(window->frameGeometry().x())
                                       .arg(window->frameGeometry().y())
                                       .arg(window->frameGeometry().width())
                                       .arg(window->frameGeometry().height());
                }
            }
        };
        tickAll(gui->metricView()->metricsMenu());
        // The next row starts the tool again, with its metrics as they were.
        stopTool();
        QVERIFY(ticked > 3);
        QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("past the screen's %1x%2 once these were shown:\n  ")
                                                   .arg(room.width())
                                                   .arg(room.height())
                                               + outside.join(QStringLiteral("\n  "))));
    }

    // Profiles loaded one after the other into the profiler's window from
    // File > Load Profile, on a wide desktop and a laptop, the window's
    // frame placed low on the screen: slow.orq without three of its metric
    // rows, three times, then slow.orq, which grows the window for those
    // rows where the screen has room, then slow.orq over itself three times
    // and the first profile again. A profile loaded again keeps the
    // window's height, and the frame stays within the screen throughout.
    void aLoadIntoTheSameWindowKeepsItsHeight_data()
    {
        addDesktopRows();
    }

    void aLoadIntoTheSameWindowKeepsItsHeight()
    {
        QFETCH(QSize, screen);
        const ShellFixture::MessageBoxCatcher boxes;
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile packed(example("slow.orq"));
        QVERIFY(packed.open(QIODevice::ReadOnly));
        GzipInputDevice inflated(&packed);
        QVERIFY(inflated.open(QIODevice::ReadOnly));
        QByteArray text = inflated.readAll();
        for (const char *metric : {"rss", "instr_fp", "mpi_call_time"})
            text.replace("<metric ref=\"" + QByteArray(metric) + "\"/>", QByteArray());
        const QString fewerRows = folder.filePath(QStringLiteral("fewer-rows.orq"));
        QVERIFY(writeFile(fewerRows, text));

        QVERIFY(useScreen(screen));
        auto *gui = qobject_cast<OrqMainGUI *>(startTool(Tool::Profiler));
        QVERIFY2(gui, qPrintable(boxes.texts.join(QLatin1Char('\n'))));
        QWidget *window = gui->mainWindow();
        window->show();
        settle();
        const QRect room = window->screen()->availableGeometry();
        placeFrameAt(window, QPoint(room.left(), room.top() + room.height() / 8));
        settle();
        QStringList loads;
        QStringList outside;
        const auto load = [&](const QString &path) {
            QSignalSpy exploring(gui, &OrqMainGUI::explorePhaseStarted);
            whenModal<QFileDialog>([path](QFileDialog *dialog) { answerFileDialog(dialog, path); });
            gui->orqFileMenu()->loadAction()->trigger();
            if (!waitForSignals(exploring))
                return -1;
            settle();
            const QRect frame = window->frameGeometry();
            loads << QStringLiteral("%1: %2 px tall, frame %3,%4 %5x%6")
                         .arg(QFileInfo(path).fileName())
                         .arg(window->height())
                         .arg(frame.x())
                         .arg(frame.y())
                         .arg(frame.width())
                         .arg(frame.height());
            if (!room.contains(frame))
                outside << loads.last();
            return window->height();
        };
        const int fewer = load(fewerRows);
        const QList<int> fewerAgain = {load(fewerRows), load(fewerRows)};
        const int first = load(example("slow.orq"));
        QList<int> again;
        for (int round = 0; round < 3; ++round)
            again << load(example("slow.orq"));
        again << load(fewerRows);
        stopTool();
        const QString seen = loads.join(QLatin1Char('\n'));
        QVERIFY2(fewer > 0 && first > 0, qPrintable(seen));
        QCOMPARE(fewerAgain, QList<int>({fewer, fewer}));
        QVERIFY2(first > fewer || first + frameOf(window).height() >= room.height(), qPrintable(seen));
        QCOMPARE(again, QList<int>({first, first, first, first}));
        QVERIFY2(outside.isEmpty(), qPrintable(seen));
    }

    // The window system maximises the explored profiler window, or shows
    // it full screen, on a wide desktop and a laptop: it gives the window
    // its geometry and then says which state it is in, as a window manager
    // may. The window keeps that geometry and state, also once every
    // metric of the panel's menu is shown, and the stacks below the code
    // viewer fit the window above its status bar.
    void aMaximisedWindowKeepsTheWindowSystemsGeometry_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<Qt::WindowState>("state");
        QTest::newRow("wide desktop, maximised") << wideDesktop << Qt::WindowMaximized;
        QTest::newRow("wide desktop, full screen") << wideDesktop << Qt::WindowFullScreen;
        QTest::newRow("laptop, maximised") << laptop << Qt::WindowMaximized;
        QTest::newRow("laptop, full screen") << laptop << Qt::WindowFullScreen;
    }

    void aMaximisedWindowKeepsTheWindowSystemsGeometry()
    {
        QFETCH(QSize, screen);
        QFETCH(Qt::WindowState, state);
        const ShellFixture::MessageBoxCatcher boxes;
        QVERIFY(useScreen(screen));
        auto *gui = qobject_cast<OrqMainGUI *>(startTool(Tool::ProfilerExploring));
        QVERIFY2(gui && gui->metricView(), qPrintable(boxes.texts.join(QLatin1Char('\n'))));
        auto *window = qobject_cast<QMainWindow *>(gui->mainWindow());
        QVERIFY(window);
        window->show();
        settle();
        // A maximised window keeps its title bar and loses its borders; a
        // full-screen one has the whole screen.
        QScreen *shown = window->screen();
        const QRect given = state == Qt::WindowFullScreen
                                ? shown->geometry()
                                : shown->availableGeometry().adjusted(0, frameMarginsOf(window).top(), 0, 0);
        QWindow *handle = window->windowHandle();
        const qreal ratio = shown->devicePixelRatio();
        QWindowSystemInterface::handleGeometryChange(handle, QRect(given.topLeft() * ratio, given.size() * ratio));
        QWindowSystemInterface::flushWindowSystemEvents();
        QWindowSystemInterface::handleWindowStateChanged(handle, state);
        QWindowSystemInterface::flushWindowSystemEvents();
        settle();
        const QRect opened = window->geometry();
        const Qt::WindowStates openedState = window->windowState();
        const std::function<void(QMenu *)> tickAll = [&](QMenu *menu) {
            for (QAction *action : menu->actions()) {
                if (action->menu())
                    tickAll(action->menu());
                else if (action->isCheckable() && !action->isChecked() && action->isEnabled())
                    action->trigger();
            }
            settle();
        };
        tickAll(gui->metricView()->metricsMenu());
        const QRect ticked = window->geometry();
        const Qt::WindowStates tickedState = window->windowState();
        auto *stacks = window->findChild<QDockWidget *>(QStringLiteral("mMainThreadOnlyPSVDockWidget"));
        QVERIFY(stacks && stacks->isVisible());
        auto *view = stacks->findChild<QTreeView *>();
        QVERIFY(view);
        const int viewBottom = view->mapTo(window, QPoint(0, view->height())).y();
        const int barTop = window->statusBar()->mapTo(window, QPoint(0, 0)).y();
        // The next row starts the tool again, in a window of the state it
        // opens in.
        QWindowSystemInterface::handleWindowStateChanged(handle, Qt::WindowNoState);
        QWindowSystemInterface::flushWindowSystemEvents();
        stopTool();
        const auto text = [](const QRect &rect, Qt::WindowStates states) {
            return QStringLiteral("%1,%2 %3x%4, state %5")
                .arg(rect.x())
                .arg(rect.y())
                .arg(rect.width())
                .arg(rect.height())
                .arg(int(states));
        };
        QCOMPARE(text(opened, openedState), text(given, state));
        QCOMPARE(text(ticked, tickedState), text(given, state));
        QVERIFY2(viewBottom <= barTop,
                 qPrintable(QStringLiteral("the stacks end at %1, the status bar begins at %2").arg(viewBottom).arg(barTop)));
    }

    // The Breakpoints table sizes a column to its rows shown: to those the
    // table showed once "Show all" was chosen (the session's rows came
    // while no process had them in focus), and to a row that comes once the
    // window's layout has stretched the last column over the room a wider
    // window gave the table: only the user's hand on the header keeps a
    // column at a width of its own. The table is then narrower than its
    // columns, so the full path of the breakpoint added shows whole only at
    // its own width.
    void breakpointColumnsFollowTheirRows()
    {
        QVERIFY(useScreen(wideDesktop));
        MainGUI *gui = startTool(Tool::Debugger);
        QVERIFY(gui);
        QWidget *window = debuggerSession(gui).window;
        QVERIFY(window);
        window->show();
        settle();
        auto *view = static_cast<KyrMainGUI *>(gui)->breakpointView();
        const int condition = KyrBreakpointView::ConditionColumn;
        QVERIFY2(view->columnWidth(condition) >= static_cast<QAbstractItemView *>(view)->sizeHintForColumn(condition),
                 qPrintable(QStringLiteral("the condition is %1 px, needs %2")
                                .arg(view->columnWidth(condition))
                                .arg(static_cast<QAbstractItemView *>(view)->sizeHintForColumn(condition))));
        const QSize opened = window->size();
        window->resize(opened.width() + 800, opened.height());
        settle();
        const QString deep = QDir::home().filePath(
            QStringLiteral("projects/cluster-simulation/src/solvers/iterative/preconditioners/hello.c"));
        BreakpointModel::instance()->insertBreakpoint(
            Breakpoint::createBreakpoint(deep, 20, QString(), QString(), QStringLiteral("All"), 0, false, true),
            false);
        settle();
        const int column = KyrBreakpointView::FullPathColumn;
        const int width = view->columnWidth(column);
        const int needs = static_cast<QAbstractItemView *>(view)->sizeHintForColumn(column);
        const bool narrower = view->viewport()->width() < view->horizontalHeader()->length();
        window->resize(opened);
        settle();
        QVERIFY2(width >= needs, qPrintable(QStringLiteral("the full path is %1 px, needs %2").arg(width).arg(needs)));
        QVERIFY2(narrower, "the table is as wide as its columns: the stretch alone showed the path");
    }

    // A Breakpoints column the user widens by dragging its edge in the
    // header keeps that width when a row comes.
    void aBreakpointColumnTheUserSizesKeepsItsWidth()
    {
        QVERIFY(useScreen(wideDesktop));
        MainGUI *gui = startTool(Tool::Debugger);
        QVERIFY(gui);
        QWidget *window = debuggerSession(gui).window;
        QVERIFY(window);
        window->show();
        settle();
        KyrBreakpointView *view = static_cast<KyrMainGUI *>(gui)->breakpointView();
        // The table and its dock take the user's hand in a session only.
        QWidget *dock = static_cast<KyrMainGUI *>(gui)->breakpointDock();
        dock->setEnabled(true);
        view->setEnabled(true);
        QHeaderView *header = view->horizontalHeader();
        QVERIFY(header->isEnabled());
        const int column = KyrBreakpointView::FunctionColumn;
        const int wanted = header->sectionSize(column) + 60;
        const QPoint edge(header->sectionViewportPosition(column) + header->sectionSize(column) - 1,
                          header->height() / 2);
        const auto mouse = [header](QEvent::Type type, const QPoint &at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, header->viewport()->mapToGlobal(at), Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(header->viewport(), &event);
        };
        mouse(QEvent::MouseButtonPress, edge, Qt::LeftButton);
        mouse(QEvent::MouseMove, edge + QPoint(60, 0), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, edge + QPoint(60, 0), Qt::NoButton);
        QCOMPARE(header->sectionSize(column), wanted);
        BreakpointModel::instance()->insertBreakpoint(
            Breakpoint::createBreakpoint(example("hello.c"), 150, QStringLiteral("main"), QString(),
                                         QStringLiteral("All"), 0, false, true),
            false);
        settle();
        const int kept = header->sectionSize(column);
        view->setEnabled(false);
        dock->setEnabled(false);
        QCOMPARE(kept, wanted);
    }

    // On a laptop's screen, the two shipped comparison examples opened from
    // a deep folder through each side's Open Logbook cannot be named whole
    // side by side, even with the window widened to the screen by the user
    // (it does not grow for the names itself): each side shows its page's
    // path from its start, cut in the middle of the folders before the
    // file's name, which stays whole; the whole path is the field's tool
    // tip, and the field holds it while it has the focus, to be copied.
    void logbookComparisonKeepsLongPathsStartAndName()
    {
        QVERIFY(useScreen(laptop));
        auto *kyr = static_cast<KyrMainGUI *>(startTool(Tool::Debugger));
        QVERIFY(kyr);
        QTemporaryDir root(QDir::tempPath() + QStringLiteral("/lb-XXXXXX"));
        QString folder = root.path();
        for (int depth = 0; depth < 6; ++depth)
            folder += QStringLiteral("/installation-of-the-debugger-%1").arg(depth);
        QVERIFY(QDir().mkpath(folder));
        LogbookCompareWindow *window = kyr->logbookCompareWindow();
        window->showRHSLogbook(true);
        shown(window);
        window->resize(screenRoom(window).width(), window->height());
        settle();
        const QList<LogbookView *> sides{window->leftView(), window->rightView()};
        QStringList pages;
        for (LogbookView *side : sides) {
            const QString name = side == window->leftView() ? QStringLiteral("logbook-compare-example-left.html")
                                                            : QStringLiteral("logbook-compare-example-right.html");
            pages << folder + QLatin1Char('/') + name;
            QVERIFY(QFile::copy(example(qPrintable(name)), pages.last()));
            LogbookWidget *widget = side->widget();
            whenChildShown<QFileDialog>(widget, [&](QFileDialog *dialog) { answerFileDialog(dialog, pages.last()); });
            widget->toolBar()->actions().constLast()->trigger();
            QCOMPARE(side->fileName(), pages.last());
        }
        settle();
        for (int index = 0; index < sides.size(); ++index) {
            const QString &page = pages.at(index);
            QLineEdit *field = sides.at(index)->widget()->fileNameEdit();
            const QString shownText = field->displayText();
            const int room =
                field->contentsRect().width() - field->textMargins().left() - field->textMargins().right() - 4;
            QVERIFY2(field->fontMetrics().horizontalAdvance(shownText) <= room,
                     qPrintable(QStringLiteral("\"%1\" in %2 px").arg(shownText).arg(room)));
            const QString start = shownText.section(QChar(0x2026), 0, 0);
            const QString end = shownText.section(QChar(0x2026), 1);
            QVERIFY2(shownText.count(QChar(0x2026)) == 1 && !start.isEmpty() && page.startsWith(start)
                         && page.endsWith(end) && end.endsWith(QLatin1Char('/') + QFileInfo(page).fileName()),
                     qPrintable(QStringLiteral("\"%1\" for %2").arg(shownText, page)));
            QCOMPARE(field->toolTip(), page);
        }
        QLineEdit *field = window->leftView()->widget()->fileNameEdit();
        QApplication::setActiveWindow(window);
        field->setFocus(Qt::MouseFocusReason);
        QVERIFY(waitUntil([field] { return field->hasFocus(); }));
        QCOMPARE(field->displayText(), pages.first());
        window->leftView()->widget()->tree()->setFocus(Qt::MouseFocusReason);
        QVERIFY(waitUntil([field] { return !field->hasFocus(); }));
        QVERIFY(field->displayText().contains(QChar(0x2026)));
        window->close();
    }

private:
    // Opens the row's window in its tool, shown and settled, hands it to the
    // check, and hides it again; false where the tool or the window did not
    // open.
    bool checkOpenedWindow(int row, const std::function<void(QWidget *)> &check)
    {
        const ShellFixture::MessageBoxCatcher boxes;
        if (!useScreen(rows[row].screen))
            return false;
        MainGUI *gui = startTool(rows[row].tool);
        if (!gui)
            return false;
        Opened opened = rows[row].open(gui);
        if (!opened.window)
            return false;
        opened.window->show();
        settle();
        check(opened.window);
        opened.window->hide();
        KyrConfig::instance()->setManualLaunchModeEnabled(false);
        return true;
    }

private slots:
    // Every visible, enabled button and action of every window reaches a
    // receiver (windowreceivers.h says how that is judged), but for the
    // controls named above.
    void everyControlHasAReceiver_data() { windowFitsAtItsOpeningSize_data(); }

    void everyControlHasAReceiver()
    {
        QFETCH(int, row);
        QStringList dead;
        QVERIFY(checkOpenedWindow(row, [&dead](QWidget *window) { dead = WindowReceivers::deadControls(window); }));
        const QStringList inert = namedFor(inertControls, rows[row].name);
        QStringList unexpected;
        for (const QString &control : dead) {
            if (!inert.contains(control))
                unexpected << control;
        }
        QStringList wiredNow;
        for (const QString &control : inert) {
            if (!dead.contains(control))
                wiredNow << control;
        }
        if (!unexpected.isEmpty())
            QFAIL(qPrintable(QStringLiteral("controls without a receiver:\n  ") + unexpected.join(QLatin1String("\n  "))));
        if (!wiredNow.isEmpty())
            QFAIL(qPrintable(QStringLiteral("controls listed as inert that now have a receiver (drop their rows):\n  ")
                             + wiredNow.join(QLatin1String("\n  "))));
    }

    // No two controls of a window share an access key, in any state of its
    // sections and pages (accesskeys.h says how that is judged).
    void noTwoControlsShareAnAccessKey_data() { windowFitsAtItsOpeningSize_data(); }

    void noTwoControlsShareAnAccessKey()
    {
        QFETCH(int, row);
        QStringList shared;
        QVERIFY(checkOpenedWindow(row, [&shared](QWidget *window) { shared = AccessKeys::sharedKeysOf(window); }));
        QVERIFY2(shared.isEmpty(), qPrintable(QStringLiteral("shared access keys:\n  ") + shared.join(QLatin1String("\n  "))));
    }
};

CORVETH_TEST_SERVICES(TestWindowSizes, registerProgramServices();)
// The scale factor that makes the offscreen screen 1280 x 960 (one given in
// the environment holds, for a look at another screen).
CORVETH_TEST_REGISTER(TestWindowSizes,
                      if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) qputenv("QT_SCALE_FACTOR", "0.625");
                      CORVETH_TEST_MAIN_IMPL(TestWindowSizes))
#include "tst_windowsizes.moc"
