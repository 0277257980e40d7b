#include "remote/frontendlocalportal.h"

#include "launch/values/reverseconnectrequest.h"
#include "portal/portalmessages.h"
#include "remote/remoteportal.h"
#include "remote/remoteproxyprocess.h"
#include "remote/tcpserverconnector.h"

FrontendLocalPortal::FrontendLocalPortal(QObject *parent)
    : LocalPortal(parent)
{
}

bool FrontendLocalPortal::install()
{
    auto *portal = new FrontendLocalPortal;
    if (Portal::setLocalPortal(portal))
        return true;
    delete portal;
    return false;
}

Portal *FrontendLocalPortal::createTunnelPortal(const ReverseConnectRequest &request)
{
    return new RemotePortal(new TcpServerConnector(request.connection()));
}

int FrontendLocalPortal::createObject(const QString &className, PortalObject *obj)
{
    const int id = LocalPortal::createObject(className, obj);
    if (obj)
        registerProxy(obj, id);
    return id;
}

void FrontendLocalPortal::destroyObject(int id)
{
    unregisterProxy(id);
    LocalPortal::destroyObject(id);
}

void FrontendLocalPortal::objectEmit(const QByteArray &data)
{
    deliverObjectSignal(data);
    LocalPortal::objectEmit(data);
}

void FrontendLocalPortal::classEmit(const ClientMessage &msg)
{
    if (msg.className() == PortalMessages::remoteProxyProcess())
        RemoteProxyProcess::receiveSignal(msg);
}

#include "moc_frontendlocalportal.cpp"
