// The system model's part of the program's shutdown, in four stages.

#include "debugger/model/vsystem2.h"

#include "common/envswitches.h"
#include "common/tasks/taskprogress.h"
#include "config/kyrconfig.h"
#include "config/launchcontext.h"
#include "debugger/model/action.h"
#include "debugger/model/actionregistry.h"
#include "debugger/model/lsystem2.h"
#include "debugger/model/modelhooks.h"
#include "debugger/model/shutdownprogress.h"
#include "debugger/model/vmaster.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "portal/portal.h"
#include "protocol/commands/command.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

void debugLine(const char *line)
{
    if (debugEnabled(envSwitchName("DEBUG_SHUTDOWN")))
        qDebug("%s", line);
}

ShutdownStep::Enum step(int number)
{
    return ShutdownStep::Enum(number);
}

} // namespace

QString VSystem2::supportInformation(const QString &hardware, const QString &os, const QString &language,
                                     const QString &lastException)
{
    QStringList lines{QString()};
    if (!hardware.isEmpty()) {
        lines << tr("Compute node hardware: %1").arg(hardware);
        lines << tr("Compute node OS: %1").arg(os);
    }
    if (!language.isEmpty())
        lines << tr("Programming Language (entry point): %1").arg(language);
    if (!lastException.isEmpty())
        lines << tr("Last exception\n%1").arg(lastException);
    lines << QString();
    return lines.join(QLatin1Char('\n'));
}

void VSystem2::shutdown(bool)
{
    debugLine("VSystem2::shutdown");
    cancelStartupTimeout();
    hideJobSubmittedDialog();
    const QString launcher = m_launchSystem->getMpiRunProcessCommandName().valueOr(QString());
    m_shutdownProgress.reset(new ShutdownProgress(m_launchContext.get(), launcher));
    emit jobShuttingDown(m_shutdownProgress.get());
    quiesce();
    shutdown0();
}

void VSystem2::shutdown0()
{
    debugLine("VSystem2::shutdown0");
    LSystem2 *launch = m_launchSystem.get();
    launch->shutdown(step(0));
    if (m_tarballProgress) {
        // The archive will not be needed any more.
        m_tarballProgress->cancel();
        m_tarballProgress.reset();
    }
    m_endedTarballProgress.reset();
    launch->shutdown2(step(1), step(2));
    m_shutdownProgress->forwardContextSignals();
    launch->shutdown2(step(3), step(4));
    launch->shutdown(step(5));
    if (m_startupHandler)
        m_startupHandler->beginShutdown();
    launch->shutdown2(step(6), step(7));
    ModelHooks::instance()->leaveCoreMode();
    if (VProcess::fromRank(0))
        launch->shutdown(step(8));
    if (launch->hasTreeServerStream().valueOr(false)) {
        debugLine("VSystem2::shutdown0: sending quit command");
        Command quit(QStringLiteral("quit"), QStringLiteral("zozaz"));
        KyrConfig *config = KyrConfig::instance();
        if (config && config->launchConfig().attachModeEnabled())
            quit.setArgument(QStringLiteral("destroy_action"), QStringLiteral("detach"));
        quit.setBroadcast(true);
        broadcastCommand(&quit);
    }
    ActionRegistry::instance().deleteAll();
    for (const QPointer<VMaster> &master : qAsConst(m_mastersByPath)) {
        if (master && !master->vprocess())
            delete master.data();
    }
    m_mastersByPath.clear();
    VProcessGroup::deleteAll();
    VProcess::deleteAllProcesses();
    VMaster::clearTables();
    if (instance() == this)
        clearInstance();
    shutdown1();
}

void VSystem2::shutdown1()
{
    debugLine("VSystem2::shutdown1");
    m_shutdownProgress->setStepsCompleted(1);
    QTimer::singleShot(500, this, &VSystem2::shutdown2);
}

void VSystem2::shutdown2()
{
    writeToLog(QStringLiteral("support_info"),
               supportInformation(m_nodeHardware, m_nodeOs, m_entryPointLanguage, m_lastExceptionText));
    debugLine("VSystem2::shutdown2");
    m_shutdownProgress->setStepsCompleted(2);
    debugLine("VSystem2::shutdown2: Starting ShutdownProcessKiller");
    if (m_startupHandler)
        m_startupHandler->beforeProcessKill();
    const bool offline = ModelHooks::instance()->isOffline();
    const bool started = m_launchSystem->shutdown2(step(9), step(offline ? 11 : 10));
    if (!started) {
        shutdown3();
        return;
    }
    if (Portal *portal = Portal::instance())
        m_connectionLostWait = connect(portal, &Portal::connectionLost, this, &VSystem2::shutdown3, Qt::QueuedConnection);
    // The launch side reports its end with the launch context's shutdown3;
    // a launch side that never does must not keep the program alive.
    m_shutdownTimer = new QTimer(this);
    m_shutdownTimer->setSingleShot(true);
    connect(m_shutdownTimer, &QTimer::timeout, this, &VSystem2::shutdownTimedOut);
    m_shutdownTimer->start(envInt(envSwitchName("SHUTDOWN_TIMEOUT"), 120000));
}

void VSystem2::shutdownTimedOut()
{
    if (m_shutdown3Done || !m_shutdownProgress)
        return;
    const QString message =
        tr("The launch side did not report the end of its shutdown within %1 seconds. Processes of the job may "
           "still be running%2; the session ends without waiting any longer.")
            .arg(m_shutdownTimer->interval() / 1000.0)
            .arg(m_shutdownProgress->launcherName().isEmpty()
                     ? QString()
                     : tr(" (started by %1)").arg(m_shutdownProgress->launcherName()));
    qWarning("%s", qPrintable(message));
    emit m_shutdownProgress->timedOut(message);
    shutdown3();
}

void VSystem2::shutdown3()
{
    if (m_shutdown3Done || !m_shutdownProgress)
        return;
    m_shutdown3Done = true;
    disconnect(m_connectionLostWait);
    if (m_shutdownTimer)
        m_shutdownTimer->stop();
    debugLine("VSystem2::shutdown3");
    m_shutdownProgress->setStepsCompleted(3);
    m_launchSystem->shutdown2(step(12), step(13));
    m_startupHandler.reset();
    copyTreeServerLog();
    // Later: the launch side's signal that ended the wait may still be on
    // its way out of the proxies.
    m_launchSystem.release()->deleteLater();
    m_launchContext.release()->deleteLater();
    m_shutdownProgress->emitDone();
    m_shutdownProgress.reset();
    debugLine("VSystem2::shutdown3: all done");
    shutdownFinished();
}

void VSystem2::copyTreeServerLog()
{
    Portal *portal = Portal::instance();
    if (m_treeServerLogName.isEmpty() || m_localLogFile.isEmpty() || !portal)
        return;
    // A log asked for in the far side's own log folder is already in place:
    // copying it onto itself and removing "the far copy" would lose it.
    if (QDir::cleanPath(m_treeServerLogName) == QDir::cleanPath(m_localLogFile))
        return;
    QByteArray bytes;
    if (portal->readBinaryFile(m_treeServerLogName, bytes) != 0)
        return;
    QFile file(m_localLogFile);
    const bool append = file.exists() && !envIsEnabled(envSwitchName("OVERWRITE_LOG"));
    const QString product = QCoreApplication::applicationName();
    const QString note = append ? tr("%1: Appending to existing log file %2").arg(product, m_localLogFile)
                                : tr("%1: Writing to log file %2").arg(product, m_localLogFile);
    if (!file.open(append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCritical("%s", qPrintable(tr("Warning: Could not write remote log file to \"%1\". See \"%2\" on the remote "
                                      "system.")
                                       .arg(m_localLogFile, m_treeServerLogName)));
        return;
    }
    qWarning("%s", qPrintable(note));
    if (file.write(bytes) == bytes.size())
        portal->removeFile(m_treeServerLogName);
}
