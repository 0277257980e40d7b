#pragma once

// The main GUI's services from the rooms above the shell: the GUI exception
// handler, the background-task manager, the session's words, the program
// output view and the session helpers. Installed once by the start-up.

#include "gui/mainguiservices.h"

class ShellServices : public MainGUIServices
{
public:
    // The process-wide services (created on first use).
    static ShellServices *instance();
    // Installs them as the main GUI's services.
    static void install();

    QObject *createExceptionHandler(MainGUI *gui) override;
    void clearExceptionHandler(QObject *handler) override;
    void connectSharedServices(MainGUI *gui) override;
    QString backgroundStatusText() override;
    QString processesTerm(bool plural) override;
    QString threadsTerm(bool capitalised, bool plural) override;
    QWidget *createProgramOutputView(MainGUI *gui, QDockWidget *dock, QWidget **stdinPanel) override;
    void appendProgramOutput(QWidget *view, const QString &text, int channel) override;
    void appendProgramOutput(QWidget *view, OutputResponse *output) override;
    void clearProgramOutput(QWidget *view) override;
    QObject *createStoppedProcsManager(MainGUI *gui) override;
    void stoppedProcessesChanged(QObject *manager) override;
    QObject *createBuildManager(MainGUI *gui) override;
    void buildManagerPortalAboutToChange(QObject *manager) override;
    void buildManagerPortalChanged(QObject *manager, Portal *portal) override;
    QDockWidget *createBuildOutputDock(QMainWindow *window, QObject *context) override;
    QObject *createExitMonitor(MainGUI *gui) override;
    void connectExceptionHandler(QObject *handler, VSystem2 *system) override;
    QObject *createStringExceptionHandler(QObject *parent, bool interactive) override;
    QString programmingModelName() override;
    void takeUserScreenshot(MainGUI *gui) override;
};
