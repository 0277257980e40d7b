#pragma once

// The base of the tool descriptors that own a main GUI: it creates the
// tool's controller inside the main window once, parses the command line
// into the tool's parser, and switches the current tool later, from the
// event loop. The factories are given by each tool.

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

    // Morph updates wait while the main GUI is missing or inactive.
    bool isMainGUIReady() const override;
    // Queues a switch to this tool (switchLater).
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

    // The current tool creates its main GUI inside the main window once;
    // later calls return the existing one. Null when there is no current
    // tool with a main GUI.
    static MainGUI *startCurrent(ArgParser *parser);
    MainGUI *mainGUI() const { return m_mainGUI.data(); }
    void deleteMainGUI();

    // Queues a delayed switch of the current tool to `tool` (null: none);
    // after the switch the named slot (a SLOT() signature, may be null) of
    // the new tool's main GUI is invoked. While a switch is queued further
    // requests do nothing.
    static void switchLater(MorvaneToolWithLogic *tool, const char *slot);
    static bool isSwitchPending();

private:
    static void performSwitch();

    QPointer<MainGUI> m_mainGUI;
};
