#pragma once

// The base of the tool descriptors that own a main GUI: it creates and
// builds the tool's controller inside the main window on demand, parses the
// command line into the tool's parser, and switches the window to another
// tool later, from the event loop, once the old controller has shut down
// and been destroyed. The factories are given by each tool.

#include "config/morvanetool.h"
#include "gui/maingui.h"

#include <QPointer>

class ArgParser;

class QMainWindow;
class QObject;
class Screenshots;

class MorvaneToolWithLogic : public MorvaneTool
{
    Q_DECLARE_TR_FUNCTIONS(MorvaneToolWithLogic)
public:
    MorvaneToolWithLogic();
    ~MorvaneToolWithLogic() override;

    // The current tool as a tool with a main GUI, or null.
    static MorvaneToolWithLogic *current();

    // Morph updates wait until the main GUI exists, is built and is still
    // running.
    bool isMainGUIReady() const override;
    // Schedules a delayed switch to this tool.
    void switchTo() override;
    // Builds the parser (createArgParser); on error deletes it and returns
    // the error text, else installs it as the process-wide parser and
    // returns an empty text.
    QString parseArguments(const QStringList &arguments, int mode) override;

    // The factories. Ownership of the result passes to the caller.
    virtual MainGUI *createMainGUI(QMainWindow *window, ArgParser *parser) = 0;
    virtual Screenshots *createScreenshots(QObject *owner, MainGUI *mainGUI, QObject *extra) = 0;
    // A parser over the arguments that has run its post-parse steps; errors
    // stay recorded in it.
    virtual ArgParser *createArgParser(const QStringList &arguments, int mode) = 0;
    // Registers the tool's offline logs for an unattended run; true for an
    // unattended run.
    virtual bool setupOfflineLogs(ArgParser *parser) = 0;
    // Whether a job of that many processes is logged automatically.
    virtual bool autoDebugLogging(int processCount) const { return processCount <= 64; }

    // Creates the main GUI and builds it (window, menus, window size), then
    // marks it built; an existing one is returned as it is.
    MainGUI *ensureMainGUI(QMainWindow *window, ArgParser *parser);
    // ensureMainGUI on the current tool with the application's main window;
    // null when there is no current tool with a main GUI.
    static MainGUI *createCurrentMainGUI(ArgParser *parser);
    static MainGUI *startCurrent(ArgParser *parser) { return createCurrentMainGUI(parser); }
    MainGUI *mainGUI() const { return m_mainGUI.data(); }
    void deleteMainGUI();
    // Forgets the main GUI without deleting it.
    void dropMainGUI() { m_mainGUI.clear(); }

    // Schedules a delayed switch of the window to `tool` (null: none); after
    // the switch the named slot (a SLOT() signature, may be null) is
    // connected to the new main GUI's toolStartupOnce(). While a switch is
    // pending, or once the shutdown has blocked switches, further requests
    // are dropped.
    static void switchLater(MorvaneToolWithLogic *tool, const char *slot);
    static bool isSwitchPending();
    // The application's shutdown: from now on no switch installs a tool; a
    // pending switch ends with no tool, and later requests are dropped.
    static void blockSwitchesForShutdown();
    static bool areSwitchesBlocked();
    // Empties the window, makes `tool` current and builds its main GUI
    // (with a parser for an empty command line when none is given).
    static MainGUI *installSwitchedTool(MorvaneToolWithLogic *tool, ArgParser *parser);

private:
    friend class DelayedToolSwitch;

    QPointer<MainGUI> m_mainGUI;
};
