#pragma once

// Maps the source paths recorded in a program's debug information to files
// that exist where the task runs: the file at the path itself, else a
// location found by an earlier search, else the best match among the search
// directories (the one sharing most trailing path components). Directory
// listings are cached for the whole process and reused by later searches.

#include "common/tasks/backgroundtask.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class SearchForFilesTask : public BackgroundTask
{
    Q_OBJECT
    Q_PROPERTY(QStringList fileList READ fileList WRITE setFileList)
    Q_PROPERTY(QStringList searchDirs READ searchDirs WRITE setSearchDirs)
    Q_PROPERTY(QStringList cachedCanonicalDebugPaths READ cachedCanonicalDebugPaths WRITE
                   setCachedCanonicalDebugPaths)
    Q_PROPERTY(QStringList cachedAbsoluteLocalPaths READ cachedAbsoluteLocalPaths WRITE
                   setCachedAbsoluteLocalPaths)
    Q_PROPERTY(QStringList cachedMissingPaths READ cachedMissingPaths WRITE setCachedMissingPaths)
    Q_PROPERTY(bool clearStaticCache READ clearStaticCache WRITE setClearStaticCache)
    Q_PROPERTY(bool onlySearchSearchDirs READ onlySearchSearchDirs WRITE setOnlySearchSearchDirs)

public:
    Q_INVOKABLE SearchForFilesTask();

    QStringList fileList() const { return mFileList; }
    void setFileList(const QStringList &files) { mFileList = files; }
    QStringList searchDirs() const { return mSearchDirs; }
    void setSearchDirs(const QStringList &dirs) { mSearchDirs = dirs; }
    QStringList cachedCanonicalDebugPaths() const { return mCachedCanonicalDebugPaths; }
    void setCachedCanonicalDebugPaths(const QStringList &paths) { mCachedCanonicalDebugPaths = paths; }
    QStringList cachedAbsoluteLocalPaths() const { return mCachedAbsoluteLocalPaths; }
    void setCachedAbsoluteLocalPaths(const QStringList &paths) { mCachedAbsoluteLocalPaths = paths; }
    QStringList cachedMissingPaths() const { return mCachedMissingPaths.values(); }
    void setCachedMissingPaths(const QStringList &paths)
    {
        mCachedMissingPaths = QSet<QString>(paths.begin(), paths.end());
    }
    bool clearStaticCache() const { return mClearStaticCache; }
    void setClearStaticCache(bool clear) { mClearStaticCache = clear; }
    bool onlySearchSearchDirs() const { return mOnlySearchSearchDirs; }
    void setOnlySearchSearchDirs(bool only) { mOnlySearchSearchDirs = only; }

    // A map of "canonicalDebugPaths", "absoluteLocalPaths" and
    // "missingPaths"; an invalid variant when cancelled.
    QVariant doTask() override;

    // Whether the (cached) listing of dir holds the name, case-sensitively.
    static bool containsFile(const QString &dir, const QString &name);
    // Whether the cleaned path names an entry of its directory's listing.
    static bool fileExists(const QString &path);
    // Empties the process-wide cache of directory listings.
    static void clearDirectoryCache();

private:
    QString findFile(const QString &debugPath) const;

    QStringList mFileList;
    QStringList mSearchDirs;
    QStringList mCachedCanonicalDebugPaths;
    QStringList mCachedAbsoluteLocalPaths;
    QSet<QString> mCachedMissingPaths;
    bool mClearStaticCache = false;
    bool mOnlySearchSearchDirs = false;
    QMap<QString, QString> mEarlierResults;
};
