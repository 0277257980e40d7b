#include "remote/remotefileengine.h"

#include "libs/util-gui/remotefiledialog.h"
#include "libs/util-gui/remotefilesystemmodel.h"
#include "libs/util/pathstring.h"
#include "portal/portal.h"
#include "protocol/exceptionbase.h"
#include "remote/myremotefileinfogatherer.h"

#include <QCoreApplication>
#include <QThread>
#include <QtDebug>

#include <atomic>
#include <functional>
#include <mutex>

RemoteInfoCache<RemoteDirectoryInfo> &remoteDirectoryInfoCache()
{
    static RemoteInfoCache<RemoteDirectoryInfo> cache;
    return cache;
}

RemoteInfoCache<RemoteFileInfo> &remoteFileInfoCache()
{
    static RemoteInfoCache<RemoteFileInfo> cache;
    return cache;
}

namespace {

std::atomic<RemoteFileEngineProxy *> theProxy{nullptr};

void logNoCachedInfo(const QString &hostPath)
{
    qDebug("internal error: no cached info for %s", hostPath.toLocal8Bit().constData());
}

// Runs a portal call on the current portal. A far exception counts as a
// failed call: it never unwinds through Qt's file classes.
template <typename T>
T portalCall(const std::function<T(Portal *)> &call, const T &failure)
{
    Portal *portal = Portal::instance();
    if (!portal)
        return failure;
    try {
        return call(portal);
    } catch (ExceptionBase *error) {
        qWarning("remote file request failed: %s", qPrintable(error->messages().join(QLatin1Char(' '))));
        delete error;
        return failure;
    }
}

// A mutating far call: its FileSystemError code, or NoResult when it
// cannot be made on this thread.
int mutatingCall(const QString &hostPath, const std::function<int(Portal *)> &call)
{
    if (!isGuiThread()) {
        logNoCachedInfo(hostPath);
        return FileSystemError::NoResult;
    }
    return portalCall<int>(call, int(FileSystemError::NoResult));
}

// The directory part of a host path, with the same rules as remoteDirName.
QString hostDirName(const QString &hostPath)
{
    return remoteDirName(hostPath);
}

} // namespace

QString toHostPath(const QString &path)
{
    const QString prefix = RemoteFileDialog::remotePrefix();
    if (path == prefix)
        return QStringLiteral("/");
    if (path.startsWith(prefix))
        return path.mid(prefix.size());
    return path;
}

QString toRemotePath(const QString &hostPath)
{
    if (hostPath.isEmpty())
        return QString();
    const QString prefix = RemoteFileDialog::remotePrefix();
    if (hostPath.startsWith(prefix))
        return hostPath;
    if (hostPath == QLatin1String("/"))
        return prefix;
    return prefix + hostPath;
}

bool isGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

QString remoteBaseName(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        return path.mid(slash + 1);
    if (path == RemoteFileDialog::remotePrefix())
        return QString(QLatin1String(""));
    return path;
}

QString remoteDirName(const QString &path)
{
    const QString prefix = RemoteFileDialog::remotePrefix();
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash == 0)
        return QStringLiteral("/");
    if (slash < 0)
        return path == prefix ? prefix : QStringLiteral(".");
    const QString before = path.left(slash);
    if (before == prefix + QLatin1Char('/'))
        return prefix;
    return before;
}

RemoteDirectoryInfo cachedRemoteDirectoryInfo(const QString &hostPath)
{
    RemoteDirectoryInfo info = remoteDirectoryInfoCache().get(hostPath);
    if (!info.fileName.isNull())
        return info;
    if (!isGuiThread()) {
        logNoCachedInfo(hostPath);
        return RemoteDirectoryInfo();
    }
    info = portalCall<RemoteDirectoryInfo>([&](Portal *p) { return p->getDirectoryInfo(hostPath); },
                                           RemoteDirectoryInfo());
    remoteDirectoryInfoCache().insert(hostPath, info);
    return info;
}

RemoteFileInfo cachedRemoteFileInfo(const QString &hostPath)
{
    RemoteFileInfo info = remoteFileInfoCache().get(hostPath);
    if (!info.fileName.isNull())
        return info;

    const RemoteDirectoryInfo self = remoteDirectoryInfoCache().get(hostPath);
    if (!self.fileName.isNull())
        return static_cast<const RemoteFileInfo &>(self);

    const RemoteDirectoryInfo parent = remoteDirectoryInfoCache().get(hostDirName(hostPath));
    if (!parent.fileName.isNull()) {
        for (const RemoteFileInfo &entry : parent.contents) {
            if (entry.filePath == hostPath)
                return entry;
        }
    }

    if (!isGuiThread()) {
        logNoCachedInfo(hostPath);
        return RemoteFileInfo();
    }
    info = portalCall<RemoteFileInfo>([&](Portal *p) { return p->getFileInfo(hostPath); }, RemoteFileInfo());
    remoteFileInfoCache().insert(hostPath, info);
    return info;
}

void clearRemoteCaches()
{
    remoteDirectoryInfoCache().clear();
    remoteFileInfoCache().clear();
}

void invalidateRemoteCaches(const QString &hostDirectory)
{
    remoteDirectoryInfoCache().removeIf([&](const QString &key) { return key == hostDirectory; });
    remoteFileInfoCache().removeIf([&](const QString &key) {
        return key == hostDirectory || PathString(key).path() == hostDirectory;
    });
}

RemoteFileEngineProxy *remoteFileEngineProxy()
{
    return theProxy.load();
}

void RemoteFileEngineProxy::directoryChanged(const QString &hostPath)
{
    invalidateRemoteCaches(hostPath);
}

// --- Handler -------------------------------------------------------------------

RemoteFileEngineHandler::RemoteFileEngineHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        theProxy.store(new RemoteFileEngineProxy(nullptr));
        static MyRemoteFileInfoGathererHandler *gathererHandler = new MyRemoteFileInfoGathererHandler;
        RemoteFileSystemModel::setRemoteFileInfoGathererHandler(gathererHandler);
    });
}

RemoteFileEngineHandler::~RemoteFileEngineHandler() = default;

QAbstractFileEngine *RemoteFileEngineHandler::create(const QString &fileName) const
{
    if (fileName.startsWith(RemoteFileDialog::remotePrefix()))
        return new RemoteFileEngine(fileName);
    return nullptr;
}

// --- Iterator ------------------------------------------------------------------

namespace {

class RemoteFileEngineIterator : public QAbstractFileEngineIterator
{
public:
    RemoteFileEngineIterator(QDir::Filters filters, const QStringList &nameFilters,
                             const QList<RemoteFileInfo> &entries)
        : QAbstractFileEngineIterator(filters, nameFilters), m_entries(entries)
    {
    }

    QString next() override
    {
        if (!hasNext())
            return QString();
        m_current = m_next++;
        return currentFilePath();
    }

    bool hasNext() const override { return m_next < m_entries.size(); }

    QString currentFileName() const override
    {
        if (m_current < 0 || m_current >= m_entries.size())
            return QString();
        return m_entries.at(m_current).fileName;
    }

private:
    QList<RemoteFileInfo> m_entries;
    int m_current = -1;
    int m_next = 0;
};

} // namespace

// --- Engine --------------------------------------------------------------------

RemoteFileEngine::RemoteFileEngine(const QString &path) : m_path(path) {}

RemoteFileEngine::~RemoteFileEngine() = default;

qint64 RemoteFileEngine::size() const
{
    return cachedRemoteFileInfo(hostPath()).size;
}

bool RemoteFileEngine::remove()
{
    const QString h = hostPath();
    invalidateRemoteCaches(hostDirName(h));
    return mutatingCall(h, [&](Portal *p) { return p->removeFile(h); }) == FileSystemError::NoError;
}

bool RemoteFileEngine::rename(const QString &newName)
{
    const QString o = hostPath();
    const QString n = toHostPath(newName);
    invalidateRemoteCaches(hostDirName(o));
    invalidateRemoteCaches(hostDirName(n));
    return mutatingCall(o, [&](Portal *p) { return p->renameFile(o, n, false); }) == FileSystemError::NoError;
}

bool RemoteFileEngine::mkdir(const QString &dirName, bool createParentDirectories) const
{
    if (createParentDirectories)
        qWarning("mkdir: createParentDirectories not supported: %s", qPrintable(dirName));
    const QString d = toHostPath(dirName);
    invalidateRemoteCaches(hostDirName(d));
    return mutatingCall(d, [&](Portal *p) { return p->makeDirectory(d); }) == FileSystemError::NoError;
}

bool RemoteFileEngine::rmdir(const QString &dirName, bool recurseParentDirectories) const
{
    if (recurseParentDirectories)
        qWarning("rmdir: recurseParentDirectories not supported: %s", qPrintable(dirName));
    const QString d = toHostPath(dirName);
    invalidateRemoteCaches(d);
    invalidateRemoteCaches(hostDirName(d));
    return mutatingCall(d, [&](Portal *p) { return p->removeDirectory(d); }) == FileSystemError::NoError;
}

bool RemoteFileEngine::caseSensitive() const
{
    return true;
}

bool RemoteFileEngine::isRelativePath() const
{
    return !m_path.startsWith(RemoteFileDialog::remotePrefix()) && !m_path.startsWith(QLatin1Char('/'));
}

QAbstractFileEngine::FileFlags RemoteFileEngine::fileFlags(FileFlags) const
{
    const RemoteFileInfo info = cachedRemoteFileInfo(hostPath());
    FileFlags flags;
    if (info.isFile)
        flags |= FileType;
    if (info.isDir)
        flags |= DirectoryType;
    if (info.isSymLink)
        flags |= LinkType;
    if (info.isExecutable)
        flags |= FileFlags(ExeOwnerPerm | ExeUserPerm | ExeGroupPerm | ExeOtherPerm);
    if (info.isReadable)
        flags |= FileFlags(ReadOwnerPerm | ReadUserPerm | ReadGroupPerm | ReadOtherPerm);
    if (info.isWritable)
        flags |= FileFlags(WriteOwnerPerm | WriteUserPerm | WriteGroupPerm | WriteOtherPerm);
    if (info.exists)
        flags |= ExistsFlag;
    if (info.isHidden)
        flags |= HiddenFlag;
    const QString prefix = RemoteFileDialog::remotePrefix();
    if (m_path == QLatin1String("/") || m_path == prefix || m_path == prefix + QLatin1Char('/'))
        flags |= RootFlag;
    return flags;
}

QString RemoteFileEngine::fileName(FileName file) const
{
    switch (file) {
    case DefaultName: {
        const QString prefix = RemoteFileDialog::remotePrefix();
        return m_path == prefix + QLatin1Char('/') ? prefix : m_path;
    }
    case BaseName:
        return remoteBaseName(m_path);
    case PathName:
        return remoteDirName(m_path);
    case AbsoluteName:
        return toRemotePath(cachedRemoteFileInfo(hostPath()).absoluteFilePath);
    case AbsolutePathName:
        return toRemotePath(cachedRemoteFileInfo(hostPath()).absolutePath);
    case LinkName:
        return toRemotePath(cachedRemoteFileInfo(hostPath()).symLinkTarget);
    case CanonicalName:
        return toRemotePath(cachedRemoteFileInfo(hostPath()).canonicalFilePath);
    case CanonicalPathName:
        return toRemotePath(cachedRemoteFileInfo(hostPath()).canonicalPath);
    default:
        return QAbstractFileEngine::fileName(file);
    }
}

QDateTime RemoteFileEngine::fileTime(FileTime time) const
{
    switch (time) {
    case AccessTime:
        return cachedRemoteFileInfo(hostPath()).lastRead;
    case BirthTime:
        return cachedRemoteFileInfo(hostPath()).created;
    case MetadataChangeTime:
        return cachedRemoteFileInfo(hostPath()).metadataChangeTime;
    case ModificationTime:
        return cachedRemoteFileInfo(hostPath()).lastModified;
    }
    return QAbstractFileEngine::fileTime(time);
}

void RemoteFileEngine::setFileName(const QString &file)
{
    m_path = file;
}

QAbstractFileEngine::Iterator *RemoteFileEngine::beginEntryList(QDir::Filters filters,
                                                                const QStringList &filterNames)
{
    const RemoteDirectoryInfo info = cachedRemoteDirectoryInfo(hostPath());
    return new RemoteFileEngineIterator(filters, filterNames, info.contents);
}

#include "moc_remotefileengine.cpp"
