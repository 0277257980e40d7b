#include "profiler/gui/screenshots/orqscreenshots.h"

#include "common/errors/messagecontext.h"
#include "common/processset.h"
#include "common/productpaths.h"
#include "common/productversion.h"
#include "config/morvanetool.h"
#include "config/optionsdialog.h"
#include "debugger/gui/kyroutputview.h"
#include "debugger/gui/kyrrun.h"
#include "debugger/gui/stacks/parallelstackviewmodel.h"
#include "debugger/gui/targetinputview.h"
#include "gui/featuredockwidget.h"
#include "gui/morphable.h"
#include "gui/projectfiles/projectfiles.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/welcomepage.h"
#include "libs/util-gui/detailswidget.h"
#include "libs/util/pathstring.h"
#include "profiler/cpumetrics/cpumetricconfigdialog.h"
#include "profiler/cpumetrics/cpumetricconfiguration.h"
#include "profiler/data/metricdefinitions.h"
#include "profiler/data/pmuproberesult.h"
#include "profiler/data/profile/durationtexts.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/graphs/metricview.h"
#include "profiler/gui/orqmaingui.h"
#include "profiler/gui/orqoptionsdialog.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/source/lineinformationwidget.h"
#include "profiler/gui/source/regionsview.h"
#include "profiler/gui/stacks/orqparallelstackview.h"
#include "profiler/gui/widgets/processesandcoresdialog.h"
#include "profiler/gui/widgets/runtimecontrolwidget.h"
#include "profiler/workflow/orqworkflow.h"
#include "profiler/workflow/profilersystem.h"
#include "protocol/replies/outputresponse.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDockWidget>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>

#include <stdexcept>

namespace {

// No canned load may hold the scenes for ever: a profile that never reaches
// exploring gives up after this long and the scene shows what is there.
constexpr int kShotsLoadTimeoutMs = 60000;

QString shotsHostName()
{
    return QStringLiteral("node17.cluster.example");
}

} // namespace

OrqScreenshots::OrqScreenshots(QObject *target, OrqMainGUI *mainGui, QObject *parent)
    : Screenshots(target, mainGui, parent), mMainGui(mainGui)
{
}

OrqScreenshots::~OrqScreenshots() = default;

QString OrqScreenshots::dataRoot() const
{
    return installRoot(ProductPaths::instance()->installationDirectory());
}

// ---------------------------------------------------------------------------
// Shared operations
// ---------------------------------------------------------------------------

QWidget *OrqScreenshots::window() const
{
    return targetWidget();
}

QString OrqScreenshots::dataPath(const QString &relative) const
{
    return PathString(dataRoot()).filePath(relative);
}

void OrqScreenshots::resizeWithin(QWidget *widget, const QSize &maximum)
{
    if (widget)
        widget->resize(widget->size().boundedTo(maximum));
}

void OrqScreenshots::waitMilliseconds(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void OrqScreenshots::waitForExplorePhase()
{
    if (!mMainGui)
        return;
    OrqWorkflow *flow = mMainGui->workflow();
    // The workflow reaches its explore state through the event loop once the
    // file has been read; a load that failed goes back to configuring.
    if (flow && !mMainGui->isExploring() && flow->profilerData()) {
        QEventLoop loop;
        connect(mMainGui, &OrqMainGUI::explorePhaseStarted, &loop, &QEventLoop::quit);
        connect(flow, &OrqWorkflow::loadFileFailed, &loop, &QEventLoop::quit);
        QTimer::singleShot(kShotsLoadTimeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // What the exploration queued (the docks' raising, the first jump) runs.
    QCoreApplication::processEvents();
    // The selection reads the profile's source lines in the background and
    // announces the end; the views show them (and choose their rows) then.
    ProfilerDataSelection *selection = mMainGui->selection();
    if (selection && !selection->hasBackgroundTasksFinished()) {
        QEventLoop loop;
        connect(selection, &ProfilerDataSelection::backgroundTasksFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(kShotsLoadTimeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        QCoreApplication::processEvents();
    }
}

void OrqScreenshots::waitForSourceFile(const QString &directory, int timeoutMs)
{
    // The index looks for the profile's files below the directory; the
    // editor shows its file once the search has found it, maybe in another
    // editor than the active one: the wait looks again at least every 100 ms
    // and ends at the time-out whatever the event loop does.
    QTimer poll;
    poll.setInterval(100);
    const QDeadlineTimer deadline(timeoutMs);
    setSourceDirectory(directory);
    poll.start();
    while (!hasLoadedEditor() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!hasLoadedEditor()) {
        qDebug("CodeEditor file is not loaded despite waiting for signal");
        const QString file = activeEditor() ? activeEditor()->getDebugPath() : tr("the profile's source file");
        throw std::runtime_error(qPrintable(tr("%1 was not found below %2 within %3 s")
                                                .arg(file, directory).arg(timeoutMs / 1000)));
    }
}

bool OrqScreenshots::hasLoadedEditor() const
{
    CodeEditor *editor = activeEditor();
    return editor && !editor->isShowingMissingFile();
}

void OrqScreenshots::setSourceDirectory(const QString &directory)
{
    if (mMainGui && mMainGui->projectFilesIndex())
        mMainGui->projectFilesIndex()->setSourceDirectories({directory}, true);
}

void OrqScreenshots::grab(QWidget *widget, const QString &fileName, bool shrink, bool decorate)
{
    grabWidget(widget, fileName, shrink, QRect(QPoint(0, 0), QSize(-1, -1)), decorate);
}

void OrqScreenshots::grabDockArea(QWidget *widget, const QString &fileName)
{
    if (!widget || !mMainGui)
        return;
    QWidget *dock = widget->parentWidget();
    QWidget *grabbed = dock ? dock->parentWidget() : nullptr;
    if (!grabbed)
        return;
    resizeWithin(dock, QSize(1200, 800));
    QCoreApplication::processEvents();

    QPoint corner(dock->x(), dock->y());
    QSplitter *splitter = mMainGui->editorManager() ? mMainGui->editorManager()->codeViewSplitter() : nullptr;
    QWidget *editorArea = splitter && splitter->parentWidget() ? splitter->parentWidget()->parentWidget() : nullptr;
    if (editorArea && editorArea->parentWidget() == grabbed)
        corner = QPoint(editorArea->x(), editorArea->y() + editorArea->height());
    else if (editorArea && editorArea->parentWidget())
        corner = grabbed->mapFrom(editorArea->parentWidget(), QPoint(editorArea->x(), editorArea->y() + editorArea->height()));
    // A dock above the editor area (or beside it) is grabbed from its own top.
    if (corner.y() > dock->y() || corner.x() > dock->x() + dock->width())
        corner = dock->pos();
    const int height = dock->y() - corner.y() + dock->height();
    grabWidget(grabbed, fileName, false, QRect(corner, QSize(dock->width(), height)), false);
}

// ---------------------------------------------------------------------------
// Loaders
// ---------------------------------------------------------------------------

void OrqScreenshots::openAndWait(const QString &relativeFile, const QString &sourceDirectory)
{
    if (!mMainGui)
        return;
    // A canned file that is not there would end in the loader's message
    // box, which nobody answers in screenshot mode.
    const QString file = dataPath(relativeFile);
    if (!QFileInfo(file).isReadable())
        throw std::runtime_error(qPrintable(tr("The example profile %1 cannot be read").arg(file)));
    mMainGui->openProfileFile(file);
    if (!sourceDirectory.isEmpty())
        setSourceDirectory(dataPath(sourceDirectory));
    waitForExplorePhase();
}

void OrqScreenshots::loadProfile(const QString &directory, const QString &file)
{
    openAndWait(PathString(directory).filePath(file), directory);
}

void OrqScreenshots::loadSlowProfile()
{
    loadProfile(QStringLiteral("examples"), QStringLiteral("slow.orq"));
}

void OrqScreenshots::loadWaveOpenMpProfile()
{
    openAndWait(QStringLiteral("orq/frontend/screenshots/wave_openmp.orq"), QStringLiteral("examples"));
}

void OrqScreenshots::loadPythonProfile(bool waitForSource)
{
    openAndWait(QStringLiteral("orq/frontend/screenshots/python_profiling.orq"));
    if (waitForSource && !hasLoadedEditor())
        waitForSourceFile(dataPath(QStringLiteral("kyrdocs/userguide/screenshot-src/python")), 10000);
}

void OrqScreenshots::loadRocmProfile(bool waitForSource)
{
    openAndWait(QStringLiteral("orq/frontend/screenshots/rocm.orq"));
    if (waitForSource && !hasLoadedEditor())
        waitForSourceFile(dataPath(QStringLiteral("kyrdocs/userguide/screenshot-src/gpu")), 10000);
}

void OrqScreenshots::loadSingleGpuProfile()
{
    loadProfile(QStringLiteral("kyrdocs/userguide/screenshot-src/gpu"), QStringLiteral("singlegpu.orq"));
}

void OrqScreenshots::loadNoAnalysisProfile()
{
    loadProfile(QStringLiteral("kyrdocs/userguide/screenshot-src/gpu"), QStringLiteral("noanalysis.orq"));
}

void OrqScreenshots::loadSlowFCacheProfile()
{
    loadProfile(QStringLiteral("kyrdocs/userguide/screenshot-src/torsamp"), QStringLiteral("slow_f_cache.orq"));
}

void OrqScreenshots::loadCaliperProfile()
{
    loadProfile(QStringLiteral("kyrdocs/userguide/screenshot-src/caliper"), QStringLiteral("slow_caliper.orq"));
    // Rows 1 to 3 of the regions list have their enabled state inverted.
    QAbstractItemModel *model = mMainGui && mMainGui->mRegionsView ? mMainGui->mRegionsView->model() : nullptr;
    if (!model)
        return;
    for (int row = 1; row <= 3 && row < model->rowCount(); ++row)
        model->setData(model->index(row, 0), QVariant(), Qt::CheckStateRole);
}

// ---------------------------------------------------------------------------
// Navigation and titles
// ---------------------------------------------------------------------------

void OrqScreenshots::jumpTo(const QString &relativeFile, int line)
{
    if (mMainGui && mMainGui->projectFilesPane())
        emit mMainGui->projectFilesPane()->requestJumpTo(profilePathOf(dataPath(relativeFile)), line);
    QCoreApplication::processEvents();
}

// The canned profiles name their sources as they were on the profiled
// machine; the code viewer shows the profile's figures beside a file opened
// under that name, which the project files index finds below the data root.
QString OrqScreenshots::profilePathOf(const QString &localPath) const
{
    ProfilerDataSelection *selection = mMainGui ? mMainGui->selection() : nullptr;
    const ProfilerData *profile = selection ? selection->profilerData() : nullptr;
    ProjectFilesIndex *index = mMainGui ? mMainGui->projectFilesIndex() : nullptr;
    if (!profile || !index)
        return localPath;
    const QFileInfo local(localPath);
    for (const QString &debugPath : profile->sourceFiles() + profile->files()) {
        if (QFileInfo(debugPath).fileName() == local.fileName()
            && QFileInfo(index->findLocalPath(debugPath, true, true)) == local)
            return debugPath;
    }
    return localPath;
}

void OrqScreenshots::showSource(const QString &relativeFile, int line)
{
    // What the explore phase did meanwhile may have shown another file.
    const QString path = dataPath(relativeFile);
    CodeEditor *editor = activeEditor();
    if (!editor || editor->isShowingMissingFile() || QFileInfo(editor->getLocalPath()) != QFileInfo(path))
        jumpTo(relativeFile, line);
    editor = activeEditor();
    if (!editor || editor->isShowingMissingFile())
        throw std::runtime_error(qPrintable(tr("%1 is not shown in the code viewer").arg(path)));
}

void OrqScreenshots::jumpToLine(int line)
{
    if (mMainGui)
        mMainGui->jumpTo(line);
}

CodeEditor *OrqScreenshots::activeEditor() const
{
    return mMainGui && mMainGui->editorManager() ? mMainGui->editorManager()->getActiveEditor() : nullptr;
}

QWidget *OrqScreenshots::activeEditorParent() const
{
    CodeEditor *editor = activeEditor();
    return editor ? editor->parentWidget() : nullptr;
}

void OrqScreenshots::requireEditorLine(int line, const char *message)
{
    CodeEditor *editor = activeEditor();
    if (editor)
        editor->jumpTo(line, 0, true);
    if (!editor || editor->getLine() != line) {
        qDebug("%s", message);
        const QString where = editor ? tr("%1 is at line %2").arg(editor->getDebugPath()).arg(editor->getLine())
                                     : tr("no file is open");
        throw std::runtime_error(qPrintable(QStringLiteral("%1 %2 (%3)").arg(QLatin1String(message)).arg(line).arg(where)));
    }
}

void OrqScreenshots::setTitleFromPattern(const QString &pattern)
{
    MorvaneTool *tool = MorvaneTool::current();
    const QString product = tool ? tool->productName() : QString();
    QString title;
    if (pattern.contains(QLatin1String("%3")))
        title = pattern.arg(product, MessageContext::suiteName(), productVersion());
    else
        title = pattern.arg(product, productVersion());
    if (window())
        window()->setWindowTitle(title);
}

// ---------------------------------------------------------------------------
// Metrics panel, run dialog and canned runs
// ---------------------------------------------------------------------------

MetricView *OrqScreenshots::metricView() const
{
    if (!mMainGui || !mMainGui->metricsDetails())
        return nullptr;
    return qobject_cast<MetricView *>(mMainGui->metricsDetails()->widget());
}

void OrqScreenshots::hideMetrics(const QStringList &ids)
{
    if (MetricView *view = metricView()) {
        for (const QString &id : ids)
            view->hideMetric(id);
    }
}

void OrqScreenshots::showMetrics(const QStringList &ids)
{
    if (MetricView *view = metricView()) {
        for (const QString &id : ids)
            view->showMetric(id);
    }
}

QDialog *OrqScreenshots::createShownRunDialog(const QString &application, const QString &arguments)
{
    if (!mMainGui)
        return nullptr;
    QDialog *dialog = mMainGui->createRunDialog(window());
    if (!dialog)
        return nullptr;
    // Showing the dialog reads the saved run settings; the example values
    // go in afterwards.
    dialog->show();
    QCoreApplication::processEvents();
    if (auto *run = qobject_cast<KyrRun *>(dialog)) {
        QVariantMap settings{{QStringLiteral("applicationName"), application}};
        if (!arguments.isNull())
            settings.insert(QStringLiteral("arguments"), arguments);
        run->applyRunSettings(settings);
    }
    QCoreApplication::processEvents();
    return dialog;
}

ProfilerSystem *OrqScreenshots::createCannedRun(const QString &target, int processes, bool loadDefinitions)
{
    MetricDefinitions definitions;
    if (loadDefinitions) {
        QString error;
        if (!definitions.loadDirectory(dataPath(QStringLiteral("orq/metrics")), &error)) {
            const QString text = tr("Error loading metric definitions in OrqScreenshots: ") + error;
            qDebug("%s", qPrintable(text));
            throw std::runtime_error(qPrintable(text));
        }
    }
    return new ProfilerSystem(target, processes, 1, ProfilerSystem::MpiUsed, ProfilerSystem::SharedSampler,
                              ProfilerSystem::SharedWrapper, definitions, 0, 0, false, false, false, QString(),
                              ProcessSet(), shotsHostName());
}

void OrqScreenshots::showCannedRunDisplay(ProfilerSystem *system)
{
    if (!mMainGui)
        return;
    // The canned session lives as long as the window, as a real one lives
    // with its workflow.
    system->setParent(mMainGui);
    // The run display is the main GUI's slot for the workflow's
    // requestRunDisplay (the session start's); without it the scene shows
    // the window as it is.
    if (mMainGui->metaObject()->indexOfSlot("showRunDisplay(ProfilerSystem*)") >= 0)
        QMetaObject::invokeMethod(mMainGui, "showRunDisplay", Qt::DirectConnection, Q_ARG(ProfilerSystem *, system));
    if (auto *controls = qobject_cast<RuntimeControlWidget *>(mMainGui->mRunControls))
        controls->profilingStarted();
    QCoreApplication::processEvents();
}

void OrqScreenshots::feedOutput(const QString &line)
{
    auto *view = mMainGui ? qobject_cast<KyrOutputView *>(mMainGui->programOutputView()) : nullptr;
    if (!view)
        return;
    OutputResponse response(QStringLiteral("output"));
    response.setProcesses(ProcessSet(0));
    response.setOutput(QStringLiteral("debugger"), QStringLiteral("output"), QByteArray(), line);
    view->appendOutput(&response);
}

void OrqScreenshots::feedInput(const QString &text)
{
    if (auto *view = mMainGui ? qobject_cast<KyrOutputView *>(mMainGui->programOutputView()) : nullptr)
        view->appendMessage(text, KyrOutputView::InputLine);
}

void OrqScreenshots::expandAndRaise(QWidget *view, QWidget *dock)
{
    if (auto *tree = qobject_cast<QTreeView *>(view))
        tree->expandAll();
    if (dock) {
        dock->show();
        dock->raise();
    }
    if (view)
        view->raise();
    QCoreApplication::processEvents();
}

// ---------------------------------------------------------------------------
// Scenes: start page, dialogs and a running profile
// ---------------------------------------------------------------------------

void OrqScreenshots::welcomePage()
{
    if (!mMainGui || !window())
        return;
    window()->resize(1230, 890);
    if (WelcomePage *page = mMainGui->welcomePage())
        page->hidePreviousOutputButton();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    if (isVerbose())
        qDebug("  %s", "orq_welcome.png");
    const QPixmap shot = annotate(window()->grab(), window()->windowTitle());
    shot.save(QStringLiteral("orq_welcome.png"));
}

void OrqScreenshots::configureCpuMetricsDialog()
{
    const QString host = shotsHostName();
    const QString probeFile = QStringLiteral("/opt/corveth/") + host + QStringLiteral(".json");
    CpuMetricConfiguration configuration(ProductPaths::instance()->metricsDirectory());
    configuration.targetHosts = {PmuTargetCpu(probeFile, host, QStringLiteral("0x00000000410fd0c1"), {})};
    configuration.probeText.clear();
    configuration.selectedHost.clear();
    configuration.perfMetricsByHost.insert(probeFile, QStringLiteral("cpu-cycles; branch-misses"));
    configuration.cpuNameOverride = QStringLiteral("cpu id");
    CpuMetricConfigDialog dialog(configuration, nullptr);
    dialog.show();
    QCoreApplication::processEvents();
    grab(&dialog, QStringLiteral("orq_configure_perf_metrics_dialog.png"));
}

void OrqScreenshots::runDialog()
{
    std::unique_ptr<QDialog> dialog(createShownRunDialog(QStringLiteral("/home/user/kyr/examples/wave_c"), QString()));
    if (!dialog)
        return;
    if (auto *run = qobject_cast<KyrRun *>(dialog.get())) {
        run->setMpiChecked(true);
        if (auto *processes = run->findChild<QSpinBox *>(QStringLiteral("numProc")))
            processes->setValue(16);
        else
            run->setNumProcesses(16);
    }
    grab(dialog.get(), QStringLiteral("orq_run_dialog.png"));
}

void OrqScreenshots::pythonRunDialog()
{
    std::unique_ptr<QDialog> dialog(createShownRunDialog(QStringLiteral("/usr/bin/python"), QStringLiteral("myscript.py")));
    if (dialog)
        grab(dialog.get(), QStringLiteral("orq_python_profiling_run_dialog.png"));
}

void OrqScreenshots::pythonProfilingExplore()
{
    loadPythonProfile(true);
    OrqParallelStackView *stacks = mMainGui ? mMainGui->mMainThreadOnlyPSV : nullptr;
    if (!stacks || !stacks->model())
        return;
    if (mMainGui->mMainThreadOnlyPSVDockWidget)
        mMainGui->mMainThreadOnlyPSVDockWidget->setFixedHeight(200);
    const Position main(QStringLiteral("main"), QStringLiteral("././python-profiling.py"), 29, -1, 0);
    const QModelIndex found = ParallelStackViewModel::findIndex(stacks->model(), main, QModelIndex());
    if (found.isValid())
        stacks->collapse(found);
    requireEditorLine(29, "CodeEditor file not on correct line");
    setTitleFromPattern(QStringLiteral("/home/user/tavik/tools/examples/python_profiling.orq - %1 %2"));
    grab(window(), QStringLiteral("orq_python_profiling_explore.png"), false, false);
}

void OrqScreenshots::runningPage()
{
    if (!mMainGui)
        return;
    resizeWithin(window(), QSize(800, 600));
    ProfilerSystem *system = createCannedRun(QStringLiteral("/home/user/tavik/tools/examples/wave_c"), 4, true);
    showCannedRunDisplay(system);
    if (auto *view = qobject_cast<KyrOutputView *>(mMainGui->programOutputView()))
        view->setTargetInputViewVisible(true);
    Morphable::setInputEnabled(true);
    for (const char *line : {"Wave solution running with 4 processes\n", "\n",
                             "0: points = 1000000, running for 30 seconds\n",
                             "points / second: 810.4M (202.6M per process)\n",
                             "compute / communicate efficiency: 98% | 98% | 99%\n", "\n", "Points for validation:\n",
                             "0:0.00 200000:0.95 400000:0.59 600000:-0.59 800000:-0.95 999999:0.00\n",
                             "wave finished\n"})
        feedOutput(QString::fromLatin1(line));
    grab(window(), QStringLiteral("orq_running_window.png"));
}

void OrqScreenshots::singleProcRunDialog()
{
    std::unique_ptr<QDialog> dialog(createShownRunDialog(QStringLiteral("/home/user/kyr/examples/simple"), QStringLiteral("busy")));
    if (!dialog)
        return;
    if (auto *run = qobject_cast<KyrRun *>(dialog.get()))
        run->showMPIConfig(false);
    grab(dialog.get(), QStringLiteral("orq_single_process_run_dialog.png"));
}

void OrqScreenshots::sendingInput()
{
    if (!mMainGui)
        return;
    auto *view = qobject_cast<KyrOutputView *>(mMainGui->programOutputView());
    if (view)
        view->setTargetInputViewVisible(true);
    if (QDockWidget *dock = mMainGui->ioDock())
        dock->setEnabled(true);
    Morphable::setInputEnabled(true);
    if (QDockWidget *dock = mMainGui->ioDock())
        dock->setEnabled(true);
    ProfilerSystem *system = createCannedRun(QStringLiteral("/home/tavik/code/simple_input/input"), 1, false);
    showCannedRunDisplay(system);
    if (mMainGui->mRunControls) {
        if (auto *label = mMainGui->mRunControls->findChild<QLabel *>(QStringLiteral("labelStopTime")))
            label->setText(tr("Elapsed time: %0").replace(QLatin1String("%0"), formatSeconds(48)));
    }
    feedOutput(QStringLiteral("Enter a value for a:\n"));
    feedInput(QStringLiteral("5\n"));
    feedOutput(QStringLiteral("Enter a value for b:\n"));
    feedInput(QStringLiteral("10\n"));
    feedOutput(QStringLiteral("Enter a value for c:\n"));
    if (view && view->targetInputView() && view->targetInputView()->lineEdit())
        view->targetInputView()->lineEdit()->setText(QStringLiteral("15"));
    if (window())
        window()->resize(580, 514);
    grab(window(), QStringLiteral("orq_send_standard_input.png"));
}

void OrqScreenshots::customMPIScripts()
{
    qDebug("%s Not fully implemented.", Q_FUNC_INFO);
    auto *options = mMainGui ? qobject_cast<OrqOptionsDialog *>(mMainGui->optionsDialog()) : nullptr;
    if (!options)
        return;
    // The profiler's options pages (the MPI implementation list, the mpirun
    // override) come with the options subsystem; the page list is shown as
    // it stands.
    options->selectPageIndex(0);
    grab(options, QStringLiteral("orq_custom_mpi_scripts.png"));
}

void OrqScreenshots::substituteMPICommands()
{
    qDebug("%s Not fully implemented.", Q_FUNC_INFO);
    auto *options = mMainGui ? qobject_cast<OrqOptionsDialog *>(mMainGui->optionsDialog()) : nullptr;
    if (!options)
        return;
    options->selectPageIndex(1);
    grab(options, QStringLiteral("orq_use_substitute_mpi_commands.png"));
}

void OrqScreenshots::standardOutputAndError()
{
    if (!mMainGui)
        return;
    openAndWait(QStringLiteral("orq/frontend/screenshots/hello.orq"));
    QDockWidget *dock = mMainGui->ioDock();
    if (!dock || !dock->widget())
        return;
    dock->setEnabled(true);
    dock->show();
    dock->raise();
    dock->widget()->setMaximumWidth(640);
    QCoreApplication::processEvents();
    grabDockArea(dock->widget(), QStringLiteral("orq_standard_input_output.png"));
}

// ---------------------------------------------------------------------------
// Scenes: the CPU views of an explored profile
// ---------------------------------------------------------------------------

void OrqScreenshots::sourceCode()
{
    loadSlowProfile();
    QCoreApplication::processEvents();
    jumpTo(QStringLiteral("examples/slow.f90"), 12);
    grab(activeEditorParent(), QStringLiteral("orq_sourcecode_viewer.png"));
}

void OrqScreenshots::projectFiles()
{
    resizeWithin(window(), QSize(225, 800));
    loadSlowProfile();
    if (!mMainGui)
        return;
    mMainGui->addMissingFile(dataPath(QStringLiteral("examples/slow.f90")));
    waitMilliseconds(5000);
    grab(mMainGui->projectFilesPane(), QStringLiteral("orq_project_files.png"));
}

void OrqScreenshots::metrics()
{
    loadSlowProfile();
    resizeWithin(window(), QSize(1200, 800));
    if (mMainGui)
        grab(mMainGui->metricsDock(), QStringLiteral("orq_metrics_view.png"));
}

void OrqScreenshots::lineMetrics()
{
    loadSlowProfile();
    resizeWithin(window(), QSize(1200, 800));
    jumpTo(QStringLiteral("examples/slow.f90"), 87);
    if (!mMainGui)
        return;
    if (mMainGui->metricsDetails())
        mMainGui->metricsDetails()->setState(DetailsWidget::Collapsed);
    grab(mMainGui->lineInformationWidget(), QStringLiteral("orq_line_metrics.png"));
}

void OrqScreenshots::regionOfTime()
{
    loadSlowProfile();
    if (!mMainGui)
        return;
    mMainGui->addMissingFile(dataPath(QStringLiteral("examples/slow.f90")));
    if (mMainGui->mMainThreadOnlyPSV)
        mMainGui->mMainThreadOnlyPSV->expandAll();
    ProfilerDataSelection *selection = mMainGui->selection();
    ProfilerData *profile = selection ? selection->profilerData() : nullptr;
    if (!profile)
        return;
    const int windows = profile->numSampleWindows();
    try {
        selection->select(int(windows * 0.7), int(windows * 0.9), selection->coresPerProcess(), true);
    } catch (const std::exception &) {
        qFatal("Exception in %s when creating userguide screenshot", Q_FUNC_INFO);
    }
    jumpToLine(41);
    setTitleFromPattern(QStringLiteral("/home/user/tavik/tools/examples/slow.orq - %1 %2"));
    grab(window(), QStringLiteral("orq_region_of_time.png"), true, false);
}

void OrqScreenshots::mainWindow()
{
    loadSlowProfile();
    jumpTo(QStringLiteral("examples/slow.f90"), 12);
    setTitleFromPattern(QStringLiteral("%1 - %2 %3"));
    if (!window())
        return;
    window()->resize(1280, 960);
    QCoreApplication::processEvents();
    if (isVerbose())
        qDebug("  %s", "OrqMainWindow.png");
    QPixmap shot = annotate(window()->grab(), window()->windowTitle()).scaledToWidth(800, Qt::SmoothTransformation);
    shot.save(QStringLiteral("OrqMainWindow.png"));
    {
        QPainter painter(&shot);
        painter.setFont(QFont(QStringLiteral("Sans"), 14, QFont::Bold));
        const QPoint markers[] = {{200, 80}, {520, 220}, {720, 300}, {720, 520}, {90, 300}};
        for (int i = 0; i < 5; ++i)
            drawMarker(&painter, markers[i], i + 1);
    }
    if (isVerbose())
        qDebug("  %s", "orq_main_window.png");
    shot.save(QStringLiteral("orq_main_window.png"));
}

void OrqScreenshots::openMpRegions()
{
    loadWaveOpenMpProfile();
    jumpTo(QStringLiteral("examples/wave_openmp.c"), 216);
    waitForExplorePhase();
    if (!mMainGui || !mMainGui->mOmpRegionsPSV)
        return;
    expandAndRaise(mMainGui->mOmpRegionsPSV, mMainGui->mOmpRegionsPSVDockWidget);
    mMainGui->mOmpRegionsPSV->selectHottestFrame();
    grabDockArea(mMainGui->mOmpRegionsPSV, QStringLiteral("orq_openmp_regions_view.png"));
}

void OrqScreenshots::orqFunctionsView()
{
    loadWaveOpenMpProfile();
    if (!mMainGui || !mMainGui->mFunctionsPSV)
        return;
    if (mMainGui->mFunctionsDockWidget) {
        mMainGui->mFunctionsDockWidget->show();
        mMainGui->mFunctionsDockWidget->raise();
    }
    mMainGui->mFunctionsPSV->raise();
    mMainGui->mFunctionsPSV->selectHottestFrame();
    QCoreApplication::processEvents();
    grabDockArea(mMainGui->mFunctionsPSV, QStringLiteral("orq_functions_view.png"));
}

void OrqScreenshots::processesAndCoresDialog()
{
    ProcessesAndCoresDialog dialog(window());
    dialog.setProgramName(QStringLiteral("wave_openmp"));
    dialog.setNumProcesses(256);
    dialog.setNumNodes(16);
    dialog.setCoresPerProcess(4);
    dialog.setMaxCoresPerProcess(4);
    dialog.setRecordedCoresPerProcess(4.0);
    dialog.setConfiguredCoresPerProcess(4);
    dialog.setCoresPerNode(4, 4);
    grab(&dialog, QStringLiteral("orq_processes_and_cores.png"));
}

#include "moc_orqscreenshots.cpp"
