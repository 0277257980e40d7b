#pragma once

// The base of the MPI implementation classes of the launch services: the
// names an implementation is known by, the questions the launch services
// ask of it, the launcher command line it builds, the preload settings it
// hands to the job, its detection rule, and the process-wide registry of
// implementations with its lookups.

#include "launch/detectionrule.h"
#include "portal/mpiversioninfo.h"

#include <QSet>
#include <QString>
#include <QStringList>

class LaunchConfig;
class LaunchParams;
class SshProcess;
class QProcess;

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
    // Every name registered for this object, letter case kept.
    QStringList lookupNames() const { return m_lookupNames; }
    // Whether an MPMD separator is one of the arguments (exact match).
    bool isMpmdLine(const QStringList &arguments) const;

    // The launcher command: the first set of MORVANE_MPIRUN, ORQ_MPIRUN,
    // KYRMPIRUN, KYR_MPI_RUN and KYR_MPIRUN (an empty value counts), else
    // the configured launcher when overridden or in express launch, else
    // the program for an implementation without launcher, else the default
    // launcher. config may be absent.
    QString mpirunCommand(const LaunchConfig *config) const;

    // The description of this implementation for a launch configuration
    // (which may be absent); always valid.
    MPIVersionInfo versionInfo(const LaunchConfig *config) const;

    // The virtual interface, in its fixed order.
    virtual QString startupHandlerName() const;
    virtual bool startExecution(SshProcess *process, LaunchContextImpl *context, const LaunchParams &params,
                                const QStringList &launcherArguments, const QStringList &programArguments,
                                const QStringList &extraTargetEnvironment, const QString &program,
                                const QStringList &backendArguments);
    virtual bool queueExecution(SshProcess *process, LaunchContextImpl *context, const QString &command,
                                const QString &argumentsText, const QStringList &environment);
    // The HOST switch when set and not empty, else a null text.
    virtual QString hostName() const;
    virtual MPIVersion *clone() const = 0;
    virtual QString name() const { return m_name; }
    virtual QString family(const LaunchConfig *config) const = 0;
    virtual void launcherStarted(LaunchContextImpl *context) {}
    virtual void shutdown(ShutdownProcessKiller *killer) const {}
    virtual void postShutdown(ShutdownProcessKiller *killer) const {}
    virtual int stdinMode() const { return usesDirectLaunch() ? 1 : 0; }
    virtual QStringList messageQueueLibraries() const { return QStringList(); }
    virtual bool skipsTopologyFile() const { return false; }
    virtual bool isMpcFramework() const { return false; }
    virtual QString messageQueueLibraryDirectory() const { return QString(); }
    virtual bool isCrayMpt() const { return false; }
    virtual bool needsSpecialFirstInit() const { return usesDirectLaunch(); }
    virtual bool startsBackendAsProgram() const { return !usesDirectLaunch(); }
    virtual bool isProcTableNeeded() const { return usesDirectLaunch(); }
    virtual bool hasExperimentalProcTableSupport() const { return false; }
    virtual bool usesDirectLaunch() const { return false; }
    virtual bool attachesThroughLauncher() const { return false; }
    virtual bool targetIsLauncher() const { return false; }
    virtual bool skipsTargetInit() const { return false; }
    virtual QStringList debuggedLauncherArguments(const LaunchConfig *config, const QStringList &launcherArguments,
                                                  const QStringList &backendArguments) const
    {
        return launcherArguments;
    }
    virtual QStringList buildArguments(const LaunchConfig *config, const LaunchParams &params,
                                       const QStringList &launcherArguments, const QStringList &programArguments,
                                       const QStringList &extraTargetEnvironment, const QString &program,
                                       const QStringList &backendArguments, bool toolMode) const;
    virtual bool ensuresOneBackendPerHost() const { return false; }
    virtual QString launcherWrapper(const LaunchConfig *config) const { return QString(); }
    virtual QString defaultLauncher() const;
    // The file names of the implementation's launchers.
    virtual QStringList launcherNames() const;
    virtual QString launcherCommand(const LaunchConfig *config) const { return mpirunCommand(config); }
    virtual LaunchHandlerFactory *launchHandlerFactory() const;
    virtual void setupPreload(const LaunchConfig *config, QStringList &launcherArguments) const {}
    virtual void addJobSizeArguments(const LaunchConfig *config, int processes, int nodes, int tasks,
                                     QStringList &launcherArguments) const;
    virtual void setupEnvironment(const LaunchConfig *config, QStringList &environment,
                                  const QStringList &backendArguments) const;
    virtual QStringList jobSizeArguments(const LaunchConfig *config, int processes, int nodes, int tasks,
                                         const QStringList &backendArguments,
                                         const QStringList &launcherArguments) const;
    virtual bool needsBackendTarball() const { return false; }
    virtual bool needsSystemLibraries() const { return false; }
    virtual bool tarballInSessionDirectory() const { return false; }
    virtual QString processCountArgument() const { return QStringLiteral("-np"); }
    virtual QString processesPerNodeArgument() const { return QString(); }
    virtual QString nodeCountArgument() const { return QString(); }
    virtual QStringList processCountArguments() const { return QStringList(processCountArgument()); }
    virtual QStringList mpmdSeparators() const { return QStringList(QStringLiteral(":")); }
    virtual QString preloadVariable() const { return QStringLiteral("LD_PRELOAD"); }
    virtual QString launchProgram(LaunchContextImpl *context, const QString &program, const QStringList &environment,
                                  const QStringList &extraTargetEnvironment) const
    {
        return program;
    }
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
    virtual bool supportsCtiAttach() const { return false; }
    virtual QString startupMessage(const LaunchConfig *config) const { return QString(); }
    virtual bool jobSizeArgumentsFirst() const { return false; }
    virtual DetectionRule detectionRule() const;
    virtual QString formatProcessesPerNode(int count) const { return QString::number(count); }

    // What the launch services asked of an implementation before the
    // interface above; kept for their callers.
    // The start-up method word given to the backend: the family name.
    virtual QString startupMethod(const LaunchConfig *config) const { return family(config); }
    QString starterCommand(const LaunchConfig *config) const { return launcherCommand(config); }
    QString starterProgram(const LaunchConfig *config) const { return launcherWrapper(config); }
    QStringList starterArguments(const LaunchConfig *config, const QStringList &mpiArguments,
                                 const QStringList &backendArguments) const
    {
        return debuggedLauncherArguments(config, mpiArguments, backendArguments);
    }
    virtual bool addsStarterArguments(const LaunchConfig *config) const { return false; }
    virtual void addStarterArguments(const LaunchConfig *config, QStringList &arguments) const {}
    // The launcher arguments, the process count (when taken), the program
    // and the program's arguments.
    virtual QStringList mpirunArguments(const LaunchConfig *config, const LaunchParams &params,
                                        const QStringList &mpiArguments, const QStringList &targetArguments,
                                        const QStringList &extraTargetEnvironment, const QString &program,
                                        const QStringList &backendArguments, bool debugged) const;
    // The extra arguments followed by the process-count arguments.
    virtual QStringList autoMpiArguments(const LaunchConfig *config, int processes, int nodes, int tasks,
                                         const QStringList &backendArguments, const QStringList &extra) const;
    bool replacesTargetWithBackend() const { return startsBackendAsProgram(); }
    bool launchesTargetDirectly() const { return targetIsLauncher(); }
    virtual bool skipsTargetArguments() const { return isMpcFramework(); }
    virtual bool resolveHostNamesForAttach() const { return false; }
    void addShutdownProcesses(ShutdownProcessKiller *killer) const { shutdown(killer); }

    // The part of the command line after the launcher arguments: the
    // backend (tool mode, when the launcher runs it in place of the
    // program) or the program, then the non-empty program arguments.
    QStringList programArguments(const LaunchConfig *config, const QStringList &launcherArguments,
                                 const QStringList &programArguments, const QString &program,
                                 const QStringList &backendArguments, bool toolMode) const;

    // Preloading. The suite's library directories with the installation
    // placeholder resolved.
    static QStringList preloadLibraryDirectories(const LaunchConfig *config);
    // Those directories and the launch side's LD_LIBRARY_PATH, without the
    // suite's own directories (unless under an ALPS spool), joined by ":".
    static QString libraryPathValue(const LaunchConfig *config);
    void addPreloadArguments(const LaunchConfig *config, const QStringList &prefixWords, QStringList &arguments,
                             const QString &separator, bool prefixIsNew, int environmentMode, int insertMode,
                             int copyByDefault) const;
    void addPreloadArguments(const LaunchConfig *config, const QString &prefixWord, QStringList &arguments,
                             const QString &separator, int environmentMode, int insertMode, int copyByDefault) const
    {
        addPreloadArguments(config, QStringList(prefixWord), arguments, separator, true, environmentMode,
                            insertMode, copyByDefault);
    }
    static QStringList insertPerProgram(const QStringList &arguments, const QStringList &inserted, int insertMode);

    // The process-wide registry, built on first use and kept for the life
    // of the process. An implementation registered later is appended.
    static void registerImplementation(MPIVersion *implementation);
    static QList<MPIVersion *> allImplementations();
    // Clones of registered implementations, or null.
    static MPIVersion *create(const QString &name);
    static MPIVersion *createByDisplayName(const QString &displayName);
    static QString displayNameFor(const QString &configurationName);
    static QString configNameFor(const QString &displayName);
    // "none", "generic" (or their display names) first, then the other
    // names in case-insensitive order.
    static QStringList versionList(bool displayNames);
    // The implementation for a launch (a new object the caller owns).
    // Names that no implementation claims give "generic" with a warning.
    static MPIVersion *get(const QString &name, const LaunchConfig *config);
    static bool useSshStartup();
    // The registry instances themselves (not clones), or null.
    static MPIVersion *findByDisplayName(const QString &displayName);
    static MPIVersion *findByName(const QString &name);
    // The registry's implementation that makes non-MPI launches.
    static MPIVersion *noMpi();

    // Registers one more lookup name for this object; a name already
    // registered keeps its first owner.
    void registerName(const QString &name);

protected:
    MPIVersion(const MPIVersion &other);

private:
    MPIVersion &operator=(const MPIVersion &) = delete;

    QString m_name;
    QString m_displayName;
    QString m_shortName;
    QString m_communicatorSymbol;
    QStringList m_lookupNames;
};

} // namespace internal
} // namespace launch
