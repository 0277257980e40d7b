#pragma once

// What the pieces of a remote connection (its connectors and its far
// processes) ask of the remote portal that owns them: the state of the
// connection, the synchronous request, and the report of a failed
// connection. RemotePortal implements it. The pieces know the portal only
// through this, so that the portal can make them without a circle of
// includes.

#include "portal/clientmessage.h"

#include <QString>

class Portal;
class QObject;

class RemotePortalLink
{
public:
    virtual bool isConnected() = 0;
    virtual bool isConnectionLost() = 0;
    // True once the portal's destruction has begun.
    virtual bool isClosing() const = 0;
    virtual ClientMessage sendSync(const ClientMessage &msg, bool *timeout = nullptr, int timeoutMs = -1) = 0;
    virtual void queueConnectionFailedError(const QString &text, int priority) = 0;
    // The portal itself, for its signals and to see when it is gone.
    virtual Portal *linkedPortal() = 0;

    // The link of the object when it is a remote portal, else null.
    static RemotePortalLink *of(QObject *object);
    // The link of the process-wide portal when that is a remote portal.
    static RemotePortalLink *current();

protected:
    ~RemotePortalLink() = default;
};
