#include "gui/sourceviews/staticcodechecker.h"

#include "config/morvanetool.h"
#include "gui/sourceviews/sourcehelpercommands.h"
#include "portal/portal.h"
#include "portal/remotefileinfo.h"

#include <QFileInfo>

namespace {

// The starter is shared by all checkers. As a local static it is constructed at first use,
// whatever the order in which other static objects are set up.
StaticCodeChecker::TaskStarter &taskStarter()
{
    static StaticCodeChecker::TaskStarter starter;
    return starter;
}

int lineNumber(const QString &text)
{
    // Text that is no number converts to 0 and becomes 1, so a warning always has a line from 1
    // on: "12" gives 12, "x" gives 1.
    return qMax(1, text.trimmed().toInt());
}

bool startsWithAny(const QString &line, std::initializer_list<const char *> prefixes)
{
    for (const char *prefix : prefixes)
        if (line.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

// Reads the checker's output one line after another; a line set aside is
// read again before the next one.
class OutputReader
{
public:
    explicit OutputReader(const QStringList &lines) : mLines(lines) {}

    bool next(QString &line)
    {
        // The line set aside comes before the unread ones. There is a single slot, so a line must
        // be read again before another is set aside.
        if (mHasSetAside) {
            mHasSetAside = false;
            line = mSetAside;
            return true;
        }
        if (mNext >= mLines.size())
            return false;
        line = mLines.at(mNext++);
        return true;
    }
    void setAside(const QString &line)
    {
        mSetAside = line;
        mHasSetAside = true;
    }

    // Appends the lines that continue a message, each after a line feed,
    // up to the next message or summary line, which is set aside. When
    // the output ends first, the last continuation line is read again as
    // a line of its own (the first line of the message is not, or it would
    // start the same message again without end).
    QString withContinuation(const QString &first)
    {
        QString message = first;
        QString last;
        QString line;
        while (next(line)) {
            // The size test has to come before at(6), which needs at least seven characters. The
            // stopping line is not consumed: the main loop reads it next and decides whether it
            // starts a message.
            const bool stops = line.startsWith(QLatin1String("Warning")) ||
                               line.startsWith(QLatin1String("Error")) ||
                               line.contains(QLatin1String(" warnings issued ")) ||
                               (line.size() > 6 && line.at(6).isDigit());
            if (stops) {
                setAside(line);
                return message;
            }
            message += QLatin1Char('\n') + line;
            last = line;
        }
        // Null means that no line was joined to the message, so there is nothing to read again.
        if (!last.isNull())
            setAside(last);
        return message;
    }

private:
    QStringList mLines;
    int mNext = 0;
    QString mSetAside;
    bool mHasSetAside = false;
};

} // namespace

void StaticCodeChecker::setTaskStarter(const TaskStarter &starter)
{
    // An empty starter is allowed and makes start() return false.
    taskStarter() = starter;
}

bool StaticCodeChecker::hasTaskStarter()
{
    return bool(taskStarter());
}

StaticCodeChecker::StaticCodeChecker(QObject *parent) : QObject(parent)
{
    // A queued connection can carry the warnings only when their types are registered.
    qRegisterMetaType<StaticCheckWarning>();
    qRegisterMetaType<QList<StaticCheckWarning>>();
}

StaticCodeChecker::~StaticCodeChecker() = default;

bool StaticCodeChecker::start(const QString &localPath, const QStringList &checker, const QString &checkerName)
{
    if (checker.isEmpty() || !hasTaskStarter())
        return false;
    // The finish slot receives only the output and exit state, so it takes the path and name from
    // these members. They are set before the starter is called, and one object serves one run at a
    // time.
    mLocalPath = localPath;
    mCheckerName = checkerName;
    taskStarter()(commandTextForArguments(checker), tr("Static Code Check (%0)").arg(QFileInfo(localPath).fileName()),
                  tr("Please wait whilst %1 runs a static code analysis tool...")
                      .arg(MorvaneTool::currentProductName()),
                  this, "staticCodeCheckProcessFinished");
    return true;
}

QString StaticCodeChecker::portalAbsolutePath(const QString &path)
{
    Portal *portal = Portal::activePortal();
    // Without a portal the result is a null string, which isOwnFile below treats as matching no
    // file.
    return portal ? portal->getFileInfo(path).absoluteFilePath : QString();
}

void StaticCodeChecker::staticCodeCheckProcessFinished(const QStringList &output, int exitCode, bool exitStatus)
{
    const QString ownFile = portalAbsolutePath(mLocalPath);
    // Emitted for an empty list too, so a receiver also learns of a check that found nothing.
    emit warningsFound(warningsFromOutput(mCheckerName, output, exitCode, exitStatus, ownFile, portalAbsolutePath));
}

// Works on its arguments alone, with the path lookup passed in as a function, so the parsing
// itself needs no portal. Lines of no known form are skipped.
QList<StaticCheckWarning> StaticCodeChecker::warningsFromOutput(const QString &checkerName,
                                                                const QStringList &output, int exitCode,
                                                                bool normalExit, const QString &ownFile,
                                                                const PathResolver &absolutePath)
{
    QList<StaticCheckWarning> warnings;
    if (normalExit && exitCode != 0)
        warnings.append({1, tr("%0 exited with exit code %1.").arg(checkerName).arg(exitCode)});
    else if (!normalExit)
        warnings.append({1, tr("%0 crashed.or was cancelled.").arg(checkerName)});

    // Paths are compared in resolved form, since the checker may print a relative one. The test
    // for empty keeps two failed lookups from counting as the same file.
    const auto isOwnFile = [&](const QString &file) { return !ownFile.isEmpty() && absolutePath(file) == ownFile; };
    OutputReader reader(output);
    QString line;
    while (reader.next(line)) {
        if (line.startsWith(QLatin1Char('['))) {
            // [file:line]: (severity) message
            const int end = line.indexOf(QLatin1String("]: "));
            const int colon = end < 0 ? -1 : line.lastIndexOf(QLatin1Char(':'), end - 1);
            if (end < 0 || colon < 1)
                continue;
            if (isOwnFile(line.mid(1, colon - 1)))
                warnings.append({lineNumber(line.mid(colon + 1, end - colon - 1)), line.mid(end + 3)});
        } else if (startsWithAny(line, {"Warning near line ", "Error near line "})) {
            // Warning near line 10 col 5 file a.f: message
            const int file = line.indexOf(QLatin1String(" file "));
            const int colon = file < 0 ? -1 : line.indexOf(QLatin1String(": "), file + 6);
            const int at = line.indexOf(QLatin1String(" line "));
            if (file < 0 || colon < 0 || at < 0)
                continue;
            if (!isOwnFile(line.mid(file + 6, colon - file - 6)))
                continue;
            const int col = line.indexOf(QLatin1String(" col "), at + 6);
            const QString number = col < 0 ? line.mid(at + 6) : line.mid(at + 6, col - at - 6);
            const QString word = line.left(line.indexOf(QLatin1Char(' ')));
            warnings.append({lineNumber(number), word + QStringLiteral(": ") + line.mid(colon + 2)});
        } else if (startsWithAny(line, {"Warning: ", "Error: "})) {
            // This form names no file or line, so it is kept without a file test.
            warnings.append({1, reader.withContinuation(line)});
        } else if (startsWithAny(line, {"Warning in module ", "Error in module "})) {
            const int colon = line.indexOf(QLatin1String(": "));
            if (colon < 0)
                continue;
            QString message = line.mid(colon + 2);
            const int module = line.indexOf(QLatin1String(" in module "));
            if (module >= 0) {
                const int space = line.indexOf(QLatin1Char(' '), module + 11);
                // Keeps the text up to the end of the module name and drops the rest before the
                // colon: "Warning in module CALC file a.f: unused X" becomes "Warning in module
                // CALC: unused X".
                message = (space < 0 ? line : line.left(space)) + QStringLiteral(": ") + message;
            }
            warnings.append({1, reader.withContinuation(message)});
        }
    }
    return warnings;
}
