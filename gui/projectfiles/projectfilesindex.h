#pragma once

// The index of the session's source files: where each file the debugger
// names is found on this machine, searched in the source directories the
// user gave. The tags index and the rebuilds come with the project files
// subsystem; this form answers local paths and emits the signals the main
// GUI connects.

#include "common/position.h"

#include <QHash>
#include <QObject>
#include <QStringList>

class MainGUI;

class ProjectFilesIndex : public QObject
{
    Q_OBJECT

public:
    ProjectFilesIndex(MainGUI *gui, const QStringList &sourceDirectories);
    ~ProjectFilesIndex() override;

    QStringList sourceDirectories() const { return mSourceDirectories; }
    QStringList files() const { return mFiles; }
    // Every local path the index has resolved, each once.
    QStringList allLocalPaths() const;

    // The local file of a debugger path: a known mapping, the path itself
    // when it exists, else (when asked) a file of the same name in one of
    // the source directories. Empty when none is found. With `addToIndex`
    // a found file joins the index.
    QString findLocalPath(const QString &debugPath, bool addToIndex, bool searchSourceDirectories);
    QString canonicalDebugPath(const QString &debugPath) const;
    // Where a function is defined, by the tags of the indexed files (case
    // does not count); line 0 or less and empty texts when nothing is known.
    Position findFunctionDefinition(const QString &name, int flag);
    void addSourceFile(const QString &path);
    void addSourceFiles(const QStringList &paths);
    void addMissingFile(const QString &debugPath, const QString &localPath);
    void clear(int mode);

signals:
    void autoSaveSession();
    void filesChanged();
    void loadTagsIndexFinished();
    void rebuildIndexFinished();

private:
    QStringList mSourceDirectories;
    QStringList mFiles;
    QHash<QString, QString> mLocalPaths;
};
