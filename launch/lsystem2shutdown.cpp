// The launch side's half of a session's shutdown, in numbered steps.

#include "launch/lsystem2impl.h"

#include "common/envswitches.h"
#include "launch/debuggerstarter.h"
#include "launch/launchcontextimpl.h"
#include "launch/launchhandler.h"
#include "launch/mpiversion.h"
#include "launch/sessiondetails.h"
#include "launch/shutdownprocesskiller.h"
#include "launch/streambridges.h"
#include "libs/util/qprocessgroupprocess.h"
#include "protocol/stream/processxmlstream.h"

#include <QFile>
#include <QMetaObject>

#include <climits>

namespace launch {
namespace internal {

namespace {

void shutdownDebug(const char *text)
{
    if (debugEnabled(envSwitchName("DEBUG_SHUTDOWN")))
        qDebug("%s", text);
}

} // namespace

// The second step sees the members as the first one left them, so CreateKiller can be paired with
// a step that needs the killer.
void LSystem2Impl::shutdown2(ShutdownStep::Enum step1, ShutdownStep::Enum step2)
{
    shutdown(step1);
    shutdown(step2);
}

// Runs a single step; the caller chooses the order. A step that hands processes to the killer does
// nothing if CreateKiller has not run before it, and a part of the session that was not set up is
// skipped by its null test.
void LSystem2Impl::shutdown(ShutdownStep::Enum step)
{
    launchDebug("LSystem2Impl::shutdown(): step %d", int(step));
    ShutdownProcessKiller *killer = m_shutdownKiller;
    switch (step) {
    case ShutdownStep::DisconnectTreeServer:
        // Cuts the connections from the process to this object, so a tree server that is ended on
        // purpose is no longer reported through internalTreeServerFinished().
        if (m_treeServerProcess)
            disconnect(m_treeServerProcess, nullptr, this, nullptr);
        break;
    case ShutdownStep::RemoveTopologyFile:
        removeTopologyFile();
        break;
    case ShutdownStep::CreateKiller:
        m_shutdownKiller = new ShutdownProcessKiller(this);
        ShutdownProcessKiller::connectToLaunchContext(m_shutdownKiller, context());
        break;
    case ShutdownStep::AddTreeServer:
        // NotRunning covers a process that never started as well as one that has ended, so neither
        // is handed over.
        if (killer && m_treeServerProcess && m_treeServerProcess->state() != QProcess::NotRunning)
            killer->addProcessWithTree(m_treeServerProcess, INT_MAX);
        break;
    case ShutdownStep::CleanSessionDirectories:
        if (sessionDirectories())
            sessionDirectories()->cleanup();
        break;
    case ShutdownStep::HandlerPreShutdown:
        if (killer && launchHandler()) {
            launchHandler()->preShutdown(killer);
            launchHandler()->resetRestartFiles();
        }
        break;
    case ShutdownStep::StarterShutdown:
        if (killer && m_debuggerStarter)
            m_debuggerStarter->preShutdown(killer);
        break;
    case ShutdownStep::DeleteBridges:
        m_outputBridge.reset();
        m_inputBridge.reset();
        break;
    case ShutdownStep::MpiShutdown:
        if (killer && mpiVersion())
            mpiVersion()->addShutdownProcesses(killer);
        break;
    case ShutdownStep::HandlerPostShutdown:
        if (killer && launchHandler())
            launchHandler()->postShutdown(killer);
        break;
    case ShutdownStep::RunKiller:
        if (killer)
            runKiller();
        break;
    case ShutdownStep::RunKillerWithTimeout:
        if (killer) {
            // The limit has to be set first, because runKiller() may start the killer straight
            // away.
            killer->setKillTimeout(60000);
            runKiller();
        }
        break;
    case ShutdownStep::DeleteTreeServerStream:
        // A null stream needs no test here, since delete does nothing on a null pointer.
        delete m_treeServerStream.data();
        break;
    case ShutdownStep::DeleteDebuggerStarter:
        m_debuggerStarter.reset();
        break;
    }
}

// Both branches end with the killer deleted and the context notified through the event loop. The
// killer is dereferenced without a test, so callers check it for null.
void LSystem2Impl::runKiller()
{
    ShutdownProcessKiller *killer = m_shutdownKiller;
    if (killer->runningCount() > 0) {
        // The killer is the sender of this signal and still on the call stack, so it is deleted
        // later instead of at once.
        connect(killer, &ProcessKiller::allProcessesExited, killer, &QObject::deleteLater);
        // Connected before start(), so that even a killer that finishes quickly reaches the
        // context.
        if (context())
            connect(killer, &QObject::destroyed, context(), &LaunchContextImpl::shutdown3, Qt::QueuedConnection);
        shutdownDebug("LSystem2Impl::shutdown(): Starting ShutdownProcessKiller");
        killer->start();
        shutdownDebug("LSystem2Impl::shutdown(): ShutdownProcessKiller done");
    } else {
        shutdownDebug("LSystem2Impl::shutdown(): All processes already shutdown");
        // The destroyed signal is not connected on this path, so the context's notice is queued by
        // hand below.
        delete killer;
        if (context())
            QMetaObject::invokeMethod(context(), &LaunchContextImpl::emitShutdown3, Qt::QueuedConnection);
    }
}

// Answers once per marker: a successful read removes the file, so the next call returns false
// until a new marker appears.
bool LSystem2Impl::wasBackendOutOfMemory()
{
    const QString marker = outOfMemoryMarker();
    if (!QFile::exists(marker))
        return false;
    QFile::remove(marker);
    return true;
}

} // namespace internal
} // namespace launch
