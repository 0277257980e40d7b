#pragma once

// The front end's in-process portal: a LocalPortal that also keeps the
// record of which proxy owns which object id (so that signal emissions of
// local service objects reach their proxies), opens tunnel portals that
// wait for a daemon connecting back over TCP, and hands class emissions of
// remote processes to the process proxies.

#include "portal/localportal.h"

class FrontendLocalPortal : public LocalPortal
{
    Q_OBJECT

public:
    explicit FrontendLocalPortal(QObject *parent = nullptr);

    // Creates a FrontendLocalPortal and installs it as the process-wide
    // local portal. False, and nothing installed, when a local portal
    // exists already.
    static bool install();

    // A new, unstarted RemotePortal over a TcpServerConnector built from
    // the request's connection; the caller owns it.
    Portal *createTunnelPortal(const ReverseConnectRequest &request) override;

public slots:
    // LocalPortal's id (or its negative code), with the proxy recorded
    // under it.
    int createObject(const QString &className, PortalObject *obj) override;
    void destroyObject(int id) override;
    // Delivers to the recorded proxy, then announces objectEmitReady.
    void objectEmit(const QByteArray &data) override;

public:
    // "RemoteProxyProcess" emissions go to the process proxies; others are
    // ignored. classEmitReady is not emitted.
    void classEmit(const ClientMessage &msg) override;
};
