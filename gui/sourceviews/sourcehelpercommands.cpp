/*
 * Chooses the helper programs for a source file by its language and builds their command lines.
 * The grabber and control-flow commands are texts with the program path as their one word, while
 * the checker command stays an argument list until commandTextForArguments quotes it. Include
 * directories come from the project index, sorted so that the capped selection is repeatable.
 * sourceHelperCommandsForLocalFile adds the portal and editor settings, and runSourceHelperProgram
 * runs one of the texts unless the process-wide switch is off.
 */
#include "gui/sourceviews/sourcehelpercommands.h"

#include "config/editorconfig.h"
#include "config/kyrconfig.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/projectfiles/sourcefileclassification.h"

#include "portal/portal.h"
#include "portal/remotefileinfo.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Text order, except that runs of digits compare by value ("d9" < "d10").
bool helperCommandPathLess(const QString &a, const QString &b)
{
    // Both indices move independently, because two digit runs that are stepped over together
    // belong to names whose other parts are still compared character by character.
    int i = 0;
    int j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            const int startA = i;
            const int startB = j;
            while (i < a.size() && a.at(i).isDigit())
                ++i;
            while (j < b.size() && b.at(j).isDigit())
                ++j;
            // The shorter run ranks first, so "d9" (one digit) comes before "d10" (two). No run is
            // converted to a number, so a very long one cannot overflow.
            if (i - startA != j - startB)
                return i - startA < j - startB;
            // With equally many digits, text order is also numeric order: "12" before "15".
            const int order = a.midRef(startA, i - startA).compare(b.midRef(startB, j - startB));
            if (order != 0)
                return order < 0;
            continue;
        }
        if (a.at(i) != b.at(j))
            return a.at(i) < b.at(j);
        ++i;
        ++j;
    }
    // One text has run out here, and the one with less left ranks first. Equal texts give false,
    // as std::sort requires of its comparison.
    return a.size() - i < b.size() - j;
}

QStringList directoriesOfFiles(const ProjectFilesIndex *index, bool headers)
{
    QStringList directories;
    if (!index)
        return directories;
    // The index keeps its files as a set: take them in one order, so that
    // the directories (and the first hundred of them) do not change from
    // run to run.
    QStringList files = index->indexedFiles();
    std::sort(files.begin(), files.end(), helperCommandPathLess);
    for (const QString &file : qAsConst(files)) {
        if (isHeaderFile(file) != headers)
            continue;
        // A bare file name such as "main.c" gives "." here, so its directory is still listed.
        const QString directory = QFileInfo(file).path();
        // A directory takes the place of its first file in the sorted list; later files from it
        // add nothing.
        if (!directory.isEmpty() && !directories.contains(directory))
            directories.append(directory);
    }
    return directories;
}

// Puts the program first, then its options, then the option and directory pairs, and the checked
// file last. With "-I" and directories a and b the tail reads -I a -I b file.
QStringList checkerArguments(const QString &installDirectory, const QString &program,
                             const QStringList &options, const QString &directoryOption,
                             const QStringList &directories, const QString &filePath)
{
    QStringList arguments{installDirectory + QStringLiteral("/libexec/") + program};
    arguments += options;
    // Directories past the limit are dropped without notice: 130 of them give 100 pairs, the first
    // 100 in the order of the list.
    for (const QString &directory : directories.mid(0, maximumCheckerDirectories))
        arguments << directoryOption << checkerPathArgument(directory);
    arguments << checkerPathArgument(filePath);
    return arguments;
}

// A helper's program path as the one word of its command line.
QString helperCommand(const QString &installDirectory, const char *program)
{
    // Goes through the quoting even for a single word, so that an installation path with a space
    // in it is not split when the command runs.
    return commandTextForArguments({installDirectory + QStringLiteral("/libexec/") + QLatin1String(program)});
}

} // namespace

QString checkerPathArgument(const QString &path)
{
    return path.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + path : path;
}

QString commandTextForArguments(const QStringList &arguments)
{
    // Compiled once, at the first call. Anything outside these characters, such as a space, a
    // quote or a backslash, sends the word to the quoting below.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    QStringList words;
    for (const QString &argument : arguments) {
        if (plain.match(argument).hasMatch()) {
            words.append(argument);
            continue;
        }
        QString inner = argument;
        // Inner quotes are tripled before the outer pair is added; the other order would triple
        // the outer ones too. The argument a"b becomes "a"""b".
        inner.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
        words.append(QLatin1Char('"') + inner + QLatin1Char('"'));
    }
    return words.join(QLatin1Char(' '));
}

QStringList indexedSourceDirectories(const ProjectFilesIndex *index)
{
    return directoriesOfFiles(index, false);
}

QStringList indexedIncludeDirectories(const ProjectFilesIndex *index)
{
    return directoriesOfFiles(index, true);
}

SourceHelperCommands buildSourceHelperCommands(const QString &filePath, bool staticChecksEnabled,
                                               const QString &installDirectory, const ProjectFilesIndex *index)
{
    SourceHelperCommands commands;
    // Set only by the plain fixed-form case. The coarray case shares its helpers through the
    // fall-through but gets no checker.
    bool checker = false;
    switch (sourceLanguageOfFile(filePath, false)) {
    case FixedFormFortran:
        checker = true;
        Q_FALLTHROUGH();
    case FixedFormCoarrayFortran:
        commands.grabber = helperCommand(installDirectory, "f_vargrabber");
        commands.controlFlow = helperCommand(installDirectory, "f_cf");
        if (checker && staticChecksEnabled) {
            commands.checker = checkerArguments(
                installDirectory, QStringLiteral("ftnchek"),
                {QStringLiteral("-quiet"), QStringLiteral("-brief"), QStringLiteral("-wrap=999")},
                QStringLiteral("-include"), indexedSourceDirectories(index), filePath);
            commands.checkerName = QStringLiteral("ftnchek");
        }
        break;
    case FreeFormFortran:
    case FreeFormCoarrayFortran:
        commands.grabber = helperCommand(installDirectory, "f90_vargrabber");
        commands.controlFlow = helperCommand(installDirectory, "f90_cf");
        break;
    case CSource:
    case CxxSource:
    case JavaFamilySource:
    case UpcSource:
        commands.grabber = helperCommand(installDirectory, "cpp_vargrabber");
        commands.controlFlow = helperCommand(installDirectory, "cpp_cf");
        if (staticChecksEnabled) {
            // The template yields lines such as "[a.c:12]: (style) text", the form that
            // StaticCodeChecker::warningsFromOutput takes apart. Change both together.
            commands.checker = checkerArguments(
                installDirectory, QStringLiteral("cppcheck"),
                {QStringLiteral("--enable=style"),
                 QStringLiteral("--template=[{file}:{line}]: ({severity}) {message}")},
                QStringLiteral("-I"), indexedIncludeDirectories(index), filePath);
            commands.checkerName = QStringLiteral("cppcheck");
        }
        break;
    case PythonSource:
        // Python has no control-flow helper, so that command stays null, and
        // runSourceHelperProgram answers an empty command with no lines.
        commands.grabber = helperCommand(installDirectory, "python_vargrabber");
        break;
    default:
        break;
    }
    return commands;
}

void buildSourceHelperCommands(const QString &filePath, bool staticChecksEnabled, const QString &installDirectory,
                               const ProjectFilesIndex *index, QString &grabberCommand, QString &controlFlowCommand,
                               QStringList &checkerCommand, QString &checkerName)
{
    const SourceHelperCommands commands =
        buildSourceHelperCommands(filePath, staticChecksEnabled, installDirectory, index);
    grabberCommand = commands.grabber;
    controlFlowCommand = commands.controlFlow;
    checkerCommand = commands.checker;
    // The three commands are overwritten even when empty, but the caller's checker name is kept
    // when no checker was built.
    if (!commands.checkerName.isEmpty())
        checkerName = commands.checkerName;
}

bool sourceHelperCommandsForLocalFile(const QString &localPath, const ProjectFilesIndex *index,
                                      SourceHelperCommands &commands)
{
    // Cleared before the first test, so that a false return cannot leave the commands of an
    // earlier file behind.
    commands = SourceHelperCommands();
    Portal *portal = Portal::activePortal();
    if (!portal || localPath.isEmpty() || !portal->getFileInfo(localPath).isReadable)
        return false;
    KyrConfig *config = KyrConfig::instance();
    const EditorConfig *editor = config ? config->editorConfig() : nullptr;
    // Without a configuration or editor settings the static checks count as disabled; the grabber
    // and control-flow commands are built all the same.
    commands = buildSourceHelperCommands(localPath, editor && editor->isLintEnabled(), portal->installDirectory(),
                                         index);
    return true;
}

namespace {
bool s_sourceHelperProgramsEnabled = true;
} // namespace

void setSourceHelperProgramsEnabled(bool enabled)
{
    s_sourceHelperProgramsEnabled = enabled;
}

bool sourceHelperProgramsEnabled()
{
    return s_sourceHelperProgramsEnabled;
}

QStringList runSourceHelperProgram(const QString &command, const QString &localPath)
{
    Portal *portal = Portal::activePortal();
    // Only the portal, the command and the switch are tested here; whether the file can be read is
    // tested in sourceHelperCommandsForLocalFile.
    if (!portal || command.isEmpty() || !s_sourceHelperProgramsEnabled)
        return QStringList();
    return portal->helper_exec(command, false, false, localPath);
}
