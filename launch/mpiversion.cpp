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
