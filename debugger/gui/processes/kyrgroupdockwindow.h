#pragma once

// The process-group dock: the process-control tool bar (play, pause and
// the steps) over the bar of process groups.

#include "common/processset.h"

#include <QDockWidget>

class CodeEditor;
class KyrBreakpointView;
class KyrProcessGroupWidget;
class MainGUI;
class QAction;
class QMainWindow;
class QMenu;

class KyrGroupDockWindow : public QDockWidget
{
    Q_OBJECT

public:
    KyrGroupDockWindow(MainGUI *gui, QMainWindow *window, KyrBreakpointView *breakpoints);

    KyrProcessGroupWidget *processGroupWidget() const { return m_groups; }
    QMenu *controlMenu() const { return m_controlMenu; }
    QList<QAction *> controlActions() const;
    bool controlsEnabled() const { return m_controlsEnabled; }
    bool isAssemblyMode() const { return m_assemblyMode; }

    // Records the state and enables or disables the play, pause and step
    // controls.
    virtual void setControlsEnabled(bool enabled);

public slots:
    void processesPlayed(const ProcessRankSet &ranks);
    void processesFinished(const ProcessRankSet &ranks);
    void processesStopped(const ProcessRankSet &ranks);
    void docsChanged(CodeEditor *current);
    void updateStepThreadsTogether();
    void toggleFocusControls(bool shown);
    void checkAndUpdateAssembly();
    // Plays the processes of the current focus.
    void playClicked();

signals:
    void showAddBreakpointDialog();
    void assemblyModeChanged(bool on);
    void launchAssistant(const QString &page);

private:
    MainGUI *m_gui = nullptr;
    KyrBreakpointView *m_breakpoints = nullptr;
    KyrProcessGroupWidget *m_groups = nullptr;
    QMenu *m_controlMenu = nullptr;
    QAction *m_play = nullptr;
    QAction *m_pause = nullptr;
    QAction *m_stepInto = nullptr;
    QAction *m_stepOver = nullptr;
    QAction *m_stepOut = nullptr;
    bool m_controlsEnabled = true;
    bool m_assemblyMode = false;
};
