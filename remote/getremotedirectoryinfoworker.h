#pragma once

// Proxy of a far "GetRemoteDirectoryInfoWorkerImpl": asks the far side to
// list a directory on its thread pool; the listing comes back later as
// remoteDirectoryInfo.

#include <QString>

#include "portal/portalobject.h"
#include "portal/remotefileinfo.h"

class GetRemoteDirectoryInfoWorker : public PortalObject
{
    Q_OBJECT

public:
    static const char *const farClassName;

    explicit GetRemoteDirectoryInfoWorker(Portal *portal, QObject *parent = nullptr);
    ~GetRemoteDirectoryInfoWorker() override;

    // "remoteDirectoryInfo(RemoteDirectoryInfo)" is emitted again; a value
    // that does not convert gives the default RemoteDirectoryInfo. Other
    // signatures and emissions without argument are ignored.
    void dispatchSignal(const QString &signature, const QVariantList &arguments) override;

signals:
    void remoteDirectoryInfo(const RemoteDirectoryInfo &info);

public slots:
    // Returns once the far side has started the listing; false without a
    // call when the proxy has no far object or its portal is gone.
    virtual bool getRemoteDirectoryInfo(const QString &hostPath);
};
