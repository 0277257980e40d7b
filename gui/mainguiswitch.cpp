// Switching the one main window between the debugger and the profiler, and
// the user's screenshot of the window.

#include "gui/maingui.h"

#include "config/kyrconfig.h"
#include "debugger/model/vsystem2.h"
#include "gui/mainguiservices.h"
#include "gui/rundialog.h"
#include "gui/morvanetoolwithlogic.h"
#include "gui/toolobjects.h"

#include <QDialog>
#include <QMetaObject>

void MainGUI::setDebuggerTool(MorvaneTool *tool)
{
    toolObjects::debuggerTool = dynamic_cast<MorvaneToolWithLogic *>(tool);
}

void MainGUI::setProfilerTool(MorvaneTool *tool)
{
    toolObjects::profilerTool = dynamic_cast<MorvaneToolWithLogic *>(tool);
}

MorvaneTool *MainGUI::debuggerTool()
{
    return toolObjects::debuggerTool;
}

MorvaneTool *MainGUI::profilerTool()
{
    return toolObjects::profilerTool;
}

bool MainGUI::switchToTool(MorvaneTool *tool, const char *slotName)
{
    if (tool && tool == MorvaneTool::current())
        return true;
    // The switch ends the session and closes the code views: unsaved
    // changes are settled first, and a cancelled question keeps this tool.
    if (!MorvaneToolWithLogic::isSwitchPending()) {
        if (!promptToSaveEditors(QMessageBox::Discard))
            return false;
        mEditorsAnswered = true;
    }
    MorvaneToolWithLogic::switchLater(dynamic_cast<MorvaneToolWithLogic *>(tool), slotName);
    return false;
}

bool MainGUI::switchToKyr(const char *slotName)
{
    return switchToTool(debuggerTool(), slotName);
}

bool MainGUI::switchToOrq(const char *slotName)
{
    return switchToTool(profilerTool(), slotName);
}

void MainGUI::switchToOpenMPICompat()
{
    if (KyrConfig *config = KyrConfig::instance())
        config->setMPIName(QStringLiteral("OpenMPI (Compatibility)"));
    if (mSessionRunning) {
        resetQuickRestart();
        autoRestart();
    } else if (mSessionEnding) {
        setRunDialogAutoRestart(true);
    } else if (mSystem) {
        setRunDialogAutoRestart(true);
        killSession(false);
    } else {
        mRestartTimer->stop();
        if (mRunDialog)
            QMetaObject::invokeMethod(mRunDialog, &RunDialog::runClicked, Qt::QueuedConnection);
    }
}

void MainGUI::setRunDialogAutoRestart(bool on)
{
    if (mRunDialog)
        mRunDialog->setAutoRestart(on);
}

void MainGUI::resetQuickRestart()
{
    // Whether the far side had one to reset changes nothing here.
    VSystem2::resetQuickRestart();
}

void MainGUI::takeUserScreenshot()
{
    if (MainGUIServices *shared = services())
        shared->takeUserScreenshot(this);
}
