#include "launch/attachlaunchhandler.h"

#include "common/envswitches.h"
#include "common/hostnames.h"
#include "common/productpaths.h"
#include "launch/launchcontextimpl.h"
#include "launch/mpiversion.h"
#include "launch/remotedebuggerprocess.h"
#include "launch/values/launchconfig.h"
#include "protocol/backendtarball.h"
#include "protocol/exceptionbase.h"
#include "remote/sshprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

namespace launch {
namespace internal {

namespace {

AttachList configuredAttachList(const LaunchConfig *config)
{
    return config ? config->attachList() : AttachList();
}

// Writes the topology file for the list and tells the front end the list.
void publishAttachList(LaunchContextImpl *context, const AttachList &list)
{
    if (!context)
        return;
    context->writeTopologyFile(list);
    context->emitSetAttachList(list, true);
}

// A temporary file named from the template in the system's temporary
// directory, kept after it is closed; its name, or an empty text.
QString createKeptTemporaryFile(const QString &nameTemplate, QTemporaryFile &file)
{
    file.setFileTemplate(QDir(QDir::tempPath()).filePath(nameTemplate));
    file.setAutoRemove(false);
    return file.open() ? file.fileName() : QString();
}

} // namespace

// --- AttachLaunchHandler ---------------------------------------------------

bool AttachLaunchHandler::startExecution(const LaunchParams &, const QStringList &, const QString &,
                                         const QStringList &, const QString &, const QStringList &)
{
    const AttachList list = configuredAttachList(config());
    if (context()) {
        context()->writeTopologyFile(list);
        context()->emitBeginDebuggerStarter(list);
    }
    return true;
}

// --- PMIxAttachLaunchHandler -----------------------------------------------

bool PMIxAttachLaunchHandler::startExecution(const LaunchParams &params, const QStringList &, const QString &,
                                             const QStringList &, const QString &, const QStringList &backendArgs)
{
    const AttachList list = configuredAttachList(config());
    if (list.isEmpty())
        return false;
    const QString address = list.first().address();
    publishAttachList(context(), list);
    SshProcess *process = createLauncherProcess(pmixHost(address));
    process->setProcessEnvironment(toProcessEnvironment(params.environment));
    const QString program = QDir(ProductPaths::instance()->libexecDirectory()).filePath(QStringLiteral("pspawnd"));
    const QStringList arguments = QStringList({ QStringLiteral("--server"), pmixServer(address),
                                                QStringLiteral("--nspace"), pmixNamespace(address),
                                                LaunchContextImpl::programPath(QString(), true) })
        + backendArgs;
    process->setProcessGroup(0);
    process->start(program, arguments, QIODevice::ReadWrite);
    return process->waitForStarted(30000);
}

// --- CtiAttachLaunchHandler ------------------------------------------------

CtiAttachLaunchHandler::~CtiAttachLaunchHandler()
{
    if (!m_temporaryFileName.isEmpty())
        QFile::remove(m_temporaryFileName);
}

QByteArray CtiAttachLaunchHandler::wrapperScript()
{
    return QByteArrayLiteral("#!/bin/sh\nexec \"$MORVANE_TOOLS_PATH/libexec/corveth-backend\" \"$@\"");
}

// The backend archive, which the launcher unpacks on the nodes and deletes.
// An archive that cannot be built fails the start: a job attached to with a
// broken archive would only fail later on every node.
bool CtiAttachLaunchHandler::addArchiveArguments(QStringList &arguments)
{
    QTemporaryFile file;
    m_temporaryFileName = createKeptTemporaryFile(QStringLiteral("morvaneXXXXXX.tar"), file);
    if (m_temporaryFileName.isEmpty())
        return false;
    arguments << m_temporaryFileName;
    file.close();
    const QString cti = LaunchContextImpl::programPath(QStringLiteral("corveth-cti"), true);
    try {
        createBackendTarball(m_temporaryFileName, false, nullptr, QStringList(cti),
                             ProductPaths::instance()->installationDirectory(), true, 1);
    } catch (const QString &message) {
        qWarning("Could not build the backend archive %s: %s", qPrintable(m_temporaryFileName),
                 qPrintable(message));
        return false;
    }
    arguments << QStringLiteral("--delete") << QStringLiteral("--exec") << QStringLiteral("libexec/corveth-backend");
    return true;
}

// A wrapper that runs the backend of the installation the nodes see.
bool CtiAttachLaunchHandler::addWrapperArguments(QStringList &arguments)
{
    QTemporaryFile file;
    m_temporaryFileName = createKeptTemporaryFile(QStringLiteral("morvane-wrapperXXXXXX"), file);
    if (m_temporaryFileName.isEmpty())
        return false;
    arguments << m_temporaryFileName;
    if (!file.setPermissions(file.permissions() | QFileDevice::ExeOwner))
        return false;
    const QByteArray script = wrapperScript();
    const bool written = file.write(script) == script.size();
    file.close();
    return written;
}

bool CtiAttachLaunchHandler::startExecution(const LaunchParams &params, const QStringList &, const QString &,
                                            const QStringList &, const QString &, const QStringList &backendArgs)
{
    const AttachList list = configuredAttachList(config());
    if (list.isEmpty())
        return false;
    publishAttachList(context(), list);
    SshProcess *process = createLauncherProcess(QStringLiteral("localhost"));
    process->setProcessEnvironment(toProcessEnvironment(params.environment));
    const QString program = LaunchContextImpl::programPath(QStringLiteral("corveth-cti"), true);
    const ProcTableEntry &first = list.first();
    const QString jobId = first.address().startsWith(QLatin1String("[pals]")) ? stripPrefix(first.address())
                                                                              : QString::number(first.port());
    QStringList arguments({ QStringLiteral("--attach"), jobId, QStringLiteral("--") });
    const bool scalableShipout = envFlag(envSwitchName("ENABLE_CTI_SCALABLE_SHIPOUT"), true);
    if (!(scalableShipout ? addArchiveArguments(arguments) : addWrapperArguments(arguments)))
        return false;
    arguments << backendArgs;
    process->setProcessGroup(0);
    process->start(program, arguments, QIODevice::ReadWrite);
    return process->waitForStarted(30000);
}

// --- DebugMpiRunAttachLaunchHandler ----------------------------------------

namespace {

// The one job id of the list (each entry's address).
QString singleAttachJobId(const AttachList &list)
{
    QSet<QString> ids;
    for (const ProcTableEntry &entry : list) {
        if (entry.address().isEmpty())
            throw new ExceptionBase(5097, QStringLiteral("attach list entry has no job id"));
        ids.insert(entry.address());
    }
    if (ids.size() > 1)
        throw new ExceptionBase(5098, QStringLiteral("Multiple job attaching is not supported"));
    return ids.isEmpty() ? QString() : *ids.constBegin();
}

} // namespace

bool DebugMpiRunAttachLaunchHandler::startExecution(const LaunchParams &params, const QStringList &, const QString &,
                                                    const QStringList &, const QString &,
                                                    const QStringList &backendArgs)
{
    AttachList list = configuredAttachList(config());
    const QString jobId = singleAttachJobId(list);
    QString host = jobId.section(QLatin1Char(':'), 0, 0);
    if (isLocalHostText(host) || isLocalHost(host))
        host = localHostName();
    bool numeric = false;
    const int launcherPid = jobId.section(QLatin1Char(':'), 1, 1).toInt(&numeric, 10);
    if (!numeric)
        throw new ExceptionBase(
            5054, tr("The attach list entry \"%1\" does not name the launcher's process id (host:pid).").arg(jobId));
    const QString launcherName = QLatin1Char('<')
        + QFileInfo(mpiVersion() ? mpiVersion()->defaultLauncher() : QString()).fileName() + QLatin1Char('>');
    list.prepend(ProcTableEntry(launcherPid, -1, launcherName, launcherName, host, QString(), -6));
    publishAttachList(context(), list);

    auto *process = new RemoteDebuggerProcess(context(), host, backendArgs);
    adoptLauncherProcess(process);
    if (context())
        context()->emitLogMsg(timedLogHeader("DebugMpiRunAttachLaunchHandler_startExecution time="),
                              LaunchContextImpl::programPath(QString(), true) + QLatin1Char(' ')
                                  + backendArgs.join(QLatin1Char(' ')));
    process->setProcessEnvironment(toProcessEnvironment(params.environment));
    process->start();
    return process->waitForStarted(30000);
}

void DebugMpiRunAttachLaunchHandler::finished(int exitCode, QProcess::ExitStatus exitStatus)
{
    QProcess *process = launcherProcess();
    const QByteArray outputBytes = process ? process->readAllStandardOutput() : QByteArray();
    const QByteArray errorBytes = process ? process->readAllStandardError() : QByteArray();
    const QString output = QString::fromLocal8Bit(outputBytes);
    const QString error = QString::fromLocal8Bit(errorBytes);
    if (context()) {
        if (!outputBytes.isEmpty())
            context()->emitReceiveOutput(QStringLiteral("queue"), QStringLiteral("output"), outputBytes, output);
        if (!errorBytes.isEmpty())
            context()->emitReceiveOutput(QStringLiteral("queue"), QStringLiteral("error"), errorBytes, error);
    }
    if ((exitStatus != QProcess::CrashExit && exitCode == 0) || isStopping())
        return;
    const QStringList commandLine = launcher() ? launcher()->commandLine() : QStringList();
    const QString both = output + (!output.isEmpty() && !error.isEmpty() ? QStringLiteral("\n") : QString()) + error;
    const QString text = tr("The command that exited unexpectedly was:\n\"%1\"\nThe error code was: %2\nOutput "
                            "(click Show Details to see full output):\n%3")
                             .arg(commandLine.join(QLatin1Char(' ')))
                             .arg(exitCode)
                             .arg(both)
                             .trimmed();
    reportException(new ExceptionBase(5059, text), 5803);
}

} // namespace internal
} // namespace launch

#include "moc_attachlaunchhandler.cpp"
