#include "launch/launchhandler.h"

#include "launch/debuggerstarter.h"
#include "launch/launchcontextimpl.h"
#include "launch/mpiversion.h"

#include <QFile>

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

LaunchHandlerFactory::~LaunchHandlerFactory() = default;

DefaultLaunchHandlerFactory *DefaultLaunchHandlerFactory::instance()
{
    static DefaultLaunchHandlerFactory factory;
    return &factory;
}

LaunchHandler *DefaultLaunchHandlerFactory::create(LaunchContextImpl *context)
{
    if (!context || !context->config())
        return nullptr;
    qWarning("No launch handler for this kind of launch is available in this build.");
    return nullptr;
}

} // namespace internal
} // namespace launch

#include "moc_launchhandler.cpp"
