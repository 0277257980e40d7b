#pragma once

// The transport of a remote portal session that reaches the suite's
// installation on a remote host through the SSH client. It runs the
// installation's remote-exec script in a terminal process so that the client
// logs in to the host (directly or through gateway hosts) and starts the
// remote daemon from the installation's libexec directory there; the daemon's
// standard input and output then carry the framed message stream.
//
// Everything the client prints before the first framed message, and all it
// writes to its standard error, goes to the connection's Terminal, which the
// login prompt pane shows; what the user types there reaches the client's
// standard input. Failures of the script process become user messages handed
// to the parent portal with a priority (2: process error, 3: process end).
//
// The remote-exec script is libexec/remote-exec of this installation, or the
// program named by the REMOTE_EXEC_SCRIPT switch (KYR_, ORQ_, MORVANE_) when
// that is set and not empty.

#include "remote/remoteconnector.h"

#include <QProcess>
#include <QString>
#include <QStringList>

class QProcessXmlStream;
class Terminal;
class TerminalSshProcess;

namespace RemoteParams {

// One SSH connection as configured.
struct Ssh
{
    // One host or several in connection order, separated by commas and/or
    // blanks; each may end in ":" and a port.
    QString hostString;
    // The suite's installation on the last host.
    QString installDirectory;
    // Local private-key file; empty for none.
    QString privateKeyPath;
    // A script on the remote host handed to the daemon; empty for none.
    QString remoteScript;
    // Arguments put first on the client's command line.
    QStringList extraSshArguments;
};

} // namespace RemoteParams

class SshConnector : public RemoteConnector
{
    Q_OBJECT

public:
    SshConnector(const RemoteParams::Ssh &params, QObject *parent);
    SshConnector(const QString &hostString, const QString &installDirectory, const QString &privateKeyPath,
                 const QString &remoteScript, const QStringList &extraSshArguments, QObject *parent);
    ~SshConnector() override;

    // "ssh", host string, installation directory, key, remote script.
    QStringList connectionArguments() const override;
    // The host string as configured (full is ignored).
    QString hostName(bool full) const override;
    Terminal *terminal() const override;
    // Starts the remote-exec script with a new stream bound to the pipe.
    // Synchronous: waits up to 30000 ms for the script to start and says
    // whether it did; asynchronous: false at once.
    bool start(bool synchronous) override;
    // Closes the pipe's stream, waits up to 2500 ms for the script to end,
    // then kills it and waits up to 30000 ms more.
    void close() override;

    void setProxyThroughLogin(bool on) { m_proxyThroughLogin = on; }
    bool proxyThroughLogin() const { return m_proxyThroughLogin; }

    // "<installation directory>/libexec/kyr-remoted".
    QString daemonPath() const;
    // The daemon's arguments as it receives them: "-s" and the remote script
    // when there is one; then "-e" and the forwarded environment, when any:
    // MORVANE_REMOTED_<NAME>=value as NAME=value and MORVANE_NO_TIMEOUT
    // under its own name, in environment order, each entry shell-quoted
    // (common/textexpansion.h) and the entries joined with single blanks.
    // The words are quoted for the far shells when the script is started.
    QStringList daemonArguments() const;

    // The hops of a host string: split at "( *, *| +)", empty parts skipped,
    // each part trimmed.
    static QStringList splitHostString(const QString &hostString);
    // The remote-exec script to run, see above.
    static QString remoteExecScript();

    TerminalSshProcess *process() const { return m_process; }
    const RemoteParams::Ssh &params() const { return m_params; }

public slots:
    void forwardStderrToTerminal();
    void onProcessError(QProcess::ProcessError error);
    void onProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);

private:
    void queueFailure(const QString &text, int priority);

    RemoteParams::Ssh m_params;
    TerminalSshProcess *m_process = nullptr;
    QProcessXmlStream *m_stream = nullptr;
    bool m_proxyThroughLogin = false;
    // Set while close() ends the script: that end is not a failure.
    bool m_closing = false;
};
