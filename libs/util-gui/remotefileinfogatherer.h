#pragma once

// The thread that lists directories and collects file details for the file
// dialogs' model, so that a slow file system never blocks the GUI thread.
//
// Requests are (directory path, entry names): no names asks for the whole
// directory. The thread answers with batches of (name, QFileInfo) pairs
// (updates), the full list of names of a directory (newListOfFiles) and
// directoryLoaded after every request for a non-empty path. Listing goes
// through QDirIterator and QFileInfo, so installed file-engine handlers
// (remote paths) serve it like local ones.
//
// clear, removePath, addPath and fetchExtendedInformation are virtual so
// that a subclass can take over watching and decide when a directory is
// ready to be listed. addPath is also called on the listing thread, never
// with the lock held.
//
// A listing that hangs (a file system that stops answering) must not hang
// the program that destroys the gatherer: each listing job runs on a helper
// thread of its own, and the destructor waits for it only a bounded time
// (abandonTimeout). A job left behind then runs on against state that it
// shares with nobody else and emits nothing more.

#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QStringList>
#include <QThread>
#include <QVector>
#include <QWaitCondition>

#include <atomic>

#include "libs/util-gui/kyrutilgui_global.h"
#include "libs/util-gui/remoteextendedinformation.h"

#include <QFileIconProvider>

#include <memory>

class QElapsedTimer;
class QFileSystemWatcher;
struct RemoteGathererCore;

class KYR_UTIL_GUI_EXPORT RemoteFileInfoGatherer : public QThread
{
    Q_OBJECT

public:
    using UpdateList = QList<QPair<QString, QFileInfo>>;

    // Starts the thread at low priority.
    explicit RemoteFileInfoGatherer(QObject *parent = nullptr);
    // Stops the thread at its next check and waits for it; queued requests
    // are dropped.
    ~RemoteFileInfoGatherer() override;

    // What the destructor does, at once: no listing reaches this object
    // afterwards. A subclass calls it first in its own destructor, so that
    // no listing calls its operations while it is taken apart. Idempotent.
    void stopListing();

    virtual void clear();
    virtual void removePath(const QString &path);
    virtual void addPath(const QString &path);

    // The details of an entry: a copy of the information, with the icon
    // provider's icon and type text. GUI thread.
    RemoteExtendedInformation getInfo(const QFileInfo &info) const;

    // How long the destructor waits for a listing job still running before
    // it leaves it behind (milliseconds; process-wide, 3000 by default).
    static void setAbandonTimeout(int ms);
    static int abandonTimeout();
    // The listing jobs that have not ended, those left behind included
    // (process-wide). Once it reads 0, every job has done with the file
    // system.
    static int runningJobs();

signals:
    void updates(const QString &directory, const QList<QPair<QString, QFileInfo>> &);
    void newListOfFiles(const QString &directory, const QStringList &listOfFiles) const;
    // Declared for receivers; the gatherer never resolves links itself.
    void nameResolved(const QString &fileName, const QString &resolvedName) const;
    void directoryLoaded(const QString &path);

public slots:
    // Queues the request unless an identical one is queued already (the
    // oldest queued request is not compared); callable from any thread.
    virtual void fetchExtendedInformation(const QString &path, const QStringList &files);
    // The whole directory: fetchExtendedInformation(directoryPath, {}).
    void list(const QString &directoryPath);
    // One entry: the text before the last "/" and the name after it.
    void updateFile(const QString &path);
    // Accepted and without effect: links are never resolved here.
    void setResolveSymlinks(bool enable);
    bool resolveSymlinks() const;
    // Not owned; the caller keeps it alive. Used on the GUI thread only.
    void setIconProvider(QFileIconProvider *provider);
    QFileIconProvider *iconProvider() const;

protected:
    void run() override;
    // The listing job of one request and its batching step; they run on a
    // job thread and reach the gatherer only through the shared core.
    static void getFileInfos(const std::shared_ptr<RemoteGathererCore> &core, const QString &path,
                             const QStringList &files);
    static void fetch(RemoteGathererCore &core, const QFileInfo &info, QElapsedTimer &base, bool &firstTime,
                      UpdateList &updatedFiles, const QString &path);

private:
    friend struct RemoteGathererCore;
    static QString translateDriveName(const QFileInfo &drive);
    bool isWatchedDirectory(const QString &path);

    // Guards the queues, the provider pointer and every watcher call.
    QMutex m_mutex;
    QWaitCondition m_condition;
    std::atomic<bool> m_abort{false};
    QVector<QString> m_paths;
    QVector<QStringList> m_files;
    QFileSystemWatcher *m_watcher;
    bool m_resolveSymlinks = false;
    QFileIconProvider m_defaultProvider;
    QFileIconProvider *m_iconProvider = &m_defaultProvider;
    // What the job threads share with the gatherer while it lives.
    std::shared_ptr<RemoteGathererCore> m_core;
};

Q_DECLARE_METATYPE(RemoteFileInfoGatherer::UpdateList)
