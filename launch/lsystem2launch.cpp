// The start of the job through the launch handler, the bridges of the
// launcher's streams and the poll for the process-table file.

#include "launch/lsystem2impl.h"

#include "common/envswitches.h"
#include "launch/launchcontextimpl.h"
#include "launch/launchhandler.h"
#include "launch/mpiversion.h"
#include "launch/proctablereply.h"
#include "launch/sessiondetails.h"
#include "launch/streambridges.h"
#include "launch/values/launchconfig.h"
#include "protocol/exceptionbase.h"
#include "remote/sshprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

namespace launch {
namespace internal {

namespace {

bool launchSwitchOn(const char *suffix)
{
    return envIsEnabled(envSwitchName(suffix));
}

QStringList starterCommandLine(QProcess *starter)
{
    if (auto *ssh = qobject_cast<SshProcess *>(starter))
        return ssh->commandLine();
    if (!starter || starter->program().isEmpty())
        return QStringList();
    return QStringList(starter->program()) + starter->arguments();
}

} // namespace

void LSystem2Impl::launch(LaunchParams launchParams, QStringList extraTargetEnvironment)
{
    LaunchHandler *handler = launchHandler();
    if (!handler || !config())
        throw new ExceptionBase(5053, mpiVersion() ? mpiVersion()->name() : QString());
    bool started = true;
    if (!launchSwitchOn("RUN_WITHOUT_DEBUGGER")) {
        if (handler->isQuickRestartRequested()) {
            if (!handler->canQuickRestart())
                throw new ExceptionBase(5076, QStringLiteral("corveth-mpirun was killed by the queue system"));
            started = handler->releaseHold();
        } else {
            handler->resetRestartFiles();
            started = handler->startExecution(launchParams, config()->mpiArguments(2), config()->arguments(),
                                              extraTargetEnvironment, config()->application(),
                                              getKyrDebuggerArguments());
        }
    }
    if (hasExperimentalProctableSupport())
        startProctablePolling();
    QProcess *starter = handler->launcherProcess();
    if (!started)
        throwLaunchFailure(starter);
    if (starter)
        makeBridges(starter);
}

void LSystem2Impl::makeBridges(QProcess *starter)
{
    const bool queueLaunch = config()->isQueueSubmission();
    if ((!queueLaunch && !launchSwitchOn("IGNORE_MPI_OUTPUT")) || (queueLaunch && launchSwitchOn("KEEP_MPI_OUTPUT")))
        m_outputBridge.reset(new OutputBridge(context(), starter, -1));
    const bool forward = launchSwitchOn("ALWAYS_FORWARD_STDIN")
        || (config()->forwardStdin() && !launchSwitchOn("NEVER_FORWARD_STDIN"));
    if (forward && ::fcntl(STDIN_FILENO, F_GETFD) != -1)
        m_inputBridge.reset(new InputBridge(starter));
}

void LSystem2Impl::throwLaunchFailure(QProcess *starter)
{
    const QStringList commandLine = starterCommandLine(starter);
    if (!commandLine.isEmpty()) {
        if (commandLine.first().endsWith(QLatin1String("corveth-backend")))
            throw new ExceptionBase(5011, tr("Could not find %1.").arg(QStringLiteral("corveth-backend")));
        throw new ExceptionBase(5010, commandLine.first());
    }
    throw new ExceptionBase(5053, mpiVersion() ? mpiVersion()->name() : QString());
}

void LSystem2Impl::startProctablePolling()
{
    if (m_proctableTimer)
        return;
    m_proctableTimer = new QTimer(this);
    m_proctableTimer->setInterval(1000);
    connect(m_proctableTimer, &QTimer::timeout, this, &LSystem2Impl::pollProctable);
    m_proctableTimer->start();
}

void LSystem2Impl::pollProctable()
{
    if (!sessionDirectories())
        return;
    const QString path = sessionDirectories()->procTableFile();
    // A fresh listing, so that a file written on another host of a shared
    // file system is seen.
    QDir(QFileInfo(path).absolutePath()).refresh();
    if (!QFileInfo(path).exists())
        return;
    if (m_proctableTimer) {
        m_proctableTimer->stop();
        m_proctableTimer->deleteLater();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reportException(new ExceptionBase(
            9015, QString::asprintf("could not read: %s", QFile::encodeName(path).constData())));
        return;
    }
    QTextStream stream(&file);
    emit receiveMessage(procTableReply(stream)->toString());
}

QString LSystem2Impl::getMpiRunProcessCommandName()
{
    QProcess *starter = launchHandler() ? launchHandler()->launcherProcess() : nullptr;
    const QStringList commandLine = starterCommandLine(starter);
    if (!starter || starter->state() != QProcess::Running || commandLine.isEmpty())
        return QString();
    QString name = QFileInfo(commandLine.first()).fileName();
    if (name == QLatin1String("findarch") && commandLine.size() > 1)
        name = QFileInfo(commandLine.at(1)).fileName();
    if (name == QLatin1String("corveth-backend"))
        name = QFileInfo(context()->debugStarterProcess() ? mpiVersion()->mpirunCommand(config())
                                                          : config()->application())
                   .fileName();
    return name;
}

} // namespace internal
} // namespace launch
