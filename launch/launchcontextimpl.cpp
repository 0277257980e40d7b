#include "launch/launchcontextimpl.h"

#include "common/envswitches.h"
#include "portal/portal.h"

namespace launch {
namespace internal {

LaunchContextImpl::LaunchContextImpl()
{
    // The types of the signals must be known before a marshaller reads them.
    Portal::registerValueTypes();
}

LaunchContextImpl::~LaunchContextImpl() = default;

void LaunchContextImpl::init(LaunchConfig config)
{
    m_config.reset(new LaunchConfig(config));
    m_pureConfig.reset(new LaunchConfig(config));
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
    return MPIVersionInfo();
}

QString LaunchContextImpl::getCommWorldStr()
{
    const QByteArray variable = envSwitchName("MPI_COMM_WORLD");
    if (envIsSet(variable.constData()))
        return envString(variable);
    if (m_config && m_config->mpiName() == QLatin1String("other"))
        return m_config->commWorld();
    return QString();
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

} // namespace internal
} // namespace launch

#include "moc_launchcontextimpl.cpp"
