#pragma once

// The profiler's controller of the one main window. It owns the profiler's
// workflow, the selection over the shown profile, the wording object, the
// MPI wrapper preloads and the profiler's docks and views, and turns the
// window into the explorer of a profile once one was gathered or read.
//
// Its body lives in several files, one per concern:
//   orqmaingui.cpp          construction, the workflow and its wiring
//   orqmainguilayout.cpp    the docks and views, view modes, hiding and
//                           the end of exploring
//   orqmainguiloading.cpp   automatic load, opening profile files and the
//                           loading page
//   orqmainguiexplore.cpp   setting the window up for a profile
//   orqmainguisummary.cpp   the run summary texts and sample counts
//   orqmainguisession.cpp   starting a profiling run, its checks, the
//                           runtime controls, restarting and the perf
//                           metric selection
//   orqmainguimenus.cpp     the File, View, Metrics and Window menus and
//                           what they enable in each phase
//   orqmainguiexports.cpp   saving the explored profile, its JSON export
//                           and the exports of unattended runs
//   orqmainguidialogs.cpp   the run dialog, the welcome page and the
//                           options dialog

#include "debugger/gui/stacks/parallelstackview.h"
#include "gui/maingui.h"
#include "profiler/gui/loadorqfilepage.h"
#include "profiler/data/metricdefinitions.h"
#include "profiler/gui/orqviewmode.h"
#include "profiler/gui/stacks/orqpositionchangereason.h"

#include <QPointer>

#include <memory>

class DefaultMetricDefinitionsReader;
class DetailsWidget;
class FeatureDockWidget;
class LineInformationWidget;
class MetricView;
class MultiSamplePSVModelProgress;
class MultiWidgetToggleAction;
class OrqGpuMemoryTransferParallelStackView;
class OrqGpuParallelStackView;
class OrqFileMenu;
class OrqNomenclature;
class OrqParallelStackView;
class OrqPreloads;
class OrqWorkflow;
class ProfilerData;
class ProfilerDataSelection;
class ProfilerSystem;
class RuntimeControlWidget;
struct OrqStartFacts;
class ProgressObject;
class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class QMessageBox;
class QScrollArea;
class RegionsView;
class TorsampTablesWidget;
class ToggleAction;

class OrqMainGUI : public MainGUI
{
    Q_OBJECT

    // ---- Documentation screenshots (profiler/gui/screenshots/): the scenes
    // drive the docks and views directly.
    friend class OrqScreenshots;

public:
    // The version the profiler's saved window layouts carry.
    static constexpr int savedLayoutVersion = 100;

    OrqMainGUI(QMainWindow *window, ArgParser *parser, QObject *parent = nullptr);
    ~OrqMainGUI() override;

    // ---- MainGUI operations the profiler shapes the window with
    void buildMainWindow() override;
    bool isSessionActive() override;
    bool supportsStartOption() override;
    bool allowRunDialogOnStartup() override;
    RunDialog *createRunDialog(QWidget *parent) override;
    // The profiler's summary of the launch configuration (owned by the caller).
    ConfigSummary *createConfigSummary(bool detailed) override;
    void connectToolSignals() override;
    void setupVersionControl() override;
    void updateGpuControls() override;
    QString extraInfoHtml() override;
    void updateWindowTitle(const QString &title) override;
    // The profiler's source views (OrqCodeEditor), wired to the selection.
    CodeEditor *createCodeEditor(const QString &debugPath, const QString &localPath, QWidget *parent) override;
    void connectEditor(CodeEditor *editor) override;
    // Automatic sessions are kept for interactive runs unless switched off
    // (DISABLE_AUTO_SESSIONS); the profiler's file ends in "-orq".
    bool autoSessionsEnabled() override;
    QString autoSessionFiles() override;
    void resetWindowLayout() override;
    void handleProcessForked(const ProcessSet &pset, const QString &message) override;
    GpuThreadIdx getGpuKernelDimensions(const QString &kernelName) override;
    int getStackDepthOfCurrentFrame() override;
    bool isDebuggingInAssemblyMode() override;
    void breakpointFailed(Response *added) override;
    void conditionFailed(Response *added) override;
    // Replaces the workflow by a new one: explore first when the command
    // line names a profile file, else configuration.
    virtual void createWorkflow();

    // ---- Layout (orqmainguilayout.cpp)
    // The view mode for a profile: a mode given on the command line wins;
    // the thread and OpenMP views need thread activity (and OpenMP regions)
    // and otherwise fall back to the main thread only view.
    int chooseViewMode(int requested, ProfilerData *profile) const;
    void updateViewModeWidgets(bool raiseDocks);
    void hideSessionWidgets();

    // ---- Opening profiles (orqmainguiloading.cpp)
    // Opens a named profile file through the workflow; false when it could
    // not be read (the reason has been shown).
    bool openProfileFile(const QString &fileName);
    // Whether the progress bars are mirrored on the console: an export run
    // with standard output on a terminal.
    static bool useConsoleProgress();

    // ---- Exploring (orqmainguiexplore.cpp)
    QMessageBox *createTorsampPopUpWarning();

    // ---- Run dialog, start page, options and arguments (orqmainguidialogs.cpp)
    WelcomePage *createWelcomePage(QWidget *parent) override;
    OptionsDialog *createOptionsDialog(QWidget *parent) override;
    InteractiveToolArgumentApplier *createArgumentApplier(ArgParser *parser, KyrConfig *config, bool nonInteractive,
                                                          bool reset,
                                                          FrontendApplicationProperties *properties) override;
    FrontendApplicationProperties *createApplicationProperties() override;
    // Back to the start page: a run or gather in progress leaves a fresh
    // workflow in configuration behind; exploring ends first.
    void showWelcomePage() override;

    // ---- Accessors
    OrqWorkflow *workflow() const { return mWorkflow.get(); }
    ProfilerDataSelection *selection() const { return mSelection; }
    OrqNomenclature *nomenclature() const { return mNomenclature; }
    bool isExploring() const { return mExploring; }
    LoadOrqFilePage *loadOrqFilePage() const { return mLoadOrqFilePage.data(); }
    QDockWidget *metricsDock() const { return mMetricsDock; }
    DetailsWidget *metricsDetails() const { return mMetricsDetails; }
    MetricView *metricView() const { return mMetricView; }
    OrqParallelStackView *psv() const { return mPSV; }
    OrqParallelStackView *mainThreadOnlyPSV() const { return mMainThreadOnlyPSV; }
    OrqParallelStackView *mainThreadStretchedPSV() const { return mMainThreadStretchedPSV; }
    OrqParallelStackView *ompRegionsPSV() const { return mOmpRegionsPSV; }
    OrqParallelStackView *functionsPSV() const { return mFunctionsPSV; }
    OrqGpuParallelStackView *gpuPSV() const { return mGpuPSV; }
    OrqGpuMemoryTransferParallelStackView *gpuMemPSV() const { return mGpuMemPSV; }
    LineInformationWidget *lineInformationWidget() const { return mLineInformationWidget; }
    TorsampTablesWidget *torsampTablesWidget() const { return mTorsampTablesWidget; }
    QLabel *statusLabel() const { return mStatusLabel.get(); }
    QWidget *viewModeDisplay() const { return mViewModeDisplay; }
    OrqPreloads *preloads() const { return mPreloads; }

public slots:
    void autoLoadFile() override;
    // Converts the log the command line names (--log2orq) into a profile
    // file beside it and opens that.
    void autoConvertLogFile();
    void continueInOfflineMode() override;
    void killSession(bool showWelcomePage = false) override;
    // An unattended profiling run (--profile) that ends without having
    // written its profile fails, whatever ended it.
    void shutdown(bool deleteWhenFinished) override;
    void loadProfileFile();
    void endExplorePhase(bool doShowWelcomePage = true);
    void jumpToOmpRegion(const Position &position);
    // Back to the start page (a load failed, or the workflow is configuring).
    void showConfiguration();
    void showLoadOrqFilePage(ProgressObject *progress);
    bool showExplorationGUI(ProfilerData *data);

signals:
    void selectedPositionChanged(const QString &function, const QString &file, int line,
                                 Orq::PositionChangeReason reason);
    void explorePhaseStarted();
    void explorePhaseFinished();
    void loadProfilePhaseStarted();
    void loadProfilePhaseFinished();
    void explorePhaseBackgroundProcessingFinished();
    void saveProfileFile(const QString &fileName);
    void hasOmpDetermined(bool hasOmp);

private slots:
    void openHelpFileIfNoOthersFound();
    void displayFileInCodedoc(const QString &function, const QString &file, int line);
    void onProfilerDataCleared();
    void clearMetricSummary();
    void doMetricDetailsSizeChanged();
    void adjustMetricWidgetsDockHeight(int delta);
    void showNumSamplesSelected(int numSamples, int numProcs);
    void on_metricsDetailsLinkActivated(const QString &link);
    void showProcessesAndCoresDialog();
    void showMetadataSummary();
    void onViewModeStatusChanged();
    void updateMetricSummary();
    void showMultiSamplePSVModelProgressWidget(MultiSamplePSVModelProgress *progress);
    void onIOSummaryChanged(const IOSummary *summary);
    // The line panel explains the code viewer's selected lines, which the
    // viewer frames, unless a stack row without a line was chosen since
    // the viewer last showed a line.
    void updateLineInformation();
    // The code viewer shows a line again (it moved, gained the keyboard or
    // another file came to the front): the panel explains it.
    void followEditorLines();
    // A stack row that names no line was chosen: the panel says so and the
    // code viewer frames no line.
    void showRowWithoutSourceLine();
    // A new selection took the chosen row away: the panel explains no row
    // and the code viewer frames no line.
    void showNoRowChosen();
    void unframeChosenLines();
    void setTorsampTableDisplay(const QString &torsampTable);
    void onProfilerDataSelectionChanged(ProfilerDataSelection *selection, bool allSamplesSelected);
    void onExploreComplete();

    // ---- Profiling session start and stop (orqmainguisession.cpp)
public:
    // A profiling run: the platform and program checks, the installed
    // metric definitions, the preloads, then the workflow's start-up and
    // the common start sequence.
    void startSession(int numProcesses, bool fromAutoStart) override;
    // Under numactl the MPI wrapper is preloaded late, by the sampler.
    void configureLaunch() override;
    // The window's hooks answer the session's model (its background tasks,
    // the batching of its critical errors, its boxes' parent) from before
    // the model is made until it is gone.
    void createToolComponents() override;
    void cleanupSession() override;
    // The base's connections, then a critical error ends the session.
    void connectSystemSignals() override;
    QStringList collectLaunchEnvironment() override;
    bool supportsManualLaunch() override;
    void receiveStop(StopResponse *stop) override;
    void receiveFileList(Response *files) override;
    void receiveRawResponse(Response *rawOutput) override;
    void receiveThreads(VProcess *process, ThreadsResponse *threads, bool allowFrameAdjust) override;
    void updateWatchpointView(Breakpoint *watchpoint) override;
    void tracepointFailed(Response *added) override;
    void watchFailed(Response *added) override;
    // The facts the start checks look at, from the preloads' probe, the
    // launch configuration and the far side.
    OrqStartFacts startFacts() const;
    RuntimeControlWidget *runControls() const;
    bool isProfilingStartedHere() const { return mProfilingStartedHere; }
    int startSessionArgument() const { return mStartSessionArgument; }

public slots:
    void runAndProfile(bool skipRunDialog);
    void runAndProfile() { runAndProfile(false); }
    void showRunDialog() override;
    void autoStartTool() override;
    void restartProfiling();
    void showRunDisplay(ProfilerSystem *system);
    void showCpuMetricConfigDialog();

private slots:
    void continueStartSession();
    void defaultMetricDefinitionsLoaded(const MetricDefinitions &metricDefinitions);
    void defaultMetricDefinitionsReaderError(const QString &errorMessage);
    void directWorkflowToStartProfilingSession(VSystem2 *vsystem);
    void ignoreMpirunExiting();
    void cpuMetricConfigDialogHelpRequested();

private:
    void fitMetricsDock();
    void fitStackDocks();
    void createMetricDefinitionsReader();
    // Steps 12 and 13 of a start; false once the start was ended.
    bool loadDefaultMetricDefinitions();
    void failStart(const QString &message);
    void releaseMetricDefinitionsReader();

    DefaultMetricDefinitionsReader *mMetricDefinitionsReader = nullptr;
    bool mStopMessageShown = false;
    // ---- end of the session start block

private:
    // Construction steps (orqmainguilayout.cpp)
    void buildViewModeDisplay();
    void createSelection();
    FeatureDockWidget *createStackDock(QWidget *view, const QString &objectName, const QString &title);
    // The selection's signal that hands a stack view its tree.
    using SelectionFeed = void (ProfilerDataSelection::*)(PSVModelItem *);
    void createCpuStackDock(OrqParallelStackView *&view, FeatureDockWidget *&dock, const QString &objectName,
                            const QString &title, int scope, int functionsLayout, int coreTime,
                            SelectionFeed feedSignal);
    void createStackDocks();
    void createRegionsDock();
    void createMetricsDock();
    void createTorsampTablesDock();
    void createViewModeActions();
    // A new workflow in the given first state takes the current one's place.
    void replaceWorkflow(int firstState);
    void connectWorkflow();
    void setDockShown(QDockWidget *dock, bool shown);
    // Exploring steps (orqmainguiexplore.cpp)
    void showGpuDock(FeatureDockWidget *dock, QWidget *view, bool hasData, const QString &emptyText,
                     const QString &labelObjectName);
    void showOpenMpWarning(ProfilerData *data);
    void restoreAutoSession(ProfilerData *data);
    // Lets the project files index finish before the views ask it for the
    // profile's sources; false when the user cancelled on the loading page.
    bool waitForProjectFilesIndex();
    // Asks which directories hold the application's code when none of the
    // profile's source files counts as such.
    void askForApplicationDirectories();

    std::unique_ptr<OrqWorkflow> mWorkflow;
    QAction *mMetricsMenuAction = nullptr;
    // The page of the load under way; a page of an earlier load may still
    // wait for its deferred deletion.
    QPointer<LoadOrqFilePage> mLoadOrqFilePage;
    // The index whose task progress the load pages follow (connected once).
    QPointer<ProjectFilesIndex> mIndexFollowedByLoadPage;
    QWidget *mRunControls = nullptr;
    bool mExploring = false;
    // The line panel was cleared for a stack row without a source line.
    bool mLinesClearedForRow = false;
    // The stack view of the row last chosen, while the code viewer shows it.
    QPointer<ParallelStackView> mRowChosenIn;
    bool mProfileFileWritten = false;
    QDockWidget *mMetricsDock = nullptr;
    DetailsWidget *mMetricsDetails = nullptr;
    // The metric rows, scrolled where the screen cannot hold them all.
    QScrollArea *mMetricRows = nullptr;
    // The height of metric rows the window has grown for: a profile loaded
    // into the window again asks for no more.
    int mMetricRowsGrownFor = 0;
    FeatureDockWidget *mMainThreadOnlyPSVDockWidget = nullptr;
    FeatureDockWidget *mMainThreadStretchedPSVDockWidget = nullptr;
    FeatureDockWidget *mOmpRegionsPSVDockWidget = nullptr;
    FeatureDockWidget *mFunctionsDockWidget = nullptr;
    FeatureDockWidget *mGpuPSVDockWidget = nullptr;
    FeatureDockWidget *mGpuMemPSVDockWidget = nullptr;
    FeatureDockWidget *mRegionsWidget = nullptr;
    LineInformationWidget *mLineInformationWidget = nullptr;
    TorsampTablesWidget *mTorsampTablesWidget = nullptr;
    bool mTorsampTablesShown = false;
    ProfilerDataSelection *mSelection = nullptr;
    OrqNomenclature *mNomenclature = nullptr;
    QMenu *mMetricsMenu = nullptr;
    QAction *mProcessesAndCoresAction = nullptr;
    QAction *mThreadViewAction = nullptr;
    QAction *mOpenMPViewAction = nullptr;
    QAction *mMainThreadOnlyViewAction = nullptr;
    QAction *mRegionsFocusedViewAction = nullptr;
    MultiWidgetToggleAction *mStacksToggle = nullptr;
    QAction *mProgramDetailsAction = nullptr;
    OrqPreloads *mPreloads = nullptr;
    int mStartSessionArgument = 0;
    OrqParallelStackView *mPSV = nullptr;
    OrqParallelStackView *mMainThreadOnlyPSV = nullptr;
    OrqParallelStackView *mMainThreadStretchedPSV = nullptr;
    OrqParallelStackView *mOmpRegionsPSV = nullptr;
    OrqParallelStackView *mFunctionsPSV = nullptr;
    OrqGpuParallelStackView *mGpuPSV = nullptr;
    OrqGpuMemoryTransferParallelStackView *mGpuMemPSV = nullptr;
    RegionsView *mRegionsView = nullptr;
    MetricView *mMetricView = nullptr;
    bool mProfilingStartedHere = false;
    std::unique_ptr<QLabel> mStatusLabel;
    QWidget *mViewModeDisplay = nullptr;
    QLabel *mViewModeDisplayIcon = nullptr;
    QLabel *mViewModeDisplayText = nullptr;
    QString mStacksPthreadsText;
    QString mStacksMainThreadText;
    QString mStacksOpenMPText;

    // ---- Menus and exports (orqmainguimenus.cpp, orqmainguiexports.cpp)
public:
    void createMenus() override;
    void createFileMenu(KyrConfig *config) override;
    void createViewMenu(KyrConfig *config) override;
    // The Window menu: the base's entries, then one toggle per profiler dock.
    void createToolWindowMenu(KyrConfig *config) override;
    void updateSearchActionsAndMenu() override;
    void viewMenuAboutToShow() override;
    void windowMenuAboutToShow() override;
    void toolsMenuAboutToShow() override;

    OrqFileMenu *orqFileMenu() const { return mOrqFileMenu; }
    QAction *metricsMenuAction() const { return mMetricsMenuAction; }
    QAction *programDetailsAction() const { return mProgramDetailsAction; }
    QAction *processesAndCoresAction() const { return mProcessesAndCoresAction; }
    QAction *threadViewAction() const { return mThreadViewAction; }
    QAction *openMPViewAction() const { return mOpenMPViewAction; }
    QAction *mainThreadOnlyViewAction() const { return mMainThreadOnlyViewAction; }
    QAction *regionsFocusedViewAction() const { return mRegionsFocusedViewAction; }

    // Writes the JSON document of the shown selection to the file through
    // the active portal, whole or not at all; true when it was written.
    // `reason`, when given, gets the system's reason of a failed write.
    bool exportJsonTo(const QString &fileName, QString *reason = nullptr);

public slots:
    // The File menu's profile entries.
    void onUserRequestedLoadProfileFile();
    void onUserRequestedCloseProfileFile();
    void onUserRequestedQuit();
    // Asks for a file name and emits saveProfileFile(QString) with it (the
    // explored profile writes itself there). Named apart from the signal so
    // that connections to the signal by its address stay unambiguous.
    void saveProfileFileAs();
    // Asks for a file and writes the JSON document of the shown selection.
    void exportJson();
    // The exports of an unattended explore: each reports its result on the
    // console through the workflow (and fails the run when the file was
    // not written) and leaves the selection without a profile.
    void offlineModeExportJson(ProfilerData *data, const QString &filename);
    void offlineModeExportFunctions(ProfilerData *data, const QString &filename,
                                    ParallelStackView::ExportFormat format);

private:
    void addViewMenuEntries();
    void addWindowToggles();

    OrqFileMenu *mOrqFileMenu = nullptr;
    ToggleAction *mOmpRegionsToggle = nullptr;
    ToggleAction *mProjectFilesToggle = nullptr;
    ToggleAction *mFunctionsToggle = nullptr;
    ToggleAction *mGpuKernelsToggle = nullptr;
    ToggleAction *mGpuMemoryTransfersToggle = nullptr;
    ToggleAction *mRegionsToggle = nullptr;
    ToggleAction *mSelectedLinesToggle = nullptr;
    ToggleAction *mTorsampTablesToggle = nullptr;
};
