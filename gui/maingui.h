#pragma once

// The tool-neutral controller of the one main window. It furnishes the
// window both tools share (central stack with the start page and the code
// viewer, the input/output dock, the status bar, the Edit, View, Window and
// Help menus), owns the shared collaborators, receives the process events
// of the system model (VProcessListener), the session state (Morphable) and
// the shutdown request (QShutdown). The debugger's and the profiler's main
// GUIs derive from it and fill in its abstract operations.
//
// Its body lives in several files, one per concern:
//   maingui.cpp          construction, window building, window size, small slots
//   mainguimenus.cpp     menus, actions, find commands, logging, vi command line
//   mainguihelp.cpp      help viewer, About box, version text, window title
//   mainguiwiring.cpp    project files, version control, options, remote launch
//   mainguiswitch.cpp    tool switching
//   mainguisessionstubs.cpp  session start, checks, process events, ending and
//                        automatic session files (least bodies)

#include "common/processset.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocesslistener.h"
#include "gui/iosummary.h"
#include "gui/morphable.h"
#include "gui/rundialog.h"
#include "launch/values/launchparams.h"
#include "libs/util/qshutdown.h"
#include "remote/remotelaunchmanager.h"

#include <QByteArray>
#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <QDateTime>
#include <QMap>
#include <QMessageBox>

#include <functional>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QShortcut>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class DialogHelpKey;
class KeepWindowsOnScreen;
class ArgParser;
class Breakpoint;
class BuildManager;
class ConfigSummary;
class BuildOutputDockWidget;
class CodeEditor;
class EditorManager;
class Exception;
class ExitMonitor;
class Portal;
class FeatureDockWidget;
class FindInFilesDialog;
class FrontendApplicationProperties;
class GotoLine;
class IdleWatcher;
class InteractiveToolArgumentApplier;
class JobSubmittedProgress;
class KyrConfig;
class KyrOutputView;
class KyrRun;
class MainGUIServices;
class MainWindow;
class MorvaneTool;
class MorvaneToolWithLogic;
class OptionsDialog;
class OutputResponse;
class ProjectFiles;
class ProjectFilesIndex;
class QAction;
class QActionGroup;
class QComboBox;
class QDialog;
class QProcess;
class QDockWidget;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QWidget;
class RawOutputResponse;
class RemoteLaunchUiLogic;
class Response;
class ResponseListener;
class ShutdownProgress;
class StackResponse;
class StartupProgressDialog;
class StopResponse;
class StoppedProcsManager;
class TargetInputView;
class ToggleAction;
class ThreadsResponse;
class VProcess;
class VProcessGroup;
class VSystem2;
class WelcomePage;

namespace version_control {
class Manager;
}

class MainGUI : public QObject, public Morphable, public QShutdown, public VProcessListener
{
    Q_OBJECT

public:
    MainGUI(QMainWindow *window, ArgParser *parser, QObject *parent = nullptr);
    ~MainGUI() override;

    // ---------------------------------------------------------------------
    // Accessors
    // ---------------------------------------------------------------------
    QMainWindow *mainWindow() const { return m_window.data(); }
    ArgParser *argParser() const { return m_parser; }
    ProjectFilesIndex *projectFilesIndex() const { return mProjectFilesIndex; }
    IdleWatcher *idleWatcher() const { return mIdleWatcher; }
    // True from the end of the session's start-up until it is killed.
    bool isSessionStarted() const { return mSessionStarted; }
    // The documentation scenes set the session flag, which several views
    // consult before they take data, around the data they feed them.
    void setSessionStarted(bool started) { mSessionStarted = started; }
    // Cleared while processes play to a line, set again when that ends.
    bool isPlayToLineDone() const { return mPlayToLineDone; }
    void setPlayToLineDone(bool done) { mPlayToLineDone = done; }
    QObject *buildManager() const { return mBuildManager; }
    ProjectFiles *projectFilesPane() const { return mProjectFiles; }
    RemoteLaunchUiLogic *remoteLaunchUiLogic() const { return mRemoteLaunchUiLogic; }
    // The tool's run dialog (the debugger's KyrRun, the profiler's own).
    RunDialog *runDialog() const { return mRunDialog; }
    version_control::Manager *versionControlManager() const { return mVersionControlManager; }
    // The program output view (KyrOutputView) inside the input/output dock.
    QWidget *programOutputView() const { return mProgramOutputView; }
    QWidget *stdinPanel() const { return mStdinPanel; }
    bool hasSystem() const { return mSystem != nullptr; }
    VSystem2 *system() const { return mSystem; }
    // The nodes of the running session as the system model holds them; 0
    // without one.
    int sessionNodeCount() const;
    EditorManager *editorManager() const { return mEditorManager; }
    QObject *stoppedProcsManager() const { return mStoppedProcsManager; }
    WelcomePage *welcomePage() const { return mWelcomePage; }
    QStackedWidget *welcomeStack() const { return mWelcomeStack; }
    FeatureDockWidget *ioDock() const { return mIODock; }
    FeatureDockWidget *projectFilesDock() const { return mProjectFilesDock; }
    ToggleAction *ioToggle() const { return mIOToggle; }
    QLabel *idleLabel() const { return mIdleLabel; }
    QLabel *connectedToLabel() const { return mConnectedToLabel; }
    QLabel *viCommandLabel() const { return mViCommandLabel; }
    GotoLine *gotoLineDialog() const { return mGotoLine; }
    FindInFilesDialog *findInFilesDialog() const { return mFindInFilesDialog; }
    QObject *exceptionHandler() const { return mExceptionHandler.data(); }
    const IOSummary &programOutputSummary() const { return mIOSummary; }
    QActionGroup *groupActionGroup() const { return mGroupActionGroup; }
    QMenu *editMenu() const { return mEditMenu; }
    QMenu *viewMenu() const { return mViewMenu; }
    QMenu *windowMenu() const { return mWindowMenu; }
    QMenu *helpMenu() const { return mHelpMenu; }
    QMenu *fileMenu() const { return mFileMenu; }
    QMenu *toolsMenu() const { return mToolsMenu; }
    QString logDirectory() const { return mLogDirectory; }
    int loggingMode() const { return mLoggingMode; }
    bool isSessionRunning() const { return mSessionRunning; }
    bool isWelcomePageShowing() const;

    // The controller's reactions are gated by the running flag, which the
    // application's shutdown clears.
    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }

    // The window's size from the wanted size, the screen's available size
    // (less 40 pixels each way) and the window's minimum size.
    static QSize limitedWindowSize(const QSize &wanted, const QSize &available, const QSize &minimum);

    // Set by the tool once the window, menus and window size are built.
    bool isBuilt() const { return mBuilt; }
    void setBuilt(bool built) { mBuilt = built; }

    // The services of the rooms above the shell (error reporting, background
    // tasks, the session's words, the program-output view ...), installed
    // once by the program's start-up. Null until then; the window is built
    // without them.
    static void setServices(MainGUIServices *services);
    static MainGUIServices *services();

    // ---------------------------------------------------------------------
    // Version information (mainguihelp.cpp)
    // ---------------------------------------------------------------------
    // The multi-line version and build information, with the target's lines
    // when a session model is given. `brief` asks for the command-line form
    // (the same lines).
    static QString versionInformation(bool brief, VSystem2 *system);
    static QString versionInformation(VSystem2 *system) { return versionInformation(false, system); }
    // The help viewer program and collection the user guide opens with.
    static QString assistantProgram();
    static QString helpCollectionPath();
    static QString helpPageAddress(const QString &file);
    // What the running viewer is sent to show the page and its place in
    // the contents.
    static QByteArray assistantShowCommand(const QString &file);
    // The help viewer process, once started (never replaced).
    static QProcess *assistantProcess();

    // ---------------------------------------------------------------------
    // Tool switching (mainguiswitch.cpp)
    // ---------------------------------------------------------------------
    static void setDebuggerTool(MorvaneTool *tool);
    static void setProfilerTool(MorvaneTool *tool);
    static MorvaneTool *debuggerTool();
    static MorvaneTool *profilerTool();

    // ---------------------------------------------------------------------
    // Session start and tool start-up (mainguisession*.cpp)
    // ---------------------------------------------------------------------
    // Ties the first action of the run to toolStartupOnce().
    void setupStartupActions();
    void connectToolStartup();
    // Connects the receiver's slot (a SLOT() signature) to the controller's
    // toolStartupOnce() signal, queued.
    static bool connectToolStartupOnce(MainGUI *mainGUI, QObject *receiver, const char *slot);
    static bool connectToolStartupOnce(QObject *sender, QObject *receiver, const char *slot);
    bool hasStarted() const { return m_started; }
    void beginSession(int numProcesses);
    void reportInvalidJumpTo(const QString &position);
    // Reads the session file through the current portal and applies it;
    // false (logged) when it could not be read or is no session document,
    // and then `problem`, when given, says why and nothing changes.
    bool loadSessionFile(const QString &path, QString *problem = nullptr);
    // Reads a session document through the portal into `text`; false when
    // the file cannot be read or is no session document, and then
    // `problem`, when given, says why.
    static bool readSessionDocument(Portal *portal, const QString &path, QString &text, QString *problem);
    static void printManualLaunchHelp();
    bool applyArguments();
    void updateRemoteFileDialogDefaults();
    void setViModeEnabled(bool enabled);
    // When processes of the All group run, asks over the main window (Yes,
    // No, Cancel) whether they may be paused, pausing the group on Yes;
    // answers the button, or Yes at once when nothing runs.
    int confirmPauseAll(const QString &title, const QString &text);
    // How confirmPauseAll asks: the title, the text and the buttons; the
    // answer is the button chosen. Tests put their own in; an empty one
    // restores the question box.
    using QuestionFunction = std::function<int(const QString &, const QString &, QMessageBox::StandardButtons)>;
    void setQuestionFunction(QuestionFunction function) { mQuestion = std::move(function); }
    void showAndRaise(QWidget *widget);
    QString autoSessionFileFor(const QStringList &executables);

    // ---------------------------------------------------------------------
    // Morphable and QShutdown
    // ---------------------------------------------------------------------
    void morphSingleProcessMode(bool singleProcess) override;
    void morphFocusMode(int mode) override;
    void morphBlockingOperation(bool blocking, const QString &message) override;
    void shutdown(bool deleteWhenFinished) override;

    // ---------------------------------------------------------------------
    // VProcessListener
    // ---------------------------------------------------------------------
    QString localPathFor(const QString &debugPath) override;
    GpuThreadIdx getGpuKernelDimensions(const QString &kernelName) override;
    int getStackDepthOfCurrentFrame() override;
    QObject *currentCodeEditor() override;
    bool isPythonFileShown() override;
    bool isDebuggingInAssemblyMode() override;
    void processPlayed(VProcess *process) override;
    void processesPlayed(const ProcessSet &processes) override;
    void updateWatchpointView(Breakpoint *watchpoint) override;
    void receiveStop(StopResponse *stop) override;
    void receiveRawResponse(Response *rawOutput) override;
    void receiveOutput(Response *output) override;
    void receiveFileList(Response *files) override;
    void receiveThreads(VProcess *process, ThreadsResponse *threads, bool allowFrameAdjust) override;
    void breakpointFailed(Response *added) override;
    void tracepointFailed(Response *added) override;
    void conditionFailed(Response *added) override;
    void watchFailed(Response *added) override;

public slots:
    // The shell services connect these (the background status, the
    // exception handler's shared-directory check).
    void updateBackgroundWorkStatus();
    void maybeCheckSharedDirectory();
    // ---------------------------------------------------------------------
    // Construction and window building (maingui.cpp)
    // ---------------------------------------------------------------------
    // The operations each tool shapes the window with. Those the tools must
    // fill in have least base forms here (nothing, null or the shared
    // default), so that a plain controller still furnishes a window.
    virtual void buildMainWindow();
    virtual void createMenus();
    virtual void restoreWindowSize();
    virtual bool isSessionActive();
    // When on, the current frame after a stop moves outwards to the first
    // frame with a source file; when off (assembly stepping) it stays.
    void setFrameAdjustAllowed(bool allowed) { mSourceStepping = allowed; }
    bool isFrameAdjustAllowed() const { return mSourceStepping; }
    virtual void startSession(int numProcesses, bool checkTarget);
    virtual void loadStartupSession();
    virtual void connectEditor(CodeEditor *editor);
    virtual bool supportsStartOption();
    virtual bool supportsManualLaunch();
    virtual FrontendApplicationProperties *createApplicationProperties();
    // A new summary of the launch configuration, owned by the caller; null
    // when the tool has none.
    virtual ConfigSummary *createConfigSummary(bool detailed);
    virtual void finishStartup(const ProcessRankSet &ranks);
    virtual void finishStartup();
    virtual void jumpToIdentifier(const QString &identifier);
    virtual void autoStartTool();
    virtual void autoLoadFile();
    virtual void showRunDialog();
    virtual void continueInOfflineMode();
    virtual bool allowRunDialogOnStartup();
    virtual void showWelcomePage();
    virtual void killSession(bool showWelcomePage = false);
    virtual void killAndClearSession();
    // `opener`: the dialog the options are opened from, as showOptions.
    virtual bool showMemoryDebuggerOptions(QWidget *opener = nullptr);
    virtual void printConfigSummary();
    virtual void connectSystemSignals();
    virtual void setupSession();
    virtual void cleanupSession();
    virtual void configureLaunch();
    virtual void raiseDefaultDocks();
    virtual void clearThreadViews();
    // Shows that group and process as the current ones.
    virtual void refreshProcessGroups(const QString &groupName, ProcessIndex processIndex);
    virtual void detachOfflineSupport();
    virtual int firstPluginProcessCount(const ProcessRankSet &ranks);
    virtual int secondPluginProcessCount();
    virtual QStringList collectLaunchEnvironment();
    virtual QString selectedExpression(QWidget *widget);
    virtual QObject *createExitMonitor();
    virtual void updateSearchActionsAndMenu();
    virtual void viewMenuAboutToShow();
    virtual void toolsMenuAboutToShow();
    virtual void windowMenuAboutToShow();
    virtual void resetWindowLayout();
    virtual void configChanged();
    virtual void handleProcessForked(const ProcessSet &pset, const QString &message);
    virtual bool onMainWindowAboutToClose();
    virtual void onFileSaved(const QString &fileName);
    virtual void provideEntryPoint(QString *filePath);
    virtual void editingAllowedChanged();
    virtual void updateOnConnectionStateChanged(RemoteConnectionState::Enum state);
    virtual void connectToolSignals();
    virtual version_control::Manager *createVersionControlManager();
    virtual void setupVersionControl();
    virtual void createProjectFilesIndex();
    virtual void createFileMenu(KyrConfig *config);
    virtual void createEditMenu();
    virtual void createViewMenu(KyrConfig *config);
    virtual void createToolWindowMenu(KyrConfig *config);
    virtual void createHelpMenu();
    virtual void updateGpuControls();
    virtual WelcomePage *createWelcomePage(QWidget *parent);
    virtual RunDialog *createRunDialog(QWidget *parent);
    virtual OptionsDialog *createOptionsDialog(QWidget *parent);
    virtual void createToolComponents();
    virtual void createAllGroup();
    virtual ProjectFiles *createProjectFilesPane(QWidget *parent);
    virtual InteractiveToolArgumentApplier *createArgumentApplier(ArgParser *parser, KyrConfig *config,
                                                                  bool nonInteractive, bool reset,
                                                                  FrontendApplicationProperties *properties);
    virtual CodeEditor *createCodeEditor(const QString &debugPath, const QString &localPath, QWidget *parent);
    virtual QString extraInfoHtml();
    virtual void updateWindowTitle(const QString &prefix);
    virtual bool autoSessionsEnabled();
    virtual QString autoSessionFiles();

    // Small controller slots (maingui.cpp)
    QDockWidget *createBuildOutputDock(QObject *context);
    void appendStdin(const QString &text);
    // A critical error: the Input/Output tab comes to the front when the
    // program wrote something.
    void maybeRaiseIOTab();
    void displayFile(const QString &debugPath);
    void finishedDueToCriticalError(const ProcessRankSet &ranks);
    void autoSwitchProcess();
    void hideWelcomePage();
    void forceHang();
    void processGroupPlayed(VProcessGroup *group);

    // ---------------------------------------------------------------------
    // Menus and actions (mainguimenus.cpp)
    // ---------------------------------------------------------------------
    void installFileMenu();
    void createWindowMenu();
    void updateWindowMenuActions();
    void actionsWhenDocsChanged();
    void menuFind();
    void menuFindNext();
    void menuFindPrevious();
    void menuFindInFiles();
    void findInFiles(const QString &text);
    void menuGoto();
    void jumpToIdentifierUnderCursor();
    void openPairedFile();
    void createFindInFilesDialog();
    void updateFakeVimCommandBuffer(const QString &contents, int cursorPos);
    void fakeVimCommand();
    void disableLogging();
    void enableAutoLogging();
    void enableStandardLogging();
    void enableDebugLogging();
    void setLoggingMode(int mode);
    void onBusyCountUpdate(int busyCount, int runningCount, int pausedCount);

    // ---------------------------------------------------------------------
    // Help, About and window title (mainguihelp.cpp)
    // ---------------------------------------------------------------------
    void launchAssistant(const QString &file, QWidget *parent);
    void launchAssistant(const QString &file);
    void launchAssistantAutoParent(const QString &file);
    void assistantUserGuide();
    void helpMenuAbout();
    void linkHovered(const QString &link);
    void updateEmptyCodeViewPage();
    void helpMessageBox(const QString &text, QWidget *parent);

    // ---------------------------------------------------------------------
    // Project files, version control and options (mainguiwiring.cpp)
    // ---------------------------------------------------------------------
    void createProjectFilesDock();
    OptionsDialog *optionsDialog();
    // Opens the options at `page`; `opener` is the dialog the user opened
    // them from, which has the keyboard again once they close (none: the
    // main window).
    void showOptions(int page = 0, QWidget *opener = nullptr);
    void showEditorOptions();
    void onImportConfigClicked();

    // ---------------------------------------------------------------------
    // Tool switching (mainguiswitch.cpp)
    // ---------------------------------------------------------------------
    bool switchToTool(MorvaneTool *tool, const char *slotName = nullptr);
    bool switchToKyr(const char *slotName = nullptr);
    bool switchToOrq(const char *slotName = nullptr);
    void switchToOpenMPICompat();
    void takeUserScreenshot();

    // ---------------------------------------------------------------------
    // Session start and pre-launch checks (mainguisession*.cpp)
    // ---------------------------------------------------------------------
    void doStartSession(bool fromAutoStartTool = false);
    void abortStartSession();
    void startupCancelled();
    void showJobSubmittedDialog(JobSubmittedProgress *progress);
    void printToolBanner();
    void printAndLogAsInformation(const QString &text);
    bool checkSharedDirectory(bool forceDialog = false, bool forceRequired = false);
    void connectToRemoteSystemFromCmdLine();
    void showRemoteLaunchOptions();

    // ---------------------------------------------------------------------
    // Process events, stops and navigation (mainguisession*.cpp)
    // ---------------------------------------------------------------------
    void processSelected(const QString &group, ProcessIndex index);
    void processSelectedFromFrameChange(const QString &group, ProcessIndex index);
    void changeFrame(int frame);
    void changeThread(ThreadIndex index);
    int adjustCurrentFrame(VProcess *process, ThreadIndex thread, StackResponse *stack);
    void jumpTo(const QString &debugPath, int line = 0, int character = 0, bool forceSelectedLineChangedSignal = false);
    void jumpTo(int line);
    void jumpToProcess(VProcess *process, bool changeFrame);
    void jumpToCode();
    void displayFile(const QString &debugPath, const QString &localPath, bool isSource);
    void addMissingFile(const QString &path);
    void setMessage(const QString &m, int t = 2000);
    void updateDocs();
    void selectFileForCodeDoc(CodeEditor *editor);
    void registerResponseListener(ResponseListener *listener);

    // ---------------------------------------------------------------------
    // Ending sessions and shutdown (mainguisession*.cpp)
    // ---------------------------------------------------------------------
    // Before a new session: asks whether to end the live one (unless its
    // processes have all finished) and ends it; true to go on. A session
    // already ending is not asked about again.
    bool askKillSession();
    void killSessionFromFileButton();
    void disableWelcomePageOnShutdown();
    void deleteWhenSessionEnds(const QString &path);
    void onSaveAllUnsavedChangesRequested(bool *success);

    // ---------------------------------------------------------------------
    // Automatic session files (mainguisession*.cpp)
    // ---------------------------------------------------------------------
    void autoSaveSession();

signals:
    // Emitted once per tool start, on the first turn of the event loop after
    // the window has been built.
    void toolStartupOnce();
    void updateProcess(ProcessIndex index);
    void refreshDocs();
    void focusChanged();
    void rawData(RawOutputResponse *response);
    void setVariablesOnLine();
    void currentProcessJustPlayed();
    void currentProcessStoppedUpdatePsv();
    void currentProcessStopped();
    void currentProcessFinished();
    void processesJustStoppedUpdatePsv(const ProcessRankSet &ranks);
    void processesJustStopped(const ProcessRankSet &ranks);
    void processesJustFinished(const ProcessRankSet &ranks);
    void processesJustPlayed(const ProcessRankSet &ranks);
    void allProcessesFinished();
    void errorStopResponse(const QString &responseText);
    void processesJustStoppedWithMessage(const ProcessRankSet &ranks, const QString &message);
    void processChanged();
    void threadChanged();
    void gpuThreadChanged();
    void stackChanged();
    void nonCurrentStackChanged();
    // The sender keeps `exception`; it lives only while the signal is
    // delivered.
    void reportException(Exception *exception);
    void ranksChanged(const QString &ranks);
    void docsChanged(CodeEditor *current);
    void sessionTerminating();
    void sessionTerminated();
    void sessionInitiating();
    void sessionInitiated();
    void sessionStartupComplete(VSystem2 *system);
    void sessionStartupOutputReceived(OutputResponse *output);
    void numProcsChanged(int oldTotal, int newTotal);
    void editingAllowed(bool allowed);
    void variableChanged();
    void fileDisplayed(const QString &debugPath);

protected slots:
    void autoRestart();

private slots:
    void emitToolStartupOnce();
    // Wiring (mainguiwiring.cpp)
    void loadTagsIndexFinished();
    void rebuildIndexFinished();
    void updateConnectedToDisplay();
    void runDialogRejected();
    // Tells the user that the settings files were not written, and why.
    void tellSettingsNotSaved(const QString &problems);
    // Session (mainguisession*.cpp)
    bool applyReverseConnectArgs();
    bool checkTargetApp();
    void onIdle();
    void onActive();
    void onAnyIdle();
    void finishShutdown();
    void systemModelDestroyed(QObject *system);
    void showShutdownProgressDialog(ShutdownProgress *progress);

protected:
    // Window-building steps (maingui.cpp)
    void createLogDirectory();
    void setupDockOptions();
    void createCentralContainer();
    void createExceptionHandler();
    void createRemoteLaunchUiLogic();
    void createCentralStack();
    void createEditorManager();
    void createGotoLineDialog();
    void createIODock();
    void createViCommandLabel();
    void createIdleLabel();
    void createConnectedToLabel();
    void createStoppedProcsManager();
    void connectRemoteLaunchManager();
    void createBuildManager();
    void connectConfigAndListener();
    void applyAltColourScheme();
    // Wiring steps (mainguiwiring.cpp)
    void createRunDialogAndConnect();
    void setupIdleDisplayNoSession();
    void setFirstGroupThreadMode(bool threadMode);
    int processTotal() const;
    bool currentRankIn(const ProcessRankSet &ranks) const;
    static QString codeFontFamily();
    // The window as the shell's MainWindow (null for another window).
    MainWindow *shellWindow() const;
    void addDock(Qt::DockWidgetArea area, QDockWidget *dock);
    void checkLoggingEntry();
    void setRunDialogAutoRestart(bool on);
    void resetQuickRestart();
    QString activePairedFilePath() const;
    // The file shown at the line in the code viewer, the move recorded in
    // the navigation history, as jumpTo() does, with the keyboard focus
    // left where it is: a position the user chose in another view.
    void showInCodeViewer(const QString &debugPath, int line);
    // displayFile() and jumpTo(), with the keyboard focus given to the
    // editor or left where it is.
    void showFile(const QString &debugPath, const QString &localPath, bool takeFocus);
    void showLine(const QString &debugPath, int line, int character, bool forceSelectedLineChangedSignal,
                  bool takeFocus);

public:
    // The idle label's activity text: "N processes playing, M busy".
    static QString activityText(int busyCount, int runningCount);
    // The empty code viewer's page while a Python program is debugged.
    static QString pythonDebuggingPage();
    // The "source-dirs" values less relative paths (each warned about) and
    // duplicates.
    static QStringList sourceDirectoriesFromArguments(const QStringList &values);

protected:

public:
    // The text of the idle label's tool tip while a session runs.
    QString idleToolTipText() const;

protected:

    // -------------------------------------------------------------------
    // Fields: window furniture and collaborators
    // -------------------------------------------------------------------
    QPointer<QMainWindow> m_window;
    ArgParser *m_parser = nullptr;
    QWidget *mProgramOutputView = nullptr;
    QWidget *mStdinPanel = nullptr;
    QPointer<QObject> mExceptionHandler;
    FindInFilesDialog *mFindInFilesDialog = nullptr;
    GotoLine *mGotoLine = nullptr;
    IdleWatcher *mIdleWatcher = nullptr;
    RunDialog *mRunDialog = nullptr;
    FeatureDockWidget *mIODock = nullptr;
    FeatureDockWidget *mProjectFilesDock = nullptr;
    FeatureDockWidget *mParallelStackViewDock = nullptr;
    QDockWidget *mBuildOutputDock = nullptr;
    QPointer<QShortcut> mProjectFilesSearchShortcut;
    QPointer<QShortcut> mViCommandShortcut;
    QAction *mGotoLineAction = nullptr;
    QAction *mFindAction = nullptr;
    QAction *mFindNextAction = nullptr;
    QAction *mFindPreviousAction = nullptr;
    QAction *mFindInFilesAction = nullptr;
    QAction *mSwitchHeaderSourceAction = nullptr;
    QAction *mJumpToIdentifierAction = nullptr;
    QLabel *mIdleLabel = nullptr;
    QLabel *mConnectedToLabel = nullptr;
    QLabel *mViCommandLabel = nullptr;
    QActionGroup *mGroupActionGroup = nullptr;
    QMenu *mGroupMenu = nullptr;
    QComboBox *mGroupComboBox = nullptr;
    QMenu *mEditMenu = nullptr;
    QMenu *mViewMenu = nullptr;
    QMenu *mWindowMenu = nullptr;
    QMenu *mToolsMenu = nullptr;
    QMenu *mFileMenu = nullptr;
    QMenu *mHelpMenu = nullptr;
    QAction *mFileMenuBarAction = nullptr;
    QAction *mEditMenuBarAction = nullptr;
    QAction *mViewMenuBarAction = nullptr;
    QAction *mWindowMenuBarAction = nullptr;
    QAction *mHelpMenuBarAction = nullptr;
    // Guarded: the window may be emptied before the controller goes.
    QPointer<QWidget> mCentralWidgetContainer;
    QStackedWidget *mWelcomeStack = nullptr;
    WelcomePage *mWelcomePage = nullptr;
    QScrollArea *mWelcomePageArea = nullptr;
    QTimer *mAutoSwitchTimer = nullptr;
    QTimer *mRestartTimer = nullptr;
    QTimer mStatusMessageTimer;
    // F1 in a dialog presses its Help button.
    DialogHelpKey *mDialogHelpKey = nullptr;
    KeepWindowsOnScreen *mWindowsOnScreen = nullptr;
    OptionsDialog *mOptionsDialog = nullptr;
    RemoteLaunchUiLogic *mRemoteLaunchUiLogic = nullptr;
    VSystem2 *mSystem = nullptr;
    ToggleAction *mIOToggle = nullptr;
    QAction *mLoggingNoneAction = nullptr;
    QAction *mLoggingAutoAction = nullptr;
    QAction *mLoggingStandardAction = nullptr;
    QAction *mLoggingDebugAction = nullptr;
    QAction *mDefaultLayoutAction = nullptr;
    QAction *mTakeScreenshotAction = nullptr;
    int mAutoSwitchRank = -1;
    QString mLogDirectory;
    int mLoggingMode = 0;
    bool mSessionRunning = false;
    bool mWelcomePageReturned = true;
    bool mHidePreviousOutput = true;
    bool mNoWelcomePageOnShutdown = false;
    bool m_active = true;
    QObject *mExitMonitor = nullptr;
    bool mLogbookNoUserOutput = false;
    ProjectFilesIndex *mProjectFilesIndex = nullptr;
    QuestionFunction mQuestion;
    ProjectFiles *mProjectFiles = nullptr;
    QObject *mStoppedProcsManager = nullptr;
    EditorManager *mEditorManager = nullptr;
    version_control::Manager *mVersionControlManager = nullptr;
    QObject *mBuildManager = nullptr;
    IOSummary mIOSummary;
    QByteArray mDefaultLayout;
    bool mBuilt = false;
    bool m_started = false;
    QString mJumpToValue;

    // -------------------------------------------------------------------
    // Fields: session life (session start, process events, ending)
    // -------------------------------------------------------------------
    QString mLogFilePath;
    bool mBusyCursor = false;
    QSet<QString> mKnownExecutables;
    bool mAutoAddFiles = true;
    bool mPlayToLineDone = false;
    // Whether cleaning up a session clears the project files index (a tool
    // that keeps the files for what it shows afterwards clears it itself).
    bool mClearProjectFilesAtCleanup = true;
    bool mSessionEnding = false;
    // The system model whose end is awaited (null once it has gone).
    QPointer<QObject> mEndingSystem;
    bool mManualLaunchRestart = false;
    bool mStarting = false;
    bool mSharedDirectoryVerified = false;
    bool mShowWelcomePageAfterKill = true;
    bool mSourceStepping = true;
    bool mSessionStarted = false;
    StartupProgressDialog *mStartupProgressDialog = nullptr;
    QMap<QString, QString> mLocalPathsByDebugPath;
    QMap<QString, QString> mFilesToDelete;
    QString mPendingSessionText;

    // -------------------------------------------------------------------
    // Session road: members beyond the controller's table (session start,
    // pre-launch checks, process events, ending, automatic session files)
    // -------------------------------------------------------------------
public:
    bool isSessionEnding() const { return mSessionEnding; }
    QDateTime sessionStartTime() const { return mSessionStartTime; }
    // The log path the last session start gave the system model.
    QString sessionLogPath() const { return mSessionLogPath; }

protected:
    // Steps of the session start (mainguisession.cpp).
    LaunchParams sessionLaunchParams(int numProcesses);
    QString sessionDebuggerName() const;
    void prepareSessionInput();
    void createStartupProgress(int numProcesses);
    void connectStartupProgress();
    void startSessionLog(int numProcesses);
    void logSessionStart(int numProcesses);
    void applySessionStartState();
    void appendProgramOutput(const QString &text, int channel);
    // Steps of the process events (mainguievents.cpp).
    void selectProcess(const QString &groupName, ProcessIndex index, bool changeFrameOnReselect);
    QString processTermCapitalised() const;
    void addFilesToProjectIndex(const QStringList &files);
    void setStdinPanelEnabled(bool enabled);
    // Steps of the end (mainguishutdown.cpp).
    bool promptToSaveEditors(QMessageBox::StandardButton alternative);
    void maybeQuickRestart();
    void closeEditorsAtSessionEnd();
    void deleteFilesAtSessionEnd();

    QDateTime mSessionStartTime;
    QString mSessionLogPath;
    bool mSessionInputEnabled = false;
    // The user has answered the question about unsaved changes for the
    // session end under way.
    bool mEditorsAnswered = false;
};

// The status-bar label that shows whether the session is idle; its tool tip
// tells which processes play, are busy or idle.
class IdleLabel : public QLabel
{
    Q_OBJECT

public:
    IdleLabel(MainGUI *gui, QWidget *parent, const QString &objectName);

protected:
    bool event(QEvent *event) override;

private:
    QPointer<MainGUI> mGui;
};
