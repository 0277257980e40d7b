// Turning the window into the explorer of a profile: the wait for the
// project files index and the question of the application's directories,
// which docks show, the GPU docks' notes when they have nothing to show, the
// OpenMP warning, the Torsamp table display, the line information and the
// window title.

#include "profiler/gui/orqmaingui.h"

#include "common/texthelpers.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "config/kyrsettingsfile.h"
#include "config/orqconfig.h"
#include "portal/portal.h"
#include "gui/docktabbar.h"
#include "gui/featuredockwidget.h"
#include "gui/mainwindow.h"
#include "gui/projectfiles/projectfiles.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/codeviewcontainerproxy.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/windowgrowth.h"
#include "debugger/gui/stacks/parallelstackviewmodel.h"
#include "libs/util-gui/detailswidget.h"
#include "profiler/data/ompruntime.h"
#include "profiler/data/positionmetrictable.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/graphs/metricview.h"
#include "profiler/gui/loadorqfilepage.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/source/lineinformationwidget.h"
#include "profiler/gui/source/orqcodeeditor.h"
#include "profiler/gui/source/torsamptableswidget.h"
#include "profiler/gui/stacks/orqgpuparallelstackview.h"
#include "profiler/gui/stacks/orqparallelstackview.h"
#include "profiler/orqargparser.h"
#include "profiler/workflow/orqworkflow.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>
#include <QStackedWidget>
#include <QStatusBar>

#include <algorithm>

bool OrqMainGUI::showExplorationGUI(ProfilerData *data)
{
    mMetricView->populateMetrics(data->metricDefinitions(), data->metricErrors(), data);
    // A new profile's rows start at their top, wherever the last one's were
    // scrolled to.
    mMetricRows->verticalScrollBar()->setValue(0);
    mExploring = true;
    updateWindowTitle(QString());
    mSelection->setProfilerData(nullptr);
    if (mProjectFilesIndex)
        mProjectFilesIndex->clear(1);
    restoreAutoSession(data);

    QStringList entryPointFiles;
    for (const Position &entry : data->entryFunctions()) {
        if (!entry.file.filePath().isEmpty()) {
            entryPointFiles.append(entry.file.filePath());
            break;
        }
    }
    if (mProjectFilesIndex) {
        mProjectFilesIndex->setFileInclusionMode(ProjectFilesIndex::ReportedFiles);
        mProjectFilesIndex->addTarget(data->target());
        mProjectFilesIndex->setEntryPointFiles(entryPointFiles);
        mProjectFilesIndex->addReportedFiles(data->sourceFiles() + data->files());
    }
    // The wait runs the events: the explore phase may end in it (File >
    // Close, another profile), and the workflow then drops the profile.
    const QPointer<ProfilerData> held = data;
    if (!waitForProjectFilesIndex()) {
        // The workflow ends the explore phase and takes the profile away.
        mExploring = false;
        updateWindowTitle(QString());
        return false;
    }
    if (!held || !mExploring)
        return false;
    askForApplicationDirectories();
    connect(this, &OrqMainGUI::saveProfileFile, data, &ProfilerData::writeToFile, Qt::UniqueConnection);

    if (mIODock)
        mIODock->setEnabled(true);
    // A Cancel on the loading page, before the trees are built or while
    // they are (the events run meanwhile), takes the window back to the
    // start page as a cancelled load does; the explore phase may also end
    // from elsewhere during the build.
    const auto cancelledOnPage = [this] { return mLoadOrqFilePage && mLoadOrqFilePage->cancelled(); };
    mSelection->setViewMode(chooseViewMode(OrqViewMode::OpenMPView, data));
    if (!cancelledOnPage())
        mSelection->setProfilerData(data);
    if (!held || !mExploring)
        return false;
    if (!mSelection->profilerData() || cancelledOnPage()) {
        // A cancelled first build has unbound the profile already.
        if (mSelection->profilerData())
            mSelection->setProfilerData(nullptr);
        mExploring = false;
        updateWindowTitle(QString());
        if (mWorkflow && OrqWorkflow::isInteractiveRun())
            QMetaObject::invokeMethod(mWorkflow.get(), &OrqWorkflow::endExplorePhase, Qt::QueuedConnection);
        return false;
    }

    hideSessionWidgets();
    if (mWelcomeStack)
        mWelcomeStack->show();
    if (mEditorManager)
        mEditorManager->showViewer();
    hideWelcomePage();
    if (mStdinPanel)
        mStdinPanel->hide();
    if (mIODock && mProgramOutputView && mIODock->widget() != mProgramOutputView)
        mIODock->setWidget(mProgramOutputView);
    if (mIODock)
        mIODock->setWindowModified(false);

    updateMetricSummary();
    setDockShown(mMetricsDock, true);
    mMetricsDock->setEnabled(true);
    mMetricsDetails->setState(DetailsWidget::Expanded);
    doMetricDetailsSizeChanged();
    if (mMetricsMenuAction)
        mMetricsMenuAction->setEnabled(true);

    const auto showDock = [this](QDockWidget *dock) {
        if (!dock)
            return;
        setDockShown(dock, true);
        dock->setEnabled(true);
    };
    showDock(mProjectFilesDock);
    emit hasOmpDetermined(mSelection->hasOmp());
    showDock(mFunctionsDockWidget);
    mFunctionsDockWidget->raise();
    showDock(mParallelStackViewDock);
    if (data->hasThreadActivity())
        showDock(mOmpRegionsPSVDockWidget);
    mPSV->show();
    mPSV->setEnabled(true);
    showDock(mMainThreadStretchedPSVDockWidget);
    showDock(mMainThreadOnlyPSVDockWidget);

    if (data->gpuUsed()) {
        showGpuDock(mGpuPSVDockWidget, mGpuPSV, mGpuPSV->stackModel()->hasChildren(QModelIndex()),
                    tr("No GPU kernels were recorded.\n Note that very short running kernels may not be profiled."),
                    QStringLiteral("mGpuPSVDockWidgetEmptyLabel"));
        if (data->memcpyAnalysis())
            showGpuDock(mGpuMemPSVDockWidget, mGpuMemPSV, mGpuMemPSV->stackModel()->hasChildren(QModelIndex()),
                        tr("No memory transfer analysis data was recorded."), QString());
    }
    if (mSelection->psvRootItem() && mSelection->psvRootItem()->hasRegions()) {
        showDock(mRegionsWidget);
        if (mRegionsFocusedViewAction)
            mRegionsFocusedViewAction->setEnabled(true);
        mMetricView->setShowRegionsBigGlyphInAllPresets(true);
    }
    if (data->hasTorsampTables())
        showDock(mTorsampTablesWidget);
    if (data->hasNodeMetrics())
        showDock(mLineInformationWidget);

    if (data->hasRegionsUnknown() && data->hasThreadActivity() && mSelection->hasOmpRegions()
        && int(mSelection->viewMode()) != OrqViewMode::OpenMPView)
        mSelection->setViewMode(OrqViewMode::OpenMPView);
    updateViewModeWidgets(true);

    if (QStatusBar *bar = mainWindow() ? mainWindow()->statusBar() : nullptr) {
        if (data->hasTorsampTables()) {
            bar->addPermanentWidget(mStatusLabel.get());
            mStatusLabel->show();
        }
        bar->addPermanentWidget(mViewModeDisplay);
        mViewModeDisplay->show();
    }
    setDockShown(mIODock, true);

    if (!argParser() || argParser()->scriptFile().isEmpty())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    showOpenMpWarning(data);
    if (entryPointFiles.isEmpty())
        openHelpFileIfNoOthersFound();

    // The code viewer opens on the hottest frame of the stacks shown, which
    // the tree opens down to, however its time is spread.
    OrqParallelStackView *shown = nullptr;
    if (mParallelStackViewDock->isEnabled())
        shown = mPSV;
    else if (mMainThreadOnlyPSVDockWidget->isEnabled())
        shown = mMainThreadOnlyPSV;
    else if (mMainThreadStretchedPSVDockWidget->isEnabled())
        shown = mMainThreadStretchedPSV;
    if (shown)
        shown->openAtHottestFrame();
    // The metrics take what room the code viewer leaves them once it shows
    // its file (an editor needs more than the empty viewer).
    fitMetricsDock();
    fitStackDocks();
    if (mainWindow())
        mDefaultLayout = mainWindow()->saveState(savedLayoutVersion);

    emit loadProfilePhaseFinished();
    emit explorePhaseStarted();
    return true;
}

bool OrqMainGUI::waitForProjectFilesIndex()
{
    QPointer<ProjectFilesIndex> index = mProjectFilesIndex;
    if (!index || !index->isBusy())
        return true;
    if (!mLoadOrqFilePage) {
        index->waitForTask(ProjectFilesIndex::SearchForFiles);
        return true;
    }
    // On the loading page: the events run, Cancel ends the explore phase
    // through the workflow (once), and the wait goes on until the index is
    // done, as the page's Cancel also stops the index's search. Each round
    // sleeps until an event comes: the index's stages hand their results to
    // this thread, so the wait ends with the event that finishes it.
    QPointer<LoadOrqFilePage> page = mLoadOrqFilePage;
    bool cancelled = false;
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (!cancelled && page && page->cancelled()) {
            cancelled = true;
            if (mWorkflow)
                QMetaObject::invokeMethod(mWorkflow.get(), &OrqWorkflow::endExplorePhase, Qt::QueuedConnection);
        }
    } while (index && index->isBusy());
    return !cancelled;
}

// The metric graphs above the code view as high as their rows ask,
// whatever height the dock area had before: the code view takes the rest.
// Where the code view and the other docks are at their least, the window
// grows for the rows as far as its screen lets it; the rows that still do
// not fit scroll.
void OrqMainGUI::fitMetricsDock()
{
    QMainWindow *window = mainWindow();
    if (!window || !mMetricsDock || !mMetricsDock->isVisible())
        return;
    window->layout()->activate();
    const int asked = mMetricsDock->height() + mMetricView->sizeHint().height() - mMetricRows->viewport()->height();
    window->resizeDocks({mMetricsDock}, {asked}, Qt::Vertical);
    window->layout()->activate();
    // The window grows for rows it has not grown for before: the code
    // viewer below takes back part of what the rows were given, so a
    // profile loaded again would otherwise grow it once more at each load.
    // A profile of more rows grows it for those.
    const int lacking = qMin(asked - mMetricsDock->height(), asked - mMetricRowsGrownFor);
    if (lacking > 0) {
        mMetricRowsGrownFor = asked;
        growTowards(window, window->size() + QSize(0, lacking), screenRoom(window));
        window->resizeDocks({mMetricsDock}, {asked}, Qt::Vertical);
        window->layout()->activate();
    }
    // The code viewer keeps the height its file needs: the split view's own
    // least height, which a user may drag it down to, is lower. What the
    // metric rows cannot have then, they scroll.
    QSplitter *codeViews = mEditorManager ? mEditorManager->codeViewSplitter() : nullptr;
    const int squeezed = codeViews && codeViews->isVisible()
                             ? codeViews->minimumSizeHint().height() - codeViews->height()
                             : 0;
    if (squeezed > 0) {
        window->resizeDocks({mMetricsDock}, {mMetricsDock->height() - squeezed}, Qt::Vertical);
        window->layout()->activate();
    }
}

namespace {

// How far the stacks' part of the window (their dock with its tab bar)
// grows towards the height it wants, and what the metric rows give for it.
// A code viewer shown keeps the height its file needs and no less than the
// stacks' dock beside it (the main pane is not left lower than a side
// pane): the room comes first from the code viewer above that, then from the
// metric rows' spare, and where it ends the stacks and the code viewer share
// it. Heights in pixels; the code viewer's are 0 where none is shown.
struct StackRoom
{
    int stacks = 0;
    int fromMetrics = 0;
};

StackRoom stackRoom(int wanted, int taken, int tabs, int code, int codeLeast, int metricsSpare)
{
    StackRoom fit;
    if (code == 0) {
        fit.stacks = qMin(wanted, taken + metricsSpare);
        fit.fromMetrics = fit.stacks - taken;
        return fit;
    }
    // The two together have what they have now and what the metric rows
    // can give.
    const int room = taken + code + metricsSpare;
    fit.stacks = qMax(taken, std::min({wanted, room - codeLeast, (room + tabs) / 2}));
    const int codeFloor = qMax(codeLeast, fit.stacks - tabs);
    const int fromCode = qBound(0, code - codeFloor, fit.stacks - taken);
    fit.fromMetrics = fit.stacks - taken - fromCode + qMax(0, codeFloor - code);
    return fit;
}

} // namespace

// The stack views below the code viewer show ten rows of their tree, within
// a third of the window's height, where the dock areas' own layout left them
// a few: the metric rows give way down to a sixth of the window (they
// scroll), the code viewer down to the height its file needs (stackRoom).
// The stacks' part of the window is their dock with the tab bar of the docks
// tabbed with it, which the dock area sizes as one.
void OrqMainGUI::fitStackDocks()
{
    QMainWindow *window = mainWindow();
    if (!window)
        return;
    QDockWidget *shown = nullptr;
    for (QDockWidget *dock : window->findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // The front dock of its tabs: the others are not laid out.
        if (!shown && dock->isVisible() && !dock->isFloating() && !dock->visibleRegion().isEmpty()
            && window->dockWidgetArea(dock) == Qt::BottomDockWidgetArea)
            shown = dock;
    }
    if (!shown)
        return;
    window->layout()->activate();
    // Ten rows of its tree, within a third of the window.
    auto *tree = shown->findChild<QTreeView *>();
    if (!tree || !tree->model() || tree->model()->rowCount() == 0)
        return;
    const int rows = 10;
    const int tabs = dockTabBarExtent(window, shown, Qt::Vertical);
    const int taken = shown->height() + tabs;
    const int wanted =
        qMin(window->height() / 3, taken - tree->viewport()->height() + rows * tree->sizeHintForRow(0));
    if (taken >= wanted)
        return;
    QSplitter *codeViews = mEditorManager ? mEditorManager->codeViewSplitter() : nullptr;
    const bool code = codeViews && codeViews->isVisible();
    const bool metrics = mMetricsDock && mMetricsDock->isVisible();
    const StackRoom fit =
        stackRoom(wanted, taken, tabs, code ? codeViews->height() : 0, code ? codeViews->minimumSizeHint().height() : 0,
                  metrics ? qMax(0, mMetricsDock->height() - window->height() / 6) : 0);
    if (fit.stacks <= taken)
        return;
    // One layout of the window's height: the code viewer has what the
    // metric rows and the stacks leave it.
    if (metrics)
        window->resizeDocks({mMetricsDock, shown}, {mMetricsDock->height() - fit.fromMetrics, fit.stacks},
                            Qt::Vertical);
    else
        window->resizeDocks({shown}, {fit.stacks}, Qt::Vertical);
    window->layout()->activate();
}

void OrqMainGUI::askForApplicationDirectories()
{
    ProjectFiles *pane = projectFilesPane();
    if (!mProjectFilesIndex || !pane)
        return;
    if (mProjectFilesIndex->hasApplicationFiles() || !mProjectFilesIndex->hasReportedFiles())
        return;
    const auto *parser = qobject_cast<const OrqArgParser *>(argParser());
    if (parser && parser->isJsonExport())
        return;
    pane->showInternalDirsDialog(false);
}

void OrqMainGUI::restoreAutoSession(ProfilerData *data)
{
    Portal *portal = Portal::activePortal();
    if (!autoSessionsEnabled() || !portal)
        return;
    const QString path = autoSessionFileFor({data->target()});
    if (path.isNull())
        return;
    QString text;
    if (portal->readTextFile(path + QStringLiteral("-orq"), text) != 0)
        return;
    portal->removeFile(path + QStringLiteral("-orq"));
    KyrSettingsFile::load(text, 0);
    KyrSettingsFile::load(text, 1);
}

void OrqMainGUI::showGpuDock(FeatureDockWidget *dock, QWidget *view, bool hasData, const QString &emptyText,
                             const QString &labelObjectName)
{
    if (hasData) {
        view->setEnabled(true);
        if (dock->widget() != view)
            dock->setWidget(view);
    } else {
        auto *label = new QLabel(emptyText, dock);
        if (!labelObjectName.isEmpty())
            label->setObjectName(labelObjectName);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        label->setWordWrap(true);
        label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        // The view stays the dock's child, out of sight.
        QWidget *previous = dock->widget();
        dock->setWidget(label);
        if (previous && previous != view)
            previous->deleteLater();
        view->setParent(dock);
        view->hide();
    }
    setDockShown(dock, true);
    dock->setEnabled(true);
}

void OrqMainGUI::showOpenMpWarning(ProfilerData *data)
{
    if (!data->ompRuntimes().contains(OmpRuntime::PGI) || !mSelection->hasOmp() || mSelection->hasOmpRegions())
        return;
    QMessageBox box(QMessageBox::Warning, tr("OpenMP Instrumentation"),
                    tr("<html>OpenMP Instrumentation was not used for this run. OpenMP regions have not been "
                       "detected.<br><br>When compiling OpenMP programs using the PGI compiler you must pass the "
                       "<tt>-Bdynamic</tt> command line argument to the compiler when linking dynamically.</html>"),
                    QMessageBox::Ok, mainWindow());
    box.exec();
}

void OrqMainGUI::setTorsampTableDisplay(const QString &torsampTable)
{
    ProfilerData *data = mSelection->profilerData();
    const PositionMetricTable table = data ? data->torsampTables().table(torsampTable) : PositionMetricTable();
    const QString name = table.displayName();
    mStatusLabel->setText(name);
    mStatusLabel->setToolTip(TorsampTablesWidget::statusToolTip(table));
}

QMessageBox *OrqMainGUI::createTorsampPopUpWarning()
{
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Time subset selected"),
                                tr("Displaying restricted time range, but Torsamp data always applies to entire "
                                   "runtime."),
                                QMessageBox::Ok, mainWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(tr("Torsamp source-code time glyphs are not displayed."));
    auto *dontShow = new QCheckBox(tr("Don't show this message again."), box);
    box->setCheckBox(dontShow);
    if (OrqConfig *orq = KyrConfig::instance() ? KyrConfig::instance()->orqConfig() : nullptr) {
        dontShow->setChecked(orq->isTorsampPopUpHidden());
        connect(dontShow, &QCheckBox::toggled, orq, &OrqConfig::setTorsampPopUpHidden);
    }
    return box;
}

void OrqMainGUI::followEditorLines()
{
    mLinesClearedForRow = false;
    updateLineInformation();
}

void OrqMainGUI::showRowWithoutSourceLine()
{
    mLinesClearedForRow = true;
    mLineInformationWidget->showRowWithoutSourceLine();
    unframeChosenLines();
}

void OrqMainGUI::showNoRowChosen()
{
    mLinesClearedForRow = true;
    mLineInformationWidget->setLines(QString(), 0, 0);
    unframeChosenLines();
}

void OrqMainGUI::unframeChosenLines()
{
    // The line the code viewer still shows is not a chosen row's: no frame
    // marks it as chosen.
    if (!mEditorManager)
        return;
    for (CodeEditor *editor : mEditorManager->openEditors()) {
        if (auto *shown = qobject_cast<OrqCodeEditor *>(editor))
            shown->setChosenLineFramed(false);
    }
}

void OrqMainGUI::updateLineInformation()
{
    // The panel says that the chosen row has no line until the code
    // viewer shows one again.
    if (mLinesClearedForRow)
        return;
    CodeEditor *editor = mEditorManager ? mEditorManager->getActiveEditor() : nullptr;
    if (!editor)
        return;
    // The line the panel explains is the one framed.
    if (auto *shown = qobject_cast<OrqCodeEditor *>(editor))
        shown->setChosenLineFramed(true);
    int first = 0;
    int last = 0;
    editor->selectedLines(first, last);
    // A file that is not found shows no lines: the panel explains the line
    // the viewer shows once it is found, the chosen row's.
    if (editor->isShowingMissingFile() && editor->pendingLine() > 0)
        first = last = editor->pendingLine();
    mLineInformationWidget->setLines(editor->getDebugPath(), first, last);
}

void OrqMainGUI::updateWindowTitle(const QString &title)
{
    QString shown = title;
    if (shown.isEmpty() && mExploring && mWorkflow)
        shown = mWorkflow->currentFile();
    MainGUI::updateWindowTitle(shown);
}

CodeEditor *OrqMainGUI::createCodeEditor(const QString &debugPath, const QString &localPath, QWidget *parent)
{
    Q_UNUSED(parent);
    if (localPath.isEmpty() && debugPath.isEmpty())
        return nullptr;
    if (!mEditorManager)
        return nullptr;
    const QString path = localPath.isEmpty() ? debugPath : localPath;
    auto *editor = new OrqCodeEditor(this, path, debugPath, 0, QString(), mEditorManager->codeViewContainer(),
                                     mEditorManager->savedFilesContain(path), mVersionControlManager);
    mEditorManager->addEditor(editor);
    return editor;
}

void OrqMainGUI::connectEditor(CodeEditor *editor)
{
    MainGUI::connectEditor(editor);
    auto *view = qobject_cast<OrqCodeEditor *>(editor);
    if (!view)
        return;
    connect(mSelection, &ProfilerDataSelection::relativeCursorChanged, view, &OrqCodeEditor::setRelativeSampleCursor);
    connect(mSelection, qOverload<ProfilerDataSelection *, bool>(&ProfilerDataSelection::selectionChanged), view,
            &OrqCodeEditor::profilerDataChanged);
    connect(mSelection, qOverload<ProfilerDataSelection *>(&ProfilerDataSelection::torsampTableSelectionChanged),
            view, &OrqCodeEditor::torsampTableSelectionChanged);
    for (auto signal : {&ProfilerDataSelection::profilerDataSet, &ProfilerDataSelection::profilerDataCleared})
        connect(mSelection, signal, view, [view, selection = mSelection] { view->torsampTableSelectionChanged(selection); });
    connect(view, &CodeEditor::selectedLineChanged, this, &OrqMainGUI::followEditorLines);
    // A line the user chooses in the viewer is the panel's from then on,
    // not the stack row's chosen before it: a range whose trees lose that
    // row leaves the line explained. A row's own jump to its line comes
    // before the row is taken as chosen.
    connect(view, &CodeEditor::selectedLineChanged, this, [this] { mRowChosenIn = nullptr; });
    // The last file closed (Close All Source Files, the tab's button)
    // leaves no line chosen: the panel describes none of a closed file.
    connect(view, &QObject::destroyed, this, [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (mEditorManager && mEditorManager->openEditors().isEmpty()) {
                    mRowChosenIn = nullptr;
                    showNoRowChosen();
                }
            },
            Qt::QueuedConnection);
    });
    connect(view, &CodeEditor::editorGainedFocus, this, &OrqMainGUI::followEditorLines);
    view->profilerDataChanged(mSelection, mSelection->allSamplesSelected());
}
