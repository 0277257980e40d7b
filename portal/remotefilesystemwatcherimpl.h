#pragma once

// Watches paths of this host and reports the directories that changed.

#include <QString>

#include "protocol/objectlooker.h"

class QFileSystemWatcher;

class RemoteFileSystemWatcherImpl : public ObjectLooker
{
    Q_OBJECT

public:
    RemoteFileSystemWatcherImpl();
    ~RemoteFileSystemWatcherImpl() override;

signals:
    void directoryChanged(const QString &path);

public slots:
    void addPath(const QString &path);
    void removePath(const QString &path);
    // Stops watching every watched file, then every watched directory.
    void clear();

private:
    QFileSystemWatcher *m_watcher; // owned; released with a deferred delete
};
