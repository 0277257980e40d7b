#include "launch/debuggerstarter.h"

#include "common/envswitches.h"
#include "common/hostnames.h"
#include "launch/launchcontextimpl.h"
#include "launch/remotedebuggerprocess.h"
#include "launch/sessioncookie.h"
#include "launch/sessiondetails.h"
#include "launch/shutdownprocesskiller.h"
#include "launch/values/launchconfig.h"
#include "protocol/exceptionbase.h"

#include <QHostAddress>

#include <climits>

namespace launch {
namespace internal {

namespace {

bool starterHostIsLoopback(const QString &host)
{
    if (host.startsWith(QLatin1String("127.42.42.")))
        return false;
    if (host == QLatin1String("localhost") || host.startsWith(QLatin1String("127."))
        || host.startsWith(QLatin1String("::ffff:127.")) || host == QLatin1String("::1"))
        return true;
    const QList<QHostAddress> addresses = resolveAddresses(host);
    return !addresses.isEmpty() && isLoopbackAddress(addresses.first());
}

} // namespace

TwoWaveDebuggerStarter::TwoWaveDebuggerStarter(LaunchContextImpl *context, const AttachList &attachList,
                                               const QSet<QString> &hostsWithDebuggers,
                                               const QStringList &debuggerArguments)
    : DebuggerStarter(context, debuggerArguments), m_attachList(attachList), m_hostsWithDebuggers(hostsWithDebuggers)
{
    launchDebug("TwoWaveDebuggerStarter::TwoWaveDebuggerStarter()");
    if (config() && config()->nodeMap().isEmpty()) {
        HostInfoMap hosts;
        for (const ProcTableEntry &entry : qAsConst(m_attachList))
            hosts.insert(entry.host(), true);
        if (!hosts.isEmpty() && context)
            context->emitHostMapAvailable(hosts);
    }
}

TwoWaveDebuggerStarter::~TwoWaveDebuggerStarter()
{
    launchDebug("TwoWaveDebuggerStarter::~TwoWaveDebuggerStarter()");
    // A debugger killed by its own destructor reports no exit.
    for (const auto &process : m_processes)
        disconnect(process.get(), nullptr, this, nullptr);
    m_processes.clear();
    m_hostsWithDebuggers.clear();
    m_remoteExecTest.reset();
}

QList<RemoteDebuggerProcess *> TwoWaveDebuggerStarter::debuggerProcesses() const
{
    QList<RemoteDebuggerProcess *> list;
    for (const auto &process : m_processes)
        list.append(process.get());
    return list;
}

void TwoWaveDebuggerStarter::start()
{
    launchDebug("TwoWaveDebuggerStarter::start()");
    if (m_attachList.isEmpty())
        return;
    if (context())
        context()->emitSetAttachList(m_attachList, false);
    if (needsRemoteExecTest())
        runRemoteExecTest();
    else
        startFirstWave();
}

bool TwoWaveDebuggerStarter::needsRemoteExecTest()
{
    const QStringList localNames = localHostAliases();
    for (const ProcTableEntry &entry : qAsConst(m_attachList)) {
        const QString host = entry.host();
        if (m_hostsWithDebuggers.contains(host) || starterHostIsLoopback(host))
            continue;
        for (const QString &name : localNames) {
            if (name == host && !starterHostIsLoopback(name))
                return true;
        }
    }
    return false;
}

void TwoWaveDebuggerStarter::runRemoteExecTest()
{
    m_remoteExecTest.reset(new RemoteExecTest(context(), m_attachList.last().host(), false));
    connect(m_remoteExecTest.get(), &RemoteExecTest::success, this, &TwoWaveDebuggerStarter::startFirstWave);
    connect(m_remoteExecTest.get(), &RemoteExecTest::failure, this, &TwoWaveDebuggerStarter::remoteExecTestFailed);
    m_remoteExecTest->start();
}

void TwoWaveDebuggerStarter::startFirstWave()
{
    const bool everyEntry = envSwitchEnabled("DEBUGGER_PROFILE") || envSwitchEnabled("DEBUGGER_STRACE")
        || envSwitchEnabled("DEBUGGER_MEMCHECK");
    try {
        startDebuggers(everyEntry);
    } catch (ExceptionBase *exception) {
        reportException(exception);
    }
}

void TwoWaveDebuggerStarter::startDebuggers(bool everyEntry)
{
    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
    qRegisterMetaType<QProcess::ProcessError>("QProcess::ProcessError");
    for (const ProcTableEntry &entry : qAsConst(m_attachList)) {
        const QString host = entry.host();
        if (!everyEntry) {
            if (m_hostsWithDebuggers.contains(host))
                continue;
            bool known = false;
            for (const QHostAddress &address : entry.addresses())
                known = known || m_hostsWithDebuggers.contains(address.toString());
            if (known)
                continue;
        }
        m_hostsWithDebuggers.insert(host);
        for (const QHostAddress &address : entry.addresses())
            m_hostsWithDebuggers.insert(address.toString());
        auto process = std::make_unique<RemoteDebuggerProcess>(context(), host, m_debuggerArguments);
        connect(process.get(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
                &TwoWaveDebuggerStarter::finished);
        connect(process.get(), &QProcess::errorOccurred, this, &TwoWaveDebuggerStarter::error);
        RemoteDebuggerProcess *started = process.get();
        m_processes.push_back(std::move(process));
        // The host name is checked (host-name characters, no leading "-")
        // and every word quoted for the far shell by the SSH process.
        started->start();
    }
}

void TwoWaveDebuggerStarter::finished(int exitCode, QProcess::ExitStatus exitStatus)
{
    auto *process = qobject_cast<RemoteDebuggerProcess *>(sender());
    if (!process)
        return;
    const int outer = (exitStatus == QProcess::CrashExit || exitCode != 0) ? 5803 : 5802;
    QString out = QString::fromLocal8Bit(process->readAllStandardOutput());
    QString err = process->gatheredStderr() + QString::fromLocal8Bit(process->readAllStandardError());
    if (!out.isEmpty())
        out = out.trimmed();
    if (!err.isEmpty())
        err = err.trimmed();
    if (!out.isEmpty() && !err.isEmpty())
        out += QLatin1Char('\n');
    QString message;
    if (exitCode == 127) {
        message = err;
    } else if (err.contains(QLatin1String("line 1: syntax error"))) {
        message = tr("No %1 found for the target architecture.\nSee the user guide for instructions on installing %2 "
                     "on heterogeneous systems.")
                      .arg(QStringLiteral("Tavik Corveth"), QStringLiteral("corveth-backend"));
    } else {
        // The command line as shown to the user never carries the cookie.
        const QString cookie = sessionDirectories() ? sessionDirectories()->cookie() : QString();
        const QString commandLine = maskSessionCookie(process->commandLine().join(QLatin1Char(' ')), cookie);
        message = tr("The command that exited unexpectedly was\n\"%1\"\nThe error code was: %2\nError messages: \"%3\"")
                      .arg(commandLine)
                      .arg(exitCode)
                      .arg(out + err)
                      .trimmed();
    }
    reportException(new ExceptionBase(5041, message), outer);
}

void TwoWaveDebuggerStarter::error(QProcess::ProcessError processError)
{
    if (processError != QProcess::FailedToStart)
        return;
    auto *process = qobject_cast<RemoteDebuggerProcess *>(sender());
    reportException(new ExceptionBase(5021, tr("Couldn't start %1 on host %2.")
                                                .arg(QStringLiteral("corveth-backend"),
                                                     process ? process->hostName() : QString())));
}

void TwoWaveDebuggerStarter::remoteExecTestFailed()
{
    reportException(new ExceptionBase(5027, tr("Auto-configure failed")));
    if (context() && !m_attachList.isEmpty())
        context()->emitAttachFailed(m_attachList.last().host());
}

void TwoWaveDebuggerStarter::preShutdown(ShutdownProcessKiller *killer)
{
    launchDebug("TwoWaveDebuggerStarter::preShutdown()");
    for (const auto &process : m_processes) {
        if (process->state() == QProcess::NotRunning)
            continue;
        disconnect(process.get(), nullptr, this, nullptr);
        if (killer)
            killer->addProcessWithTree(process.get(), INT_MAX);
    }
}

void TwoWaveDebuggerStarter::warnIfDebuggersRunning()
{
    for (const auto &process : m_processes) {
        if (process->state() != QProcess::NotRunning) {
            if (!m_warned)
                qWarning("One or more remote debuggers are still running. These will be terminated.");
            m_warned = true;
            return;
        }
    }
}

} // namespace internal
} // namespace launch

#include "moc_debuggerstarter.cpp"
