#pragma once

// The main GUI's calls of the tool's run dialog, each safe while the
// window has none: the answer is then the fallback, and a command does
// nothing.

class RunDialog;

namespace RunDialogCalls {

int numProcesses(RunDialog *dialog, int fallback);
bool autoRestart(RunDialog *dialog);
void setAutoRestart(RunDialog *dialog, bool on);
void setRunning(RunDialog *dialog, bool running);
void readConfig(RunDialog *dialog);
void refreshPlugins(RunDialog *dialog);
// Whether the dialog lets the program take typed input (true without one).
bool offersProgramInput(RunDialog *dialog);

} // namespace RunDialogCalls
