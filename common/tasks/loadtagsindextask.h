#pragma once

// Reads the source file index (the tags file that RebuildIndexTask writes
// with ctags) into index entries, grouped by the absolute path of the source
// file they belong to. The entries go out in chunks as partial results while
// the file is read; the result lists every source file the index covers. In
// quick mode only that file list is read.

#include "common/tasks/backgroundtask.h"

#include <QMutex>
#include <QString>
#include <QVariant>
#include <QWaitCondition>

class LoadTagsIndexTask : public BackgroundTask
{
    Q_OBJECT
    Q_PROPERTY(QString tagsFilename READ tagsFilename WRITE setTagsFilename)
    Q_PROPERTY(int id READ id WRITE setId)
    Q_PROPERTY(bool quick READ quick WRITE setQuick)

public:
    Q_INVOKABLE LoadTagsIndexTask();

    // Partial results: a map from absolute source path to IndexEntry values
    // (several under one key), plus this key holding the load's id.
    static const char *const PartialIdKey;
    // Final result: the indexed files and the load's id.
    static const char *const FilesKey;
    static const char *const IdKey;

    QString tagsFilename() const { return mTagsFilename; }
    void setTagsFilename(const QString &fileName) { mTagsFilename = fileName; }
    int id() const { return mId; }
    void setId(int id) { mId = id; }
    bool quick() const { return mQuick; }
    void setQuick(bool quick) { mQuick = quick; }

    QVariant doTask() override;

    // The return type of a function tag, taken from the search pattern of
    // its definition (the line's text after "/^"); empty when none is found.
    static QString returnTypeFromPattern(const QString &pattern, const QString &tagName);

private:
    void pause(int milliseconds);

    QString mTagsFilename;
    bool mQuick = false;
    int mId = 0;
    QMutex mPauseMutex;
    QWaitCondition mPause;
};
