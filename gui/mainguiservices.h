#pragma once

// What the main GUI needs of the rooms above the shell: error reporting,
// background tasks, the session's words for processes, and the session
// dialogs' objects (program output view, stopped-processes manager, build
// manager, exit monitor). The program's start-up installs one
// implementation with MainGUI::setServices; without it the window is built
// without those parts.

#include <QString>

class MainGUI;
class OutputResponse;
class Portal;
class QDockWidget;
class QMainWindow;
class QObject;
class QWidget;
class VSystem2;

class MainGUIServices
{
public:
    virtual ~MainGUIServices();

    // The exception handler of the window (a child of the controller),
    // connected to the controller's reportException signal and slots.
    virtual QObject *createExceptionHandler(MainGUI *gui) = 0;
    // Forgets the errors the handler has reported (a new session starts).
    virtual void clearExceptionHandler(QObject *handler) = 0;
    // Connects the background-task manager's exception and status signals
    // and the session words' change notice to the controller.
    virtual void connectSharedServices(MainGUI *gui) = 0;
    // The background tasks' status text; a null text when there is none.
    virtual QString backgroundStatusText() = 0;
    // The session's lower-case word for a process, without an MPI prefix.
    virtual QString processesTerm(bool plural) = 0;
    // The session's word for a thread ("Thread", or "Native Thread" where
    // the programming model's own units are threads).
    virtual QString threadsTerm(bool capitalised, bool plural) = 0;
    // The session's programming model ("MPI", "UPC", ...), "MPI" when it
    // has none of them; "MPI" by default.
    virtual QString programmingModelName();
    // The program output view for the input/output dock; `stdinPanel` gets
    // its input panel (null when it has none).
    // The view marks `dock`'s title modified with its own state, and the
    // panel's input goes to the controller's program input.
    virtual QWidget *createProgramOutputView(MainGUI *gui, QDockWidget *dock, QWidget **stdinPanel) = 0;
    virtual void appendProgramOutput(QWidget *view, const QString &text, int channel) = 0;
    // An output reply of the program, as the backend sent it.
    virtual void appendProgramOutput(QWidget *view, OutputResponse *output) = 0;
    virtual void clearProgramOutput(QWidget *view) = 0;
    // The stopped-processes manager, following the controller's
    // processChanged, processesJustPlayed and sessionTerminating.
    virtual QObject *createStoppedProcsManager(MainGUI *gui) = 0;
    // Stopped processes were reported to the controller.
    virtual void stoppedProcessesChanged(QObject *manager) = 0;
    virtual QObject *createBuildManager(MainGUI *gui) = 0;
    // The build manager before and after the portal changes.
    virtual void buildManagerPortalAboutToChange(QObject *manager) = 0;
    virtual void buildManagerPortalChanged(QObject *manager, Portal *portal) = 0;
    virtual QDockWidget *createBuildOutputDock(QMainWindow *window, QObject *context) = 0;
    // The exit monitor, following the controller's process count and
    // reporting forks to it.
    virtual QObject *createExitMonitor(MainGUI *gui) = 0;
    // Connects a session's system model and the window's exception
    // handler: the system's critical errors reach the handler, and the
    // system learns while a report is showing.
    virtual void connectExceptionHandler(QObject *handler, VSystem2 *system) = 0;
    // The string exception handler a session's system model is given
    // (a child of `parent`); none by default, and then no error counts as
    // critical.
    virtual QObject *createStringExceptionHandler(QObject *parent, bool interactive);
    // The user's screenshot of the main window, saved where the user says.
    virtual void takeUserScreenshot(MainGUI *gui) = 0;
};
