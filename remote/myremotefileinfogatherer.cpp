#include "remote/myremotefileinfogatherer.h"

#include "libs/util-gui/remotefiledialog.h"
#include "libs/util/pathstring.h"
#include "portal/portal.h"
#include "protocol/exceptionbase.h"
#include "remote/remotefileengine.h"
#include "remote/remoteportal.h"
#include "remote/remotefilesystemwatcher.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMetaObject>

#include <atomic>

namespace {

bool isRemote(const QString &path)
{
    return path.startsWith(RemoteFileDialog::remotePrefix());
}

bool haveGuiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

// The listing of a directory reached through a symbolic link, as it reads
// under its canonical path `c`.
RemoteDirectoryInfo canonicalCopy(const RemoteDirectoryInfo &info, const QString &c)
{
    RemoteDirectoryInfo copy = info;
    copy.filePath = c;
    copy.absoluteFilePath = c;
    copy.path = info.canonicalPath;
    copy.absolutePath = info.canonicalPath;
    copy.symLinkTarget = QString(QLatin1String(""));
    copy.isSymLink = false;
    for (RemoteFileInfo &entry : copy.contents) {
        const QString joined = PathString(c, entry.fileName).filePath();
        entry.filePath = joined;
        entry.absoluteFilePath = joined;
        entry.canonicalFilePath = joined;
        entry.path = c;
        entry.absolutePath = c;
        entry.canonicalPath = c;
    }
    return copy;
}

// Runs a call on the remote watcher, waiting no longer than a listing may
// take; a far exception is logged, never let through the event loop that
// delivered the request.
template <typename Call>
void watcherCall(const char *what, Call call)
{
    const RemotePortal::ScopedWaitLimit bound(MyRemoteFileInfoGatherer::listingTimeout());
    try {
        call();
    } catch (ExceptionBase *error) {
        qWarning("remote watcher %s failed: %s", what, qPrintable(error->messages().join(QLatin1Char(' '))));
        delete error;
    }
}

std::atomic<int> remoteListingTimeoutMs{60000};

} // namespace

MyGetRemoteDirectoryInfoWorker::MyGetRemoteDirectoryInfoWorker(Portal *portal, const QString &directory,
                                                               const QStringList &files)
    : GetRemoteDirectoryInfoWorker(portal, nullptr), m_directory(directory), m_files(files)
{
}

MyGetRemoteDirectoryInfoWorker::~MyGetRemoteDirectoryInfoWorker()
{
    // Done here, within the bound; the base then finds nothing to release.
    const RemotePortal::ScopedWaitLimit bound(MyRemoteFileInfoGatherer::listingTimeout());
    releaseFarObject();
}

MyRemoteFileInfoGatherer::MyRemoteFileInfoGatherer(QObject *parent) : RemoteFileInfoGatherer(parent)
{
    clearRemoteCaches();
    {
        const RemotePortal::ScopedWaitLimit bound(listingTimeout());
        m_remoteWatcher = new RemoteFileSystemWatcher(Portal::instance(), this);
    }
    QObject *context = remoteFileEngineProxy();
    if (!context)
        context = this;
    connect(m_remoteWatcher, &RemoteFileSystemWatcher::directoryChanged, context,
            [](const QString &hostPath) { invalidateRemoteCaches(hostPath); });
    connect(m_remoteWatcher, &RemoteFileSystemWatcher::directoryChanged, this,
            &MyRemoteFileInfoGatherer::directoryChanged);
    connect(this, &RemoteFileInfoGatherer::directoryLoaded, this, &MyRemoteFileInfoGatherer::setIdle);
    m_listingTimer.setSingleShot(true);
    connect(&m_listingTimer, &QTimer::timeout, this, &MyRemoteFileInfoGatherer::expireListings);
}

void MyRemoteFileInfoGatherer::setListingTimeout(int ms)
{
    remoteListingTimeoutMs.store(ms);
}

int MyRemoteFileInfoGatherer::listingTimeout()
{
    return remoteListingTimeoutMs.load();
}

void MyRemoteFileInfoGatherer::expireListings()
{
    qint64 next = -1;
    const QList<QPointer<MyGetRemoteDirectoryInfoWorker>> workers = m_workers;
    for (const QPointer<MyGetRemoteDirectoryInfoWorker> &worker : workers) {
        if (!worker) {
            m_workers.removeAll(worker);
            continue;
        }
        if (!worker->deadline().hasExpired()) {
            const qint64 left = worker->deadline().remainingTime();
            if (next < 0 || left < next)
                next = left;
            continue;
        }
        qWarning("remote directory listing of %s timed out", qPrintable(worker->directory()));
        m_workers.removeAll(worker);
        const QString directory = worker->directory();
        worker->deleteLater();
        emit directoryLoaded(directory);
    }
    if (next >= 0)
        m_listingTimer.start(int(next));
}

MyRemoteFileInfoGatherer::~MyRemoteFileInfoGatherer()
{
    // No listing calls addPath on this object once its parts start to go.
    stopListing();
    for (const QPointer<MyGetRemoteDirectoryInfoWorker> &worker : qAsConst(m_workers))
        delete worker.data();
    m_workers.clear();
    {
        // The far watcher goes within the bound too.
        const RemotePortal::ScopedWaitLimit bound(listingTimeout());
        delete m_remoteWatcher;
        m_remoteWatcher = nullptr;
    }
    if (m_busy && haveGuiApplication())
        QGuiApplication::restoreOverrideCursor();
    m_busy = false;
}

void MyRemoteFileInfoGatherer::clear()
{
    if (!isGuiThread()) {
        QMetaObject::invokeMethod(this, [this] { clear(); }, Qt::QueuedConnection);
        return;
    }
    if (m_remoteWatcher)
        watcherCall("clear", [this] { m_remoteWatcher->clear(); });
    RemoteFileInfoGatherer::clear();
}

void MyRemoteFileInfoGatherer::removePath(const QString &path)
{
    if (!isRemote(path)) {
        RemoteFileInfoGatherer::removePath(path);
        return;
    }
    if (!isGuiThread()) {
        QMetaObject::invokeMethod(this, [this, path] { removePath(path); }, Qt::QueuedConnection);
        return;
    }
    if (m_remoteWatcher)
        watcherCall("removePath", [&] { m_remoteWatcher->removePath(toHostPath(path)); });
}

void MyRemoteFileInfoGatherer::addPath(const QString &path)
{
    if (!isRemote(path)) {
        RemoteFileInfoGatherer::addPath(path);
        return;
    }
    if (!isGuiThread()) {
        QMetaObject::invokeMethod(this, [this, path] { addPath(path); }, Qt::QueuedConnection);
        return;
    }
    if (m_remoteWatcher)
        watcherCall("addPath", [&] { m_remoteWatcher->addPath(toHostPath(path)); });
}

void MyRemoteFileInfoGatherer::fetchExtendedInformation(const QString &path, const QStringList &files)
{
    if (path.isEmpty())
        return;
    if (!m_busy)
        setBusy();
    if (!isRemote(path)) {
        RemoteFileInfoGatherer::fetchExtendedInformation(path, files);
        return;
    }
    for (const QString &file : files)
        cachedRemoteFileInfo(toHostPath(PathString(path, file).filePath()));

    if (!startListing(path, files)) {
        // Nothing will arrive for this request: the directory counts as
        // loaded (empty), as one whose listing timed out does.
        QMetaObject::invokeMethod(
            this, [this, path] { emit directoryLoaded(path); }, Qt::QueuedConnection);
    }
}

bool MyRemoteFileInfoGatherer::startListing(const QString &path, const QStringList &files)
{
    // A daemon that stops answering holds neither call longer than the
    // listing itself may take.
    const RemotePortal::ScopedWaitLimit bound(listingTimeout());
    auto *worker = new MyGetRemoteDirectoryInfoWorker(Portal::instance(), path, files);
    connect(worker, &GetRemoteDirectoryInfoWorker::remoteDirectoryInfo, this,
            &MyRemoteFileInfoGatherer::remoteDirectoryInfo);
    m_workers.append(worker);
    worker->setDeadline(QDeadlineTimer(listingTimeout()));
    if (!m_listingTimer.isActive())
        m_listingTimer.start(listingTimeout());
    bool started = false;
    try {
        started = worker->getRemoteDirectoryInfo(toHostPath(path));
    } catch (ExceptionBase *error) {
        qWarning("remote directory listing of %s failed: %s", qPrintable(path),
                 qPrintable(error->messages().join(QLatin1Char(' '))));
        delete error;
    }
    if (!started) {
        m_workers.removeAll(worker);
        worker->deleteLater();
    }
    return started;
}

void MyRemoteFileInfoGatherer::remoteDirectoryInfo(const RemoteDirectoryInfo &info)
{
    auto *worker = qobject_cast<MyGetRemoteDirectoryInfoWorker *>(sender());
    if (!worker || !m_workers.contains(worker))
        return;
    const QString h = toHostPath(worker->directory());
    remoteDirectoryInfoCache().insert(h, info);
    const QString c = info.canonicalFilePath;
    if (!c.isEmpty() && c != h)
        remoteDirectoryInfoCache().insert(c, canonicalCopy(info, c));
    RemoteFileInfoGatherer::fetchExtendedInformation(worker->directory(), worker->files());
    // The listing has been handled: the worker and its far object go.
    m_workers.removeAll(worker);
    worker->deleteLater();
}

void MyRemoteFileInfoGatherer::directoryChanged(const QString &hostPath)
{
    list(RemoteFileDialog::remotePrefix() + hostPath);
}

void MyRemoteFileInfoGatherer::setBusy()
{
    if (m_busy)
        return;
    m_busy = true;
    if (haveGuiApplication())
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
}

void MyRemoteFileInfoGatherer::setIdle()
{
    if (!m_busy)
        return;
    m_busy = false;
    if (haveGuiApplication())
        QGuiApplication::restoreOverrideCursor();
}

MyRemoteFileInfoGathererHandler::~MyRemoteFileInfoGathererHandler() = default;

RemoteFileInfoGatherer *MyRemoteFileInfoGathererHandler::createGatherer(QObject *parent)
{
    return new MyRemoteFileInfoGatherer(parent);
}

#include "moc_myremotefileinfogatherer.cpp"
