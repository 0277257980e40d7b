// The base's launcher command line, job start and preload settings.

#include "launch/mpiversion.h"

#include "common/environmentlist.h"
#include "common/envswitches.h"
#include "common/hostnames.h"
#include "common/searchpaths.h"
#include "launch/launchcontextimpl.h"
#include "launch/launchsafety.h"
#include "launch/values/launchconfig.h"
#include "launch/values/launchparams.h"
#include "portal/systeminfo.h"
#include "remote/sshprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

namespace launch {
namespace internal {

namespace {

const int mpiLaunchStartWait = 30000;

// The environment of the process that hosts the launch services, taken
// once, when first asked for.
const QStringList &mpiBaseEnvironment()
{
    static const QStringList environment = systemEnvironment();
    return environment;
}

QString mpiTimedHeader(const char *text)
{
    return QString::fromLatin1(text) + QLatin1Char('"') + QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"))
        + QLatin1Char('"');
}

QStringList nonEmptyMpiArguments(const QStringList &arguments)
{
    QStringList result;
    for (const QString &argument : arguments) {
        if (!argument.isEmpty())
            result << argument;
    }
    return result;
}

// Copy mode 1: the library's path in the copying form (or the marked
// error text).
QString copiedPreloadEntry(const QString &library, const QStringList &directories)
{
    const QFileInfo info(library);
    QString path;
    if (info.isAbsolute() && info.exists() && !info.isDir()) {
        path = library;
    } else {
        for (const QString &directory : directories) {
            const QFileInfo candidate(QDir(directory), library);
            if (candidate.exists() && !candidate.isDir()) {
                path = candidate.absoluteFilePath();
                break;
            }
        }
    }
    if (path.isEmpty())
        path = QStringLiteral("@@@ERROR:file_not_found@@@");
    return QStringLiteral("@@@morvanePreload@@@") + path + QStringLiteral("@@@morvanePreloadEnd@@@");
}

int preloadPrefixIndex(const QStringList &list, const QStringList &run)
{
    if (run.isEmpty())
        return -1;
    for (int i = 0; i + run.size() <= list.size(); ++i) {
        if (list.mid(i, run.size()) == run)
            return i;
    }
    return -1;
}

} // namespace

QStringList MPIVersion::preloadLibraryDirectories(const LaunchConfig *config)
{
    Q_UNUSED(config)
    QStringList directories = SystemInfo::local()->librarySearchPaths();
    const QString backend = LaunchContextImpl::programPath(QString(), false);
    const QString root = QFileInfo(QFileInfo(backend).absolutePath()).absolutePath();
    const QString placeholder = QStringLiteral("$MORVANE_CORVETH_PATH");
    for (QString &entry : directories) {
        entry.replace(placeholder + QStringLiteral("/lib"), root + QStringLiteral("/lib"));
        entry.replace(placeholder + QStringLiteral("/orq/metrics"), root + QStringLiteral("/orq/metrics"));
    }
    return directories;
}

QString MPIVersion::libraryPathValue(const LaunchConfig *config)
{
    QStringList paths = preloadLibraryDirectories(config);
    const QString current = QFile::decodeName(qgetenv("LD_LIBRARY_PATH"));
    if (!current.isEmpty())
        paths << current.split(QLatin1Char(':'));
    removeToolLibraryDirectories(paths);
    return joinSearchPath(paths);
}

void MPIVersion::setupEnvironment(const LaunchConfig *config, QStringList &environment,
                                  const QStringList &backendArguments) const
{
    setEnvironmentVariable(environment, QStringLiteral("LD_LIBRARY_PATH"), libraryPathValue(config), true);
}

QStringList MPIVersion::insertPerProgram(const QStringList &arguments, const QStringList &inserted, int insertMode)
{
    if (insertMode == 1)
        return inserted + arguments;
    QStringList result = inserted + arguments;
    int position = inserted.size();
    while (true) {
        const int separator = result.indexOf(QStringLiteral(":"), position);
        if (separator < 0)
            break;
        for (int i = 0; i < inserted.size(); ++i)
            result.insert(separator + 1 + i, inserted.at(i));
        position = separator + 1 + inserted.size();
    }
    return result;
}

void MPIVersion::addPreloadArguments(const LaunchConfig *config, const QStringList &prefixWords,
                                     QStringList &arguments, const QString &separator, bool prefixIsNew,
                                     int environmentMode, int insertMode, int copyByDefault) const
{
    if (!config || envSwitchEnabled("SKIP_PRELOADS"))
        return;
    const QString copySwitch = envString(envSwitchName("COPY_PRELOAD_LIBS")).toUpper();
    const int copyMode = copySwitch == QLatin1String("FORCE") ? 1
        : copySwitch == QLatin1String("DISABLE")              ? 0
                                                              : copyByDefault;
    QStringList entries;
    if (copyMode == 0) {
        entries = config->preloadLibraries();
    } else if (copyMode == 1) {
        const QStringList directories = preloadLibraryDirectories(config);
        for (const QString &library : config->preloadLibraries())
            entries << copiedPreloadEntry(library, directories);
    }
    const QString preloadValue = entries.join(QLatin1Char(':'));
    if (preloadValue.isEmpty())
        return;

    QStringList settings;
    for (const QString &entry : mpiBaseEnvironment())
        settings << (environmentMode == 1 ? entry.section(QLatin1Char('='), 0, 0) : entry);
    if (environmentMode != 1 && environmentMode != 2)
        settings.clear();
    settings.erase(std::remove_if(settings.begin(), settings.end(),
                                  [](const QString &s) {
                                      return s == QLatin1String("LD_PRELOAD") || s == QLatin1String("LD_LIBRARY_PATH")
                                          || s.startsWith(QLatin1String("LD_PRELOAD="))
                                          || s.startsWith(QLatin1String("LD_LIBRARY_PATH="));
                                  }),
                   settings.end());
    QStringList front;
    if (!config->delayedPreloads().isEmpty())
        front << QStringLiteral("MORVANE_SAMPLER_DELAYED_PRELOADS=") + config->delayedPreloads().join(QLatin1Char(':'));
    front << QStringLiteral("LD_LIBRARY_PATH=") + libraryPathValue(config);
    front << preloadVariable() + QLatin1Char('=') + preloadValue;
    settings = front + settings;

    QStringList inserted;
    if (!separator.isEmpty()) {
        if (!prefixIsNew) {
            const int at = preloadPrefixIndex(arguments, prefixWords);
            if (at >= 0 && at + prefixWords.size() < arguments.size()) {
                settings.prepend(arguments.at(at + prefixWords.size()));
                for (int i = 0; i <= prefixWords.size(); ++i)
                    arguments.removeAt(at);
            }
        }
        inserted = prefixWords;
        inserted << settings.join(separator);
    } else {
        for (const QString &setting : qAsConst(settings))
            inserted << prefixWords << setting;
    }
    arguments = insertPerProgram(arguments, inserted, insertMode);
}

void MPIVersion::addJobSizeArguments(const LaunchConfig *config, int processes, int nodes, int tasks,
                                     QStringList &launcherArguments) const
{
    if (!config || isMpmdLine(launcherArguments) || envSwitchEnabled("MPIRUN_OMIT_NUMBER_OF_PROCESSES"))
        return;
    QStringList added;
    const auto add = [&](bool wanted, const QString &flag, const QString &value) {
        if (wanted && !flag.isNull() && !launcherArguments.contains(flag, Qt::CaseSensitive))
            added << flag << value;
    };
    add(config->specifyNumProcs(), processCountArgument(), QString::number(processes));
    add(config->specifyProcsPerNode(), processesPerNodeArgument(),
        formatProcessesPerNode(qMin(config->procsPerNode(), processes)));
    add(config->specifyNumNodes(), nodeCountArgument(), QString::number(nodes));
    launcherArguments = jobSizeArgumentsFirst() ? added + launcherArguments : launcherArguments + added;
}

QStringList MPIVersion::jobSizeArguments(const LaunchConfig *config, int processes, int nodes, int tasks,
                                         const QStringList &backendArguments,
                                         const QStringList &launcherArguments) const
{
    QStringList arguments = launcherArguments;
    addJobSizeArguments(config, processes, nodes, tasks, arguments);
    return arguments;
}

QStringList MPIVersion::programArguments(const LaunchConfig *config, const QStringList &launcherArguments,
                                         const QStringList &programArguments, const QString &program,
                                         const QStringList &backendArguments, bool toolMode) const
{
    QStringList result;
    if (toolMode && startsBackendAsProgram()) {
        if (envSwitchEnabled("DEBUGGER_MEMCHECK")) {
            result << QStringLiteral("valgrind") << QStringLiteral("--tool=memcheck")
                   << QStringLiteral("--log-file=%1")
                          .arg(QStringLiteral("%1.memcheck-%2-%p")
                                   .arg(QStringLiteral("corveth-backend"), localHostName()));
        }
        if (config && config->useFindArch())
            result << LaunchContextImpl::programPath(QStringLiteral("findarch"), true)
                   << QStringLiteral("libexec/corveth-backend");
        else
            result << LaunchContextImpl::programPath(QString(), false);
        result << backendArguments;
    } else if (!isMpmdLine(launcherArguments)) {
        result << program;
    }
    result << nonEmptyMpiArguments(programArguments);
    return result;
}

QStringList MPIVersion::buildArguments(const LaunchConfig *config, const LaunchParams &params,
                                       const QStringList &launcherArguments, const QStringList &programArguments,
                                       const QStringList &extraTargetEnvironment, const QString &program,
                                       const QStringList &backendArguments, bool toolMode) const
{
    QStringList arguments = launcherArguments;
    addJobSizeArguments(config, params.processCount, params.nodeCount, params.mpcTaskCount, arguments);
    return nonEmptyMpiArguments(arguments)
        + this->programArguments(config, arguments, programArguments, program, backendArguments, toolMode);
}

bool MPIVersion::startExecution(SshProcess *process, LaunchContextImpl *context, const LaunchParams &params,
                                const QStringList &launcherArguments, const QStringList &programArguments,
                                const QStringList &extraTargetEnvironment, const QString &program,
                                const QStringList &backendArguments)
{
    const LaunchConfig *config = context->config();
    const QString command = mpirunCommand(config);
    LaunchParams job = params;
    setupEnvironment(config, job.environment, backendArguments);
    const QStringList arguments = buildArguments(config, job, launcherArguments, programArguments,
                                                 extraTargetEnvironment, program, backendArguments, true);
    context->emitLogMsg(QStringLiteral("launch_environment"), maskSecretEnvironment(job.environment).join(QLatin1Char('\n')));
    QString message = QLatin1Char('\'') + command + QLatin1Char('\'');
    message += QStringLiteral(" '") + arguments.join(QStringLiteral("' '")) + QLatin1Char('\'');
    context->emitLogMsg(mpiTimedHeader("MPIVersion.startExecution time="), message);
    process->setEnvironment(job.environment);
    process->setProcessGroup(0);
    process->start(command, arguments, QIODevice::ReadWrite);
    if (!process->waitForStarted(mpiLaunchStartWait))
        return false;
    launcherStarted(context);
    return true;
}

bool MPIVersion::queueExecution(SshProcess *process, LaunchContextImpl *context, const QString &command,
                                const QString &argumentsText, const QStringList &environment)
{
    QString commandLine = command;
    if (!argumentsText.isEmpty())
        commandLine += QLatin1Char(' ') + argumentsText;
    context->emitLogMsg(QStringLiteral("launch_environment"), maskSecretEnvironment(environment).join(QLatin1Char('\n')));
    context->emitLogMsg(mpiTimedHeader("MPIVersion_queueExecution time="), commandLine);
    process->setEnvironment(environment);
    process->start(commandLine, QIODevice::ReadWrite);
    if (!process->waitForStarted(mpiLaunchStartWait))
        return false;
    launcherStarted(context);
    return true;
}

} // namespace internal
} // namespace launch
