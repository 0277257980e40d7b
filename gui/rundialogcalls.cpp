/*
 * Wraps calls to a run dialog that may be null; the pointer is used for the one call and not kept.
 */
#include "gui/rundialogcalls.h"

#include "gui/rundialog.h"

namespace RunDialogCalls {

int numProcesses(RunDialog *dialog, int fallback)
{
    return dialog ? dialog->numProcesses() : fallback;
}

bool autoRestart(RunDialog *dialog)
{
    // Without a dialog no restart is wanted.
    return dialog && dialog->autoRestart();
}

void setAutoRestart(RunDialog *dialog, bool on)
{
    if (dialog)
        dialog->setAutoRestart(on);
}

void setRunning(RunDialog *dialog, bool running)
{
    if (dialog)
        dialog->setRunning(running);
}

void readConfig(RunDialog *dialog)
{
    if (dialog)
        dialog->readConfig();
}

void refreshPlugins(RunDialog *dialog)
{
    if (dialog)
        dialog->refreshPlugins();
}

bool offersProgramInput(RunDialog *dialog)
{
    // Here a missing dialog means yes, the opposite of autoRestart(): only a dialog can refuse
    // input.
    return !dialog || dialog->isInputAllowed();
}

} // namespace RunDialogCalls
