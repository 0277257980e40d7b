#pragma once

// Proxy of a far "RemoteFileSystemWatcherImpl": watches directories on the
// far side of the portal and reports each change of a watched directory
// with its host path. File changes are not reported.

#include <QString>

#include "portal/portalobject.h"

class RemoteFileSystemWatcher : public PortalObject
{
    Q_OBJECT

public:
    static const char *const farClassName;

    // Creates the far object on `portal`.
    explicit RemoteFileSystemWatcher(Portal *portal, QObject *parent = nullptr);
    // Destroys the far object while the portal is alive.
    ~RemoteFileSystemWatcher() override;

    // "directoryChanged(QString)" is emitted again as directoryChanged;
    // other signatures and emissions without argument are ignored.
    void dispatchSignal(const QString &signature, const QVariantList &arguments) override;

signals:
    void directoryChanged(const QString &hostPath);

public slots:
    // Each returns whether the far call went through (not whether the far
    // watcher accepted the path); false without a call when the proxy has
    // no far object or its portal is gone.
    virtual bool addPath(const QString &hostPath);
    virtual bool removePath(const QString &hostPath);
    virtual bool clear();
};
