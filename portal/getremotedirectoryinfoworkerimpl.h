#pragma once

// Lists directories of this host without blocking the portal: each request
// runs on the process-wide thread pool and its answer comes back later as
// one remoteDirectoryInfo signal naming the directory.

#include <QObject>
#include <QRunnable>
#include <QString>

#include "portal/remotefileinfo.h"
#include "protocol/objectlooker.h"

class GetRemoteDirectoryInfoWorkerImpl : public ObjectLooker
{
    Q_OBJECT

public:
    GetRemoteDirectoryInfoWorkerImpl();
    ~GetRemoteDirectoryInfoWorkerImpl() override;

signals:
    void remoteDirectoryInfo(const RemoteDirectoryInfo &info);

public slots:
    // Returns at once; the listing arrives through remoteDirectoryInfo.
    void getRemoteDirectoryInfo(const QString &path);
};
