#pragma once

// Reaches a second daemon through the pipe of an existing connection: the
// first daemon forwards the traffic, which travels on the shared pipe under
// the tunnel's receiver id.

#include "launch/values/connectiontarget.h"
#include "launch/values/reverseconnectrequest.h"
#include "remote/remoteconnector.h"

class TunnelConnector : public RemoteConnector
{
    Q_OBJECT

public:
    // No Qt parent: the portal that receives the connector becomes its parent.
    TunnelConnector(const RemoteParams::PreTcp &params, RemoteConnector *parentConnector);

    int receiverId() const override;
    QStringList connectionArguments() const override;
    QString hostName(bool full) const override;
    // Asks the parent's daemon to forward ("forward"); always false.
    bool start(bool synchronous) override;
    // Sends "force-forward-reset" through the parent connector.
    void close() override;

    const ConnectionTarget &target() const { return m_target; }
    RemoteConnector *parentConnector() const { return m_parent; }

private:
    RemoteParams::PreTcp m_params;
    ConnectionTarget m_target;
    RemoteConnector *m_parent;
};
