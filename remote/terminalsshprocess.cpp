#include "remote/terminalsshprocess.h"

#include "common/envswitches.h"
#include "common/productpaths.h"
#include "common/textexpansion.h"
#include "remote/sshprocess.h"

#include <QDir>
#include <QTimer>

SshHop parseSshHop(const QString &text)
{
    SshHop hop;
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon < 0) {
        hop.host = text;
        return hop;
    }
    hop.host = text.left(colon);
    bool ok = false;
    const ushort port = text.mid(colon + 1).toUShort(&ok, 10);
    hop.port = ok ? port : 0;
    return hop;
}

TerminalSshProcess::TerminalSshProcess(Terminal *terminal, const QStringList &hops, const QString &privateKeyPath,
                                       const QStringList &extraSshArguments, QObject *parent)
    : TerminalProcess(terminal, parent), m_privateKeyPath(privateKeyPath), m_extraSshArguments(extraSshArguments)
{
    for (const QString &hop : hops)
        m_hops << parseSshHop(hop);
}

TerminalSshProcess::~TerminalSshProcess()
{
    if (state() != QProcess::NotRunning) {
        kill();
        waitForFinished(30000);
    }
}

void TerminalSshProcess::stop()
{
    terminate();
    QTimer::singleShot(1000, this, [this] { kill(); });
}

namespace {

// One word for a shell; the empty word stays a word.
QString quoteWord(const QString &word)
{
    return word.isEmpty() ? QStringLiteral("\"\"") : shellQuoteEscapeDollar(word);
}

// Quoted once for each of `shells` shells that read it in turn.
QString quoteForShells(QString word, int shells)
{
    for (int i = 0; i < shells; ++i)
        word = quoteWord(word);
    return word;
}

// Text inserted into a ProxyCommand: the client expands "%" tokens in it.
QString escapePercent(QString text)
{
    return text.replace(QLatin1Char('%'), QLatin1String("%%"));
}

struct ClientWords
{
    QStringList options;
    // How many far shells read the words that follow the options.
    int farShells = 0;
};

ClientWords buildClientWords(const TerminalSshProcess *process, bool proxyThroughLogin)
{
    ClientWords words;
    QStringList &result = words.options;
    const QStringList extra = process->extraSshArguments();
    const QList<SshHop> &hops = process->hops();
    result << extra;

    const bool proxying = hops.size() >= 2 && !envIsEnabled(envSwitchName("NO_SSH_PROXYCOMMAND")) && proxyThroughLogin;

    QStringList keyArguments;
    QString keyText;
    if (!process->privateKeyPath().isEmpty()) {
        keyArguments << QStringLiteral("-i") << process->privateKeyPath();
        keyText = joinArguments(keyArguments, true);
    }

    for (int i = 0; i < hops.size(); ++i) {
        const SshHop &hop = hops.at(i);
        if (i == 0 && proxying) {
            QString target;
            if (hop.port != 0)
                target = QStringLiteral("-p ") + QString::number(hop.port);
            target += QStringLiteral(" -- ") + quoteWord(hop.host);
            const QByteArray netcatSwitch = envSwitchName("REMOTE_NETCAT_ARGS");
            const QString netcatArguments =
                envIsSet(netcatSwitch) ? envString(netcatSwitch) : QStringLiteral("-q0 %h %p");
            QString command;
            if (useNetcatForMultiHop())
                command = QStringLiteral("ssh ") + escapePercent(keyText) + QLatin1Char(' ') + escapePercent(target)
                    + QStringLiteral(" nc ") + netcatArguments;
            else
                command = QStringLiteral("ssh ") + escapePercent(keyText) + QStringLiteral(" -W %h:%p ")
                    + escapePercent(target);
            result << QStringLiteral("-o") << QStringLiteral("ProxyCommand=") + command;
        } else if (i == 0 || (i == 1 && proxying)) {
            result << keyArguments;
            if (hop.port != 0)
                result << QStringLiteral("-p") << QString::number(hop.port);
            result << QStringLiteral("--") << hop.host;
            words.farShells = 1;
        } else {
            QStringList nested;
            nested << QStringLiteral("ssh") << extra;
            if (hop.port != 0)
                nested << QStringLiteral("-p") << QString::number(hop.port);
            nested << QStringLiteral("--") << hop.host;
            for (const QString &word : qAsConst(nested))
                result << quoteForShells(word, words.farShells);
            ++words.farShells;
        }
    }
    return words;
}

} // namespace

bool useNetcatForMultiHop()
{
    static const bool value = envIsEnabled(envSwitchName("USE_NETCAT_FOR_MULTI_HOP_REMOTE"));
    return value;
}

QString remoteExecScriptPath()
{
    return QDir(ProductPaths::instance()->libexecDirectory()).filePath(QStringLiteral("remote-exec"));
}

QStringList sshProxyOptions(const TerminalSshProcess *process, bool proxyThroughLogin)
{
    return buildClientWords(process, proxyThroughLogin).options;
}

QStringList remoteExecArguments(const TerminalSshProcess *process, const QString &remoteCommand,
                                const QStringList &remoteArguments, bool proxyThroughLogin)
{
    const ClientWords words = buildClientWords(process, proxyThroughLogin);
    QStringList result = words.options;
    for (const QString &word : QStringList(remoteCommand) + remoteArguments)
        result << quoteForShells(word, words.farShells);
    return result;
}

void startRemoteExecScript(TerminalSshProcess *process, const QString &remoteCommand,
                           const QStringList &remoteArguments, QIODevice::OpenMode mode, bool proxyThroughLogin)
{
    useNetcatForMultiHop();
    for (const SshHop &hop : process->hops()) {
        if (!SshProcess::isUsableHostName(hop.host)) {
            process->setErrorString(TerminalSshProcess::tr("Invalid host name '%1'").arg(hop.host));
            emit process->errorOccurred(QProcess::FailedToStart);
            return;
        }
    }
    process->startScript(remoteExecScriptPath(),
                         remoteExecArguments(process, remoteCommand, remoteArguments, proxyThroughLogin), mode);
}

#include "moc_terminalsshprocess.cpp"
