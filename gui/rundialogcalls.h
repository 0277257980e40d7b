#pragma once

// The main GUI reaches the tool's run dialog (which lives with the session
// dialogs, above the shell) by the names of its invokable operations. Each
// call answers the fallback when the dialog is missing or lacks the
// operation.

#include <QStringList>

class QObject;

// Invokes an operation without arguments by name, directly, when the object
// has it; false otherwise (no warning).
bool invokeIfPresent(QObject *object, const char *name);

namespace RunDialogCalls {

int numProcesses(QObject *dialog, int fallback);
bool autoRestart(QObject *dialog);
void setAutoRestart(QObject *dialog, bool on);
void setRunning(QObject *dialog, bool running);
void readConfig(QObject *dialog);
// Whether the dialog offers typing input to the program (true by default).
bool offersProgramInput(QObject *dialog);
bool isProbedApplication(QObject *dialog);
// NAME=value entries the dialog adds to the launch environment.
QStringList additionalEnvironment(QObject *dialog);

} // namespace RunDialogCalls
