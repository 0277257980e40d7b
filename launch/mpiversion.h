#pragma once

// The base of the MPI implementation classes of the launch services, in the
// part that the front end sees: the properties that make up an
// implementation's description (MPIVersionInfo) and the builder of that
// description for one launch configuration.

#include "portal/mpiversioninfo.h"

#include <QSet>
#include <QString>
#include <QStringList>

class LaunchConfig;
class LaunchParams;
class SshProcess;

namespace launch {
namespace internal {
class LaunchContextImpl;
class LaunchHandlerFactory;
class ShutdownProcessKiller;
}
}

namespace launch {
namespace internal {

class MPIVersion
{
public:
    MPIVersion(const QString &displayName, const QString &configurationName, const QString &shortName,
               const QString &communicatorSymbol);
    virtual ~MPIVersion();

    // The display name, or the configuration name when it is null.
    QString displayName() const { return m_displayName.isNull() ? m_name : m_displayName; }
    QString shortName() const { return m_shortName; }
    QString commWorldSymbol() const { return m_communicatorSymbol; }
    // Whether an MPMD separator is one of the arguments (exact match).
    bool isMpmdLine(const QStringList &arguments) const;

    // The launcher command: the first set of MORVANE_MPIRUN, ORQ_MPIRUN,
    // KYRMPIRUN, KYR_MPI_RUN and KYR_MPIRUN, decoded as a file name, else
    // the default launcher. config may be absent.
    QString mpirunCommand(const LaunchConfig *config) const;

    // The description of this implementation for a launch configuration
    // (which may be absent); always valid.
    MPIVersionInfo versionInfo(const LaunchConfig *config) const;

    virtual QString startupHandlerName() const;
    virtual MPIVersion *clone() const = 0;
    virtual QString name() const { return m_name; }
    virtual QString family(const LaunchConfig *config) const = 0;
    virtual int stdinMode() const { return usesDirectLaunch() ? 1 : 0; }
    virtual QStringList messageQueueLibraries() const { return QStringList(); }
    virtual bool isMpcFramework() const { return false; }
    virtual QString messageQueueLibraryDirectory() const { return QString(); }
    virtual bool usesDirectLaunch() const { return false; }
    virtual bool attachesThroughLauncher() const { return false; }
    virtual bool targetIsLauncher() const { return false; }
    virtual bool skipsTargetInit() const { return false; }
    virtual bool ensuresOneBackendPerHost() const { return false; }
    virtual QString defaultLauncher() const;
    virtual bool needsSystemLibraries() const { return false; }
    virtual bool tarballInSessionDirectory() const { return false; }
    virtual QString processCountArgument() const { return QStringLiteral("-np"); }
    virtual QString processesPerNodeArgument() const { return QString(); }
    virtual QString nodeCountArgument() const { return QString(); }
    virtual QStringList processCountArguments() const { return QStringList(processCountArgument()); }
    virtual QStringList mpmdSeparators() const { return QStringList(QStringLiteral(":")); }
    virtual bool isMpi() const { return true; }
    virtual bool isUpc() const { return !udaPluginLibrary().isNull(); }
    virtual bool isCoarrayFortran() const { return false; }
    virtual bool isSlurm() const { return false; }
    virtual bool usesMpcTasks() const { return false; }
    virtual bool acceptsProcessCount() const { return true; }
    virtual bool acceptsNodeCount() const { return !nodeCountArgument().isNull(); }
    virtual bool acceptsProcessesPerNode() const { return !processesPerNodeArgument().isNull(); }
    virtual bool wantsProcessCount() const { return true; }
    virtual bool wantsNodeCount() const { return false; }
    virtual bool wantsProcessesPerNode() const { return false; }
    virtual QString udaPluginLibrary() const { return QString(); }
    virtual bool supportsPreload(const LaunchConfig *config) const { return false; }
    virtual bool launcherIsScript() const { return false; }
    virtual bool supportsExpressLaunch() const { return usesDirectLaunch() && !targetIsLauncher(); }
    virtual QSet<int> exceptionOverrides() const { return QSet<int>(); }
    virtual QString startupMessage(const LaunchConfig *config) const { return QString(); }

    // What the launch services ask of an implementation. The defaults are
    // those of an implementation without traits of its own.
    // The HOST switch when set and not empty, else a null text.
    virtual QString hostName() const;
    // The start-up method word given to the backend: the family name.
    virtual QString startupMethod(const LaunchConfig *config) const { return family(config); }
    // The launcher that the debugged starter runs.
    virtual QString starterCommand(const LaunchConfig *config) const { return mpirunCommand(config); }
    // A replacement program for an express-launch target; null by default.
    virtual QString starterProgram(const LaunchConfig *config) const { return QString(); }
    virtual QStringList starterArguments(const LaunchConfig *config, const QStringList &mpiArguments,
                                         const QStringList &backendArguments) const
    {
        return mpiArguments;
    }
    virtual bool addsStarterArguments(const LaunchConfig *config) const { return false; }
    virtual void addStarterArguments(const LaunchConfig *config, QStringList &arguments) const {}
    // The launcher arguments that start the job under the backend: the
    // launcher arguments, the process count (when taken), the program and
    // the program's arguments.
    virtual QStringList mpirunArguments(const LaunchConfig *config, const LaunchParams &params,
                                        const QStringList &mpiArguments, const QStringList &targetArguments,
                                        const QStringList &extraTargetEnvironment, const QString &program,
                                        const QStringList &backendArguments, bool debugged) const;
    // The extra arguments followed by the process-count arguments.
    virtual QStringList autoMpiArguments(const LaunchConfig *config, int processes, int nodes, int tasks,
                                         const QStringList &backendArguments, const QStringList &extra) const;
    virtual bool hasExperimentalProcTableSupport() const { return false; }
    virtual bool needsSpecialFirstInit() const { return usesDirectLaunch(); }
    virtual bool replacesTargetWithBackend() const { return !usesDirectLaunch(); }
    virtual bool launchesTargetDirectly() const { return false; }
    virtual bool skipsTargetArguments() const { return isMpcFramework(); }
    virtual bool isCrayMpt() const { return false; }
    virtual bool resolveHostNamesForAttach() const { return false; }
    virtual bool isProcTableNeeded() const { return false; }
    virtual bool needsBackendTarball() const { return false; }
    // The file names of the implementation's launchers.
    virtual QStringList launcherNames() const { return QStringList(defaultLauncher()); }
    virtual LaunchHandlerFactory *launchHandlerFactory() const;
    // Shutdown hook; adds nothing by default.
    virtual void addShutdownProcesses(ShutdownProcessKiller *killer) const {}

    // What the launch handlers ask of an implementation.
    // Starts the launcher of a direct run in the handler's launcher process;
    // whether it started. The base runs mpirunCommand with mpirunArguments
    // in the job's environment, in a process group of its own.
    virtual bool startExecution(SshProcess *process, LaunchContextImpl *context, const LaunchParams &params,
                                const QStringList &launcherArgs, const QStringList &programArgs,
                                const QStringList &extraTargetEnvironment, const QString &program,
                                const QStringList &backendArgs);
    // Starts a queue-submission command line: the command, and the arguments
    // text behind a space when it is not empty; whether it started.
    virtual bool queueExecution(SshProcess *process, LaunchContextImpl *context, const QString &command,
                                const QString &arguments, const QStringList &environment);
    // After the launcher process has started; nothing by default.
    virtual void launcherStarted(LaunchContextImpl *context) {}
    // From the spawning launch handler's post-shutdown; nothing by default.
    virtual void postShutdown(ShutdownProcessKiller *killer) {}
    // The launcher's arguments when it runs under the debugger: unchanged.
    virtual QStringList debuggedLauncherArguments(const LaunchConfig *config, const QStringList &launcherArgs,
                                                  const QStringList &backendArgs) const
    {
        return launcherArgs;
    }
    // Adds the preload settings to the launcher arguments; nothing by default.
    virtual void setupPreload(const LaunchConfig *config, QStringList &launcherArgs) const {}
    // Completes the job environment; nothing by default.
    virtual void setupEnvironment(const LaunchConfig *config, QStringList &environment,
                                  const QStringList &backendArgs) const
    {
    }
    // The program to start: the program unchanged.
    virtual QString launchProgram(LaunchContextImpl *context, const QString &program,
                                  const QStringList &environment, const QStringList &extraTargetEnvironment) const
    {
        return program;
    }
    // Attaching works through the tools interface's launcher.
    virtual bool supportsCtiAttach() const { return false; }

    // The process-wide registry. An implementation enters it when it is
    // registered and stays for the life of the process; "none" and
    // "generic" are always there.
    static void registerImplementation(MPIVersion *implementation);
    static QList<MPIVersion *> allImplementations();
    // The implementation for a name under a configuration: an unknown name
    // (and "auto", which has no detection rules in this build) gives
    // "generic" with a warning.
    static MPIVersion *get(const QString &name, const LaunchConfig *config);
    // Exact display name / configuration name ignoring case; null when none.
    static MPIVersion *findByDisplayName(const QString &displayName);
    static MPIVersion *findByName(const QString &name);
    // The implementation that makes non-MPI launches.
    static MPIVersion *noMpi();

protected:
    MPIVersion(const MPIVersion &other) = default;

private:
    MPIVersion &operator=(const MPIVersion &) = delete;

    QString m_name;
    QString m_displayName;
    QString m_shortName;
    QString m_communicatorSymbol;
};

} // namespace internal
} // namespace launch
