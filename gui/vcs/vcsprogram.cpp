/*
 * Runs version-control programs as blocking child processes and reduces each run to success,
 * output or a failure text. The public run functions check the working directory first and then go
 * through runVcsProgram, which starts the child, waits and collects its result. The helpers for
 * commit, update, status and log build argument lists on top of these. Paths should pass through
 * canonicalPath, whose empty result for a bad path makes the directory check refuse the run.
 */
#include "gui/vcs/vcsprogram.h"

#include "common/envswitches.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace version_control {

namespace {

const int VcsProgramTimeoutMs = 20000;
// Bounds the wait for a killed child to go away.
const int VcsProgramKillWaitMs = 1000;

QString vcsTr(const char *text)
{
    return QCoreApplication::translate("version_control", text);
}

int vcsProgramTimeout()
{
    // Qt's wait functions take -1 as "no limit".
    return envIsEnabled(envSwitchName("NO_TIMEOUT")) ? -1 : VcsProgramTimeoutMs;
}

QString vcsCommandLineText(const Program &program, const QStringList &arguments)
{
    // Text for messages alone: the arguments are joined by spaces without quoting, so one that
    // contains a space looks like two.
    return program.name + QLatin1Char(' ') + (program.leadingArguments + arguments).join(QLatin1Char(' '));
}

QString vcsFailureText(const Program &program, const QStringList &arguments, int exitCode, const QString &error)
{
    return vcsTr("'%1' failed.\nExit code: %2\n%3")
        .arg(vcsCommandLineText(program, arguments))
        .arg(exitCode)
        .arg(error);
}

// Local 8-bit text up to the first zero byte.
QString vcsDecodedOutput(const QByteArray &bytes)
{
    const int end = bytes.indexOf('\0');
    return QString::fromLocal8Bit(bytes.constData(), end < 0 ? bytes.size() : end);
}

// Only an absolute path names a working copy: a relative one (or none)
// would mean the serving process's own current directory.
bool vcsIsRunnableDirectory(const QString &directory)
{
    const QFileInfo info(directory);
    return !directory.isEmpty() && info.isAbsolute() && info.isDir();
}

// One finished (or abandoned) run.
struct VcsRun
{
    bool started = false;
    bool finished = false;
    int exitCode = 0;
    QByteArray output;
    QByteArray error;

    bool succeeded() const { return finished && exitCode == 0; }
};

// Starts the program and waits for it in two steps, each with the full time-out. Every early
// return leaves `finished` false and the exit code 0, so succeeded() is false although the code
// looks like success; test succeeded(), not the code.
VcsRun runVcsProgram(const Program &program, const QStringList &arguments, const QString &workingDirectory,
                     bool readOutput)
{
    VcsRun run;
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.setProcessEnvironment(program.environment());
    process.start(program.name, program.leadingArguments + arguments, QIODevice::ReadWrite);
    // A program that is not on the search path ends here.
    if (!process.waitForStarted(vcsProgramTimeout())) {
        process.kill();
        return run;
    }
    run.started = true;
    // Nothing is ever typed in: a program that reads its input sees it end.
    process.closeWriteChannel();
    if (!process.waitForFinished(vcsProgramTimeout())) {
        process.kill();
        process.waitForFinished(VcsProgramKillWaitMs);
        return run;
    }
    // A crashed child has no meaningful exit code, so it is reported like one that did not finish.
    run.finished = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = run.finished ? process.exitCode() : 0;
    // QProcess gathers both pipes while it waits, so a child with much output is not stalled by
    // reading this late.
    if (readOutput) {
        run.output = process.readAllStandardOutput();
        run.error = process.readAllStandardError();
    }
    return run;
}

} // namespace

QProcessEnvironment Program::environment() const
{
    QProcessEnvironment result = QProcessEnvironment::systemEnvironment();
    // Works on a copy, so the serving process's own environment stays as it is; without a function
    // the child inherits it unchanged.
    if (adjustEnvironment)
        adjustEnvironment(result);
    return result;
}

QString canonicalPath(const QString &path)
{
    // Tested before resolving, because canonicalFilePath would complete a relative path from the
    // current directory.
    if (path.isEmpty() || QFileInfo(path).isRelative())
        return QString();
    return QFileInfo(path).canonicalFilePath();
}

bool isAcceptableRevision(const QString &revision)
{
    return !revision.startsWith(QLatin1Char('-'));
}

QString refusedRunText(const Program &program, const QStringList &arguments, const QString &reason)
{
    return vcsFailureText(program, arguments, 0, reason);
}

bool runForExitCode(const Program &program, const QStringList &arguments, const QString &workingDirectory)
{
    if (!vcsIsRunnableDirectory(workingDirectory))
        return false;
    return runVcsProgram(program, arguments, workingDirectory, false).succeeded();
}

bool runForOutputBytes(const Program &program, const QStringList &arguments, const QString &workingDirectory,
                       QByteArray &output, QString &failure)
{
    // Both are cleared first, so a caller never sees text left from an earlier run, and at most
    // one is filled.
    output.clear();
    failure.clear();
    if (!vcsIsRunnableDirectory(workingDirectory)) {
        failure = refusedRunText(program, arguments, vcsTr("The directory or file does not exist."));
        return false;
    }
    const VcsRun run = runVcsProgram(program, arguments, workingDirectory, true);
    if (run.succeeded()) {
        output = run.output;
        return true;
    }
    failure = vcsFailureText(program, arguments, run.exitCode, vcsDecodedOutput(run.error));
    return false;
}

bool runForOutput(const Program &program, const QStringList &arguments, const QString &workingDirectory,
                  QString &output)
{
    QByteArray bytes;
    // `output` is passed as the failure text, which is how a failed run puts its description where
    // the caller expects the output.
    if (!runForOutputBytes(program, arguments, workingDirectory, bytes, output))
        return false;
    output = vcsDecodedOutput(bytes);
    return true;
}

bool checkInstalled(const Program &program, const QStringList &leadingArguments)
{
    // The root is used because it is absolute and exists, so the directory check passes without
    // any working copy.
    return runForExitCode(program, leadingArguments + QStringList{QStringLiteral("--version")}, QDir::rootPath());
}

bool runCommit(const Program &program, const QString &directory, const QString &message, QString &output,
               const QStringList &extraArguments)
{
    // The message is one list entry, so spaces, quotes and line breaks in it need no escaping.
    const QStringList arguments = QStringList{QStringLiteral("commit")} + extraArguments
        + QStringList{QStringLiteral("-m"), message};
    // For a missing or relative directory the canonical path is empty, so nothing runs and
    // `output` gets the refusal text.
    return runForOutput(program, arguments, canonicalPath(directory), output);
}

bool runUpdate(const Program &program, const QString &directory, const QString &argument, QString &output)
{
    return runForOutput(program, {argument}, canonicalPath(directory), output);
}

bool checkRevisionAndCleanCheckout(const QString &directory, const Program &program,
                                   const QStringList &revisionArguments, const QStringList &statusArguments)
{
    const QString canonical = canonicalPath(directory);
    // An unknown revision ends the check before the status program is started.
    if (!runForExitCode(program, revisionArguments, canonical))
        return false;
    QString output;
    // Both tests are needed: a status run that fails says nothing about the checkout.
    return runForOutput(program, statusArguments, canonical, output) && output.isEmpty();
}

// Runs the program once per list entry, one after the other, so the blocking time grows with the
// list. `directory` is used as given and must be absolute. An empty list gives an empty map with
// an empty error, which counts as success.
StringMap gatherMessagesForRevisions(const QStringList &revisions, const Program &program,
                                     const QStringList &logArguments, const QString &directory, QString &error,
                                     const QStringList &trailingArguments)
{
    error.clear();
    StringMap messages;
    for (const QString &revision : revisions) {
        const QStringList arguments = logArguments + QStringList{revision} + trailingArguments;
        if (!isAcceptableRevision(revision)) {
            error = refusedRunText(program, arguments, vcsTr("Invalid revision: %1").arg(revision));
            // Messages already gathered are dropped, so a partial map is never returned.
            return StringMap();
        }
        QString output;
        if (!runForOutput(program, arguments, directory, output)) {
            error = output;
            return StringMap();
        }
        messages.insert(revision, output);
    }
    return messages;
}

// Turns a local time into UTC. "+0130" is 1 * 3600 + 30 * 60 = 5400 seconds, subtracted, so 12:00
// becomes 10:30; "-0500" adds 18000 seconds. "+02" has no minutes to read: the date still moves by
// 7200 seconds, but the result is false.
bool applyZoneOffset(QDateTime &date, const QString &zone)
{
    const QChar sign = zone.isEmpty() ? QChar() : zone.at(0);
    if (sign != QLatin1Char('+') && sign != QLatin1Char('-'))
        return false;
    bool hoursRead = false;
    bool minutesRead = false;
    const int hours = zone.mid(1, 2).toInt(&hoursRead, 10);
    const int minutes = zone.mid(3, 2).toInt(&minutesRead, 10);
    const qint64 offset = qint64(hoursRead ? hours : 0) * 3600 + qint64(minutesRead ? minutes : 0) * 60;
    date = date.addSecs(sign == QLatin1Char('+') ? -offset : offset);
    return hoursRead && minutesRead;
}

} // namespace version_control
