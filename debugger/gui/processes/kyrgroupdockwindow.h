#pragma once

// The process-control dock: the bar of process groups with a "Create
// Group" button under it, and the tool bars "Process Controls" (play,
// pause, the steps, assembly mode, run to line, frame moves, align, send
// signal), "Source Navigation" and "Focus Controls" (current group, focus,
// step threads together) that it puts into the main window. It also fills
// the main GUI's Control menu with the same actions and with the message
// and default-breakpoint check marks bound to the configuration.
//
// A press of a process control reads the focus mode and asks the current
// group or process of the system model to act. The controls' enabled states
// follow the counts of running, paused and finished processes in the focus,
// recomputed once per burst of process events (a 20 ms single-shot timer).
// GUI thread only.

#include "common/processset.h"
#include "debugger/model/vmaster.h"
#include "gui/morphable.h"

#include <QDockWidget>
#include <QTimer>

class Breakpoint;
class SimpleBreakpoint;
class CodeEditor;
class FocusControl;
class KyrBreakpointView;
class KyrConfig;
class KyrMainGUI;
class KyrProcessGroupWidget;
class MainGUI;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMainWindow;
class QMenu;
class QPlayPauseAction;
class QShortToolButton;
class QToolBar;
class VProcess;

// Runs one operation (0 play, 1 step into, 2 step over, 3 step out) on a
// process, thread by thread through an ExecuteThreadsDialog while the user
// steps threads together; a stop at the breakpoint given (may be null) does
// not end that dialog. The dialog's Help goes to the parent's Help when the
// parent is the process-control dock, else to the debugger window's.
void ProcessOp(QWidget *parent, VProcess *process, int operation, ExecuteThreadsStepType stepType,
               SimpleBreakpoint *breakpoint);

class KyrGroupDockWindow : public QDockWidget, public Morphable
{
    Q_OBJECT

public:
    KyrGroupDockWindow(MainGUI *gui, QMainWindow *window, KyrBreakpointView *breakpoints);
    ~KyrGroupDockWindow() override;

    KyrProcessGroupWidget *processGroupWidget() const { return m_groups; }
    QMenu *controlMenu() const { return m_controlMenu; }
    QList<QAction *> controlActions() const;
    bool controlsEnabled() const { return m_controlsEnabled; }
    bool isAssemblyMode() const;
    bool toggleAssemblyMode();
    bool isProcessControlsVisible() const;
    bool isFocusControlsVisible() const;
    FocusControl *focusControl() const { return m_focusControl; }
    QToolBar *processToolBar() const { return m_processToolBar; }
    QToolBar *focusToolBar() const { return m_focusToolBar; }
    QToolBar *sourceNavigationToolBar() const { return m_sourceNavigationToolBar; }
    QMenu *defaultBreakpointsMenu() const { return m_defaultBreakpointsMenu; }

    // Records the state and recomputes every control's enabled state.
    virtual void setControlsEnabled(bool on);
    // Recomputes the play, pause and run-to-line states 20 ms from now (a
    // pending recomputation is put off).
    void scheduleRefresh();

    void morphMultiProcess(bool multi) override;
    void morphCoreMode(bool core) override;
    void morphFocusMode(int mode) override;
    void morphSchedulerLockingSupported(bool supported) override;
    void morphForkExecCatchSupported(bool supported) override;
    void morphBlockingOperation(bool active, const QString &message) override;
    void morphSignalDispositionSupported(bool supported) override;

public slots:
    void playClicked();
    void pauseClicked();
    void stepintoClicked();
    void stepoverClicked();
    void stepoutClicked();
    void initializeAssemblyModeButton();
    void setAssemblyMode(bool isAssemblyMode);
    void asmClicked();
    void checkAndUpdateAssembly();
    void stepThreadsTogetherToggled(bool checked);
    void stepThreadsTogetherClicked();
    void processesStopped(const ProcessRankSet &ranks);
    void processesPlayed(const ProcessRankSet &ranks);
    void processesFinished(const ProcessRankSet &ranks);
    void reset();
    void addedAll();
    void syncProcs();
    void sendSignalClicked();
    void docsChanged(CodeEditor *current = nullptr);
    void updatePlayPause();
    void updateRunToLine();
    void updateStepThreadsTogether();
    void updateWindowTitle();
    void realUpdate();
    void updateCudaKernelStop();
    void configChanged(const QString &key);
    void toggleProcessControls();
    void toggleFocusControls();
    // Shows the focus tool bar when on, hides it when off.
    void toggleFocusControls(bool shown);
    void doClickPlay();
    void autoResize();
    void triggerGroupSelected(QAction *action);

signals:
    void showAddBreakpointDialog();
    void launchAssistant(const QString &page);
    void assemblyModeChanged(bool on);

private:
    struct Counts
    {
        int total = 0;
        int running = 0;
        int paused = 0;
        int finished = 0;
    };
    typedef void (KyrConfig::*ConfigSetter)(bool);

    void buildGroupBar();
    void buildToolBars(QMainWindow *window);
    void buildFocusToolBar();
    void buildProcessActions();
    void buildToggles();
    void connectGroupBar();
    void connectUpdates();
    QAction *addProcessAction(QAction *action, void (KyrGroupDockWindow::*slot)());
    QAction *addConfigToggle(QMenu *menu, const QString &text, const QString &key, bool checked,
                             ConfigSetter setter);
    QAction *addStopToggle(const QString &text, const QString &key, bool checked, ConfigSetter setter);
    void recheckMessages();
    void recheckStops();
    void applyCudaToForkStop();
    bool memoryDebuggingAvailable(bool core) const;
    Counts focusCounts() const;
    ExecuteThreadsStepType stepType() const;
    // One step of the focus: 1 into, 2 over, 3 out.
    void step(int operation);
    void callGui(void (KyrMainGUI::*slot)());
    static void invalidFocus(int mode);

    QTimer m_updateTimer{this};
    MainGUI *m_gui = nullptr;
    QMainWindow *m_window = nullptr;
    KyrBreakpointView *m_breakpoints = nullptr;
    KyrProcessGroupWidget *m_groups = nullptr;
    QToolBar *m_processToolBar = nullptr;
    FocusControl *m_focusControl = nullptr;
    QPlayPauseAction *m_play = nullptr;
    QPlayPauseAction *m_pause = nullptr;
    QAction *m_alignStacks = nullptr;
    QAction *m_sendSignal = nullptr;
    QAction *m_runToLine = nullptr;
    QAction *m_addBreakpoint = nullptr;
    QLabel *m_currentGroupLabel = nullptr;
    QMenu *m_controlMenu = nullptr;
    QMenu *m_defaultBreakpointsMenu = nullptr;
    QList<QAction *> m_messageToggles;
    QAction *m_stepInto = nullptr;
    QAction *m_stepOver = nullptr;
    QAction *m_assemblyMode = nullptr;
    QAction *m_stepOut = nullptr;
    QAction *m_signalHandling = nullptr;
    QAction *m_down = nullptr;
    QAction *m_up = nullptr;
    QAction *m_bottom = nullptr;
    QCheckBox *m_stepThreadsTogether = nullptr;
    QList<QAction *> m_stopToggles;
    QAction *m_memoryDebuggingOptions = nullptr;
    QAction *m_labelAction = nullptr;
    QAction *m_selectorAction = nullptr;
    QToolBar *m_focusToolBar = nullptr;
    QToolBar *m_sourceNavigationToolBar = nullptr;
    QShortToolButton *m_createGroupButton = nullptr;
    QAction *m_currentGroupEntry = nullptr;
    QAction *m_focusEntry = nullptr;
    QComboBox *m_groupSelector = nullptr;
    bool m_controlsEnabled = true;
};
