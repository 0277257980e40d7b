#pragma once

// The portal connected to a remote daemon through a RemoteConnector.
//
// Only the part the connectors rely on is declared here so far: a
// RemotePortal is a Portal, found as the connector's Qt parent, and its
// isConnected (a Portal operation) says whether requests may be sent.
// The session itself (handshake, version check, keep-alive) builds on this.

#include "portal.h"

class RemotePortal : public Portal
{
    Q_OBJECT

public:
    using Portal::Portal;
};
