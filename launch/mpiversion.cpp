#include "launch/mpiversion.h"

#include <QFile>

namespace launch {
namespace internal {

MPIVersion::MPIVersion(const QString &displayName, const QString &configurationName, const QString &shortName,
                       const QString &communicatorSymbol)
    : m_name(configurationName), m_displayName(displayName), m_shortName(shortName),
      m_communicatorSymbol(communicatorSymbol)
{
}

MPIVersion::~MPIVersion() = default;

bool MPIVersion::isMpmdLine(const QStringList &arguments) const
{
    for (const QString &separator : mpmdSeparators()) {
        if (arguments.contains(separator, Qt::CaseSensitive))
            return true;
    }
    return false;
}

QString MPIVersion::startupHandlerName() const
{
    return usesDirectLaunch() ? QStringLiteral("DebugMpiRunStartupHandler") : QString();
}

QString MPIVersion::defaultLauncher() const
{
    return isMpi() || !isUpc() ? QStringLiteral("mpirun") : QStringLiteral("upcrun");
}

QString MPIVersion::mpirunCommand(const LaunchConfig *config) const
{
    Q_UNUSED(config)
    for (const char *name : { "MORVANE_MPIRUN", "ORQ_MPIRUN", "KYRMPIRUN", "KYR_MPI_RUN", "KYR_MPIRUN" }) {
        if (qEnvironmentVariableIsSet(name))
            return QFile::decodeName(qgetenv(name));
    }
    return defaultLauncher();
}

MPIVersionInfo MPIVersion::versionInfo(const LaunchConfig *config) const
{
    // The traits are passed in the order of the description's wire form.
    return MPIVersionInfo(name(), family(config), displayName(), mpirunCommand(config), defaultLauncher(),
                          messageQueueLibraries(), messageQueueLibraryDirectory(), startupHandlerName(),
                          processCountArguments(), mpmdSeparators(), stdinMode(), isMpi(), isUpc(),
                          isCoarrayFortran(), isSlurm(), usesDirectLaunch(), attachesThroughLauncher(),
                          skipsTargetInit(), ensuresOneBackendPerHost(), tarballInSessionDirectory(),
                          needsSystemLibraries(), acceptsProcessCount(), acceptsNodeCount(),
                          acceptsProcessesPerNode(), wantsProcessCount(), wantsNodeCount(), wantsProcessesPerNode(),
                          supportsPreload(config), launcherIsScript(), usesMpcTasks(), supportsExpressLaunch(),
                          exceptionOverrides(), startupMessage(config));
}

} // namespace internal
} // namespace launch

#include "common/envswitches.h"
#include "launch/launchcontextimpl.h"
#include "launch/launchhandler.h"
#include "launch/values/launchconfig.h"
#include "launch/values/launchparams.h"
#include "remote/sshprocess.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QtDebug>

namespace launch {
namespace internal {

namespace {

// The launches without MPI.
class NoMPI : public MPIVersion
{
public:
    NoMPI() : MPIVersion(QStringLiteral("none"), QStringLiteral("none"), QStringLiteral("none"), QString()) {}
    MPIVersion *clone() const override { return new NoMPI(*this); }
    QString family(const LaunchConfig *) const override { return QStringLiteral("none"); }
    bool isMpi() const override { return false; }
    bool launchesTargetDirectly() const override { return true; }
    QString defaultLauncher() const override { return QString(); }
    QStringList launcherNames() const override { return QStringList(); }

private:
    NoMPI(const NoMPI &other) = default;
};

// The implementation used for names that no other implementation claims.
class GenericMPI : public MPIVersion
{
public:
    GenericMPI()
        : MPIVersion(QStringLiteral("Generic"), QStringLiteral("generic"), QStringLiteral("generic"), QString())
    {
    }
    MPIVersion *clone() const override { return new GenericMPI(*this); }
    QString family(const LaunchConfig *) const override { return QStringLiteral("generic"); }
    bool hasExperimentalProcTableSupport() const override { return hasFeatureFlag(QStringLiteral("generic")); }
    bool replacesTargetWithBackend() const override { return !hasExperimentalProcTableSupport(); }

private:
    GenericMPI(const GenericMPI &other) = default;
};

struct MpiRegistry
{
    MpiRegistry()
    {
        implementations << new NoMPI << new GenericMPI;
    }
    ~MpiRegistry() { qDeleteAll(implementations); }
    QList<MPIVersion *> implementations;
};

MpiRegistry &mpiRegistry()
{
    static MpiRegistry registry;
    return registry;
}

} // namespace

QString MPIVersion::hostName() const
{
    const QString host = envString(envSwitchName("HOST"));
    return host.isEmpty() ? QString() : host;
}

QStringList MPIVersion::mpirunArguments(const LaunchConfig *config, const LaunchParams &params,
                                        const QStringList &mpiArguments, const QStringList &targetArguments,
                                        const QStringList &extraTargetEnvironment, const QString &program,
                                        const QStringList &backendArguments, bool debugged) const
{
    QStringList arguments = mpiArguments;
    if (acceptsProcessCount() && isMpi())
        arguments << processCountArgument() << QString::number(params.processCount);
    if (!program.isEmpty())
        arguments << program;
    arguments << targetArguments;
    return arguments;
}

QStringList MPIVersion::autoMpiArguments(const LaunchConfig *config, int processes, int nodes, int tasks,
                                         const QStringList &backendArguments, const QStringList &extra) const
{
    QStringList arguments = extra;
    if (acceptsProcessCount())
        arguments << processCountArgument() << QString::number(processes);
    if (nodes > 0 && acceptsNodeCount())
        arguments << nodeCountArgument() << QString::number(nodes);
    return arguments;
}

namespace {

QProcessEnvironment mpiJobEnvironment(const QStringList &environment)
{
    QProcessEnvironment result;
    for (const QString &entry : environment) {
        const int equals = entry.indexOf(QLatin1Char('='));
        if (equals > 0)
            result.insert(entry.left(equals), entry.mid(equals + 1));
    }
    return result;
}

} // namespace

bool MPIVersion::startExecution(SshProcess *process, LaunchContextImpl *context, const LaunchParams &params,
                                const QStringList &launcherArgs, const QStringList &programArgs,
                                const QStringList &extraTargetEnvironment, const QString &program,
                                const QStringList &backendArgs)
{
    if (!process || !context)
        return false;
    const LaunchConfig *configuration = context->config();
    LaunchParams job = params;
    setupEnvironment(configuration, job.environment, backendArgs);
    const QStringList arguments = mpirunArguments(configuration, job, launcherArgs, programArgs,
                                                  extraTargetEnvironment, program, backendArgs, true);
    process->setProcessEnvironment(mpiJobEnvironment(job.environment));
    process->setProcessGroup(0);
    process->start(mpirunCommand(configuration), arguments, QIODevice::ReadWrite);
    const bool started = process->waitForStarted(30000);
    if (started)
        launcherStarted(context);
    return started;
}

bool MPIVersion::queueExecution(SshProcess *process, LaunchContextImpl *context, const QString &command,
                                const QString &arguments, const QStringList &environment)
{
    if (!process)
        return false;
    const QString commandLine = arguments.isEmpty() ? command : command + QLatin1Char(' ') + arguments;
    process->setProcessEnvironment(mpiJobEnvironment(environment));
    process->start(commandLine, QIODevice::ReadWrite);
    const bool started = process->waitForStarted(30000);
    if (started)
        launcherStarted(context);
    return started;
}

LaunchHandlerFactory *MPIVersion::launchHandlerFactory() const
{
    return DefaultLaunchHandlerFactory::instance();
}

void MPIVersion::registerImplementation(MPIVersion *implementation)
{
    if (implementation && !mpiRegistry().implementations.contains(implementation))
        mpiRegistry().implementations.append(implementation);
}

QList<MPIVersion *> MPIVersion::allImplementations()
{
    return mpiRegistry().implementations;
}

MPIVersion *MPIVersion::findByDisplayName(const QString &displayName)
{
    for (MPIVersion *implementation : mpiRegistry().implementations) {
        if (implementation->displayName() == displayName)
            return implementation;
    }
    return nullptr;
}

MPIVersion *MPIVersion::findByName(const QString &name)
{
    for (MPIVersion *implementation : mpiRegistry().implementations) {
        if (implementation->name().compare(name, Qt::CaseInsensitive) == 0)
            return implementation;
    }
    return nullptr;
}

MPIVersion *MPIVersion::get(const QString &name, const LaunchConfig *config)
{
    Q_UNUSED(config)
    if (name != QLatin1String("auto")) {
        if (MPIVersion *found = findByName(name))
            return found;
        qWarning("MPI implementation `%s' is invalid, falling back to `generic'.", qPrintable(name));
    }
    return findByName(QStringLiteral("generic"));
}

MPIVersion *MPIVersion::noMpi()
{
    return findByName(QStringLiteral("none"));
}

} // namespace internal
} // namespace launch
