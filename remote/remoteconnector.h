#pragma once

// The transport under a RemotePortal. A connector owns or shares the
// MessagePipe that carries the portal's messages, routes incoming messages
// by receiver id, recognises the daemon's "hand shake" and "disconnected"
// messages, and knows how to start and end its transport.

#include "portal/clientmessage.h"

#include <QObject>
#include <QString>
#include <QStringList>

class MessagePipe;
class RemotePortalLink;
class Terminal;

class RemoteConnector : public QObject
{
    Q_OBJECT

public:
    explicit RemoteConnector(QObject *parent = nullptr);
    ~RemoteConnector() override;

    // 1 for a connector that owns its pipe; tunnels count up along their chain.
    virtual int receiverId() const;
    virtual QStringList connectionArguments() const = 0;
    virtual QString hostName(bool full) const = 0;
    // The login terminal of the transport; none by default.
    virtual Terminal *terminal() const;
    virtual bool start(bool synchronous) = 0;
    virtual void close() = 0;

    MessagePipe *pipe() const { return m_pipe; }
    // The reason from a "disconnected" message, else the pipe stream's own.
    QString closeReason() const;
    // The Qt parent as a remote portal (its link to the connector), or null.
    RemotePortalLink *parentPortal() const;

    // Sends the message stamped with receiverId and waits up to timeoutMs
    // (-1: no limit) for the answer, put in reply. Nothing is sent while the
    // parent portal is not connected; reply is then the empty message.
    void sendSync(ClientMessage &reply, const ClientMessage &message, int timeoutMs = -1);

signals:
    void message(ClientMessage msg);
    void handshake(ClientMessage msg);
    void disconnected();

public slots:
    void messageReady(ClientMessage msg);

protected:
    // Uses the existing pipe (shared, not owned), or creates an own pipe,
    // traced to the REMOTE_DEBUG_LOG file when there is one.
    void setUpPipe(MessagePipe *existing = nullptr);
    void setCloseReason(const QString &reason) { m_closeReason = reason; }

private:
    MessagePipe *m_pipe = nullptr;
    QString m_closeReason;
};
