#pragma once

// The SSH client that carries a remote portal connection, started through the
// installation's remote-exec script in the connection's terminal, directly
// or through gateway hosts.
//
// The script gets an argument vector for OpenSSH's client: the extra SSH
// arguments, then the options and the first host reached from this machine
// ("-i KEY", "-p PORT", "--", HOST), then for every further host a nested
// "ssh" command run on the host before it, then the remote command and its
// arguments. With proxying through the login node the first host is reached
// through a ProxyCommand ("ssh ... -W %h:%p" or netcat) so that the local key
// serves both hosts.
//
// Every word after the first host is read by the far shells on the way, so
// it is quoted (common/textexpansion.h) once for each shell that reads it;
// the proxy command is read by a local shell and its words are quoted as
// well, with "%" doubled for the SSH client's own token expansion. Host names
// must pass SshProcess::isUsableHostName; the script is not started when one
// does not.

#include "libs/util-gui/terminal.h"

#include <QList>
#include <QString>
#include <QStringList>

struct SshHop
{
    QString host;
    // 0: no port given.
    quint16 port = 0;

    bool operator==(const SshHop &other) const { return host == other.host && port == other.port; }
};

// "host" or "host:port", split at the last ":"; a port that is not an
// unsigned 16-bit decimal number reads as 0. A "user@" prefix stays in host.
SshHop parseSshHop(const QString &text);

class TerminalSshProcess : public TerminalProcess
{
    Q_OBJECT

public:
    TerminalSshProcess(Terminal *terminal, const QStringList &hops, const QString &privateKeyPath,
                       const QStringList &extraSshArguments, QObject *parent = nullptr);
    // Kills a running client and waits up to 30000 ms for it.
    ~TerminalSshProcess() override;

    const QList<SshHop> &hops() const { return m_hops; }
    QString privateKeyPath() const { return m_privateKeyPath; }
    QStringList extraSshArguments() const { return m_extraSshArguments; }

public slots:
    // Terminates now and kills 1000 ms later.
    void stop();

private:
    friend void startRemoteExecScript(TerminalSshProcess *, const QString &, const QStringList &, QIODevice::OpenMode,
                                      bool);

    QList<SshHop> m_hops;
    QString m_privateKeyPath;
    QStringList m_extraSshArguments;
};

// The client's options up to (and including) the last host, see above.
// Proxying needs two hops or more, proxyThroughLogin, and the switch
// NO_SSH_PROXYCOMMAND not enabled (read at every call).
QStringList sshProxyOptions(const TerminalSshProcess *process, bool proxyThroughLogin);

// sshProxyOptions(), then the remote command and its arguments, each quoted
// once for every far shell that reads it. The remote command and arguments
// are plain words: they reach the remote program exactly as given.
QStringList remoteExecArguments(const TerminalSshProcess *process, const QString &remoteCommand,
                                const QStringList &remoteArguments, bool proxyThroughLogin);

// Starts libexec/remote-exec with remoteExecArguments(). A host that is not
// usable is refused: the process reports FailedToStart with "Invalid host
// name '%1'" and nothing is started.
void startRemoteExecScript(TerminalSshProcess *process, const QString &remoteCommand,
                           const QStringList &remoteArguments, QIODevice::OpenMode mode, bool proxyThroughLogin);

// The switch USE_NETCAT_FOR_MULTI_HOP_REMOTE, read once in the life of the
// process (on first use) and kept.
bool useNetcatForMultiHop();

// The path of the remote-exec script in the local libexec directory.
QString remoteExecScriptPath();
