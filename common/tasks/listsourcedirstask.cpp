/*
 * Walks each base directory recursively, collecting paths and reporting progress as it goes. The
 * visited set spans all bases, so overlapping bases add nothing twice and link cycles end.
 */
#include "common/tasks/listsourcedirstask.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Progress is sent for every this many directories, the first included.
const int directoriesPerProgress = 256;

} // namespace

ListSourceDirsTask::ListSourceDirsTask() = default;

ListSourceDirsTask::~ListSourceDirsTask() = default;

QVariant ListSourceDirsTask::doTask()
{
    emit progressUpdate(0, QString(), QString());
    mResult.clear();
    mVisitCount = 0;
    if (mBaseDirs.isEmpty())
        return mResult;

    const float share = 100.0f / float(mBaseDirs.size());
    float start = 0.0f;
    for (const QString &base : qAsConst(mBaseDirs)) {
        walk(base, start, share);
        start += share;
    }
    return mResult;
}

void ListSourceDirsTask::walk(const QString &directory, float start, float share)
{
    if (isCancelled())
        return;
    // The canonical path serves only as the key for recognising a directory reached by another
    // route; the result keeps the path as walked.
    const QString canonical = QFileInfo(directory).canonicalFilePath();
    if (mVisited.contains(canonical))
        return;
    mVisited.insert(canonical);
    mResult.append(directory);

    if (mVisitCount % directoriesPerProgress == 0)
        emit progressUpdate(int(start), directory, QString());
    ++mVisitCount;

    // Links to directories are listed too; hidden entries are not.
    const QStringList entries = QDir(directory).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    if (entries.isEmpty())
        return;
    // Progress is split evenly by entry, not by size: with a share of 100 and four subdirectories,
    // each gets 25 and they start at 0, 25, 50 and 75.
    const float childShare = share / float(entries.size());
    for (const QString &name : entries) {
        walk(directory + QLatin1Char('/') + name, start, childShare);
        start += childShare;
    }
}

#include "moc_listsourcedirstask.cpp"
