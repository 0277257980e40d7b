#pragma once

// Remote paths through Qt's own file classes.
//
// A remote path is the remote prefix (RemoteFileDialog::remotePrefix, for
// example "cluster:") followed by an absolute path on the remote host; the
// prefix alone stands for the host's root "/". The handler claims every
// path that begins with the prefix (case-sensitive), so QFileInfo, QDir and
// QDirIterator work on remote files. The engine serves metadata and the
// name space only (information, listing, mkdir, rmdir, remove, rename); it
// never opens a file.
//
// Answers come from two process-wide caches of remote information keyed by
// host paths; what they do not hold is asked of the current portal, but
// only on the GUI thread. Off the GUI thread (the file dialogs' gatherer
// thread) a miss gives the default information and mutating operations
// fail.

#include <QList>
#include <QObject>
#include <QPair>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>

#include <private/qabstractfileengine_p.h>

#include "portal/remotefileinfo.h"

// An ordered list of (host path, value) pairs behind a read-write lock.
// A value whose fileName is null counts as absent. There is at most one
// pair per key: inserting under a key that is present replaces its value
// in place, so repeated failed lookups do not pile up pairs.
template <typename T>
class RemoteInfoCache
{
public:
    // A copy of the value under the key, or the default value.
    T get(const QString &key) const
    {
        QReadLocker locker(&m_lock);
        for (const auto &pair : m_pairs) {
            if (pair.first == key)
                return pair.second;
        }
        return T();
    }

    void insert(const QString &key, const T &value)
    {
        QWriteLocker locker(&m_lock);
        for (auto &pair : m_pairs) {
            if (pair.first == key) {
                pair.second = value;
                return;
            }
        }
        m_pairs.append(qMakePair(key, value));
    }

    void clear()
    {
        QWriteLocker locker(&m_lock);
        m_pairs.clear();
    }

    // Drops every pair whose key the predicate accepts.
    template <typename Predicate>
    void removeIf(Predicate accept)
    {
        QWriteLocker locker(&m_lock);
        for (int i = m_pairs.size() - 1; i >= 0; --i) {
            if (accept(m_pairs.at(i).first))
                m_pairs.removeAt(i);
        }
    }

    int size() const
    {
        QReadLocker locker(&m_lock);
        return m_pairs.size();
    }

    bool contains(const QString &key) const
    {
        QReadLocker locker(&m_lock);
        for (const auto &pair : m_pairs) {
            if (pair.first == key)
                return true;
        }
        return false;
    }

private:
    mutable QReadWriteLock m_lock; // not recursive
    QList<QPair<QString, T>> m_pairs;
};

// The two process-wide caches.
RemoteInfoCache<RemoteDirectoryInfo> &remoteDirectoryInfoCache();
RemoteInfoCache<RemoteFileInfo> &remoteFileInfoCache();

// The prefix alone gives "/", a path with the prefix the text after it,
// anything else itself.
QString toHostPath(const QString &path);
// Empty gives a null text, a text with the prefix itself, "/" the prefix
// alone, anything else the prefix followed by the text.
QString toRemotePath(const QString &hostPath);
// Whether the calling thread is the application object's thread.
bool isGuiThread();

// The name parts of a remote path as the engine reports them: the text
// after the last "/" (empty for the prefix alone), and the directory part
// ("/" for a path whose only "/" leads, "." without any "/", the prefix for
// the prefix alone or for the prefix followed by "/").
QString remoteBaseName(const QString &path);
QString remoteDirName(const QString &path);

// Information on a host path: from the caches, else from the current
// portal (GUI thread only). A file is also answered from the cached
// listing of the path itself or of its parent directory.
RemoteDirectoryInfo cachedRemoteDirectoryInfo(const QString &hostPath);
RemoteFileInfo cachedRemoteFileInfo(const QString &hostPath);

void clearRemoteCaches();
// Drops the listing of the directory and the file information of the
// directory and of its direct children; deeper entries stay.
void invalidateRemoteCaches(const QString &hostDirectory);

// The process-wide object on the GUI thread through which directory
// changes reach the caches; null until the handler has been created.
class RemoteFileEngineProxy;
RemoteFileEngineProxy *remoteFileEngineProxy();

class RemoteFileEngineProxy : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

public slots:
    void directoryChanged(const QString &hostPath);
};

class RemoteFileEngineHandler : public QAbstractFileEngineHandler
{
public:
    // Registers with Qt; the first one also creates the proxy and installs
    // the remote gatherer factory of the file dialogs' model.
    RemoteFileEngineHandler();
    ~RemoteFileEngineHandler() override;

    QAbstractFileEngine *create(const QString &fileName) const override;
};

class RemoteFileEngine : public QAbstractFileEngine
{
public:
    explicit RemoteFileEngine(const QString &path);
    ~RemoteFileEngine() override;

    qint64 size() const override;
    bool remove() override;
    bool rename(const QString &newName) override;
    bool mkdir(const QString &dirName, bool createParentDirectories) const override;
    bool rmdir(const QString &dirName, bool recurseParentDirectories) const override;
    bool caseSensitive() const override;
    bool isRelativePath() const override;
    FileFlags fileFlags(FileFlags type = FileInfoAll) const override;
    QString fileName(FileName file = DefaultName) const override;
    QDateTime fileTime(FileTime time) const override;
    void setFileName(const QString &file) override;
    Iterator *beginEntryList(QDir::Filters filters, const QStringList &filterNames) override;

private:
    QString hostPath() const { return toHostPath(m_path); }

    QString m_path; // the remote path served
};
