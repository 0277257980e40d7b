// The debugger's answers to the shared controller's factory questions (run
// dialog, options dialog, start page, configuration summary, exit monitor,
// argument applier, version-control manager), the session's signal wiring,
// and the small overrides around them.

#include "debugger/gui/kyrmaingui.h"

#include "common/errors/exceptionhandler.h"
#include "config/kyrconfig.h"
#include "config/kyroptionsdialog.h"
#include "config/morvanetool.h"
#include "debugger/gui/breakpoints/monitors/kyrexitmonitor.h"
#include "debugger/gui/logbook/logbookcomparewindow.h"
#include "debugger/gui/sessiondialogs/debuggerconfigsummary.h"
#include "debugger/gui/sessiondialogs/kyrargumentapplier.h"
#include "debugger/gui/sessiondialogs/kyrrundialog.h"
#include "debugger/gui/sessiondialogs/templatedialog.h"
#include "debugger/model/vsystem2.h"
#include "gui/mainwindow.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/vcs/kyrversioncontrolmanager.h"
#include "gui/welcomepage.h"
#include "portal/portal.h"

// ---------------------------------------------------------------------------
// Factories
// ---------------------------------------------------------------------------

ConfigSummary *KyrMainGUI::createConfigSummary(bool detailed)
{
    // The parser and the current tool are looked up on each call, so a summary made later in the
    // session is built from whatever is in force at that time.
    return new DebuggerConfigSummary(KyrConfig::instance(), argParser(), MorvaneTool::current(), this, detailed);
}

QObject *KyrMainGUI::createExitMonitor()
{
    // The link runs both ways: process counts flow from this object into the monitor, and a fork
    // the monitor reports comes back to handleProcessForked.
    auto *monitor = new KyrExitMonitor(this);
    connect(this, &MainGUI::numProcsChanged, monitor, &ExitMonitor::numProcsChanged);
    connect(monitor, &ExitMonitor::processForked, this, &MainGUI::handleProcessForked);
    return monitor;
}

version_control::Manager *KyrMainGUI::createVersionControlManager()
{
    // The address of mVariablesPerLine is passed, not its value, so the member must stay alive as
    // long as the manager may use it. setupVersionControl casts the stored manager to this same
    // class and skips the debugger's own connections when the cast fails, so a factory returning
    // another type would lose them.
    return new KyrVersionControlManager(Portal::activePortal(), this, mainWindow(), &mVariablesPerLine,
                                        projectFilesIndex());
}

WelcomePage *KyrMainGUI::createWelcomePage(QWidget *parent)
{
    // The page only signals which button was clicked; the dialogs are opened by this object, the
    // receiver of all four connections.
    auto *page = new KyrWelcomePage(this, parent);
    connect(page, &WelcomePage::runClicked, this, &KyrMainGUI::showKyrRunDialog);
    connect(page, &WelcomePage::attachClicked, this, &KyrMainGUI::showAttachDialog);
    connect(page, &WelcomePage::coreClicked, this, &KyrMainGUI::showCoreDialog);
    connect(page, &WelcomePage::manualLaunchClicked, this, &KyrMainGUI::showManualLaunchDialog);
    return page;
}

RunDialog *KyrMainGUI::createRunDialog(QWidget *parent)
{
    return new KyrRunDialog(this, parent);
}

OptionsDialog *KyrMainGUI::createOptionsDialog(QWidget *parent)
{
    auto *dialog = new KyrOptionsDialog(parent);
    // Edit Queue Parameters edits the template's parameters in the run's
    // own template dialog.
    OptionsDialog::Hooks hooks = dialog->hooks();
    // Only this one hook is replaced. The set is copied from the dialog, changed and handed back,
    // so the hooks the dialog already had are kept. The lambda captures nothing and can safely be
    // called long after this factory has returned.
    hooks.editTemplateVariables = [](QWidget *owner, const QString &file, QMap<QString, QString> &variables) {
        TemplateDialog editor(owner);
        editor.setModal(true);
        editor.loadTemplate(file);
        editor.setValues(variables);
        // exec() blocks until the editor closes. On cancel the caller's map is left untouched and
        // false is returned; it is overwritten only after an accept.
        if (editor.exec() != QDialog::Accepted)
            return false;
        variables = editor.values();
        return true;
    };
    dialog->setHooks(hooks);
    return dialog;
}

InteractiveToolArgumentApplier *KyrMainGUI::createArgumentApplier(ArgParser *parser, KyrConfig *config,
                                                                  bool nonInteractive, bool reset,
                                                                  FrontendApplicationProperties *properties)
{
    return new KyrArgumentApplier(parser, config, nonInteractive, reset, properties);
}

// ---------------------------------------------------------------------------
// Wiring
// ---------------------------------------------------------------------------

void KyrMainGUI::connectSystemSignals()
{
    MainGUI::connectSystemSignals();
    // Without a system there is nothing to connect to, and only the base class's wiring is made.
    // The connections below are not unique ones, so a second call for the same system would make
    // each slot run twice per signal.
    if (!mSystem)
        return;
    // Qt calls directly connected slots in the order of their connection, so mapRanks comes before
    // any slot that connectDockSystemSignals ties to this same signal.
    connect(mSystem, &VSystem2::remappingRanks, this, &KyrMainGUI::mapRanks);
    connectDockSystemSignals();
    connect(mSystem, &VSystem2::entryPointFound, this, &KyrMainGUI::onEntryPointFound);
    connect(mSystem, &VSystem2::signalListUpdated, this, &KyrMainGUI::signalListUpdated);
}

void KyrMainGUI::connectToolSignals()
{
    if (mEditorManager)
        connect(this, &MainGUI::sessionTerminated, mEditorManager, &EditorManager::clearSavedFilesList);
}

void KyrMainGUI::clearThreadViews()
{
    clearThreadDock();
}

void KyrMainGUI::configChanged()
{
    MainGUI::configChanged();
}

void KyrMainGUI::connectMemoryDebuggingSwitchOff()
{
    // The cast gives null for a missing handler as well as for one of another type, and in both
    // cases no connection is made.
    if (auto *handler = qobject_cast<ExceptionHandler *>(exceptionHandler()))
        connect(handler, &ExceptionHandler::disableMemoryDebugging, this, &KyrMainGUI::onMemoryDebuggingDisabled);
}

// ---------------------------------------------------------------------------
// Logbook comparison window
// ---------------------------------------------------------------------------

LogbookCompareWindow *KyrMainGUI::logbookCompareWindow()
{
    // One window serves all callers: it is built on the first request and reused until
    // discardLogbookCompareWindow deletes it.
    if (mLogbookCompareWindow)
        return mLogbookCompareWindow.data();
    mLogbookCompareWindow = new LogbookCompareWindow(MainWindow::instance(), "logbook files comparison window");
    mLogbookCompareWindow->setModal(false);
    // setGeometry marks the window as moved, so the mark has to be cleared after this call and not
    // before. What remains in effect is the size, 1000 by 400; the corner at (400, 400) does not
    // count as a chosen place.
    mLogbookCompareWindow->setGeometry(400, 400, 1000, 400);
    // The size is the window's; its place is not one chosen for it: it
    // opens centred over the main window, as the dialogs do
    // (KeepWindowsOnScreen), not at a corner's offset that a small screen
    // puts half below its edge.
    mLogbookCompareWindow->setAttribute(Qt::WA_Moved, false);
    mLogbookCompareWindow->setWindowTitle(QStringLiteral("Logbook Files Comparison"));
    // Naming this object as the context ends the connection when either side is destroyed, so the
    // lambda cannot run on a dead object.
    connect(mLogbookCompareWindow, &LogbookCompareWindow::jumpTo, this,
            [this](const QString &file, int line) { jumpTo(file, line); });
    connect(mLogbookCompareWindow, &LogbookCompareWindow::jumpToFunction, this, &MainGUI::jumpToIdentifier);
    connect(mLogbookCompareWindow, &LogbookCompareWindow::launchAssistant, this,
            [this](const QString &page) { launchAssistant(page); });
    return mLogbookCompareWindow.data();
}

void KyrMainGUI::discardLogbookCompareWindow()
{
    // The window is destroyed at once, not on return to the event loop, so this must not be called
    // from a slot running on one of the window's own signals. Deleting null does nothing, which
    // makes a call without a window harmless. With the pointer reset, the next request builds a
    // new window and connects it again.
    delete mLogbookCompareWindow.data();
    mLogbookCompareWindow = nullptr;
}
