#pragma once

// The debugger's main controller inside the main window. The debugger's
// own docks, menus and process groups come with its views; this form gives
// the window what it needs to run: the debugger's start page, its run
// dialog, the Project Files dock and the find-in-files dialog.

#include "gui/maingui.h"

class KyrMainGUI : public MainGUI
{
    Q_OBJECT

public:
    KyrMainGUI(QMainWindow *window, ArgParser *parser, QObject *parent = nullptr);
    ~KyrMainGUI() override;

    void buildMainWindow() override;
    WelcomePage *createWelcomePage(QWidget *parent) override;
    QDialog *createRunDialog(QWidget *parent) override;

    // --- docks, windows and requests ---
    // (A class named with "class" at its first mention below is declared
    // there at namespace scope, so this block needs no declarations above.)
public:
    // Window-building steps, each run once by buildMainWindow in the
    // window's order.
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
    bool fortranModulesAvailable() const { return mFortranModulesAvailable; }
    class KyrBreakpointView *breakpointView() const { return mBreakpointView; }
    KyrBreakpointView *watchpointView() const { return mWatchpointView; }
    class TracepointLogModel *tracepointLogModel() const { return mTracepointLogModel; }
    class TracepointLogView *tracepointLogView() const { return mTracepointLogView; }
    class LogbookView *logbookView() const { return mLogbookView; }
    class KyrProcessDetails *processDetails() const { return mProcessDetails; }
    class GpuDeviceView *gpuDeviceView() const { return mGpuDeviceView; }
    class KyrGroupDockWindow *groupDockWindow() const { return mGroupDockWindow; }
    class CPCActor *cpcActor() const;
    class KyrParallelStackView *parallelStackView() const { return mParallelStackView; }
    class ThreadDockWindow *threadDock() const { return mThreadDock; }
    class GpuThreadDockWindow *gpuThreadDock() const { return mGpuThreadDock; }
    class GpuThreadWidget *gpuThreadWidget() const;
    class KernelProgressView *kernelProgressView() const { return mKernelProgressView; }
    class KyrMessageQueueSystem *messageQueueSystem() const;
    QWidget *messageQueueDialog() const { return mMessageQueueDialog; }
    class KyrRawCommand *rawCommand() const { return mRawCommand; }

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
    void connectVariableActions(QObject *actions);
    // Connects a signal to a slot of this main GUI (SIGNAL() and SLOT()
    // texts) when the main GUI has that slot.
    void connectToOwnSlot(QObject *sender, const char *signal, const char *slot);
    void installBreakpointScopes();

    KyrProcessDetails *mProcessDetails = nullptr;
    FeatureDockWidget *mModulesDock = nullptr;
    FortranModulesPane *mFortranModulesPane = nullptr;
    bool mFortranModulesAvailable = false;
    QList<BreakpointWatcher *> mBreakpointWatchers;
    FeatureDockWidget *mStackDock = nullptr;
    StackArgsListView *mStackArgsView = nullptr;
    FeatureDockWidget *mLocalsDock = nullptr;
    KyrLocalsView *mLocalsView = nullptr;
    FeatureDockWidget *mCurrentLineDock = nullptr;
    KyrCurrentLineView *mCurrentLineView = nullptr;
    FeatureDockWidget *mRegistersDock = nullptr;
    KyrRegistersView *mRegistersView = nullptr;
    FeatureDockWidget *mGpuDeviceDock = nullptr;
    GpuDeviceView *mGpuDeviceView = nullptr;
    FeatureDockWidget *mEvaluateDock = nullptr;
    KyrEvaluateView *mEvaluateView = nullptr;
    BreakpointModel *mBreakpointModel = nullptr;
    FeatureDockWidget *mBreakpointDock = nullptr;
    KyrBreakpointView *mBreakpointView = nullptr;
    FeatureDockWidget *mWatchpointDock = nullptr;
    KyrBreakpointView *mWatchpointView = nullptr;
    KyrGroupDockWindow *mGroupDockWindow = nullptr;
    // Owned; held as plain objects so that the owner's destructor needs
    // neither class.
    std::unique_ptr<QObject> mCPCActor;
    KyrParallelStackView *mParallelStackView = nullptr;
    ThreadDockWindow *mThreadDock = nullptr;
    GpuThreadDockWindow *mGpuThreadDock = nullptr;
    KernelProgressView *mKernelProgressView = nullptr;
    FeatureDockWidget *mTracepointDock = nullptr;
    TracepointLogModel *mTracepointLogModel = nullptr;
    TracepointLogView *mTracepointLogView = nullptr;
    FeatureDockWidget *mTracepointLogDock = nullptr;
    FeatureDockWidget *mLogbookDockWidget = nullptr;
    LogbookView *mLogbookView = nullptr;
    std::unique_ptr<QObject> mMessageQueueSystem;
    QPointer<QWidget> mMessageQueueDialog;
    KyrRawCommand *mRawCommand = nullptr;
    // --- end of docks, windows and requests ---
};
