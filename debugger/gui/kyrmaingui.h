#pragma once

// The debugger's main controller inside the main window: the debugger's
// subclass of the shared MainGUI. It owns the debugger's docks, menus,
// dialogs and helper objects, wires them to the main GUI's signals, and
// answers the shared controller's tool-specific questions (which run
// dialog, start page, options dialog, summaries and monitors to make).
//
// There is one at a time: the constructor sets KyrMainGUI::instance(), the
// destructor clears it. The tool builds it with buildMainWindow(),
// createMenus() and restoreWindowSize(), in that order.
//
// Its body lives in several files, one per concern:
//   kyrmaingui.cpp          construction, window building order, destruction,
//                           group selection and small slots
//   kyrmainguimenus.cpp     the File, Control, Tools and Window menus
//   kyrmainguilayout.cpp    start-up dialogs, window layout, version control
//                           and the profiler-inside-the-debugger set-up
//   kyrmainguifactories.cpp the tool's objects for the shared controller and
//                           the session's signal wiring

#include "gui/maingui.h"
#include "gui/sourceviews/kyrsourceviewhost.h"
#include "protocol/replies/targetsignal.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class AssemblyViewer;
class AttachDialog;
class BreakpointModel;
class BreakpointWatcher;
class CoreDialog;
class CPCActor;
class FeatureDockWidget;
class FileMenu;
class FortranModulesPane;
class GotoLine;
class GpuDeviceView;
class GpuThreadDockWindow;
class KernelProgressView;
class KyrBreakpointView;
class KyrCurrentLineView;
class KyrEvaluateView;
class KyrGroupDockWindow;
class KyrLocalsView;
class KyrMessageQueueSystem;
class KyrParallelStackView;
class KyrProcessDetails;
class KyrRawCommand;
class KyrRegistersView;
class LineBuffer;
class LogbookCompareWindow;
class LogbookView;
class MemoryDebugger;
class MetricDefinitions;
class PluginManager;
class QAction;
class QDockWidget;
class QMenu;
class StackArgsListView;
class ThreadDockWindow;
class ToggleAction;
class TracepointLogModel;
class TracepointLogView;

class KyrMainGUI : public MainGUI, public KyrSourceViewHost
{
    Q_OBJECT

public:
    // The per-line variable names of one document, indexed by 1-based line.
    using VariablesPerLine = QVector<QStringList>;
    // Makes the preload object of a profiling run inside a debugger session
    // (a child of `parent`, with the signals startSession() and
    // abortStartSession()). The profiler registers it; without one the
    // debugger runs no sampler.
    using PreloadsFactory = class KyrSamplerPreloads *(*)(QObject *parent);

    // The number of show/hide toggles of the Window menu, one per dock.
    static constexpr int WindowToggleCount = 19;
    // The number of actions of the Tools menu.
    static constexpr int ToolsActionCount = 9;

    KyrMainGUI(QMainWindow *window, ArgParser *parser, QObject *parent = nullptr);
    ~KyrMainGUI() override;

    // The one debugger main GUI, or null.
    static KyrMainGUI *instance();

    static void setPreloadsFactory(PreloadsFactory factory);
    static PreloadsFactory preloadsFactory();

    // ---------------------------------------------------------------------
    // Accessors
    // ---------------------------------------------------------------------
    AttachDialog *attachDialog() const { return mAttachDialog; }
    CoreDialog *coreDialog() const { return mCoreDialog; }
    GotoLine *runToLineDialog() const { return mRunToLineDialog; }
    FileMenu *debuggerFileMenu() const { return mFileMenu; }
    QAction *controlMenuAction() const { return mControlMenuAction; }
    QAction *toolsMenuAction() const { return mToolsMenuAction; }
    QAction *focusControlsAction() const { return mFocusControlsAction; }
    QList<ToggleAction *> windowToggles() const { return mWindowToggles; }
    QList<QAction *> toolsActions() const { return mToolsActions; }
    class KyrSamplerPreloads *orqPreloads() const { return mOrqPreloads; }
    PluginManager *pluginManager() const { return mPluginManager.get(); }
    KyrGroupDockWindow *groupDockWindow() const { return mGroupDockWindow; }
    bool fortranModulesAvailable() const { return mFortranModulesAvailable; }
    // The Fortran modules answers, passed to the pane while a session is in
    // progress; a non-empty module list shows its dock.
    void receiveModules(const QStringList &modules, int generation);
    void receiveModuleInfo(const QString &module, const QStringList &procedures, const QStringList &variables,
                           int generation);
    // The current-group selector and group menu that the process-control
    // dock makes; the main GUI fills them.
    void setGroupSelectors(QComboBox *selector, QMenu *menu)
    {
        mGroupComboBox = selector;
        mGroupMenu = menu;
    }

    // Shared controller questions: plug-in counts of the running session
    // (entries of type 1, respectively 2; 0 without a plug-in manager).
    int firstPluginProcessCount(const ProcessRankSet &ranks) override;
    int secondPluginProcessCount() override;
    bool isDebuggingInAssemblyMode() override;

    // The logbook comparison window, made on first use.
    LogbookCompareWindow *logbookCompareWindow();

public slots:
    // ---------------------------------------------------------------------
    // Window building (kyrmaingui.cpp)
    // ---------------------------------------------------------------------
    void buildMainWindow() override;

    // ---------------------------------------------------------------------
    // Menus (kyrmainguimenus.cpp)
    // ---------------------------------------------------------------------
    void createMenus() override;
    void createFileMenu(KyrConfig *config) override;
    void createToolWindowMenu(KyrConfig *config) override;

    // ---------------------------------------------------------------------
    // Start-up dialogs, layout, version control (kyrmainguilayout.cpp)
    // ---------------------------------------------------------------------
    void restoreWindowSize() override;
    void setupVersionControl() override;

    // ---------------------------------------------------------------------
    // Factories and wiring (kyrmainguifactories.cpp)
    // ---------------------------------------------------------------------
    ConfigSummary *createConfigSummary(bool detailed) override;
    QObject *createExitMonitor() override;
    version_control::Manager *createVersionControlManager() override;
    WelcomePage *createWelcomePage(QWidget *parent) override;
    RunDialog *createRunDialog(QWidget *parent) override;
    OptionsDialog *createOptionsDialog(QWidget *parent) override;
    InteractiveToolArgumentApplier *createArgumentApplier(ArgParser *parser, KyrConfig *config, bool nonInteractive,
                                                          bool reset, FrontendApplicationProperties *properties) override;
    void connectSystemSignals() override;
    void connectToolSignals() override;
    void clearThreadViews() override;
    void configChanged() override;
    void discardLogbookCompareWindow();

    // ---------------------------------------------------------------------
    // Process groups and small slots (kyrmaingui.cpp)
    // ---------------------------------------------------------------------
    void groupAdded(VProcessGroup *group);
    void groupDeleted();
    void groupSelected(int index);
    void groupSelected();
    void handleProcessForked(const ProcessSet &pset, const QString &message) override;

    // ---------------------------------------------------------------------
    // Source views (kyrmainguisourceviews.cpp)
    // ---------------------------------------------------------------------
    CodeEditor *createCodeEditor(const QString &debugPath, const QString &localPath, QWidget *parent) override;
    void connectEditor(CodeEditor *editor) override;

public:
    QString processesTerm(bool capitalised, bool plural) const override;
    QString ranksTerm(bool capitalised, bool plural) const override;
    QString threadsTerm(bool capitalised, bool plural) const override;
    QString gpuThreadsText(const GpuThreadMap &threads) const override;
    IdentifierMenu *createIdentifierSubmenu(QMenu *parent, const QString &identifier,
                                            const QString &fileName) override;

protected:
    // ---------------------------------------------------------------------
    // Building steps (kyrmaingui.cpp, kyrmainguimenus.cpp,
    // kyrmainguilayout.cpp, kyrmainguifactories.cpp)
    // ---------------------------------------------------------------------
    void refreshSignalList();
    void connectLineBufferUpkeep();
    void printBannerWhenOffline();
    void createDocksAndDialogs();
    void connectOwnSessionSignals();
    void connectEditorMarks();
    void createAttachDialog();
    void createCoreDialog();
    void createRunToLineDialog();
    void setupProfilerInDebugger();
    void connectMemoryDebuggingSwitchOff();
    void createControlMenu();
    void createToolsMenu();
    void addWindowToggles();
    // Whether the window wants the dock shown: while the start page is up
    // every dock is hidden, so what shows is not what the user left.
    static bool wantedDockVisibility(MainWindow *window, QDockWidget *dock);
    void fitFirstSessionLayout();
    // Sets the first-column width of a variable view: -1 means 6/10 of the
    // view's width.
    static void applyNameColumnWidth(QWidget *view, int width);
public slots:
    // The group combo box and the group menu from the process groups.
    void updateListOfGroups();
    // The exception handler switched memory debugging off.
    void onMemoryDebuggingDisabled();

public:
    // ---------------------------------------------------------------------
    // Building steps of the docks and windows, and what the code above asks
    // of their objects (empty or null until the docks exist)
    // ---------------------------------------------------------------------
    void createProcessDetails();
    void createFortranModulesDock();
    void createBreakpointWatchers();
    void createStackAndVariableDocks();
    void createRegistersDock();
    void createGpuDeviceDock();
    void createEvaluateDock();
    void createBreakpointDocks();
    void createProcessGroupDock();
    void createCPCActor();
    void createParallelStackViewDock();
    void createThreadDocks();
    void createTracepointDocks();
    void createLogbookDock();
    void createMessageQueueSystem();
    void createRawCommand();
    // The session's signals to the message-queue system, the tracepoint log
    // and the Fortran modules pane (each only when it exists).
    void connectDockSystemSignals();
    void clearThreadDock();
    void highlightGroup(const QString &name);
    bool groupDockAssemblyMode() const;
    void toggleGroupFocusControls(bool on);
    // The process-group dock's menu of process-control actions.
    QMenu *processControlMenu() const;
    QWidget *groupDockWidget() const;
    QWidget *threadDockWidget() const;
    QWidget *gpuThreadDockWidget() const;
    QWidget *kernelProgressWidget() const;
    QWidget *rawCommandWidget() const;
    QWidget *localsViewWidget() const;
    QWidget *currentLineViewWidget() const;

    // ---------------------------------------------------------------------
    // Members, in declaration order
    // ---------------------------------------------------------------------
    QAction *mControlMenuAction = nullptr;
    QAction *mToolsMenuAction = nullptr;
    // Owned; deleted first by the destructor. Held as a plain object, so
    // that the destructor needs no message-queue class.
    std::unique_ptr<QObject> mMessageQueueSystem;
    QPointer<QWidget> mMessageQueueDialog;
    KyrRawCommand *mRawCommand = nullptr;
    FileMenu *mFileMenu = nullptr;
    QList<ToggleAction *> mWindowToggles;
    QAction *mFocusControlsAction = nullptr;
    QList<QAction *> mToolsActions;
    class KyrSamplerPreloads *mOrqPreloads = nullptr;
    QObject *mMetricDefinitionsReader = nullptr;
    std::unique_ptr<MetricDefinitions> mMetricDefinitions;
    FeatureDockWidget *mGpuDeviceDock = nullptr;
    GpuDeviceView *mGpuDeviceView = nullptr;
    std::unique_ptr<PluginManager> mPluginManager;
    // Owned; made on first use, deleted when closed. Guarded: emptying the
    // main window for another tool takes its child windows.
    QPointer<LogbookCompareWindow> mLogbookCompareWindow;
    // Owned values, keyed by document path.
    QHash<QString, VariablesPerLine *> mVariablesPerLine;
    QMap<QString, QStringList> mBinarySources;
    FeatureDockWidget *mLocalsDock = nullptr;
    FeatureDockWidget *mCurrentLineDock = nullptr;
    FeatureDockWidget *mEvaluateDock = nullptr;
    FeatureDockWidget *mRegistersDock = nullptr;
    FeatureDockWidget *mStackDock = nullptr;
    FeatureDockWidget *mBreakpointDock = nullptr;
    FeatureDockWidget *mModulesDock = nullptr;
    FeatureDockWidget *mWatchpointDock = nullptr;
    FeatureDockWidget *mTracepointDock = nullptr;
    FeatureDockWidget *mTracepointLogDock = nullptr;
    TracepointLogModel *mTracepointLogModel = nullptr;
    TracepointLogView *mTracepointLogView = nullptr;
    BreakpointModel *mBreakpointModel = nullptr;
    // Kinds 0, 2 and 1, in this order; pick them by kind.
    QList<BreakpointWatcher *> mBreakpointWatchers;
    AssemblyViewer *mAssemblyViewer = nullptr;
    FeatureDockWidget *mLogbookDockWidget = nullptr;
    // Owned; deleted by the destructor (held as a plain object, like the
    // message-queue system).
    std::unique_ptr<QObject> mCPCActor;
    KyrBreakpointView *mBreakpointView = nullptr;
    KyrEvaluateView *mEvaluateView = nullptr;
    KyrGroupDockWindow *mGroupDockWindow = nullptr;
    KyrProcessDetails *mProcessDetails = nullptr;
    KyrRegistersView *mRegistersView = nullptr;
    StackArgsListView *mStackArgsView = nullptr;
    KyrLocalsView *mLocalsView = nullptr;
    KyrCurrentLineView *mCurrentLineView = nullptr;
    KyrBreakpointView *mWatchpointView = nullptr;
    FortranModulesPane *mFortranModulesPane = nullptr;
    bool mFortranModulesAvailable = false;
    ThreadDockWindow *mThreadDock = nullptr;
    GpuThreadDockWindow *mGpuThreadDock = nullptr;
    KernelProgressView *mKernelProgressView = nullptr;
    QList<QPointer<QWidget>> mMemoryUsageDialogs;
    QList<QPointer<QWidget>> mMemoryStatisticsWindows;
    // From tool-component creation at a session start to its clean-up.
    MemoryDebugger *mMemoryDebugger = nullptr;
    GotoLine *mRunToLineDialog = nullptr;
    KyrParallelStackView *mParallelStackView = nullptr;
    CoreDialog *mCoreDialog = nullptr;
    // A core session borrows the Run dialog's program and process count;
    // they are given back when the Run dialog is next asked for. The core
    // dialog offers the executable of the last core opened.
    QString mLastCoreExecutable;
    QString mRunProgramBeforeCore;
    int mRunProcessesBeforeCore = -1;
    bool mRunLentToCore = false;
    void giveBackRunProgram();
    AttachDialog *mAttachDialog = nullptr;
    LogbookView *mLogbookView = nullptr;

    // --- start-up, continuation, lines and frames ---
public:
    // The window parts driven below; the base form (model groups, no
    // docks) while none is set. Not owned.
    void setSessionViews(class KyrSessionViews *views) { mSessionViews = views; }
    class KyrSessionViews *sessionViews() const;

    using MainGUI::finishStartup;
    GpuThreadIdx getGpuKernelDimensions(const QString &kernelName) override;
    int getStackDepthOfCurrentFrame() override;

    // One line buffer per source file named in a stack or in the merged
    // stack tree, keyed by the file's canonical debug path.
    void addStackLineBuffers(ThreadsResponse *threads);
    void addPsvLineBuffers(class PSVModelItem *item);
    class LineBuffer *lineBufferFor(const QString &path) override;
    // The session's documents, path maps, project files and line buffers
    // go; unsaved changes are asked about first.
    void clearSessionDocuments();

public slots:
    // Processes joined the running session: they join the "All" group, and
    // a job of several executables gets one group per executable.
    void finishStartup(const ProcessRankSet &ranks) override;
    void createAllGroup() override;
    void startSession(int numProcesses, bool checkTarget) override;
    void autoStartTool() override;
    void autoLoadFile() override;
    void continueInOfflineMode() override;
    bool allowRunDialogOnStartup() override;
    void detachOfflineSupport() override;
    bool autoSessionsEnabled() override;
    void continueInOfflineMode0();
    void continueStartSession();
    void attachDialogAccepted();
    void endSessionDueToTraceChangesFailure(const QString &errorMessage);
    // The default metric definitions of a profiling run inside the session
    // could not be read: the start is given up.
    void defaultMetricDefinitionsReaderError(const QString &message);
    // The default metric definitions arrived: metrics the start does not
    // want are disabled, then the start goes on once the preloads are ready.
    void defaultMetricDefinitionsLoaded(const MetricDefinitions &metricDefinitions);
    void clearLineBuffers(const ProcessRankSet &processes);
    void connectValueWatcher(QObject *obj, const char *slot = "updateValueWatcher()");
    void disconnectValueWatcher(QObject *obj, const char *slot = "updateValueWatcher()");
    void bottomFrame();
    void downFrame();
    // Another frame, thread or process became current: expressions take
    // the index bracket of the current frame's source language.
    void stackFrameChanged();
    // The Fortran modules pane's module count; false without the pane.
    bool fortranModuleCount(int &count) const;
    // The text of the newest open stop-report box; empty when none is open.
    QString currentStopReason();
    // Hides the message-queue window when it is shown.
    void closeMessageQueueDialog();

protected:
    class KyrSessionViews *mSessionViews = nullptr;
    // The views over this window's docks, installed once they are built.
    std::unique_ptr<KyrSessionViews> mWindowSessionViews;
    QMap<QString, std::shared_ptr<class LineBuffer>> mLineBuffers;
    int mPendingStartProcesses = 0;
    bool mPendingStartFromAutoStart = false;
    bool mTraceChangesDone = false;
    // No saved layout placed the docks: they are fitted when they first show.
    bool mSideDocksToFit = false;
    // --- end of start-up, continuation, lines and frames ---

public:
    // Connects the watcher's error to reportException and returns it.
    class BreakpointWatcher *connectBreakpointWatcherErrors(BreakpointWatcher *watcher);
    // The command-line breakpoints (kind 0) or tracepoints (kind 2) of the
    // configuration, into the breakpoint model.
    void addCommandLineBreakpoints(int kind);
    // The scope of a new watchpoint by the focus: the current group's
    // name, "Process R" or "Thread R.T".
    static QString watchpointScopeText();

    void breakpointFailed(Response *added) override;
    void conditionFailed(Response *added) override;

    class BreakpointModel *breakpointModel() const { return mBreakpointModel; }
    QList<BreakpointWatcher *> breakpointWatchers() const { return mBreakpointWatchers; }
    FeatureDockWidget *stackDock() const { return mStackDock; }
    FeatureDockWidget *localsDock() const { return mLocalsDock; }
    FeatureDockWidget *currentLineDock() const { return mCurrentLineDock; }
    FeatureDockWidget *registersDock() const { return mRegistersDock; }
    FeatureDockWidget *evaluateDock() const { return mEvaluateDock; }
    FeatureDockWidget *modulesDock() const { return mModulesDock; }
    FeatureDockWidget *breakpointDock() const { return mBreakpointDock; }
    FeatureDockWidget *watchpointDock() const { return mWatchpointDock; }
    FeatureDockWidget *tracepointDock() const { return mTracepointDock; }
    FeatureDockWidget *tracepointLogDock() const { return mTracepointLogDock; }
    FeatureDockWidget *logbookDock() const { return mLogbookDockWidget; }
    FeatureDockWidget *gpuDeviceDock() const { return mGpuDeviceDock; }
    FeatureDockWidget *parallelStackViewDock() const { return mParallelStackViewDock; }
    class StackArgsListView *stackArgsView() const { return mStackArgsView; }
    class KyrLocalsView *localsView() const { return mLocalsView; }
    class KyrCurrentLineView *currentLineView() const { return mCurrentLineView; }
    class KyrRegistersView *registersView() const { return mRegistersView; }
    class KyrEvaluateView *evaluateView() const { return mEvaluateView; }
    class FortranModulesPane *fortranModulesPane() const { return mFortranModulesPane; }
    class KyrBreakpointView *breakpointView() const { return mBreakpointView; }
    KyrBreakpointView *watchpointView() const { return mWatchpointView; }
    class TracepointLogModel *tracepointLogModel() const { return mTracepointLogModel; }
    class TracepointLogView *tracepointLogView() const { return mTracepointLogView; }
    class LogbookView *logbookView() const { return mLogbookView; }
    class KyrProcessDetails *processDetails() const { return mProcessDetails; }
    class GpuDeviceView *gpuDeviceView() const { return mGpuDeviceView; }
    class CPCActor *cpcActor() const;
    class KyrParallelStackView *parallelStackView() const { return mParallelStackView; }
    class ThreadDockWindow *threadDock() const { return mThreadDock; }
    class GpuThreadDockWindow *gpuThreadDock() const { return mGpuThreadDock; }
    class GpuThreadWidget *gpuThreadWidget() const;
    class KernelProgressView *kernelProgressView() const { return mKernelProgressView; }
    class KyrMessageQueueSystem *messageQueueSystem() const;
    QWidget *messageQueueDialog() const { return mMessageQueueDialog; }
    class KyrRawCommand *rawCommand() const { return mRawCommand; }
    MemoryDebugger *memoryDebugger() const { return mMemoryDebugger; }

public slots:
    void breakAtLine(int line, const QString &file = QString());
    void breakAtFunction(const QString &function, int line, const QString &file);
    void addWatchpoint(const QString &condition, int type = 1);
    void editBreakpoint(int bpid);
    void editBreakpoint(bool checked);
    void deleteBreakpoint(int bpid);
    void addToEvaluate(const QString &expression);
    void jumpToIdentifier(const QString &identifier) override;

private:
    class PlayingProxyWidget *createPlayingProxy(FeatureDockWidget *dock);
    FeatureDockWidget *createFeatureDock(const QString &objectName, const QString &title);
    void connectVariableActions(class KyrVariableUi *actions);
    void connectVariableActions(FortranModulesPane *pane);
    void installBreakpointScopes();
    // Where a line action sets its breakpoint: the file given, else the
    // active editor's. False when there is none, no current group or
    // breakpoint model, or the focus could not be paused.
    bool prepareLineAction(const QString &file, QString *path);

    // --- end of docks, windows and requests ---

    // --- stops, markers, sampler, lifecycle ---
public:
    // Whether a signal of that name ends a program that does not handle it
    // (every signal but the eleven benign ones).
    static bool signalTerminatesByDefault(const QString &signal);
    // Leak records: the larger total size first, equal sizes by lower rank.
    static bool leakRecordLessThan(const struct RankAllocation &a, const struct RankAllocation &b);
    // The plain-text table of a memory-usage reply, one row per rank.
    static QString memoryUsageTable(const class MemoryUsageResponse &usage);
    // The sampler's sample count: ORQ_NUM_SAMPLES, else
    // MORVANE_SAMPLER_NUM_SAMPLES, 1000 when unset or not positive.
    static int samplerSampleCount();

    void receiveFileList(Response *files) override;
    // The source files of the last file list, by directory.
    QMap<QString, QStringList> fileMap() const { return mFileMap; }
    const MetricDefinitions *metricDefinitions() const { return mMetricDefinitions.get(); }

    void configureLaunch() override;
    void setupSession() override;
    void cleanupSession() override;
    void createToolComponents() override;
    void killAndClearSession() override;

public slots:
    void receiveStop(StopResponse *stop) override;
    void receiveRawResponse(Response *rawOutput) override;
    void receiveThreads(VProcess *process, ThreadsResponse *threads, bool allowFrameAdjust) override;

    // Current-line markers.
    void rebuildProcessGroupLineBuffers();
    void rebuildProcessLineBuffers(VProcess *process);
    void rekeyLineBuffers();
    void processAdded();
    void processRemoved();
    void psvModelChanged(class PSVResponseBase *response);

    // Leak reports of unattended runs.
    void logLeaks();
    void requestCurrentMemoryLeakage();
    void receiveCurrentMemoryLeakage(class Command *command, Response *merged);

    // The sampler of a profiling run inside the session, and the snapshots
    // of unattended runs.
    void startSampler(VSystem2 *system);
    void startSnapshotTimers();
    void stopSnapshotTimers();

    void restartSession();
    void refreshProcessGroups(const QString &name, ProcessIndex processIndex) override;

    // Relabelling ranks.
    void showRelabelRanksDialog();
    void relabelRanksDialogClosed(int result);
    void rememberRanksHaveBeenChanged(const QString &expression);
    void mapRanks(const QMap<int, int> &oldToNew);

protected:
    void handleProgramChange(const ProcessSet &processes, const QString &newTarget);
    void reportDeletedWatchpoints(const StopResponse *stop);
    void handleAllFinished(int state, const ProcessSet &processes, int thread, const QString &text);
    bool memoryDebuggingActive() const;
    // The thread and frame shown after a stop (receiveThreads).
    void chooseThreadAndFrame(VProcess *process, ThreadsResponse *threads, bool allowFrameAdjust);
    void restoreSession(QString *restored);
    void createDefaultGroups();
    void enableSessionDocks(bool enabled);
    void clearSessionViews();
    void dropSessionVariables();
    void markDockHidden(QDockWidget *dock);

    // The widget that had the keyboard focus when the last raw reply came.
    QPointer<QWidget> mStopFocusWidget;
    QMap<QString, QStringList> mFileMap;
    QPointer<QObject> mRelabelRanksDialog;
    bool mRekeyingLineBuffers = false;
    // Set while a start that waited for the metric definitions goes on.
    bool mResumingStart = false;
    // --- end of stops, markers, sampler, lifecycle ---

    // --- assembly viewer ---
public:
    AssemblyViewer *assemblyViewer() const { return mAssemblyViewer; }

public slots:
    // Makes the disassembly tab's viewer once and wires it like any editor.
    void initializeAssemblyViewer();
    // Shows the disassembly tab (making the viewer first) and follows the
    // current frame.
    void openAssemblyViewer();
    void closeAssemblyViewer();
    // At session end: the next opening disassembles again.
    void resetAssemblyViewer();
    // A disassembly window for the function (the current one when empty).
    void openDisassemblyWindow(const QString &function = QString());
    // --- end of assembly viewer ---

    // --- session files, dialogs, menus, viewers ---
public:
    // Reads a session document through the active portal. Without a
    // session only its configuration takes effect and the rest waits for
    // the next start; during one the breakpoints are replaced and every
    // element applied. False when the file cannot be read or is no session
    // document (nothing is changed then), and `problem`, when given, says
    // why.
    bool loadSessionFile(const QString &path, QString *problem = nullptr);
    // Writes every saveable object's element to the path; whether the
    // write succeeded. On failure `code` and `reason`, when given, receive
    // the file helper's result code and its message.
    bool saveSessionFile(const QString &path, int *code = nullptr, QString *reason = nullptr);
    // The text of the box shown when saveSessionFile() failed with `code`
    // and `reason`: the path on the second line, the reason on the third.
    static QString sessionSaveFailureText(const QString &path, int code, const QString &reason);
    // loadSessionFile, with a message box naming the file when it fails.
    void openSessionFile(const QString &path);
    // The text of that box (rich text, the path and the problem escaped),
    // the problem last.
    static QString sessionLoadFailureText(const QString &path, const QString &problem);

public slots:
    void loadStartupSession() override;
    void loadSession();
    void saveSession();
    void loadBreakpoints(const QString &text);
    QString saveBreakpoints();

    // Session and breakpoint dialogs (kyrmainguidialogs.cpp). Each ends
    // quietly when the user keeps the running session or refuses a pause.
    // type: 0 breakpoint, 1 watchpoint, 2 tracepoint.
    void showAddBreakpointDialog(int type = 0);
    void showAddTracepointDialog();
    void showAddWatchpointDialog();
    bool showKyrRunDialog();
    void showRunDialog() override;
    bool showManualLaunchDialog();
    void showAttachDialog();
    void showCoreDialog();
    void showRegisters();
    void signalListUpdated(const QVector<Signal> &signalList);
    // Modal: the attached processes change, then the session restarts.
    void showChangeAttachedProcessesDialog();
    // Modal; whether the options were accepted.
    bool showMemoryDebuggerOptions(QWidget *opener = nullptr) override;
    // Modal; the edited map is stored in the configuration on OK.
    void showSignalDispositionDialog();

    // Menu states and layout (kyrmainguimenustates.cpp).
    void toolsMenuAboutToShow() override;
    void windowMenuAboutToShow() override;
    void viewMenuAboutToShow() override;
    void resetWindowLayout() override;

    // Line actions, comparisons and small slots (kyrmainguilineactions.cpp).
    void runToLine();
    // Runs the focus to a line of the current editor's file (nothing
    // without an editor), or of the file given.
    void runToLine(int line);
    void runToLine(int line, const QString &file);
    void toggleMessageQueueDialog();
    void tracepointAtLine(int line, const QString &file, const QStringList &variables);
    void toggleBreakpoint(int bpid);
    class CPCActor *sendExpressionToCPC(const QString &expression);
    class CPCActor *sendExpressionToCTC(const QString &expression);
    void toggleCPC();
    void toggleCTC();
    void toggleProcessDetails();
    void upFrame();
    void updateGpuControls() override;
    // Once connected, the far side's signals are the ones offered.
    void updateOnConnectionStateChanged(RemoteConnectionState::Enum state) override;
    // Failed tracepoints and watchpoints, told by their watchers.
    void tracepointFailed(Response *added) override;
    void watchFailed(Response *added) override;
    // A watchpoint the backend set: its row shows how it was implemented.
    void updateWatchpointView(Breakpoint *watchpoint) override;

    // Viewers and dock state (kyrmainguiviewers.cpp).
    void openLogbookWindow();
    // Each returns the window it opened, or null when the processes
    // concerned could not be paused.
    class MDArrayActor *openMDArrayViewer(const QString &expression = QString());
    class MemoryStatistics *openMemoryStatistics();
    class MemoryUsageDialog *openMemoryUsageDialog();
    void openCoreFileDialogAccepted(const QString &application, const QStringList &cores);
    void raiseDefaultDocks() override;
    QString selectedExpression(QWidget *widget) override;
    bool onMainWindowAboutToClose() override;
    // The breakpoints of the saved file keep the lines the editor moved
    // them to.
    void onFileSaved(const QString &fileName) override;
    void onDoneTraceChanges();
    // The answer to the session's entry-point request: the file that holds
    // the program's entry point, for the project files index.
    void onEntryPointFound(class Command *command, Response *response);

public:
    void morphCoreMode(bool coreMode) override;
    void morphWatchpointsAvailable(bool available) override;
    void morphGpuDebugging(bool gpuDebugging) override;
    void morphCudaDebugging(bool cudaDebugging) override;

protected:
    // The window states the docks follow, as last applied.
    bool mCoreModeShown = false;
    bool mWatchpointsShown = false;
    // --- end of session files, dialogs, menus, viewers ---
};
