#include "portal/remotefilesystemwatcherimpl.h"

#include <QFileSystemWatcher>

RemoteFileSystemWatcherImpl::RemoteFileSystemWatcherImpl()
    : ObjectLooker(nullptr), m_watcher(new QFileSystemWatcher)
{
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &RemoteFileSystemWatcherImpl::directoryChanged);
}

RemoteFileSystemWatcherImpl::~RemoteFileSystemWatcherImpl()
{
    m_watcher->disconnect(this);
    m_watcher->deleteLater();
}

void RemoteFileSystemWatcherImpl::addPath(const QString &path)
{
    if (!path.isEmpty())
        m_watcher->addPath(path);
}

void RemoteFileSystemWatcherImpl::removePath(const QString &path)
{
    if (!path.isEmpty())
        m_watcher->removePath(path);
}

void RemoteFileSystemWatcherImpl::clear()
{
    const QStringList files = m_watcher->files();
    if (!files.isEmpty())
        m_watcher->removePaths(files);
    const QStringList directories = m_watcher->directories();
    if (!directories.isEmpty())
        m_watcher->removePaths(directories);
}

#include "moc_remotefilesystemwatcherimpl.cpp"
