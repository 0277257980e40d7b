#include "remote/remoteportallink.h"

#include "portal/portal.h"

RemotePortalLink *RemotePortalLink::of(QObject *object)
{
    return dynamic_cast<RemotePortalLink *>(object);
}

RemotePortalLink *RemotePortalLink::current()
{
    return of(Portal::instance());
}
