#pragma once

// The command lines of the installation's source helper programs for one
// source file: the variable grabber and the control-flow extractor (each
// reads the file on standard input) and the static checker (ftnchek for
// fixed-form Fortran, cppcheck for the C family) with its include
// directories. The checker's command is an argument list, so that no path
// can split into two arguments or be read as an option.

#include <QString>
#include <QStringList>

class ProjectFilesIndex;

struct SourceHelperCommands
{
    // Null when the file's language has no such helper.
    QString grabber;
    QString controlFlow;
    // The checker program and its arguments; empty when no checker runs.
    QStringList checker;
    // "ftnchek" or "cppcheck" once a checker command was built.
    QString checkerName;
};

// At most this many include directories are given to a checker.
constexpr int maximumCheckerDirectories = 100;

// The commands for `filePath` by its language. The checker is built only
// with `staticChecksEnabled`; its directories come from the files of
// `index` (none without one).
void buildSourceHelperCommands(const QString &filePath, bool staticChecksEnabled, const QString &installDirectory,
                               const ProjectFilesIndex *index, QString &grabberCommand, QString &controlFlowCommand,
                               QStringList &checkerCommand, QString &checkerName);
SourceHelperCommands buildSourceHelperCommands(const QString &filePath, bool staticChecksEnabled,
                                               const QString &installDirectory, const ProjectFilesIndex *index);

// The commands for a view's local file, as the view runs them: nothing
// (false) unless the active portal can read the file; the checker only when
// the editor settings enable static checks; the helpers under the portal's
// installation directory.
bool sourceHelperCommandsForLocalFile(const QString &localPath, const ProjectFilesIndex *index,
                                      SourceHelperCommands &commands);

// Runs a grabber or control-flow command through the active portal with
// the local file on standard input (output and error apart, failures
// logged) and returns its output lines; none when it cannot run.
// Nothing runs, and nothing is logged, while the helpers are turned off.
QStringList runSourceHelperProgram(const QString &command, const QString &localPath);

// Whether the code viewer runs the grabber and control-flow helpers (on
// unless turned off). The debugger's screenshot scenes turn them off while
// they show their pretend job's source: the helpers are remote programs,
// which the front end's own installation does not hold, so each view of
// the source would log that they failed to run; no image shows their
// output. The static checker is not one of them.
void setSourceHelperProgramsEnabled(bool enabled);
bool sourceHelperProgramsEnabled();

// The directories that hold the index's source files (not headers), and
// those that hold its header files, each once, in the order of the files.
QStringList indexedSourceDirectories(const ProjectFilesIndex *index);
QStringList indexedIncludeDirectories(const ProjectFilesIndex *index);

// A path as one checker argument: one that begins with "-" gets "./" in
// front, so that it cannot pass for an option.
QString checkerPathArgument(const QString &path);

// The arguments as one command text that the task runners split back into
// exactly these arguments (QProcess::splitCommand): each word in double
// quotes, a double quote inside written as three. Words of plain
// characters stay as they are.
QString commandTextForArguments(const QStringList &arguments);
