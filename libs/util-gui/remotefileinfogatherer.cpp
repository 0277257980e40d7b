/*
 * Queues listing requests, takes them one at a time on a QThread and hands each to a detached
 * helper thread, whose results come back as signals. Requests enter through
 * fetchExtendedInformation, also when the watcher reports a change; run takes them out and waits
 * while getFileInfos lists and fetch batches. A job holds the shared core by reference count and
 * reaches the gatherer through withOwner. Two locks cover separate state: m_mutex the queues and
 * the watcher, jobMutex the job's running flag.
 */
#include "libs/util-gui/remotefileinfogatherer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QMetaType>
#include <QReadLocker>
#include <QReadWriteLock>
#include <QWriteLocker>

#include <thread>

// What a listing job shares with its gatherer. The job holds its own
// reference, so the core outlives a gatherer that left the job behind;
// `owner` is cleared (under the write lock of `gate`) before the gatherer
// goes, and the job reaches the gatherer only under the read lock.
struct RemoteGathererCore
{
    QReadWriteLock gate;
    RemoteFileInfoGatherer *owner = nullptr;
    std::atomic<bool> abort{false};

    QMutex jobMutex;
    QWaitCondition jobDone;
    bool jobRunning = false;

    bool aborted() const { return abort.load(); }

    // The read lock is held for the whole call, so stopListing, which needs the write lock to
    // clear the owner, waits until the call returns. The callable must therefore not call
    // stopListing itself. With the owner cleared the call is skipped silently.
    template <typename Call>
    void withOwner(Call call)
    {
        QReadLocker locker(&gate);
        if (owner)
            call(owner);
    }

    // The flag changes under jobMutex, so run cannot find it still true and then go to sleep after
    // the wake-up has passed.
    void finishJob()
    {
        QMutexLocker locker(&jobMutex);
        jobRunning = false;
        jobDone.wakeAll();
    }
};

namespace {

std::atomic<int> gathererAbandonMs{3000};
std::atomic<int> gathererRunningJobs{0};

} // namespace

RemoteFileInfoGatherer::RemoteFileInfoGatherer(QObject *parent)
    : QThread(parent), m_watcher(new QFileSystemWatcher(this)), m_core(std::make_shared<RemoteGathererCore>())
{
    m_core->owner = this;
    qRegisterMetaType<UpdateList>("QList<QPair<QString,QFileInfo> >");
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &RemoteFileInfoGatherer::list);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &RemoteFileInfoGatherer::updateFile);
    start(LowPriority);
}

RemoteFileInfoGatherer::~RemoteFileInfoGatherer()
{
    stopListing();
}

void RemoteFileInfoGatherer::stopListing()
{
    {
        QMutexLocker locker(&m_mutex);
        // Set under m_mutex, so the wake-up cannot fall between run's test of the flag and its
        // wait. It is also set before the core's flag: run, released from a job by that one, finds
        // m_abort on its next pass and returns instead of starting another job on the same core.
        m_abort.store(true);
        m_condition.wakeOne();
    }
    {
        QMutexLocker locker(&m_core->jobMutex);
        m_core->abort.store(true);
        m_core->jobDone.wakeAll();
    }
    // run() returns once its job has ended or has been left behind.
    wait();
    // A job left behind may be inside withOwner at this moment; the write lock waits for that
    // call, and later calls find no owner.
    QWriteLocker locker(&m_core->gate);
    m_core->owner = nullptr;
}

void RemoteFileInfoGatherer::setAbandonTimeout(int ms)
{
    gathererAbandonMs.store(ms);
}

int RemoteFileInfoGatherer::abandonTimeout()
{
    return gathererAbandonMs.load();
}

int RemoteFileInfoGatherer::runningJobs()
{
    // The acquire load pairs with the release decrement in run: a caller that reads 0 also sees
    // what the jobs wrote before they ended.
    return gathererRunningJobs.load(std::memory_order_acquire);
}

void RemoteFileInfoGatherer::clear()
{
    QMutexLocker locker(&m_mutex);
    const QStringList files = m_watcher->files();
    if (!files.isEmpty())
        m_watcher->removePaths(files);
    const QStringList directories = m_watcher->directories();
    if (!directories.isEmpty())
        m_watcher->removePaths(directories);
}

void RemoteFileInfoGatherer::removePath(const QString &path)
{
    QMutexLocker locker(&m_mutex);
    m_watcher->removePath(path);
}

void RemoteFileInfoGatherer::addPath(const QString &path)
{
    QMutexLocker locker(&m_mutex);
    m_watcher->addPath(path);
}

bool RemoteFileInfoGatherer::isWatchedDirectory(const QString &path)
{
    QMutexLocker locker(&m_mutex);
    return m_watcher->directories().contains(path);
}

RemoteExtendedInformation RemoteFileInfoGatherer::getInfo(const QFileInfo &info) const
{
    RemoteExtendedInformation details(info);
    details.icon = m_iconProvider->icon(info);
    details.typeText = m_iconProvider->type(info);
    return details;
}

void RemoteFileInfoGatherer::fetchExtendedInformation(const QString &path, const QStringList &files)
{
    QMutexLocker locker(&m_mutex);
    // The two queues run in parallel: entry i of m_paths belongs to entry i of m_files, so both
    // grow and shrink together under the lock. The search goes backwards through the requests for
    // the same path.
    int loc = m_paths.lastIndexOf(path);
    while (loc > 0) {
        if (m_files.at(loc) == files)
            return;
        loc = m_paths.lastIndexOf(path, loc - 1);
    }
    m_paths.append(path);
    m_files.append(files);
    m_condition.wakeAll();
}

void RemoteFileInfoGatherer::list(const QString &directoryPath)
{
    fetchExtendedInformation(directoryPath, QStringList());
}

void RemoteFileInfoGatherer::updateFile(const QString &path)
{
    // "/tmp/a.txt" has its last slash at 4, giving the path "/tmp" and the one name "a.txt".
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        // The list holds one empty name and so is not empty: getFileInfos looks up that single
        // entry, path plus "/", and does not list the directory. For "C:" it asks for "C:/".
        fetchExtendedInformation(path, QStringList(QString()));
        return;
    }
    fetchExtendedInformation(path.left(slash), QStringList(path.mid(slash + 1)));
}

void RemoteFileInfoGatherer::setResolveSymlinks(bool)
{
}

bool RemoteFileInfoGatherer::resolveSymlinks() const
{
    return m_resolveSymlinks;
}

void RemoteFileInfoGatherer::setIconProvider(QFileIconProvider *provider)
{
    QMutexLocker locker(&m_mutex);
    m_iconProvider = provider;
}

QFileIconProvider *RemoteFileInfoGatherer::iconProvider() const
{
    return m_iconProvider;
}

QString RemoteFileInfoGatherer::translateDriveName(const QFileInfo &drive)
{
    return drive.absoluteFilePath();
}

void RemoteFileInfoGatherer::run()
{
    for (;;) {
        QString path;
        QStringList files;
        bool taken = false;
        {
            QMutexLocker locker(&m_mutex);
            if (m_abort.load())
                return;
            // A single wait is enough: on a wake-up without a request the loop starts over and
            // tests the abort flag and the queue again.
            if (m_paths.isEmpty())
                m_condition.wait(&m_mutex);
            if (!m_paths.isEmpty()) {
                path = m_paths.takeFirst();
                files = m_files.takeFirst();
                taken = true;
            }
        }
        if (!taken)
            continue;

        // The job runs on a thread of its own so that this one can leave a
        // job behind that hangs in the file system.
        const std::shared_ptr<RemoteGathererCore> core = m_core;
        {
            QMutexLocker locker(&core->jobMutex);
            // Set before the thread exists; were it set by the job, the wait below could read
            // false and go on before the listing had started.
            core->jobRunning = true;
        }
        gathererRunningJobs.fetch_add(1, std::memory_order_relaxed);
        // Core, path and names are captured by copy, because a job left behind outlives this pass
        // of the loop and perhaps the gatherer.
        std::thread([core, path, files] {
            getFileInfos(core, path, files);
            core->finishJob();
            gathererRunningJobs.fetch_sub(1, std::memory_order_release);
        }).detach();

        QMutexLocker locker(&core->jobMutex);
        while (core->jobRunning && !core->aborted())
            core->jobDone.wait(&core->jobMutex);
        if (core->jobRunning) {
            // Aborted: the job stops at its next entry; give it a bounded time.
            QDeadlineTimer deadline(abandonTimeout());
            while (core->jobRunning && !deadline.hasExpired())
                core->jobDone.wait(&core->jobMutex, deadline);
            if (core->jobRunning)
                qWarning("RemoteFileInfoGatherer: leaving the listing of %s behind", qPrintable(path));
        }
    }
}

void RemoteFileInfoGatherer::getFileInfos(const std::shared_ptr<RemoteGathererCore> &core, const QString &path,
                                          const QStringList &files)
{
    RemoteGathererCore &c = *core;
    // Watching: never a network share, never twice.
    if (files.isEmpty() && !path.isEmpty() && !path.startsWith(QLatin1String("//"))) {
        c.withOwner([&](RemoteFileInfoGatherer *owner) {
            if (!owner->isWatchedDirectory(path))
                owner->addPath(path);
        });
    }

    if (path.isEmpty()) {
        QFileInfoList infoList;
        if (files.isEmpty()) {
            infoList = QDir::drives();
        } else {
            for (const QString &file : files)
                infoList.append(QFileInfo(file));
        }
        for (int i = infoList.size() - 1; i >= 0; --i) {
            const QFileInfo &info = infoList.at(i);
            const UpdateList one{qMakePair(translateDriveName(info), info)};
            c.withOwner([&](RemoteFileInfoGatherer *owner) { emit owner->updates(path, one); });
        }
        return;
    }

    QElapsedTimer base;
    base.start();
    bool firstTime = true;
    UpdateList updatedFiles;
    QStringList allFiles;
    if (files.isEmpty()) {
        QDirIterator it(QDir::fromNativeSeparators(path), QDir::AllEntries | QDir::System | QDir::Hidden);
        while (!c.aborted() && it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            allFiles.append(info.fileName());
            fetch(c, info, base, firstTime, updatedFiles, path);
        }
    }
    // Sent after the iterator has finished, so early batches from fetch may precede it while the
    // last batch follows. An iterator that gave no entry sends no list at all.
    if (!allFiles.isEmpty())
        c.withOwner([&](RemoteFileInfoGatherer *owner) { emit owner->newListOfFiles(path, allFiles); });

    QFileInfo info;
    for (const QString &file : files) {
        if (c.aborted())
            break;
        info.setFile(path + QLatin1Char('/') + file);
        fetch(c, info, base, firstTime, updatedFiles, path);
    }
    // Sends what fetch still holds, then directoryLoaded, so the batches of a request come before
    // the notice that it is done.
    c.withOwner([&](RemoteFileInfoGatherer *owner) {
        if (!updatedFiles.isEmpty())
            emit owner->updates(path, updatedFiles);
        emit owner->directoryLoaded(path);
    });
}

void RemoteFileInfoGatherer::fetch(RemoteGathererCore &core, const QFileInfo &info, QElapsedTimer &base,
                                   bool &firstTime, UpdateList &updatedFiles, const QString &path)
{
    updatedFiles.append(qMakePair(info.fileName(), info));
    // The first batch goes out at 101 entries or after a second, whichever comes first; later ones
    // go by time alone. With 250 entries read quickly, entry 101 sends the first batch and the
    // other 149 wait for getFileInfos to send them at its end.
    if ((firstTime && updatedFiles.count() > 100) || base.elapsed() > 1000) {
        core.withOwner([&](RemoteFileInfoGatherer *owner) { emit owner->updates(path, updatedFiles); });
        updatedFiles.clear();
        base.restart();
        firstTime = false;
    }
}

#include "moc_remotefileinfogatherer.cpp"
