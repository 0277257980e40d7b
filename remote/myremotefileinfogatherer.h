#pragma once

// The file dialogs' directory gatherer for remote paths.
//
// Local paths keep the base gatherer's behaviour. For a remote path the
// directory's listing is first fetched asynchronously through the current
// portal, stored in the remote information caches, and only then queued
// for the gatherer thread, whose QDirIterator and QFileInfo calls go
// through the remote file engine and are answered from the caches. The
// base class's directory watching is mirrored onto a remote watcher, and a
// busy cursor is shown from the first request until a directory has been
// loaded. A far listing that does not arrive within listingTimeout is
// given up: its worker goes and the directory counts as loaded (empty), so
// that a daemon that stops answering leaves neither a busy cursor nor a
// request behind. The synchronous portal calls of a listing (creating the
// far worker, asking it for the listing, destroying it) wait no longer than
// listingTimeout either, nor do the remote watcher's (creating the far
// watcher, adding, removing and clearing paths, destroying it); a daemon
// that leaves one of them unanswered has gone the way any unanswered
// request tells (the connection is lost). A listing that could not be
// asked for counts as loaded (empty) as well.

#include <QDeadlineTimer>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QString>
#include <QStringList>

#include "libs/util-gui/remotefileinfogatherer.h"
#include "libs/util-gui/remotefilesystemmodel.h"
#include "remote/getremotedirectoryinfoworker.h"

class RemoteFileSystemWatcher;

// A directory-listing proxy that remembers what the gatherer asked for:
// the directory as a remote path and the file names.
class MyGetRemoteDirectoryInfoWorker : public GetRemoteDirectoryInfoWorker
{
    Q_OBJECT

public:
    MyGetRemoteDirectoryInfoWorker(Portal *portal, const QString &directory, const QStringList &files);
    // Destroys the far worker, waiting no longer than the listing time-out.
    ~MyGetRemoteDirectoryInfoWorker() override;

    QString directory() const { return m_directory; }
    QStringList files() const { return m_files; }
    // When the listing is given up.
    QDeadlineTimer deadline() const { return m_deadline; }
    void setDeadline(const QDeadlineTimer &deadline) { m_deadline = deadline; }

private:
    QString m_directory;
    QStringList m_files;
    QDeadlineTimer m_deadline{QDeadlineTimer::Forever};
};

class MyRemoteFileInfoGatherer : public RemoteFileInfoGatherer
{
    Q_OBJECT

public:
    // Empties the remote caches and creates the remote watcher on the
    // current portal.
    explicit MyRemoteFileInfoGatherer(QObject *parent = nullptr);
    // Restores the cursor when still busy; releases listings still pending.
    ~MyRemoteFileInfoGatherer() override;

    RemoteFileSystemWatcher *remoteWatcher() const { return m_remoteWatcher; }
    bool isBusy() const { return m_busy; }

    // How long a far listing may take (milliseconds; process-wide, 60000
    // by default).
    static void setListingTimeout(int ms);
    static int listingTimeout();

public slots:
    // On the GUI thread: the remote watcher's clear, then the base's. From
    // another thread the call is posted to the GUI thread.
    void clear() override;
    // Remote paths go to the remote watcher as host paths (posted to the
    // GUI thread when called elsewhere); local paths to the base.
    void removePath(const QString &path) override;
    void addPath(const QString &path) override;
    // GUI thread. A remote path primes the file cache for each named file,
    // then asks the far side for the listing; the base gathers it once the
    // listing has arrived (remoteDirectoryInfo).
    void fetchExtendedInformation(const QString &path, const QStringList &files) override;

    // A listing from one of this gatherer's workers.
    void remoteDirectoryInfo(const RemoteDirectoryInfo &info);
    // A watched directory changed on the far side: list it again.
    void directoryChanged(const QString &hostPath);
    void setBusy();
    void setIdle();

private:
    // Creates the worker for `path` and asks the far side for its listing,
    // each call bounded by the listing time-out; whether the listing was
    // asked for (else the worker has gone again).
    bool startListing(const QString &path, const QStringList &files);
    // Gives up the listings whose deadline has passed; restarts the timer
    // for the next one.
    void expireListings();

    RemoteFileSystemWatcher *m_remoteWatcher = nullptr;
    bool m_busy = false;
    QTimer m_listingTimer;
    QList<QPointer<MyGetRemoteDirectoryInfoWorker>> m_workers; // pending listings, owned
};

class MyRemoteFileInfoGathererHandler : public RemoteFileInfoGathererHandler
{
public:
    ~MyRemoteFileInfoGathererHandler() override;
    // A new MyRemoteFileInfoGatherer owned by `parent`.
    RemoteFileInfoGatherer *createGatherer(QObject *parent) override;
};
