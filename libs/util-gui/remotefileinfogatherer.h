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
// ready to be listed. addPath is also called on the gatherer's own thread,
// never with the lock held.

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

class QElapsedTimer;
class QFileSystemWatcher;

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

    virtual void clear();
    virtual void removePath(const QString &path);
    virtual void addPath(const QString &path);

signals:
    void updates(const QString &directory, const QList<QPair<QString, QFileInfo>> &);
    void newListOfFiles(const QString &directory, const QStringList &listOfFiles) const;
    void directoryLoaded(const QString &path);

public slots:
    // Queues the request unless an identical one is queued already (the
    // oldest queued request is not compared); callable from any thread.
    virtual void fetchExtendedInformation(const QString &path, const QStringList &files);
    // The whole directory: fetchExtendedInformation(directoryPath, {}).
    void list(const QString &directoryPath);
    // One entry: the text before the last "/" and the name after it.
    void updateFile(const QString &path);

protected:
    void run() override;
    void getFileInfos(const QString &path, const QStringList &files);
    void fetch(const QFileInfo &info, QElapsedTimer &base, bool &firstTime, UpdateList &updatedFiles,
               const QString &path);

private:
    QMutex m_mutex;
    QWaitCondition m_condition;
    std::atomic<bool> m_abort{false};
    QVector<QString> m_paths;
    QVector<QStringList> m_files;
    QFileSystemWatcher *m_watcher;
};

Q_DECLARE_METATYPE(RemoteFileInfoGatherer::UpdateList)
