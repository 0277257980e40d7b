/*
 * Resolves recorded paths by looking file names up in cached directory listings instead of probing
 * the disk for each candidate. doTask() first builds a map of earlier results from two parallel
 * lists, then hands each path to findFile(), which reads that map and the set of known missing
 * paths. The listings are shared by all tasks under a mutex, so a file created after its directory
 * was listed can stay unseen until the cache is cleared.
 */
#include "common/tasks/searchforfilestask.h"

#include "libs/util/pathstring.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QVariantMap>

#include <algorithm>

namespace {

const int pathsPerProgress = 32;

// Directory path to the sorted names of its entries, shared by every search
// of the process and kept between searches.
struct DirectoryCache
{
    QMutex mutex;
    QHash<QString, QStringList> listings;
};

DirectoryCache &directoryCache()
{
    static DirectoryCache cache;
    return cache;
}

// Counts equal components from the end backwards: {home, src, a.c} against {build, src, a.c} gives
// 2.
int sharedTrailingComponents(const QStringList &a, const QStringList &b)
{
    const int limit = qMin(a.size(), b.size());
    int shared = 0;
    while (shared < limit && a.at(a.size() - 1 - shared) == b.at(b.size() - 1 - shared))
        ++shared;
    return shared;
}

} // namespace

SearchForFilesTask::SearchForFilesTask() = default;

bool SearchForFilesTask::containsFile(const QString &dir, const QString &name)
{
    DirectoryCache &cache = directoryCache();
    QStringList names;
    bool listed = false;
    {
        QMutexLocker locker(&cache.mutex);
        auto it = cache.listings.constFind(dir);
        if (it != cache.listings.constEnd()) {
            // The implicitly shared copy stays valid after the lock is released, even if another
            // thread clears the cache meanwhile.
            names = it.value();
            listed = true;
        }
    }
    if (!listed) {
        // Listed outside the lock: a slow directory holds up no other search.
        // An unreadable or missing directory is remembered as empty.
        names = QDir(dir).entryList(QDir::Dirs | QDir::Files | QDir::Drives, QDir::Unsorted);
        // The binary search below needs this order, and QDir was asked for unsorted names.
        std::sort(names.begin(), names.end());
        QMutexLocker locker(&cache.mutex);
        cache.listings.insert(dir, names);
    }
    return std::binary_search(names.constBegin(), names.constEnd(), name);
}

bool SearchForFilesTask::fileExists(const QString &path)
{
    const QFileInfo info(QDir::cleanPath(path));
    return containsFile(info.path(), info.fileName());
}

void SearchForFilesTask::clearDirectoryCache()
{
    DirectoryCache &cache = directoryCache();
    QMutexLocker locker(&cache.mutex);
    cache.listings.clear();
}

QString SearchForFilesTask::findFile(const QString &debugPath) const
{
    // Known missing paths are matched as written, before cleaning, just as doTask() reports them.
    if (debugPath.isEmpty() || mCachedMissingPaths.contains(debugPath))
        return QString();
    const QString cleaned = QDir::cleanPath(debugPath);

    if (!mOnlySearchSearchDirs && fileExists(cleaned))
        return QFileInfo(cleaned).absoluteFilePath();

    const auto earlier = mEarlierResults.constFind(cleaned);
    if (earlier != mEarlierResults.constEnd()) {
        const QString &local = earlier.value();
        // An earlier result is checked again before use. When only search directories count, its
        // own directory must also be one of them.
        if (!mOnlySearchSearchDirs) {
            if (fileExists(local))
                return local;
        } else if (mSearchDirs.contains(QFileInfo(local).path()) && fileExists(local)) {
            return local;
        }
    }

    const QString name = QFileInfo(cleaned).fileName();
    const QStringList components = PathString(cleaned).splitPath();
    QString best;
    // Starting below zero lets the first candidate win, and the strict comparison below keeps the
    // earlier directory on a tie. For /build/io/file.c, a candidate /src/net/file.c scores 1 and
    // /src/io/file.c scores 2, so the latter is returned.
    int bestScore = -1;
    for (const QString &dir : mSearchDirs) {
        if (!containsFile(dir, name))
            continue;
        const QString candidate = QDir(dir).filePath(name);
        const int score =
            sharedTrailingComponents(PathString(candidate).splitPath(), components);
        if (score > bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    return best;
}

QVariant SearchForFilesTask::doTask()
{
    emit progressUpdate(0, QString(), QString());
    if (mClearStaticCache)
        clearDirectoryCache();

    mEarlierResults.clear();
    // The two lists are paired by index; surplus entries of the longer one are ignored.
    const int cachedCount = qMin(mCachedCanonicalDebugPaths.size(), mCachedAbsoluteLocalPaths.size());
    for (int i = 0; i < cachedCount; ++i)
        mEarlierResults.insert(mCachedCanonicalDebugPaths.at(i), mCachedAbsoluteLocalPaths.at(i));

    QStringList found;
    QStringList localPaths;
    QStringList missing;
    const int count = mFileList.size();
    for (int i = 0; i < count; ++i) {
        const QString &path = mFileList.at(i);
        if (i % pathsPerProgress == 0) {
            // The 64-bit product keeps long lists from overflowing: path 32 of 50 reports 64.
            emit progressUpdate(int(qint64(i) * 100 / count), path, QString());
            if (isCancelled())
                return QVariant();
        }
        const QString local = findFile(path);
        if (!local.isEmpty()) {
            found.append(path);
            localPaths.append(local);
        } else {
            missing.append(path);
        }
    }
    emit progressUpdate(100, tr("%1 / %2 files found").arg(found.size()).arg(count), QString());

    return QVariantMap{
        {QStringLiteral("canonicalDebugPaths"), found},
        {QStringLiteral("absoluteLocalPaths"), localPaths},
        {QStringLiteral("missingPaths"), missing},
    };
}

#include "moc_searchforfilestask.cpp"
