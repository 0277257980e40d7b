#pragma once

// An in-process portal for the remote-file tests: the local portal (which
// answers from this machine's file system), made to deliver its service
// objects' signals to their proxies, and counting the information requests
// the remote file engine sends, so that a test can tell a cached answer
// from a far call.

#include "portal/localportal.h"
#include "portal/portalobject.h"

#include <QStringList>

// The prefix that names the far host in the tests' remote paths.
inline const QString remotePrefix = QStringLiteral("cluster:");

class FileTestPortal : public LocalPortal
{
public:
    QStringList fileInfoRequests;
    QStringList directoryInfoRequests;
    // Paths whose information requests fail (the default value comes back,
    // as from a portal whose far call failed).
    QStringList failingPaths;

    int createObject(const QString &className, PortalObject *obj) override
    {
        const int objectId = LocalPortal::createObject(className, obj);
        if (objectId >= 0)
            registerProxy(obj, objectId);
        return objectId;
    }

    void destroyObject(int objectId) override
    {
        unregisterProxy(objectId);
        LocalPortal::destroyObject(objectId);
    }

    void objectEmit(const QByteArray &data) override
    {
        deliverObjectSignal(data);
        LocalPortal::objectEmit(data);
    }

    RemoteFileInfo getFileInfo(const QString &filename) override
    {
        fileInfoRequests.append(filename);
        if (failingPaths.contains(filename))
            return RemoteFileInfo();
        return LocalPortal::getFileInfo(filename);
    }

    RemoteDirectoryInfo getDirectoryInfo(const QString &directory) override
    {
        directoryInfoRequests.append(directory);
        if (failingPaths.contains(directory))
            return RemoteDirectoryInfo();
        return LocalPortal::getDirectoryInfo(directory);
    }

    void resetCounts()
    {
        fileInfoRequests.clear();
        directoryInfoRequests.clear();
    }
};
