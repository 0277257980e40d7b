#pragma once

// Keeps the source file index up to date: when the index file is missing,
// older than the program being debugged or than the index format, written in
// an older layout, or when a rebuild is forced, it runs ctags over the source
// files and replaces the index with ctags's output plus one "!_FILE" line per
// indexed file. The new index is written beside the old one and renamed over
// it, so a failed, cancelled or overdue run leaves the old index in place.

#include "common/tasks/backgroundtask.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class RebuildIndexTask : public BackgroundTask
{
    Q_OBJECT
    Q_PROPERTY(QString target READ target WRITE setTarget)
    Q_PROPERTY(QString tagsFilename READ tagsFilename WRITE setTagsFilename)
    Q_PROPERTY(QStringList localPaths READ localPaths WRITE setLocalPaths)
    Q_PROPERTY(bool forceRebuild READ forceRebuild WRITE setForceRebuild)

public:
    Q_INVOKABLE RebuildIndexTask();

    QString target() const { return mTarget; }
    void setTarget(const QString &target) { mTarget = target; }
    QString tagsFilename() const { return mTagsFilename; }
    void setTagsFilename(const QString &fileName) { mTagsFilename = fileName; }
    QStringList localPaths() const { return mLocalPaths; }
    void setLocalPaths(const QStringList &paths) { mLocalPaths = paths; }
    bool forceRebuild() const { return mForceRebuild; }
    void setForceRebuild(bool force) { mForceRebuild = force; }

    // An invalid variant when no new index was made, else localPaths.
    QVariant doTask() override;

    // The ctags program: "ctags" in the installation's libexec directory
    // when it is there, else the one found on PATH.
    static QString indexerProgram();
    // The indexer's arguments, writing to outputFile and reading the list of
    // files to index from standard input.
    static QStringList indexerArguments(const QString &outputFile);

    // How long a ctags run may take before it is stopped and the rebuild
    // given up (30 minutes). Tests shorten it.
    static int indexerTimeLimit();
    static void setIndexerTimeLimit(int milliseconds);

private:
    bool needsRebuild();

    QString mTarget;
    QString mTagsFilename;
    QStringList mLocalPaths;
    bool mForceRebuild = false;
};
