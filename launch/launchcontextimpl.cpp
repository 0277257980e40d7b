#include "launch/launchcontextimpl.h"

#include "common/envswitches.h"
#include "common/hostnames.h"
#include "common/productpaths.h"
#include "launch/launchhandler.h"
#include "launch/mpiversion.h"
#include "launch/sessiondetails.h"
#include "launch/topologyfile.h"
#include "common/timinglog.h"
#include "portal/portal.h"

#include <QDir>

namespace launch {
namespace internal {

LaunchContextImpl::LaunchContextImpl()
{
    // The types of the signals must be known before a marshaller reads them.
    Portal::registerValueTypes();
}

// The handler goes before the records it may still look at.
LaunchContextImpl::~LaunchContextImpl()
{
    m_launchHandler.reset();
}

void LaunchContextImpl::init(LaunchConfig config)
{
    m_config.reset(new LaunchConfig(config));
    m_config->expand();
    m_pureConfig.reset(new LaunchConfig(config));
    m_ownedMpiVersion.reset(m_config->isMpiJob() ? MPIVersion::get(m_config->mpiName(), m_config.data())
                                                  : MPIVersion::create(QStringLiteral("none")));
    m_mpiVersion = m_ownedMpiVersion.get();
    if (!m_mpiVersion)
        qFatal("Error: missing mpi versions, please contact %s.", "the Tavik Corveth support team");
}

LaunchConfig LaunchContextImpl::getConfig()
{
    return m_config ? *m_config : LaunchConfig();
}

LaunchConfig LaunchContextImpl::getPureConfig()
{
    return m_pureConfig ? *m_pureConfig : LaunchConfig();
}

MPIVersionInfo LaunchContextImpl::getMPIVersionInfo()
{
    return m_mpiVersion ? m_mpiVersion->versionInfo(m_config.data()) : MPIVersionInfo();
}

QString LaunchContextImpl::getCommWorldStr()
{
    const QByteArray variable = envSwitchName("MPI_COMM_WORLD");
    if (envIsSet(variable.constData()))
        return envString(variable);
    // The user-described implementation: by the implementation chosen, or by
    // the configured name when no implementation of that name is known.
    const bool other = (m_mpiVersion && m_mpiVersion->name() == QLatin1String("other"))
        || (m_config && m_config->mpiName() == QLatin1String("other"));
    if (other)
        return m_config ? m_config->commWorld() : QString();
    return m_mpiVersion ? m_mpiVersion->commWorldSymbol() : QString();
}

void LaunchContextImpl::internalException(ExceptionBase exception, int trace)
{
    exception.push(trace, QString(), nullptr, 0);
    emit reportException(exception);
}

void LaunchContextImpl::emitQueueJobCancelled()
{
    emit queueJobCancelled();
}

void LaunchContextImpl::emitShutdownDialogDestroyed()
{
    emit shutdownDialogDestroyed();
}

void LaunchContextImpl::emitTerminateAndKill()
{
    emit terminateAndKill();
}

QString LaunchContextImpl::getTarballFileName()
{
    return m_tarballFileName;
}

void LaunchContextImpl::emitShutdown3()
{
    emit shutdown3();
}

void LaunchContextImpl::setLaunchHandler(LaunchHandler *handler)
{
    m_launchHandler.reset(handler);
    if (handler && handler->mpiVersionOverride())
        m_mpiVersion = handler->mpiVersionOverride();
}

void LaunchContextImpl::setSessionDirectories(SessionDetails *record)
{
    m_sessionDirectories.reset(record);
}

SystemInfo LaunchContextImpl::systemInfo() const
{
    const SystemInfo *local = SystemInfo::local();
    return local ? *local : SystemInfo();
}

void LaunchContextImpl::initFileNames()
{
    m_topologyFileName = m_sessionDirectories ? m_sessionDirectories->topologyFile(true) : QString();
}

QString LaunchContextImpl::getHostName() const
{
    const QString host = m_mpiVersion ? m_mpiVersion->hostName() : QString();
    return host.isNull() ? localHostName() : host;
}

QString LaunchContextImpl::restartFilePath(const QString &suffix) const
{
    return m_sessionDirectories ? m_sessionDirectories->restartFile(suffix) : QString();
}

QString LaunchContextImpl::programPath(const QString &name, bool inLibexec)
{
    const QString backend = QStringLiteral("corveth-backend");
    const QString program = name.isNull() ? backend : name;
    const ProductPaths *paths = ProductPaths::instance();
    const QString directory =
        (inLibexec || program == backend) ? paths->libexecDirectory() : paths->binDirectory();
    return QDir(directory).filePath(program);
}

QString LaunchContextImpl::notInstalledText(const QString &program)
{
    return remoteProgramMissingText(program, ProductPaths::instance()->installationDirectory());
}

bool LaunchContextImpl::debugStarterProcess() const
{
    return m_mpiVersion && m_launchHandler && m_mpiVersion->usesDirectLaunch() && m_launchHandler->spawnsProcess();
}

bool LaunchContextImpl::hasExperimentalProctableSupport() const
{
    return m_mpiVersion && m_launchHandler && m_mpiVersion->hasExperimentalProcTableSupport()
        && m_launchHandler->spawnsProcess();
}

bool LaunchContextImpl::needToResolveHostNames() const
{
    if (!m_mpiVersion || m_mpiVersion->isCrayMpt())
        return false;
    if (m_config && m_config->attachModeEnabled())
        return m_mpiVersion->resolveHostNamesForAttach();
    return true;
}

void LaunchContextImpl::writeTopologyFile(const AttachList &attachList)
{
    if (m_mpiVersion && m_mpiVersion->isCrayMpt())
        return;
    TimingLog::Scope timing(QStringLiteral("writeTopologyFile"));
    const QString root = m_sessionDirectories ? m_sessionDirectories->firstHost() : QString();
    TopologyFile topology(m_topologyFileName);
    const TopologyResult result = topology.create(attachList, root, needToResolveHostNames());
    switch (result.code) {
    case TopologyResult::Written:
        if (debugEnabled(envSwitchName("DEBUG_TOPOLOGY")))
            emit logMsg(QStringLiteral("topology_file"), topology.toText());
        break;
    case TopologyResult::OpenFailed:
        internalException(ExceptionBase(4033, m_topologyFileName), 5801);
        break;
    case TopologyResult::AddressProblem:
        internalException(ExceptionBase(4034, result.message), 5801);
        break;
    default:
        break;
    }
}

} // namespace internal
} // namespace launch

#include "moc_launchcontextimpl.cpp"
