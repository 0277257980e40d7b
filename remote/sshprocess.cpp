#include "remote/sshprocess.h"

#include "common/envswitches.h"
#include "common/hostnames.h"
#include "common/productpaths.h"
#include "common/textexpansion.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTimer>

namespace {

// One word for the far shell; the empty word stays a word.
QString farWord(const QString &word)
{
    return word.isEmpty() ? QStringLiteral("\"\"") : shellQuoteEscapeDollar(word);
}

} // namespace

SshProcess::SshProcess(const QString &host, const char *name) : HostProcess(nullptr)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setHost(host);
    m_shortcutLocal = true;
}

SshProcess::~SshProcess()
{
    if (state() != QProcess::NotRunning) {
        QProcess::kill();
        waitForFinished(30000);
    }
}

void SshProcess::setHost(const QString &host)
{
    m_host = host;
    m_isLocal = host.isEmpty() || isThisHost(host);
    const QByteArray forceRemote = envSwitchName("FORCE_REMOTE");
    if (host.isNull() && envIsSet(forceRemote)) {
        m_host = envString(forceRemote);
        m_isLocal = false;
    }
}

QString SshProcess::remoteExecProgram()
{
    return QDir(ProductPaths::instance()->libexecDirectory()).filePath(QStringLiteral("remote-exec"));
}

bool SshProcess::isUsableHostName(const QString &host)
{
    // Names, IPv4 and bracketless IPv6 addresses, with an optional user@.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_.:%@\\[\\]-]+$"));
    return !host.isEmpty() && !host.startsWith(QLatin1Char('-')) && pattern.match(host).hasMatch();
}

bool SshProcess::refuseHost()
{
    if (isUsableHostName(m_host))
        return false;
    setErrorString(tr("Invalid host name '%1'").arg(m_host));
    emit errorOccurred(QProcess::FailedToStart);
    return true;
}

void SshProcess::start(const QString &program, const QStringList &arguments, OpenMode mode)
{
    QString runProgram = program;
    QStringList runArguments = arguments;
    if (!(m_shortcutLocal && m_isLocal)) {
        runArguments.clear();
        const QByteArray extraArgs = envSwitchName("SSH_EXTRA_ARGS");
        if (envIsSet(extraArgs))
            runArguments << envString(extraArgs);
        runArguments << QStringLiteral("--") << m_host << farWord(program);
        for (const QString &argument : arguments)
            runArguments << farWord(argument);
        runProgram = remoteExecProgram();
    }
    m_commandLine = QStringList(runProgram) + runArguments;
    if (!(m_shortcutLocal && m_isLocal) && refuseHost())
        return;
    applyTargetDisplayEnvironment();
    QProcess::start(runProgram, runArguments, mode);
}

void SshProcess::start(const QString &command, OpenMode mode)
{
    QString text = command;
    const bool remote = !(m_shortcutLocal && m_isLocal);
    if (remote)
        text = QLatin1Char('"') + remoteExecProgram() + QLatin1String("\" -- ") + m_host + QLatin1Char(' ') + command;
    m_commandLine = QStringList(text);
    if (remote && refuseHost())
        return;
    QStringList parts = QProcess::splitCommand(text);
    if (parts.isEmpty()) {
        setErrorString(tr("No program to start"));
        emit errorOccurred(QProcess::FailedToStart);
        return;
    }
    const QString program = parts.takeFirst();
    applyTargetDisplayEnvironment();
    QProcess::start(program, parts, mode);
}

void SshProcess::stop()
{
    terminate();
    QTimer::singleShot(1000, this, [this] { QProcess::kill(); });
}

void SshProcess::applyTargetDisplayEnvironment()
{
    if (!qEnvironmentVariableIsSet("MORVANE_OFFLINE"))
        return;
    QProcessEnvironment environment = processEnvironment();
    if (environment.isEmpty())
        environment = QProcessEnvironment::systemEnvironment();
    const struct {
        const char *from;
        const char *to;
    } moves[] = { { "MORVANE_TARGET_DISPLAY", "DISPLAY" }, { "MORVANE_TARGET_XAUTHORITY", "XAUTHORITY" } };
    for (const auto &move : moves) {
        if (qEnvironmentVariableIsSet(move.from))
            environment.insert(QLatin1String(move.to), qEnvironmentVariable(move.from));
        else
            environment.remove(QLatin1String(move.to));
    }
    setProcessEnvironment(environment);
}

#include "moc_sshprocess.cpp"
