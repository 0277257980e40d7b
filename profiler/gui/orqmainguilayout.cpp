// The profiler's docks and views, the current-layout indicator, the view
// modes and the operations that hide the profiler's widgets between phases.

#include "profiler/gui/orqmaingui.h"


#include "config/argparser.h"
#include "config/configchanged.h"
#include "config/kyrconfig.h"
#include "config/orqconfig.h"
#include "debugger/gui/kyroutputview.h"
#include "debugger/gui/processes/docktoolbarwidgets.h"
#include "gui/featuredockwidget.h"
#include "gui/mainwindow.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/windowgrowth.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/editormanager.h"
#include "libs/util-gui/detailswidget.h"
#include "libs/util/pathstring.h"
#include "profiler/data/profile/orqnomenclature.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/graphs/metricview.h"
#include "profiler/gui/loadorqfilepage.h"
#include "profiler/gui/orqpreloads.h"
#include "profiler/gui/categories/regions/regionsmodelitem.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/source/lineinformationwidget.h"
#include "profiler/gui/source/regionsview.h"
#include "profiler/gui/source/torsamptableswidget.h"
#include "profiler/gui/stacks/orqgpuparallelstackview.h"
#include "profiler/gui/stacks/orqparallelstackview.h"
#include "profiler/orqargparser.h"
#include "profiler/replies/orqresponsefactoryplugin.h"
#include "profiler/workflow/orqworkflow.h"
#include "common/tasks/progressobject.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>

namespace {

struct ViewModeLook
{
    const char *icon;
    const char *text;
};

// Indexed by view mode (1, 2, 3).
const ViewModeLook viewModeLooks[] = {
    {nullptr, nullptr},
    {":/psv/thread.png", QT_TRANSLATE_NOOP("OrqMainGUI", "Thread View")},
    {":/psv/openmp.png", QT_TRANSLATE_NOOP("OrqMainGUI", "OpenMP View")},
    {":/psv/exec.png", QT_TRANSLATE_NOOP("OrqMainGUI", "Main Thread View")},
};

} // namespace

void OrqMainGUI::buildMainWindow()
{
    mNomenclature = new OrqNomenclature(this);
    MainGUI::buildMainWindow();
    if (mIODock)
        mIODock->hide();
    if (mEditorManager)
        mEditorManager->setAutoFoldAction(true, tr("Auto-fold to show &sampled code"));
    // The index gets a profile's files when the profile is shown: the job's
    // programs and the backend's file lists of a profiling run would only
    // start searches that exploring throws away.
    mAutoAddFiles = false;
    buildViewModeDisplay();
    createProjectFilesDock();
    if (mProjectFilesDock) {
        mProjectFilesDock->hide();
        if (MainWindow *window = shellWindow(); window && mIODock)
            window->tabifyDockWidget(mIODock, mProjectFilesDock);
    }
    createSelection();
    createFindInFilesDialog();
    registerResponseFactoryPlugin(responseFactoryPlugins(), new OrqResponseFactoryPlugin);
    createStackDocks();
    createRegionsDock();
    createMetricsDock();
    createTorsampTablesDock();
    createViewModeActions();
    mPlayToLineDone = false;
    connect(this, &OrqMainGUI::selectedPositionChanged, this, &OrqMainGUI::displayFileInCodedoc);
    // The index keeps the explored profile's files until exploring ends;
    // then its folders and the choice of the application's go with it, but
    // the folders given on the command line are kept for the next profile.
    mClearProjectFilesAtCleanup = false;
    if (mProjectFilesIndex)
        connect(this, &OrqMainGUI::explorePhaseFinished, mProjectFilesIndex,
                &ProjectFilesIndex::clearAllButDefaultSourceDirs);
    createWorkflow();
    mPreloads = new OrqPreloads(this);
    connect(mPreloads, &OrqPreloads::startSession, this, &OrqMainGUI::continueStartSession);
    connect(mPreloads, &OrqPreloads::abortStartSession, this, &MainGUI::abortStartSession);
    connect(this, &OrqMainGUI::explorePhaseStarted, this, &MainGUI::editingAllowedChanged);
    connect(this, &OrqMainGUI::explorePhaseFinished, this, &MainGUI::editingAllowedChanged);
    const auto *parser = qobject_cast<const OrqArgParser *>(argParser());
    if (parser && parser->isSet(QStringLiteral("log2orq"))) {
        // Building the window runs pending events, so the start-up may have
        // gone by already: then the conversion is queued at once.
        if (hasStarted())
            QMetaObject::invokeMethod(this, &OrqMainGUI::autoConvertLogFile, Qt::QueuedConnection);
        else
            connect(this, &MainGUI::toolStartupOnce, this, &OrqMainGUI::autoConvertLogFile, Qt::QueuedConnection);
    }
}

void OrqMainGUI::buildViewModeDisplay()
{
    Q_INIT_RESOURCE(orqviewmodes);
    mViewModeDisplay = new QWidget;
    mViewModeDisplay->setObjectName(QStringLiteral("mViewModeDisplay"));
    auto *layout = new QHBoxLayout(mViewModeDisplay);
    layout->setContentsMargins(0, 0, 0, 0);
    mViewModeDisplayIcon = new QLabel(mViewModeDisplay);
    mViewModeDisplayIcon->setObjectName(QStringLiteral("mViewModeDisplay_icon"));
    mViewModeDisplayText = new QLabel(tr("Current Layout"), mViewModeDisplay);
    mViewModeDisplayText->setObjectName(QStringLiteral("mViewModeDisplay_text"));
    layout->addWidget(mViewModeDisplayIcon);
    layout->addWidget(mViewModeDisplayText);
    // Until exploring puts it into the status bar, the main window keeps it.
    mViewModeDisplay->setParent(mainWindow());
    mViewModeDisplay->hide();
}

void OrqMainGUI::createSelection()
{
    mSelection = new ProfilerDataSelection(this, mProjectFilesIndex, mNomenclature);
    connect(mSelection, qOverload<ProfilerData *, bool>(&ProfilerDataSelection::selectionChanged), mNomenclature,
            &OrqNomenclature::profilerDataChanged);
    connect(mSelection, &ProfilerDataSelection::ioSummaryChanged, this, &OrqMainGUI::onIOSummaryChanged);
    connect(mSelection, qOverload<ProfilerDataSelection *, bool>(&ProfilerDataSelection::selectionChanged), this,
            &OrqMainGUI::onProfilerDataSelectionChanged);
    connect(mSelection, &ProfilerDataSelection::reportException, this, &MainGUI::reportException);
    // Files found and folders re-classified as the application's or
    // external both change how the trees group their frames.
    if (mProjectFilesIndex) {
        connect(mProjectFilesIndex, &ProjectFilesIndex::internalDirsChanged, mSelection,
                &ProfilerDataSelection::forceRegenerate);
        connect(mProjectFilesIndex, &ProjectFilesIndex::filesChanged, mSelection,
                &ProfilerDataSelection::forceRegenerate);
    }
    connect(mSelection, &ProfilerDataSelection::numSamplesChanged, this, &OrqMainGUI::showNumSamplesSelected);
    connect(mSelection, &ProfilerDataSelection::backgroundTasksFinished, this,
            &OrqMainGUI::explorePhaseBackgroundProcessingFinished);
    connect(mSelection, &ProfilerDataSelection::regeneratingMultiSamplePSVModelItem, this,
            &OrqMainGUI::showMultiSamplePSVModelProgressWidget);
}

void OrqMainGUI::setDockShown(QDockWidget *dock, bool shown)
{
    if (!dock)
        return;
    if (MainWindow *window = shellWindow())
        window->setWidgetVisible(dock, shown);
    else
        dock->setVisible(shown);
}

FeatureDockWidget *OrqMainGUI::createStackDock(QWidget *view, const QString &objectName, const QString &title)
{
    auto *dock = qobject_cast<FeatureDockWidget *>(view->parentWidget());
    dock->setObjectName(objectName);
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                      | QDockWidget::DockWidgetFloatable);
    dock->setWindowTitle(title);
    dock->setWidget(view);
    dock->setEnabled(false);
    if (MainWindow *window = shellWindow(); window && mIODock)
        window->tabifyDockWidget(mIODock, dock);
    else
        addDock(Qt::BottomDockWidgetArea, dock);
    setDockShown(dock, false);
    return dock;
}

void OrqMainGUI::createCpuStackDock(OrqParallelStackView *&view, FeatureDockWidget *&dock, const QString &objectName,
                                    const QString &title, int scope, int functionsLayout, int coreTime,
                                    SelectionFeed feedSignal)
{
    auto *featureDock = new FeatureDockWidget(mainWindow());
    view = new OrqParallelStackView(featureDock, mSelection, mProjectFilesIndex, mNomenclature, scope,
                                    functionsLayout, coreTime);
    view->setObjectName(objectName + QStringLiteral("_view"));
    dock = createStackDock(view, objectName, title);
    // Every view both reports and follows the selected position.
    connect(view, &OrqParallelStackView::selectedPositionChanged, this, &OrqMainGUI::selectedPositionChanged);
    connect(this, &OrqMainGUI::selectedPositionChanged, view, &OrqParallelStackView::setSelectedPosition);
    OrqParallelStackView *fed = view;
    connect(mSelection, feedSignal, fed, [fed](PSVModelItem *root) { fed->setPsvData(root); });
    connect(mSelection, &ProfilerDataSelection::stackTreesBeingBuilt, view, &ParallelStackView::recordOpenRowsAhead);
    connect(mSelection, &ProfilerDataSelection::stackTreesBuildEnded, view, &ParallelStackView::dropOpenRowsAhead);
    connect(mSelection, &ProfilerDataSelection::relativeCursorChanged, view,
            &OrqParallelStackView::setRelativeSampleCursor);
    connect(mSelection, &ProfilerDataSelection::hasMpiDetermined, view, &OrqParallelStackView::showMpiColumn);
    connect(this, &OrqMainGUI::hasOmpDetermined, view, &OrqParallelStackView::showOmpOverheadColumn);
    connect(mSelection, &ProfilerDataSelection::hasCpuPowerDetermined, view,
            &OrqParallelStackView::setCpuPowerAvailable);
    connect(mSelection, &ProfilerDataSelection::regionsFocusedTimeGlyphModeChanged, view,
            &OrqParallelStackView::setRegionsFocusedTimeGlyphModeEnabled);
}

void OrqMainGUI::createStackDocks()
{
    FeatureDockWidget *threadStacks = nullptr;
    createCpuStackDock(mPSV, threadStacks, QStringLiteral("mPSVDockWidget"), tr("Thread Stacks"), 0, false, 1,
                       &ProfilerDataSelection::psvDataChanged);
    mParallelStackViewDock = threadStacks;
    createCpuStackDock(mMainThreadOnlyPSV, mMainThreadOnlyPSVDockWidget,
                       QStringLiteral("mMainThreadOnlyPSVDockWidget"), tr("Main Thread Stacks"), 2, false, 1,
                       &ProfilerDataSelection::psvDataChanged);
    createCpuStackDock(mMainThreadStretchedPSV, mMainThreadStretchedPSVDockWidget,
                       QStringLiteral("mMainThreadStretchedPSVDockWidget"), tr("OpenMP Stacks"), 1, false, 1,
                       &ProfilerDataSelection::psvDataChanged);
    mMainThreadStretchedPSV->setJumpToOmpRegionEnabled(true);
    createCpuStackDock(mOmpRegionsPSV, mOmpRegionsPSVDockWidget, QStringLiteral("mOmpRegionsPSVDockWidget"),
                       tr("OpenMP Regions"), 1, false, 1, &ProfilerDataSelection::ompRegionPsvDataChanged);
    connect(mMainThreadStretchedPSV, &OrqParallelStackView::requestJumpToOmpRegion, this,
            &OrqMainGUI::jumpToOmpRegion);
    createCpuStackDock(mFunctionsPSV, mFunctionsDockWidget, QStringLiteral("mFunctionsDockWidget"), tr("Functions"),
                       1, true, 0, &ProfilerDataSelection::functionProfileModelChanged);
    connect(mSelection, &ProfilerDataSelection::functionProfileDataScopeChanged, mFunctionsPSV,
            &OrqParallelStackView::setDataScope);

    auto *gpuDock = new FeatureDockWidget(mainWindow());
    mGpuPSV = new OrqGpuParallelStackView(gpuDock, mSelection, mProjectFilesIndex, mNomenclature);
    mGpuPSVDockWidget = createStackDock(mGpuPSV, QStringLiteral("mGpuPSVDockWidget"), tr("GPU Kernels"));
    auto *gpuMemDock = new FeatureDockWidget(mainWindow());
    mGpuMemPSV = new OrqGpuMemoryTransferParallelStackView(gpuMemDock, mSelection, mProjectFilesIndex, mNomenclature);
    mGpuMemPSVDockWidget =
        createStackDock(mGpuMemPSV, QStringLiteral("mGpuMemPSVDockWidget"), tr("GPU Memory Transfers"));
    const std::pair<OrqGpuStackViewBase *, SelectionFeed> gpuViews[] = {
        {mGpuPSV, &ProfilerDataSelection::gpuPsvDataChanged},
        {mGpuMemPSV, &ProfilerDataSelection::gpuMemPsvDataChanged}};
    for (const auto &[view, feed] : gpuViews) {
        OrqGpuStackViewBase *fed = view;
        connect(view, &OrqGpuStackViewBase::selectedPositionChanged, this, &OrqMainGUI::selectedPositionChanged);
        connect(this, &OrqMainGUI::selectedPositionChanged, view, &OrqGpuStackViewBase::setSelectedPosition);
        connect(mSelection, feed, fed, [fed](PSVModelItem *root) { fed->setPsvData(root); });
        connect(mSelection, &ProfilerDataSelection::relativeCursorChanged, view,
                &OrqGpuStackViewBase::setRelativeSampleCursor);
    }
}

void OrqMainGUI::createRegionsDock()
{
    auto *dock = new FeatureDockWidget(mainWindow());
    mRegionsView = new RegionsView(mNomenclature, dock);
    connect(mSelection, &ProfilerDataSelection::relativeCursorChanged, mRegionsView,
            &RegionsView::setRelativeSampleCursor);
    connect(mSelection, &ProfilerDataSelection::regionsDataChanged, mRegionsView, &RegionsView::setData);
    connect(mRegionsView, &RegionsView::requestResetRegionColours, mSelection,
            &ProfilerDataSelection::resetRegionColours);
    mRegionsWidget = createStackDock(mRegionsView, QStringLiteral("mRegionsWidget"), tr("Regions"));
}

void OrqMainGUI::createMetricsDock()
{
    mMetricsDock = new QDockWidget(tr("Metrics"), mainWindow());
    mMetricsDock->setObjectName(QStringLiteral("MetricsDock"));
    mMetricsDock->setFeatures(QDockWidget::DockWidgetClosable);
    mMetricsDock->setTitleBarWidget(new EmptyWidget(mMetricsDock));

    mMetricsDetails = new DetailsWidget(mMetricsDock);
    mMetricsDetails->setObjectName(QStringLiteral("OrqMainGUI::mMetricsDetails"));
    mMetricsDetails->setUseCheckBox(false);
    mMetricsDetails->setDetailButtonText(tr("Show Metrics"), tr("Hide Metrics"));
    mMetricsDetails->setDetailButtonEnabled(true);
    mMetricsDetails->setState(DetailsWidget::Collapsed);
    mMetricsDetails->setToggleDetailsOnSummaryBarClicks(false);
    mMetricsDetails->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    mMetricsDock->setWidget(mMetricsDetails);
    connect(mMetricsDetails, &DetailsWidget::expanded, this, &OrqMainGUI::doMetricDetailsSizeChanged);
    connect(mMetricsDetails, &DetailsWidget::linkActivated, this, &OrqMainGUI::on_metricsDetailsLinkActivated);
    connect(mSelection, &ProfilerDataSelection::coresPerProcessChanged, this, &OrqMainGUI::updateMetricSummary);

    mMetricView = new MetricView(mNomenclature, mMetricsDock);
    // A profile's metric rows may need more height than the screen has
    // beside the stacks and the code viewer: then they scroll, each row as
    // high as it asks, and the window stays on the screen.
    mMetricRows = new QScrollArea(mMetricsDetails);
    mMetricRows->setObjectName(QStringLiteral("OrqMainGUI::mMetricRows"));
    mMetricRows->setFrameShape(QFrame::NoFrame);
    mMetricRows->setWidgetResizable(true);
    mMetricView->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    mMetricRows->setWidget(mMetricView);
    mMetricsDetails->setWidget(mMetricRows);
    connect(mMetricView, &MetricView::metricVisibilityChanged, this, &OrqMainGUI::doMetricDetailsSizeChanged,
            Qt::QueuedConnection);
    connect(this, &OrqMainGUI::loadProfilePhaseFinished, mMetricView, &MetricView::onLoadProfilePhaseFinished);
    connect(mMetricView, &MetricView::launchAssistant, this, &MainGUI::launchAssistantAutoParent);
    connect(mMetricView, &MetricView::requestAdjustHeight, this, &OrqMainGUI::adjustMetricWidgetsDockHeight,
            Qt::QueuedConnection);
    connect(mSelection, qOverload<ProfilerDataSelection *, bool>(&ProfilerDataSelection::selectionChanged),
            mMetricView, &MetricView::profilerDataChanged);
    connect(mSelection, &ProfilerDataSelection::glyphColoursChanged, mMetricView, &MetricView::glyphColoursChanged);
    connect(mMetricView, &MetricView::userSelectionChanged, mSelection,
            qOverload<int, int>(&ProfilerDataSelection::select));
    connect(mMetricView, &MetricView::userSelectAll, mSelection, [this]() { mSelection->selectAll(); });
    connect(mMetricView, &MetricView::userChangedSampleCursor, mSelection, &ProfilerDataSelection::setAbsoluteCursor);
    connect(mSelection, &ProfilerDataSelection::absoluteCursorChanged, mMetricView, &MetricView::setSampleCursor);
    connect(mMetricView, &MetricView::regionsFocusedTimeGlyphModeChanged, mSelection,
            [this](bool enabled) { mSelection->setRegionsFocusedTimeGlyphModeEnabled(enabled); });
    connect(mSelection, &ProfilerDataSelection::regionsFocusedTimeGlyphModeChanged, mMetricView,
            &MetricView::setRegionsFocusedTimeGlyphModeEnabled);
    addDock(Qt::TopDockWidgetArea, mMetricsDock);
    setDockShown(mMetricsDock, false);

    mLineInformationWidget = new LineInformationWidget(mainWindow());
    addDock(Qt::RightDockWidgetArea, mLineInformationWidget);
    mLineInformationWidget->setEnabled(false);
    setDockShown(mLineInformationWidget, false);
    connect(mSelection, qOverload<ProfilerDataSelection *, bool>(&ProfilerDataSelection::selectionChanged),
            mLineInformationWidget, &LineInformationWidget::setProfile);
    connect(mSelection, &ProfilerDataSelection::regionsFocusedTimeGlyphModeChanged, mLineInformationWidget,
            &LineInformationWidget::setRegionsNotIncludedMessageVisible);
    mLineInformationWidget->setRegionsNotIncludedMessageVisible(mSelection->isRegionsFocusedTimeGlyphModeEnabled());
    // A row that names no line has nothing for the panel to explain; the
    // next row with one explains its line again, also where the code
    // viewer stayed on that line.
    connect(this, &OrqMainGUI::selectedPositionChanged, mLineInformationWidget, [this] {
        if (mLinesClearedForRow)
            followEditorLines();
    });
    for (OrqParallelStackView *view : {mPSV, mMainThreadOnlyPSV, mMainThreadStretchedPSV, mOmpRegionsPSV, mFunctionsPSV})
        connect(view, &OrqParallelStackView::rowWithoutSourceLineChosen, this, &OrqMainGUI::showRowWithoutSourceLine);
    for (OrqGpuStackViewBase *view : {static_cast<OrqGpuStackViewBase *>(mGpuPSV), static_cast<OrqGpuStackViewBase *>(mGpuMemPSV)})
        connect(view, &OrqGpuStackViewBase::rowWithoutSourceLineChosen, this, &OrqMainGUI::showRowWithoutSourceLine);
    // The row whose line the panel explains goes with a new selection whose
    // trees do not hold it: the panel then explains no row either, and the
    // code viewer frames none.
    const auto rowChosenIn = [this](ParallelStackView *view) { return [this, view] { mRowChosenIn = view; }; };
    for (OrqParallelStackView *view : {mPSV, mMainThreadOnlyPSV, mMainThreadStretchedPSV, mOmpRegionsPSV, mFunctionsPSV})
        connect(view, &OrqParallelStackView::selectedPositionChanged, this, rowChosenIn(view));
    for (OrqGpuStackViewBase *view : {static_cast<OrqGpuStackViewBase *>(mGpuPSV), static_cast<OrqGpuStackViewBase *>(mGpuMemPSV)})
        connect(view, &OrqGpuStackViewBase::selectedPositionChanged, this, rowChosenIn(view));
    connect(this, &OrqMainGUI::selectedPositionChanged, this,
            [this](const QString &, const QString &, int, Orq::PositionChangeReason reason) {
                if (reason != Orq::StackViewRow)
                    mRowChosenIn = nullptr;
            });
    connect(mSelection, &ProfilerDataSelection::numSamplesChanged, mLineInformationWidget, [this] {
        if (mRowChosenIn && !mRowChosenIn->currentIndex().isValid()) {
            mRowChosenIn = nullptr;
            showNoRowChosen();
        }
    });
    if (KyrConfig *config = KyrConfig::instance())
        connect(config->notifierFor(QStringLiteral("editor")), &ConfigChanged::changed, this,
                &OrqMainGUI::updateLineInformation);
    connect(mSelection, &ProfilerDataSelection::profilerDataCleared, this, &OrqMainGUI::onProfilerDataCleared);
    mMetricsMenu = mMetricView->metricsMenu();
}

void OrqMainGUI::createTorsampTablesDock()
{
    mTorsampTablesWidget = new TorsampTablesWidget(mainWindow(), mProjectFilesIndex);
    if (MainWindow *window = shellWindow(); window && mIODock)
        window->tabifyDockWidget(mIODock, mTorsampTablesWidget);
    else
        addDock(Qt::BottomDockWidgetArea, mTorsampTablesWidget);
    mTorsampTablesWidget->setEnabled(false);
    setDockShown(mTorsampTablesWidget, false);
    connect(mSelection, qOverload<ProfilerDataSelection *, bool>(&ProfilerDataSelection::selectionChanged),
            mTorsampTablesWidget, &TorsampTablesWidget::setProfile);
    connect(mSelection, qOverload<const QString &>(&ProfilerDataSelection::torsampTableSelectionChanged), this,
            &OrqMainGUI::setTorsampTableDisplay);
    connect(mTorsampTablesWidget, &TorsampTablesWidget::selectedPositionChanged, this,
            &OrqMainGUI::selectedPositionChanged);
    connect(this, &OrqMainGUI::selectedPositionChanged, mTorsampTablesWidget,
            &TorsampTablesWidget::setSelectedPosition);
}

void OrqMainGUI::createViewModeActions()
{
    auto *group = new QActionGroup(this);
    const auto makeAction = [this, group](const QString &text, const QString &name) {
        auto *action = new QAction(text, this);
        action->setObjectName(name);
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, this, &OrqMainGUI::onViewModeStatusChanged);
        return action;
    };
    mThreadViewAction = makeAction(tr("&Thread View"), QStringLiteral("mThreadViewAction"));
    mOpenMPViewAction = makeAction(tr("&OpenMP View"), QStringLiteral("mOpenMPViewAction"));
    mMainThreadOnlyViewAction = makeAction(tr("&Main Thread Only View"), QStringLiteral("mMainThreadOnlyViewAction"));
    mRegionsFocusedViewAction = new QAction(tr("R&egions Focused View"), this);
    mRegionsFocusedViewAction->setCheckable(true);
    mRegionsFocusedViewAction->setEnabled(false);
    if (mViewMenu) {
        mViewMenu->addSeparator();
        mViewMenu->addAction(mThreadViewAction);
        mViewMenu->addAction(mOpenMPViewAction);
        mViewMenu->addAction(mMainThreadOnlyViewAction);
        mViewMenu->addAction(mRegionsFocusedViewAction);
    }
}

int OrqMainGUI::chooseViewMode(int requested, ProfilerData *profile) const
{
    const auto *parser = qobject_cast<const OrqArgParser *>(ArgParser::instance());
    if (parser && parser->viewMode() != 0)
        requested = parser->viewMode();
    const bool threads = profile && profile->hasThreadActivity();
    switch (requested) {
    case OrqViewMode::ThreadView:
        return threads ? OrqViewMode::ThreadView : OrqViewMode::MainThreadOnlyView;
    case OrqViewMode::OpenMPView:
        return threads && profile->hasOmpRegions() ? OrqViewMode::OpenMPView : OrqViewMode::MainThreadOnlyView;
    case OrqViewMode::MainThreadOnlyView:
        return OrqViewMode::MainThreadOnlyView;
    default:
        return 0;
    }
}

void OrqMainGUI::onViewModeStatusChanged()
{
    ProfilerData *profile = mSelection->profilerData();
    const bool openMpPossible = profile && profile->hasThreadActivity() && mSelection->hasOmp();
    int wanted = OrqViewMode::MainThreadOnlyView;
    if (openMpPossible && mOpenMPViewAction->isChecked())
        wanted = OrqViewMode::OpenMPView;
    else if (mThreadViewAction->isChecked())
        wanted = OrqViewMode::ThreadView;
    if (wanted == mSelection->viewMode())
        return;
    mSelection->setViewMode(wanted);
    updateViewModeWidgets(true);
    updateMetricSummary();
}

void OrqMainGUI::updateViewModeWidgets(bool raiseDocks)
{
    ProfilerData *profile = mSelection->profilerData();
    const bool threads = profile && profile->hasThreadActivity();
    const bool pcSampling = profile && profile->gpuPcSampling();
    const int mode = mSelection->viewMode();
    if (mode >= 1 && mode <= 3) {
        QAction *actions[] = {nullptr, mThreadViewAction, mOpenMPViewAction, mMainThreadOnlyViewAction};
        if (actions[mode])
            actions[mode]->setChecked(true);
        mViewModeDisplayIcon->setPixmap(QPixmap(QString::fromLatin1(viewModeLooks[mode].icon)));
        mViewModeDisplayText->setText(tr(viewModeLooks[mode].text));
    }
    const struct
    {
        FeatureDockWidget *dock;
        bool shown;
    } docks[] = {
        {mParallelStackViewDock, mExploring && threads && mode == OrqViewMode::ThreadView},
        {mMainThreadOnlyPSVDockWidget, mExploring && mode == OrqViewMode::MainThreadOnlyView},
        {mMainThreadStretchedPSVDockWidget, mExploring && mode == OrqViewMode::OpenMPView},
        {mOmpRegionsPSVDockWidget, mExploring && mode == OrqViewMode::OpenMPView},
    };
    for (int i = 0; i < 4; ++i) {
        FeatureDockWidget *dock = docks[i].dock;
        if (!dock)
            continue;
        dock->setEnabled(docks[i].shown);
        dock->setFeatureAvailable(docks[i].shown);
        if (raiseDocks && docks[i].shown && i < 3)
            QMetaObject::invokeMethod(dock, &QWidget::raise, Qt::QueuedConnection);
    }
    mMetricView->setShowApplicationBigGlyphInAllPresets(mExploring && threads && mode != OrqViewMode::MainThreadOnlyView);
    mMetricView->setShowMainThreadBigGlyphInAllPresets(
        mExploring && (mode == OrqViewMode::ThreadView || mode == OrqViewMode::MainThreadOnlyView));
    mMetricView->setShowGpuKernelBigGlyphInAllPresets(mExploring && profile && profile->gpuUsed() && pcSampling);
    mTorsampTablesWidget->setMainThreadOnlyMessageVisible(mExploring && mode == OrqViewMode::MainThreadOnlyView);
}

void OrqMainGUI::hideSessionWidgets()
{
    setDockShown(mMetricsDock, false);
    QWidget *codeViewer = mEditorManager ? mEditorManager->codeViewSplitter() : nullptr;
    const QList<QWidget *> widgets = {mProjectFilesDock, codeViewer, mParallelStackViewDock,
                                      mMainThreadOnlyPSVDockWidget, mMainThreadStretchedPSVDockWidget,
                                      mWelcomeStack, mIODock, mMetricsDock, mFunctionsDockWidget, mGpuPSVDockWidget,
                                      mGpuMemPSVDockWidget, mLineInformationWidget, mTorsampTablesWidget, codeViewer,
                                      mBuildOutputDock, mRegionsWidget, mOmpRegionsPSVDockWidget};
    for (QWidget *widget : widgets) {
        if (widget)
            widget->hide();
    }
    if (mRegionsFocusedViewAction)
        mRegionsFocusedViewAction->setEnabled(false);
    mMetricView->setShowRegionsBigGlyphInAllPresets(false);
    if (mIODock && mProgramOutputView && mIODock->widget() != mProgramOutputView)
        mIODock->setWidget(mProgramOutputView);
    if (mIODock)
        mIODock->setWindowModified(false);
    // Later, not now: a page or controls being set up may be what let the
    // events run that brought us here.
    for (QWidget *widget : {mRunControls, static_cast<QWidget *>(mLoadOrqFilePage)}) {
        if (widget) {
            widget->hide();
            widget->deleteLater();
        }
    }
    mRunControls = nullptr;
    mLoadOrqFilePage = nullptr;
}

void OrqMainGUI::endExplorePhase(bool doShowWelcomePage)
{
    if (!mExploring)
        return;
    mExploring = false;
    // The profile goes with the phase. The selection lets it go first: a
    // tree build that reads it (this may come from an event its wait runs)
    // stops before the profile is freed.
    if (mSelection && mSelection->profilerData())
        mSelection->setProfilerData(nullptr);
    if (mWorkflow)
        mWorkflow->endExplorePhase();
    if (mEditorManager)
        mEditorManager->closeAll(false);
    autoSaveSession();
    showConfiguration();
    if (doShowWelcomePage)
        showWelcomePage();
    updateWindowTitle(QString());
    if (mMetricsMenuAction)
        mMetricsMenuAction->setEnabled(false);
    emit explorePhaseFinished();
}

void OrqMainGUI::onExploreComplete()
{
    QStatusBar *bar = mainWindow() ? mainWindow()->statusBar() : nullptr;
    if (bar && mViewModeDisplay->parentWidget() == bar) {
        bar->removeWidget(mViewModeDisplay);
        mViewModeDisplay->setParent(mainWindow());
        mViewModeDisplay->hide();
    }
    if (bar && mStatusLabel->parentWidget() == bar && mStatusLabel->isVisible()) {
        bar->removeWidget(mStatusLabel.get());
        mStatusLabel->setParent(nullptr);
    }
    mMetricView->clearMetrics();
}

void OrqMainGUI::resetWindowLayout()
{
    if (mExploring && mainWindow() && !mDefaultLayout.isEmpty())
        mainWindow()->restoreState(mDefaultLayout, savedLayoutVersion);
}

void OrqMainGUI::jumpToOmpRegion(const Position &position)
{
    if (!mOmpRegionsPSV)
        return;
    mOmpRegionsPSV->setSelectedPosition(position.function, PathString::fileNameOf(position.file.filePath()),
                                        position.line, Orq::JumpToOmpRegion);
    mOmpRegionsPSVDockWidget->raise();
    mOmpRegionsPSV->raise();
}

// A row chosen in a stack view shows its line; the keyboard stays with the
// view, so that its keys (expanding, searching) do not edit the source.
void OrqMainGUI::displayFileInCodedoc(const QString &function, const QString &file, int line)
{
    Q_UNUSED(function);
    if (file.isEmpty())
        return;
    showInCodeViewer(file, line);
    // A file that is not found moves no cursor, which would have told the
    // line panel of the row's line.
    CodeEditor *editor = mEditorManager ? mEditorManager->getActiveEditor() : nullptr;
    if (editor && editor->isShowingMissingFile())
        updateLineInformation();
}

void OrqMainGUI::on_metricsDetailsLinkActivated(const QString &link)
{
    if (link == QLatin1String("#process_cores_dialog"))
        showProcessesAndCoresDialog();
    else if (link == QLatin1String("#metadata_summary"))
        showMetadataSummary();
}

void OrqMainGUI::openHelpFileIfNoOthersFound()
{
    // The code viewer shows the missing-debugging-information page when no
    // source file is open.
    updateEmptyCodeViewPage();
}

void OrqMainGUI::onProfilerDataCleared()
{
    if (auto *output = qobject_cast<KyrOutputView *>(mProgramOutputView))
        output->clear();
    clearMetricSummary();
    mTorsampTablesShown = false;
    mTorsampTablesWidget->clear();
}

void OrqMainGUI::clearMetricSummary()
{
    mMetricsDetails->setSummaryText(QString());
    mMetricsDetails->setSummaryToolTip(QString());
}

void OrqMainGUI::doMetricDetailsSizeChanged()
{
    if (mMetricsDetails->state() == DetailsWidget::Collapsed)
        mMetricsDock->setMaximumHeight(mMetricsDock->widget()->sizeHint().height());
    else
        mMetricsDock->setMaximumHeight(QWIDGETSIZE_MAX);
}

void OrqMainGUI::adjustMetricWidgetsDockHeight(int delta)
{
    const int height = mMetricsDock->height();
    int wanted = height + delta;
    // Rows shown from the metrics menu grow the window for the panel only
    // as far as its screen lets it, the rest of the window at its least:
    // the rows beyond scroll.
    QMainWindow *window = mainWindow();
    if (delta > 0 && window) {
        const int rest = window->minimumSizeHint().height() - mMetricsDock->minimumSizeHint().height();
        wanted = qMax(height, qMin(wanted, screenRoom(window).height() - rest));
    }
    mMetricsDock->setMaximumHeight(wanted);
    mMetricsDock->setMinimumHeight(wanted);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    mMetricsDock->setMinimumHeight(0);
    mMetricsDock->setMaximumHeight(QWIDGETSIZE_MAX);
}

void OrqMainGUI::onProfilerDataSelectionChanged(ProfilerDataSelection *selection, bool allSamplesSelected)
{
    ProfilerData *profile = selection ? selection->profilerData() : nullptr;
    if (!profile || !profile->hasTorsampTables() || allSamplesSelected || mTorsampTablesShown)
        return;
    KyrConfig *config = KyrConfig::instance();
    if (config && config->orqConfig() && config->orqConfig()->isTorsampPopUpHidden())
        return;
    QMessageBox *box = createTorsampPopUpWarning();
    // A message box is application modal even when shown with show(): the
    // drag that narrowed the selection must go on while it is open.
    box->setWindowModality(Qt::NonModal);
    box->show();
    mTorsampTablesShown = true;
}

void OrqMainGUI::onIOSummaryChanged(const IOSummary *summary)
{
    if (!mProgramOutputView)
        return;
    auto *output = qobject_cast<KyrOutputView *>(mProgramOutputView);
    if (!output)
        return;
    output->clear();
    if (!summary)
        return;
    mIOSummary = *summary;
    output->showIOSummary(mIOSummary);
}
