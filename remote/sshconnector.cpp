#include "remote/sshconnector.h"

#include "common/environmentlist.h"
#include "common/envswitches.h"
#include "common/productinfo.h"
#include "common/textexpansion.h"
#include "libs/util-gui/terminal.h"
#include "portal/messagepipe.h"
#include "protocol/stream/processxmlstream.h"
#include "remote/remoteportallink.h"
#include "remote/sshprocess.h"
#include "remote/terminalsshprocess.h"

#include <QRegularExpression>

SshConnector::SshConnector(const RemoteParams::Ssh &params, QObject *parent)
    : RemoteConnector(parent), m_params(params)
{
    auto *terminal = new Terminal;
    terminal->openManager();
    m_process = new TerminalSshProcess(terminal, splitHostString(m_params.hostString), m_params.privateKeyPath,
                                       m_params.extraSshArguments, this);
    terminal->setParent(m_process);
    connect(m_process, &QProcess::readyReadStandardError, this, &SshConnector::forwardStderrToTerminal);
    connect(m_process, &QProcess::errorOccurred, this, &SshConnector::onProcessError);
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &SshConnector::onProcessFinished);
    setUpPipe();
}

SshConnector::SshConnector(const QString &hostString, const QString &installDirectory,
                           const QString &privateKeyPath, const QString &remoteScript,
                           const QStringList &extraSshArguments, QObject *parent)
    : SshConnector(RemoteParams::Ssh{ hostString, installDirectory, privateKeyPath, remoteScript, extraSshArguments },
                   parent)
{
}

SshConnector::~SshConnector()
{
    m_closing = true;
    delete m_stream;
}

QStringList SshConnector::splitHostString(const QString &hostString)
{
    static const QRegularExpression separators(QStringLiteral("( *, *| +)"));
    QStringList hops;
    for (const QString &part : hostString.split(separators, Qt::SkipEmptyParts)) {
        const QString hop = part.trimmed();
        if (!hop.isEmpty())
            hops << hop;
    }
    return hops;
}

QString SshConnector::remoteExecScript()
{
    const QString configured = envPath(envSwitchName("REMOTE_EXEC_SCRIPT"));
    return configured.isEmpty() ? remoteExecScriptPath() : configured;
}

QStringList SshConnector::connectionArguments() const
{
    return { QStringLiteral("ssh"), m_params.hostString, m_params.installDirectory, m_params.privateKeyPath,
             m_params.remoteScript };
}

QString SshConnector::hostName(bool full) const
{
    Q_UNUSED(full);
    return m_params.hostString;
}

Terminal *SshConnector::terminal() const
{
    return m_process->terminal();
}

QString SshConnector::daemonPath() const
{
    return QStringLiteral("%1/libexec/%2")
        .arg(m_params.installDirectory, QString::fromLatin1(ProductInfo::remoteDaemonProgram));
}

QStringList SshConnector::daemonArguments() const
{
    static const QString remotedPrefix = QStringLiteral("MORVANE_REMOTED_");
    static const QString noTimeout = QStringLiteral("MORVANE_NO_TIMEOUT");
    QStringList forwarded;
    for (const QString &entry : systemEnvironment()) {
        const QPair<QString, QString> parts = environmentEntryParts(entry);
        if (parts.second.isNull())
            continue;
        if (parts.first.startsWith(remotedPrefix)) {
            const QString name = parts.first.mid(remotedPrefix.size());
            if (!name.isEmpty())
                setEnvironmentVariable(forwarded, name, parts.second, true);
        } else if (parts.first == noTimeout) {
            setEnvironmentVariable(forwarded, noTimeout, parts.second, true);
        }
    }
    QStringList quoted;
    for (const QString &entry : qAsConst(forwarded))
        quoted << shellQuoteEscapeDollar(entry);
    const QString joined = quoted.join(QLatin1Char(' '));

    QStringList arguments;
    if (!m_params.remoteScript.isEmpty())
        arguments << QStringLiteral("-s") << m_params.remoteScript;
    if (!joined.isEmpty())
        arguments << QStringLiteral("-e") << joined;
    return arguments;
}

bool SshConnector::start(bool synchronous)
{
    delete m_stream;
    m_stream = new QProcessXmlStream(QString::fromLatin1(ProductInfo::productName));
    connect(m_stream, &QIODeviceXmlStream::initialData, m_process->terminal(), &Terminal::pushBytes);
    m_stream->setProcess(m_process);
    pipe()->init(m_stream);
    m_closing = false;

    // The script named by the switch gets the same words; a refused host
    // name is left to startRemoteExecScript, which starts nothing then.
    const QString script = remoteExecScript();
    bool usable = true;
    for (const SshHop &hop : m_process->hops())
        usable = usable && SshProcess::isUsableHostName(hop.host);
    if (script == remoteExecScriptPath() || !usable)
        startRemoteExecScript(m_process, daemonPath(), daemonArguments(), QIODevice::ReadWrite,
                              m_proxyThroughLogin);
    else
        m_process->startScript(
            script, remoteExecArguments(m_process, daemonPath(), daemonArguments(), m_proxyThroughLogin),
            QIODevice::ReadWrite);
    if (synchronous)
        return m_process->waitForStarted(30000);
    return false;
}

void SshConnector::close()
{
    m_closing = true;
    pipe()->close();
    if (!m_process->waitForFinished(2500) && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(30000);
    }
}

void SshConnector::forwardStderrToTerminal()
{
    const QByteArray bytes = m_process->readAllStandardError();
    if (!bytes.isEmpty())
        m_process->terminal()->pushBytes(bytes);
}

void SshConnector::queueFailure(const QString &text, int priority)
{
    if (RemotePortalLink *portal = parentPortal())
        portal->queueConnectionFailedError(text, priority);
}

void SshConnector::onProcessError(QProcess::ProcessError error)
{
    QString text;
    switch (error) {
    case QProcess::FailedToStart:
        text = tr("Failed to start the remote connection process.");
        // Why it did not start (a refused host name, a missing script).
        if (!m_process->errorString().isEmpty())
            m_process->terminal()->pushBytes(m_process->errorString().toLocal8Bit() + '\n');
        break;
    case QProcess::Crashed:
        text = tr("Remote connection process crashed.");
        break;
    case QProcess::Timedout:
        text = tr("Remote connection process timed out.");
        break;
    case QProcess::ReadError:
        text = tr("An error occurred reading from for the remote connection process.");
        break;
    case QProcess::WriteError:
        text = tr("An error occurred writing to the remote connection process.");
        break;
    case QProcess::UnknownError:
        text = tr("An unknown error occurred in the remote connection process.");
        break;
    default:
        text = tr("An unknown error occurred in the remote connection process: %1").arg(m_process->errorString());
        break;
    }
    queueFailure(text, 2);
}

void SshConnector::onProcessFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    RemotePortalLink *portal = parentPortal();
    if (m_closing)
        return;
    if (exitStatus == QProcess::NormalExit && portal && portal->isClosing())
        return;
    QString text;
    if (exitCode == 127)
        text = tr("An installation of %1 was not found in %2.")
                   .arg(QString::fromLatin1(ProductInfo::productName), m_params.installDirectory);
    else if (exitCode == 255)
        text = tr("Could not connect using SSH to %1.").arg(m_params.hostString);
    else if (exitStatus == QProcess::CrashExit)
        text = tr("SSH client crashed.");
    else if (exitCode != 0)
        text = tr("The remote connection process exited unexpectedly with exit code %1.").arg(exitCode);
    else
        text = tr("The remote connection process exited unexpectedly.");
    queueFailure(text, 3);
}

#include "moc_sshconnector.cpp"
