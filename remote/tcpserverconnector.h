#pragma once

// Listens on this machine for a daemon that connects back over TCP. The
// host daemon announces the listening port through the request file; the
// accepted client's stream becomes the pipe's stream and the daemon's
// "hand shake" arrives on it.

#include "launch/values/connectiontarget.h"
#include "launch/values/reverseconnectrequest.h"
#include "portal/hostdaemon.h"
#include "remote/remoteconnector.h"

class QIODeviceXmlStream;

class TcpServerConnector : public RemoteConnector
{
    Q_OBJECT

public:
    explicit TcpServerConnector(const RemoteParams::PreTcp &params, QObject *parent = nullptr);

    QStringList connectionArguments() const override;
    QString hostName(bool full) const override;
    // Listens and announces the target; always false. When the host daemon
    // cannot listen or announce itself, its message becomes the close
    // reason and disconnected is emitted.
    bool start(bool synchronous) override;
    void close() override;

    const ConnectionTarget &target() const { return m_target; }
    HostDaemon *hostDaemon() { return &m_daemon; }

private slots:
    void onStreamReady(QIODeviceXmlStream *stream);
    void onDaemonFailed(const QString &message);

private:
    HostDaemon m_daemon;
    RemoteParams::PreTcp m_params;
    ConnectionTarget m_target;
};
