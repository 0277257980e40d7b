#pragma once

// Running a version-control program on the far side, shared by the three
// back ends. Every run is a child process started with an argument list
// (never through a shell), in an existing working directory (never in the
// serving process's own current directory), limited to 20 seconds unless
// the switch NO_TIMEOUT (KYR_, ORQ_, MORVANE_) is on, and it blocks the
// calling thread.
//
// A failed run is described by the text "'%1' failed.\nExit code: %2\n%3"
// (the command line, the exit code, 0 when the program did not finish, and
// its standard error).

#include "portal/portalcontainers.h"

#include <QByteArray>
#include <QDateTime>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace version_control {

// One version-control program: its name on the search path, the arguments
// that go before every argument list of a run (settings of the program's
// own) and the changes made to the inherited environment of the child.
struct Program
{
    QString name;
    QStringList leadingArguments;
    void (*adjustEnvironment)(QProcessEnvironment &environment) = nullptr;

    // The child's environment: the process's own, adjusted.
    QProcessEnvironment environment() const;
};

// The canonical file path (links, "." and ".." resolved); empty when the
// path does not exist or is relative (it would be read from the serving
// process's own current directory).
QString canonicalPath(const QString &path);
// Whether a revision may be passed to a program: one that starts with "-"
// would be read as an option and is refused.
bool isAcceptableRevision(const QString &revision);
// The failure text of a run that was refused before it started, in the
// failure text's own form.
QString refusedRunText(const Program &program, const QStringList &arguments, const QString &reason);

// True when the program exited with code 0 within the time-out. Neither
// output is read.
bool runForExitCode(const Program &program, const QStringList &arguments, const QString &workingDirectory);
// As runForExitCode; `output` receives the standard output (local 8-bit
// text up to its first zero byte) or the failure text.
bool runForOutput(const Program &program, const QStringList &arguments, const QString &workingDirectory,
                  QString &output);
// As runForOutput, with the standard output as the program wrote it
// (`failure` receives the failure text).
bool runForOutputBytes(const Program &program, const QStringList &arguments, const QString &workingDirectory,
                       QByteArray &output, QString &failure);
// runForExitCode of the leading arguments and "--version", run in the
// file-system root.
bool checkInstalled(const Program &program, const QStringList &leadingArguments = QStringList());
// "commit", the extra arguments, "-m" and the message, in the canonical
// directory.
bool runCommit(const Program &program, const QString &directory, const QString &message, QString &output,
               const QStringList &extraArguments = QStringList());
// The single argument in the canonical directory.
bool runUpdate(const Program &program, const QString &directory, const QString &argument, QString &output);
// The revision arguments succeed and then the status arguments succeed
// with an empty output, both in the canonical directory.
bool checkRevisionAndCleanCheckout(const QString &directory, const Program &program,
                                   const QStringList &revisionArguments, const QStringList &statusArguments);
// The whole log output of each revision (log arguments, the revision, then
// the trailing arguments), run in `directory`. Stops at the first failure
// with an empty map and that failure in `error`.
StringMap gatherMessagesForRevisions(const QStringList &revisions, const Program &program,
                                     const QStringList &logArguments, const QString &directory, QString &error,
                                     const QStringList &trailingArguments = QStringList());
// Shifts the date by a zone offset written "+HHMM" or "-HHMM": "+" moves it
// earlier, "-" later. False for any other first character (the date is left
// as it was) or when the hours or minutes do not read (the shift is made
// with what did read).
bool applyZoneOffset(QDateTime &date, const QString &zone);

} // namespace version_control
