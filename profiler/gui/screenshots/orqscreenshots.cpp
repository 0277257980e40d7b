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
#include "gui/projectfiles/projectfilestreeview.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/codeviewcontainer.h"
#include "debugger/gui/screenshots/screenshoteditortabs.h"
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
#include "profiler/gui/screenshots/cannedpathsdelegate.h"
#include "profiler/gui/source/lineinformationwidget.h"
#include "profiler/gui/source/orqcodeeditor.h"
#include "profiler/gui/source/regionsview.h"
#include "profiler/gui/stacks/orqparallelstackview.h"
#include "profiler/gui/stacks/orqparallelstackviewmodel.h"
#include "profiler/gui/stacks/orqpositionchangereason.h"
#include "profiler/gui/widgets/processesandcoresdialog.h"
#include "profiler/gui/widgets/runtimecontrolwidget.h"
#include "profiler/workflow/orqworkflow.h"
#include "profiler/workflow/profilersystem.h"
#include "protocol/replies/outputresponse.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QComboBox>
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

// A dialog grows for a section ticked in it from a queued call, and the
// window system then reports its new size: the grab waits until a round
// trip to the window system, with the events it brings and the layouts
// they ask for, leaves the size as it was (a few passes at most), so that
// every run shows the dialog at the size it settles at.
void settleSize(QWidget *dialog)
{
    for (int pass = 0; pass < 10; ++pass) {
        const QSize before = dialog->size();
        QCoreApplication::processEvents();
        QGuiApplication::sync();
        Screenshots::settle(dialog);
        if (dialog->size() == before)
            return;
    }
}

// No canned load may hold the scenes for ever: a profile that never reaches
// exploring gives up after this long and the scene shows what is there.
constexpr int kShotsLoadTimeoutMs = 60000;

// The line of slow.f90 that the region-of-time scene shows: fast_multiply's
// inner loop, where the program spends the time from 70 % to 90 % of its run.
constexpr int kRegionOfTimeLine = 59;

// Where the canned jobs of the examples ran.
const QString kCannedExamplesFolder = QStringLiteral("/home/user/tavik/tools/examples");

QString shotsHostName()
{
    return QStringLiteral("node17.cluster.example");
}

// The canned runs' clock: the run started at a fixed time, and as much time
// has gone by as the scene says, however fast or slowly the scene runs.
class CannedRunClock : public RuntimeControlClock
{
public:
    QDateTime now() const override { return start().addSecs(m_elapsedSeconds); }
    qint64 elapsedMilliseconds() const override { return 1000 * m_elapsedSeconds; }
    void setElapsedSeconds(int seconds) { m_elapsedSeconds = seconds; }

private:
    // Local time: the same text in every time zone.
    static QDateTime start() { return QDateTime(QDate(2026, 3, 2), QTime(14, 0, 0)); }

    int m_elapsedSeconds = 0;
};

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
    waitForSettled();
}

bool OrqScreenshots::waitUntil(const std::function<bool()> &ready, int timeoutMs)
{
    // What the scenes wait for is announced in many ways (signals, queued
    // calls, results from the pool), some maybe before the wait begins: the
    // wait looks again at least every 50 ms and ends at the time-out
    // whatever the event loop does.
    QTimer poll;
    poll.setInterval(50);
    poll.start();
    const QDeadlineTimer deadline(timeoutMs);
    while (!ready()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

bool OrqScreenshots::isSettled()
{
    if (!mMainGui)
        return true;
    // A search that found files says so in a queued call, which starts the
    // selection's reading of their source lines: it is delivered first.
    QCoreApplication::sendPostedEvents();
    const ProjectFilesIndex *index = mMainGui->projectFilesIndex();
    const ProfilerDataSelection *selection = mMainGui->selection();
    return (!index || !index->isBusy()) && (!selection || selection->hasBackgroundTasksFinished());
}

void OrqScreenshots::waitForSettled()
{
    // The index searches the source directories, the selection reads the
    // source lines of what it found and the views show them (the stacks'
    // source column, the code viewer's figures): until then a view shows a
    // state that depends on how fast the machine is.
    waitUntil([this] { return isSettled(); }, kShotsLoadTimeoutMs);
    QCoreApplication::processEvents();
    showSourcesAsOwnFiles();
}

void OrqScreenshots::showSourcesAsOwnFiles()
{
    // The example's sources are the profiled job's own files, which its
    // user may change: shown so whoever may write the installation's
    // copies (as root everyone may; otherwise only the one who installed
    // them), with no "[read-only]" beside their names.
    EditorManager *editors = mMainGui ? mMainGui->editorManager() : nullptr;
    if (!editors)
        return;
    for (CodeEditor *editor : editors->openEditors()) {
        if (!editor)
            continue;
        editor->setReadOnly(false);
        ScreenshotEditorTabs::dropReadOnlyMark(editor);
    }
}

void OrqScreenshots::waitForSourceFile(const QString &directory, int timeoutMs)
{
    // The index looks for the profile's files below the directory; the
    // editor shows its file once the search has found it, maybe in another
    // editor than the active one.
    setSourceDirectory(directory);
    if (!waitUntil([this] { return hasLoadedEditor(); }, timeoutMs)) {
        qDebug("CodeEditor file is not loaded despite waiting for signal");
        const QString file = activeEditor() ? activeEditor()->getDebugPath() : tr("the profile's source file");
        throw std::runtime_error(qPrintable(tr("%1 was not found below %2 within %3 s")
                                                .arg(file, directory).arg(timeoutMs / 1000)));
    }
    waitForSettled();
}

void OrqScreenshots::waitForEditorAt(const QString &localPath, int line)
{
    const auto shown = [this, localPath, line] {
        CodeEditor *editor = activeEditor();
        return editor && !editor->isShowingMissingFile() && QFileInfo(editor->getLocalPath()) == QFileInfo(localPath)
               && editor->getLine() == line;
    };
    if (!waitUntil(shown, kShotsLoadTimeoutMs))
        throw std::runtime_error(qPrintable(tr("%1 is not shown at line %2 in the code viewer").arg(localPath).arg(line)));
    showSourcesAsOwnFiles();
}

void OrqScreenshots::showSourceWithFigures(const QString &relativeFile, int line)
{
    // The index's searches and the selection's reading of the sources
    // found may show another file or move the viewer, and the profile's
    // figures are bound to an editor once it shows its file.
    waitForSettled();
    showSource(relativeFile, line);
    jumpToLine(line);
    const QString path = dataPath(relativeFile);
    const auto shown = [this, path, line] {
        auto *editor = qobject_cast<OrqCodeEditor *>(activeEditor());
        return editor && !editor->isShowingMissingFile() && QFileInfo(editor->getLocalPath()) == QFileInfo(path)
               && editor->getLine() == line && editor->annotationsBound();
    };
    if (!waitUntil(shown, kShotsLoadTimeoutMs))
        throw std::runtime_error(
            qPrintable(tr("%1 is not shown at line %2 with the profile's figures").arg(path).arg(line)));
    showSourcesAsOwnFiles();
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
    showSourcesAsOwnFiles();
    grabWidget(widget, fileName, shrink, QRect(QPoint(0, 0), QSize(-1, -1)), decorate);
}

void OrqScreenshots::grabShrunkAtLine(int line, const QString &fileName)
{
    showSourcesAsOwnFiles();
    QWidget *shown = window();
    if (!shown)
        return;
    // The window narrowed as the driver narrows it for a grab; the code
    // viewer, shorter now, is centred on the line again before the grab.
    const QSize size = shown->size();
    const QSize minimum = shown->minimumSizeHint();
    shown->resize((size.width() + minimum.width()) / 2, minimum.height());
    QCoreApplication::processEvents();
    if (CodeEditor *editor = activeEditor())
        editor->jumpTo(line, 0, false);
    grab(shown, fileName, false, false);
    shown->resize(size);
}

void OrqScreenshots::grabDockArea(QWidget *widget, const QString &fileName, const QSize &most)
{
    if (!widget || !mMainGui)
        return;
    QWidget *dock = widget->parentWidget();
    QWidget *grabbed = dock ? dock->parentWidget() : nullptr;
    if (!grabbed)
        return;
    // A docked dock has the size the window's layout gives it, and takes
    // it back whenever the window lays itself out again, which any event
    // may ask for until the grab: the limit goes to the layout, and the
    // window is laid out with it now, so that the picture never shows a
    // size the dock holds only for a moment.
    auto *docked = qobject_cast<QDockWidget *>(dock);
    auto *window = qobject_cast<QMainWindow *>(grabbed);
    if (docked && window && !docked->isFloating()) {
        if (dock->width() > most.width())
            window->resizeDocks({docked}, {most.width()}, Qt::Horizontal);
        if (dock->height() > most.height())
            window->resizeDocks({docked}, {most.height()}, Qt::Vertical);
        QCoreApplication::processEvents();
        if (QLayout *layout = window->layout()) {
            layout->invalidate();
            layout->activate();
        }
    } else {
        resizeWithin(dock, most);
    }
    QCoreApplication::processEvents();
    // The window system's reports on the sizes asked for so far (a busy X
    // server sends them late) and the layouts they invalidate come in
    // before the dock's place is read: grabWidget brings them in before it
    // grabs, and a rectangle read before them would frame the window as it
    // stood until then, shifted against what the grab shows.
    QGuiApplication::sync();
    settle(grabbed);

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
    showSourcesAsOwnFiles();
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
    // The exploring of the profile begins by emptying the index; the
    // installation's copies of its sources go in before anything looks
    // them up.
    QMetaObject::Connection mapping;
    if (ProjectFilesIndex *index = mMainGui->projectFilesIndex())
        mapping = connect(index, &ProjectFilesIndex::cleared, this, &OrqScreenshots::mapInstalledSources);
    mMainGui->openProfileFile(file);
    if (!sourceDirectory.isEmpty())
        setSourceDirectory(dataPath(sourceDirectory));
    waitForExplorePhase();
    disconnect(mapping);
}

QString OrqScreenshots::installedCopyOf(const QString &recordedPath) const
{
    // The scenes show their own installation's files, wherever the profile
    // was made: a file the profile names is the data root's file at the
    // longest tail of its path that the data root holds. A path the data
    // root holds no tail of (a pretend job's file, a system header) is left
    // to the index's search.
    const QString root = PathString::cleanPath(dataRoot());
    const QString recorded = PathString::cleanPath(recordedPath);
    if (recorded.isEmpty() || recorded.startsWith(root + QLatin1Char('/')))
        return QString();
    const QStringList components = PathString(recorded).splitPath();
    for (int first = 0; first < components.size(); ++first) {
        const QStringList tail = components.mid(first);
        if (tail.isEmpty() || tail.first().isEmpty() || tail.first() == QLatin1String("/"))
            continue;
        const QString candidate = PathString(root).filePath(tail.join(QLatin1Char('/')));
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

void OrqScreenshots::mapInstalledSources()
{
    OrqWorkflow *flow = mMainGui ? mMainGui->workflow() : nullptr;
    const ProfilerData *profile = flow ? flow->profilerData() : nullptr;
    ProjectFilesIndex *index = mMainGui ? mMainGui->projectFilesIndex() : nullptr;
    if (!profile || !index)
        return;
    const QSet<QString> named = profile->sourceFiles() + profile->files();
    QStringList paths(named.cbegin(), named.cend());
    paths.sort();
    QStringList recorded;
    QStringList installed;
    for (const QString &path : qAsConst(paths)) {
        const QString copy = installedCopyOf(path);
        if (!copy.isEmpty()) {
            recorded << path;
            installed << copy;
        }
    }
    index->addPathMappings(recorded, installed);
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
    if (!mMainGui || !mMainGui->projectFilesPane())
        return;
    const QString path = dataPath(relativeFile);
    emit mMainGui->projectFilesPane()->requestJumpTo(profilePathOf(path), line);
    waitForEditorAt(path, line);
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
    QString named;
    for (const QString &debugPath : profile->sourceFiles() + profile->files()) {
        if (QFileInfo(debugPath).fileName() != local.fileName())
            continue;
        if (QFileInfo(index->findLocalPath(debugPath, true, true)) == local)
            return debugPath;
        if (named.isEmpty())
            named = debugPath;
    }
    // A file the index has not found (yet) is still the profile's: opened
    // under its own name it shows the profile's figures once found.
    return named.isEmpty() ? localPath : named;
}

void OrqScreenshots::showSource(const QString &relativeFile, int line)
{
    // What the explore phase did meanwhile may have shown another file.
    const QString path = dataPath(relativeFile);
    CodeEditor *editor = activeEditor();
    if (!editor || editor->isShowingMissingFile() || QFileInfo(editor->getLocalPath()) != QFileInfo(path))
        jumpTo(relativeFile, line);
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
    const QString product = MorvaneTool::currentProductName();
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
    return mMainGui ? mMainGui->metricView() : nullptr;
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
    settleSize(dialog);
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

void OrqScreenshots::showCannedRunDisplay(ProfilerSystem *system, int elapsedSeconds)
{
    if (!mMainGui)
        return;
    // The canned session lives as long as the window, as a real one lives
    // with its workflow.
    system->setParent(mMainGui);
    // As a real run starts: a profile explored before is put away and the
    // output of an earlier run cleared.
    mMainGui->endExplorePhase(false);
    if (auto *output = qobject_cast<KyrOutputView *>(mMainGui->programOutputView()))
        output->clear();
    mMainGui->showRunDisplay(system);
    if (RuntimeControlWidget *controls = mMainGui->runControls()) {
        auto clock = std::make_unique<CannedRunClock>();
        CannedRunClock *time = clock.get();
        controls->setClock(std::move(clock));
        controls->profilingStarted();
        time->setElapsedSeconds(elapsedSeconds);
        // The controls show the time gone by at their next tick.
        QLabel *elapsed = controls->findChild<QLabel *>(QStringLiteral("labelStopTime"));
        const QString shown = tr("Elapsed time: %0").replace(QLatin1String("%0"), formatSeconds(elapsedSeconds));
        waitUntil([elapsed, shown] { return !elapsed || elapsed->text() == shown; }, kShotsLoadTimeoutMs);
    }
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
    const QPixmap shot = annotate(grabDrawn(window()), window()->windowTitle());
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
    settleSize(dialog.get());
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
    const QString script = QStringLiteral("././python-profiling.py");
    const Position main(QStringLiteral("main"), script, 29, -1, 0);
    const QModelIndex found = ParallelStackViewModel::findIndex(stacks->model(), main, QModelIndex());
    // The row chosen is main's line that took the most time (32, the
    // sorting), which the code viewer shows with its time: main's own line
    // holds no time of its own.
    const Position sorting(QStringLiteral("main"), script, 32, -1, 0);
    const QModelIndex chosen = found.isValid() ? ParallelStackViewModel::findIndex(
                                                     stacks->model(), sorting, found,
                                                     ParallelStackViewModel::FindDirectChildren)
                                               : QModelIndex();
    if (chosen.isValid()) {
        stacks->expand(found);
        stacks->collapse(chosen);
        stacks->setCurrentIndex(chosen);
        stacks->indexChosen(chosen);
    }
    requireEditorLine(32, "CodeEditor file not on correct line");
    setTitleFromPattern(kCannedExamplesFolder + QStringLiteral("/python_profiling.orq - %1 %2"));
    grab(window(), QStringLiteral("orq_python_profiling_explore.png"), false, false);
}

void OrqScreenshots::runningPage()
{
    if (!mMainGui)
        return;
    // The picture, title bar and frame included, within 800 x 600.
    const QSize picture = QSize(800, 600) - (annotate(QPixmap(1, 1), QString()).size() - QSize(1, 1));
    resizeWithin(window(), picture);
    ProfilerSystem *system = createCannedRun(kCannedExamplesFolder + QStringLiteral("/wave_c"), 4, true);
    showCannedRunDisplay(system, 30);
    // The docks of an explored profile may have held the window taller;
    // the run display lets it shrink.
    resizeWithin(window(), picture);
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
    // The dialog gives back the hidden section's height once its layout
    // and the window system have had their say.
    settleSize(dialog.get());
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
    showCannedRunDisplay(system, 48);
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

OrqOptionsDialog *OrqScreenshots::optionsPage(int page) const
{
    auto *options = mMainGui ? qobject_cast<OrqOptionsDialog *>(mMainGui->optionsDialog()) : nullptr;
    if (options)
        options->selectPageIndex(page);
    return options;
}

void OrqScreenshots::setOptionsField(QWidget *options, const char *name, const QString &text)
{
    auto *field = options->findChild<QLineEdit *>(QLatin1String(name));
    if (!field)
        throw std::runtime_error(qPrintable(tr("The options dialog has no field %1").arg(QLatin1String(name))));
    field->setText(text);
}

void OrqScreenshots::customMPIScripts()
{
    qDebug("%s Not fully implemented.", Q_FUNC_INFO);
    OrqOptionsDialog *options = optionsPage(0);
    if (!options)
        return;
    if (auto *mpi = options->findChild<QComboBox *>(QStringLiteral("MPIImplementation"))) {
        const int openMpi = mpi->findText(QStringLiteral("Open MPI"), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (openMpi < 0)
            throw std::runtime_error(qPrintable(tr("The MPI implementation list has no entry \"Open MPI\"")));
        mpi->setCurrentIndex(openMpi);
    }
    if (auto *override = options->findChild<QCheckBox *>(QStringLiteral("overrideMpiRunCheckbox")))
        override->setChecked(true);
    if (auto *debuggers = options->findChild<QComboBox *>(QStringLiteral("debuggerName"))) {
        const QString automatic = QStringLiteral("Automatic (recommended)");
        // The list may begin with that entry already; it is not doubled.
        if (debuggers->itemText(0) != automatic)
            debuggers->insertItem(0, QIcon(QStringLiteral(":/shutdownProgressDialog/tick.xpm")), automatic);
    }
    setOptionsField(options, "mpirun", QStringLiteral("mpiexec"));
    grab(options, QStringLiteral("orq_custom_mpi_scripts.png"));
}

void OrqScreenshots::substituteMPICommands()
{
    qDebug("%s Not fully implemented.", Q_FUNC_INFO);
    OrqOptionsDialog *options = optionsPage(1);
    if (!options)
        return;
    setOptionsField(options, "templateFile", QStringLiteral("/home/user/tavik/tools/templates/loadleveler.qtf"));
    setOptionsField(options, "submitCommand", QStringLiteral("llsubmit"));
    setOptionsField(options, "jobRegExp", QStringLiteral("\"([^\"]+)\".*has been submitted"));
    setOptionsField(options, "cancelCommand", QStringLiteral("llcancel JOB_ID_TAG"));
    setOptionsField(options, "displayCommand", QStringLiteral("llq"));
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
    const QString missing = dataPath(QStringLiteral("examples/slow.f90"));
    mMainGui->addMissingFile(missing);
    ProjectFiles *pane = mMainGui->projectFilesPane();
    ProjectFilesTreeView *view = pane ? pane->treeView() : nullptr;
    if (!view)
        return;
    // The index lists the file's folder and the tree shows the file's row
    // once its search is done.
    waitForSettled();
    const QString name = QFileInfo(missing).fileName();
    const auto listed = [view, name] {
        const QAbstractItemModel *rows = view->model();
        return rows && rows->rowCount() > 0
               && !rows->match(rows->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly | Qt::MatchRecursive)
                       .isEmpty();
    };
    if (!waitUntil(listed, kShotsLoadTimeoutMs))
        throw std::runtime_error(qPrintable(tr("The project files do not list %1").arg(missing)));
    // The examples' folder is named as on the machine the job ran on.
    CannedPathsDelegate canned(PathString::cleanPath(dataPath(QStringLiteral("examples"))), kCannedExamplesFolder);
    QAbstractItemDelegate *own = view->itemDelegate();
    view->setItemDelegate(&canned);
    grab(pane, QStringLiteral("orq_project_files.png"));
    view->setItemDelegate(own);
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
    // The panel explains the line once the window has settled (the index's
    // search and the selection's reading of the file, which the jump may
    // start) and the code viewer has told it of the line.
    LineInformationWidget *panel = mMainGui->lineInformationWidget();
    waitForSettled();
    const QString explained = LineInformationWidget::tr("Time spent on line %1").arg(87);
    const auto explains = [panel, explained] { return panel->windowTitle() == explained; };
    if (!waitUntil(explains, kShotsLoadTimeoutMs))
        throw std::runtime_error(qPrintable(tr("The line panel does not explain line %1: it reads \"%2\"")
                                                .arg(87)
                                                .arg(panel->windowTitle())));
    grab(panel, QStringLiteral("orq_line_metrics.png"));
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
    // In the range chosen the program multiplies the fast way: the line
    // shown is that loop's, whose time the range holds (slow_multiply's
    // line 41 has none there).
    jumpToLine(kRegionOfTimeLine);
    setTitleFromPattern(kCannedExamplesFolder + QStringLiteral("/slow.orq - %1 %2"));
    grabShrunkAtLine(kRegionOfTimeLine, QStringLiteral("orq_region_of_time.png"));
}

void OrqScreenshots::mainWindow()
{
    loadSlowProfile();
    jumpTo(QStringLiteral("examples/slow.f90"), 12);
    setTitleFromPattern(QStringLiteral("%1 - %2 %3"));
    if (!window())
        return;
    window()->resize(1280, 960);
    showSourcesAsOwnFiles();
    // The stacks choose the code viewer's line, as a click on it does: the
    // image shows one line, not the viewer's and the hottest row's.
    OrqParallelStackView *stacks = mMainGui ? mMainGui->mMainThreadOnlyPSV : nullptr;
    CodeEditor *editor = mMainGui && mMainGui->editorManager() ? mMainGui->editorManager()->getActiveEditor() : nullptr;
    const QAbstractItemModel *rows = stacks && editor ? stacks->model() : nullptr;
    QVector<QModelIndex> pending{QModelIndex()};
    while (rows && !pending.isEmpty()) {
        const QModelIndex at = pending.takeLast();
        const PSVModelItem *item = at.isValid() ? ParallelStackViewModel::itemOf(at) : nullptr;
        if (item && item->position().line == editor->getLine()
            && sameSourceFile(item->position().file, PathString(editor->getDebugPath()))) {
            const Position &position = item->position();
            emit mMainGui->selectedPositionChanged(position.function, position.file.filePath(), position.line,
                                                   Orq::CodeEditor);
            break;
        }
        for (int row = rows->rowCount(at) - 1; row >= 0; --row)
            pending.append(rows->index(row, 0, at));
    }
    QCoreApplication::processEvents();
    if (isVerbose())
        qDebug("  %s", "orq_main_window_unmarked.png");
    const QPixmap drawn = annotate(grabDrawn(window()), window()->windowTitle());
    QPixmap shot = drawn.scaledToWidth(800, Qt::SmoothTransformation);
    shot.save(QStringLiteral("orq_main_window_unmarked.png"));
    {
        QPainter painter(&shot);
        painter.setFont(QFont(QStringLiteral("Sans"), 14, QFont::Bold));
        QPoint markers[] = {{200, 80}, {520, 220}, {720, 300}, {720, 520}, {90, 300}};
        // Marker 4 marks the stacks in the middle of their Source column's
        // title, where it hides none of the columns' texts.
        if (stacks && stacks->isVisible()) {
            const qreal scale = qreal(shot.width()) / drawn.width();
            // The window sits below the title bar, inside a one-pixel frame.
            const QPoint frame(1, drawn.height() - window()->height() - 1);
            QHeaderView *head = stacks->header();
            const int source = OrqParallelStackViewModel::SourceColumn;
            const QPoint middle(head->sectionViewportPosition(source) + head->sectionSize(source) / 2,
                                head->height() / 2);
            const QPoint at = head->viewport()->mapTo(window(), middle) + frame;
            markers[3] = QPoint(qRound(at.x() * scale), qRound(at.y() * scale));
        }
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
    // 16 processes of 4 cores on each of the 16 nodes: nodes of 64 cores.
    dialog.setCoresPerNode(64, 64);
    grab(&dialog, QStringLiteral("orq_processes_and_cores.png"));
}

#include "moc_orqscreenshots.cpp"
