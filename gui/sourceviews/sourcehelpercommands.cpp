#include "gui/sourceviews/sourcehelpercommands.h"

#include "config/editorconfig.h"
#include "config/kyrconfig.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/projectfiles/sourcefileclassification.h"

#include "portal/portal.h"
#include "portal/remotefileinfo.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

QStringList directoriesOfFiles(const ProjectFilesIndex *index, bool headers)
{
    QStringList directories;
    if (!index)
        return directories;
    for (const QString &file : index->indexedFiles()) {
        if (isHeaderFile(file) != headers)
            continue;
        const QString directory = QFileInfo(file).path();
        if (!directory.isEmpty() && !directories.contains(directory))
            directories.append(directory);
    }
    return directories;
}

QStringList checkerArguments(const QString &installDirectory, const QString &program,
                             const QStringList &options, const QString &directoryOption,
                             const QStringList &directories, const QString &filePath)
{
    QStringList arguments{installDirectory + QStringLiteral("/libexec/") + program};
    arguments += options;
    for (const QString &directory : directories.mid(0, maximumCheckerDirectories))
        arguments << directoryOption << checkerPathArgument(directory);
    arguments << checkerPathArgument(filePath);
    return arguments;
}

// A helper's program path as the one word of its command line.
QString helperCommand(const QString &installDirectory, const char *program)
{
    return commandTextForArguments({installDirectory + QStringLiteral("/libexec/") + QLatin1String(program)});
}

} // namespace

QString checkerPathArgument(const QString &path)
{
    return path.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + path : path;
}

QString commandTextForArguments(const QStringList &arguments)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    QStringList words;
    for (const QString &argument : arguments) {
        if (plain.match(argument).hasMatch()) {
            words.append(argument);
            continue;
        }
        QString inner = argument;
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
            commands.checker = checkerArguments(
                installDirectory, QStringLiteral("cppcheck"),
                {QStringLiteral("--enable=style"),
                 QStringLiteral("--template=[{file}:{line}]: ({severity}) {message}")},
                QStringLiteral("-I"), indexedIncludeDirectories(index), filePath);
            commands.checkerName = QStringLiteral("cppcheck");
        }
        break;
    case PythonSource:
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
    if (!commands.checkerName.isEmpty())
        checkerName = commands.checkerName;
}

bool sourceHelperCommandsForLocalFile(const QString &localPath, const ProjectFilesIndex *index,
                                      SourceHelperCommands &commands)
{
    commands = SourceHelperCommands();
    Portal *portal = Portal::activePortal();
    if (!portal || localPath.isEmpty() || !portal->getFileInfo(localPath).isReadable)
        return false;
    KyrConfig *config = KyrConfig::instance();
    const EditorConfig *editor = config ? config->editorConfig() : nullptr;
    commands = buildSourceHelperCommands(localPath, editor && editor->isLintEnabled(), portal->installDirectory(),
                                         index);
    return true;
}

QStringList runSourceHelperProgram(const QString &command, const QString &localPath)
{
    Portal *portal = Portal::activePortal();
    if (!portal || command.isEmpty())
        return QStringList();
    return portal->helper_exec(command, false, false, localPath);
}
