/*
 * Ties the killing of a session's processes to the shutdown dialog; both overrides say whether
 * terminate may be used before the base class acts. The connections have to exist before start(),
 * or its signal is lost.
 */
#include "launch/shutdownprocesskiller.h"

#include "launch/launchcontextimpl.h"

namespace launch {
namespace internal {

void ShutdownProcessKiller::connectToLaunchContext(ShutdownProcessKiller *killer, LaunchContextImpl *context)
{
    if (!killer || !context)
        return;
    connect(killer, &ProcessKiller::waitTimeout, context, &LaunchContextImpl::shutdownDialogShow);
    connect(killer, &ShutdownProcessKiller::enableTerminate, context,
            &LaunchContextImpl::shutdownDialogEnableTerminate);
    connect(context, &LaunchContextImpl::shutdownDialogDestroyed, killer, &QObject::deleteLater);
    // The lambda lets the default kill timeout of 2000 ms apply.
    connect(context, &LaunchContextImpl::terminateAndKill, killer, [killer] { killer->terminateAndKill(); });
}

void ShutdownProcessKiller::start()
{
    emit enableTerminate(true);
    ProcessKiller::start();
}

void ShutdownProcessKiller::terminateAndKill(int killTimeout)
{
    emit enableTerminate(false);
    ProcessKiller::terminateAndKill(killTimeout);
}

} // namespace internal
} // namespace launch

#include "moc_shutdownprocesskiller.cpp"
