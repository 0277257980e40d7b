#pragma once

// Fetches the text of many source lines at once. Each position packs a line
// number and an index into the file lists (line * 1000000 + file index); the
// result holds one text per position, in order: the line simplified, an
// "invalid line number" text for a line the file does not have, or an empty
// text for a position without a file. Each file is read once per task.

#include "common/environmentlist.h"
#include "common/tasks/backgroundtask.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class ReadSourceLinesTask : public BackgroundTask
{
    Q_OBJECT
    Q_PROPERTY(QStringList debugFileList READ debugFileList WRITE setDebugFileList)
    Q_PROPERTY(QStringList localFileList READ localFileList WRITE setLocalFileList)
    Q_PROPERTY(QVariantList encodedPositions READ encodedPositions WRITE setEncodedPositions)

public:
    Q_INVOKABLE ReadSourceLinesTask();

    QStringList debugFileList() const { return mDebugFileList; }
    void setDebugFileList(const QStringList &files) { mDebugFileList = files; }
    QStringList localFileList() const { return mLocalFileList.list(); }
    void setLocalFileList(const QStringList &files) { mLocalFileList.assign(files); }
    QVariantList encodedPositions() const { return mEncodedPositions; }
    void setEncodedPositions(const QVariantList &positions) { mEncodedPositions = positions; }

    // A map of "fileList" (debugFileList), "encodedPositions" (unchanged)
    // and "sourceLines" (one text per position).
    QVariant doTask() override;

private:
    const QStringList &linesOf(const QString &localPath);

    QStringList mDebugFileList;
    IndexedStringList mLocalFileList;
    QVariantList mEncodedPositions;
    QHash<QString, QStringList> mFileLines;
};
