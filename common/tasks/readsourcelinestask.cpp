/*
 * Walks through the encoded positions, looks up the local file for each and picks the line from a
 * per-file cache that linesOf fills on first use. Each pass of the loop appends exactly one text,
 * which keeps the result aligned with the positions.
 */
#include "common/tasks/readsourcelinestask.h"

#include <QFile>
#include <QTextStream>
#include <QVariantMap>

ReadSourceLinesTask::ReadSourceLinesTask() = default;

const QStringList &ReadSourceLinesTask::linesOf(const QString &localPath)
{
    auto it = mFileLines.find(localPath);
    if (it != mFileLines.end())
        return it.value();
    // A file that is missing or cannot be read is remembered as empty.
    QStringList lines;
    QFile file(localPath);
    if (file.exists() && file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream stream(&file);
        while (!stream.atEnd())
            lines.append(stream.readLine());
    }
    // The reference points into the hash and may not outlive the next insertion; doTask is done
    // with it before it calls again.
    return mFileLines.insert(localPath, lines).value();
}

QVariant ReadSourceLinesTask::doTask()
{
    const QVariantList positions = mEncodedPositions;
    QStringList sourceLines;
    sourceLines.reserve(positions.size());
    for (const QVariant &position : positions) {
        bool ok = false;
        qint64 value = position.toLongLong(&ok);
        // A value that is not an integer is handled as position 0, not skipped, to keep the order.
        if (!ok)
            value = 0;
        const QString localPath = mLocalFileList.stringAt(value);
        if (localPath.isEmpty()) {
            sourceLines.append(QString());
            continue;
        }
        const qint64 line = IndexedStringList::numberOf(value);
        const QStringList &lines = linesOf(localPath);
        if (line < 1 || line > lines.size())
            sourceLines.append(tr("invalid line number: %0").arg(line));
        else
            sourceLines.append(lines.at(int(line - 1)).simplified());
    }
    return QVariantMap{
        {QStringLiteral("fileList"), mDebugFileList},
        {QStringLiteral("encodedPositions"), mEncodedPositions},
        {QStringLiteral("sourceLines"), sourceLines},
    };
}

#include "moc_readsourcelinestask.cpp"
