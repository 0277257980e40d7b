#include "launch/launchhandler.h"

#include "common/proctableentry.h"
#include "launch/attachlaunchhandler.h"
#include "launch/debuggerstarter.h"
#include "launch/launchcontextimpl.h"
#include "launch/mpiversion.h"
#include "launch/queuelaunchhandler.h"
#include "common/environmentlist.h"
#include "launch/sessioncookie.h"
#include "launch/spawnlaunchhandler.h"
#include "launch/values/launchconfig.h"

#include <QFile>
#include <QTime>

namespace launch {
namespace internal {

LaunchHandler::~LaunchHandler() = default;

DebuggerStarter *LaunchHandler::createDebuggerStarter(const AttachList &attachList,
                                                      const QSet<QString> &hostsWithDebuggers,
                                                      const QStringList &backendArgs)
{
    return new TwoWaveDebuggerStarter(context(), attachList, hostsWithDebuggers, backendArgs);
}

bool LaunchHandler::isProcTableNeeded() const
{
    return mpiVersion() && mpiVersion()->isProcTableNeeded();
}

bool LaunchHandler::needsBackendTarball() const
{
    return mpiVersion() && mpiVersion()->needsBackendTarball();
}

void LaunchHandler::resetRestartFiles()
{
    if (!context())
        return;
    for (const QString &suffix : { QString(), QStringLiteral("hold"), QStringLiteral("supported") }) {
        const QString path = context()->restartFilePath(suffix);
        if (!path.isEmpty())
            QFile::remove(path);
    }
}

QString LaunchHandler::timedLogHeader(const char *text)
{
    return QString::fromLatin1(text) + QLatin1Char('"') + QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"))
        + QLatin1Char('"');
}

void LaunchHandler::logLaunchEnvironment(const QStringList &environment) const
{
    if (context())
        context()->emitLogMsg(QStringLiteral("launch_environment"),
                              maskSecretEnvironment(environment).join(QLatin1Char('\n')));
}

QProcessEnvironment LaunchHandler::toProcessEnvironment(const QStringList &environment)
{
    QProcessEnvironment result;
    for (const QString &entry : environment) {
        const int equals = entry.indexOf(QLatin1Char('='));
        if (equals > 0)
            result.insert(entry.left(equals), entry.mid(equals + 1));
    }
    return result;
}

LaunchHandlerFactory::~LaunchHandlerFactory() = default;

DefaultLaunchHandlerFactory *DefaultLaunchHandlerFactory::instance()
{
    static DefaultLaunchHandlerFactory factory;
    return &factory;
}

namespace {

LaunchHandler *createAttachHandler(LaunchContextImpl *context, const LaunchConfig *config, const MPIVersion *mpi)
{
    if (mpi && mpi->attachesThroughLauncher())
        return new DebugMpiRunAttachLaunchHandler(context);
    const AttachList &attachList = config->attachList();
    if (!attachList.isEmpty() && attachList.first().address().startsWith(QLatin1String("[pmix]")))
        return new PMIxAttachLaunchHandler(context);
    if (mpi && mpi->supportsCtiAttach())
        return new CtiAttachLaunchHandler(context);
    return new AttachLaunchHandler(context);
}

LaunchHandler *createLauncherHandler(LaunchContextImpl *context, const LaunchConfig *config, const MPIVersion *mpi)
{
    const bool express = config->expressLaunchMode();
    if (mpi && mpi->hasExperimentalProcTableSupport())
        return express ? static_cast<LaunchHandler *>(new ExpressMpiRunLaunchHandler(context))
                       : new MpiRunLaunchHandler(context);
    if (!mpi || !mpi->usesDirectLaunch())
        return new MpiRunLaunchHandler(context);
    if (!mpi->launcherIsScript() && !config->mpirunIsScript())
        return new DebugMpiRunLaunchHandler(context);
    return express ? static_cast<LaunchHandler *>(new ExpressMpiRunLaunchHandler(context))
                   : new MpiRunLaunchHandler(context);
}

} // namespace

// The first rule that matches chooses: dry run, manual start, attach, job
// queue, then the launcher's kind.
LaunchHandler *DefaultLaunchHandlerFactory::create(LaunchContextImpl *context)
{
    const LaunchConfig *config = context ? context->config() : nullptr;
    if (!config)
        return nullptr;
    const MPIVersion *mpi = context->mpiVersion();
    if (config->dryRun())
        return new DryRunLaunchHandler(context);
    if (config->externalLaunchMode() || config->manualLaunchModeEnabled())
        return new ManualLaunchHandler(context);
    if (config->attachModeEnabled())
        return createAttachHandler(context, config, mpi);
    if (config->queueUsed() && !config->coreModeEnabled())
        return new QueueLaunchHandler(context);
    return createLauncherHandler(context, config, mpi);
}

} // namespace internal
} // namespace launch

#include "moc_launchhandler.cpp"
