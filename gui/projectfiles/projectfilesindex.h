#pragma once

// The index of the session's source files: where each file the debugger
// names is found on this machine, searched in the source directories the
// user gave. The tags index and the rebuilds come with the project files
// subsystem; this form answers local paths and emits the signals the main
// GUI connects.

#include "common/position.h"
#include "protocol/indexentry.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QRegExp>
#include <QSet>
#include <QStringList>

class MainGUI;
class QCompleter;
class QWidget;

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
    // The local files holding the program's entry point, each once; empty
    // until the entry point is known.
    QStringList entryPointLocalPaths() const { return mEntryPointLocalPaths; }
    void setEntryPointLocalPaths(const QStringList &paths);

    // The local file of a debugger path: a known mapping, the path itself
    // when it exists, else (when asked) a file of the same name in one of
    // the source directories. Empty when none is found. With `addToIndex`
    // a found file joins the index.
    QString findLocalPath(const QString &debugPath, bool addToIndex, bool searchSourceDirectories);
    QString canonicalDebugPath(const QString &debugPath) const;
    // The local file of a debugger path (searching the source directories
    // with `useFileSystem`), else the debugger path cleaned.
    QString localPathOrDebugPath(const QString &debugPath, bool useFileSystem);
    // The debugger path the index recorded for a local file; empty when it
    // recorded none.
    QString debugPathForLocalPath(const QString &localPath) const;
    // Whether a file counts as the application's own code: it is one of the
    // index's files, or it lies in one of the source directories (or below
    // one). The profiler collapses frames of any other file as external code.
    bool isApplicationCode(const QString &path) const;

    // The names (without folders) of the indexed files, and of the
    // functions and subroutines of their tags, each once.
    QStringList fileNames() const;
    QStringList functionNames() const;
    // New completers over those names for a field: owned by the widget,
    // ignoring case, over a list sorted without regard to case.
    QCompleter *fileCompleter(QWidget *widget) const;
    QCompleter *functionCompleter(QWidget *widget) const;
    // Where a function is defined, by the tags of the indexed files (case
    // does not count); line 0 or less and empty texts when nothing is known.
    Position findFunctionDefinition(const QString &name, int flag);
    // The line cache: each local file's lines (line 1 at index 0), read
    // once through the active portal and kept for every later preview.
    bool hasFileLines(const QString &localPath) const { return mFileLines.contains(localPath); }
    // True when the lines are cached or could be read; nothing is cached
    // for a file that cannot be read.
    bool loadFileLines(const QString &localPath);
    QStringList fileLines(const QString &localPath) const { return mFileLines.value(localPath); }

    void addSourceFile(const QString &path);
    void addSourceFiles(const QStringList &paths);
    void addMissingFile(const QString &debugPath, const QString &localPath);
    void clear(int mode);

    // The tags of one indexed file (its functions, subroutines and other
    // symbols), as the tags index load delivers them.
    void addTags(const QString &file, const QList<IndexEntry> &entries);
    // Where a function or subroutine of that name (compared without regard
    // to case) is defined in the indexed files; a default Position (line
    // 0) when none is known.
    Position findFunctionDefinition(const QString &identifier) const;
    // Every tag of the indexed files (files in path order, tags in the order
    // they came) whose name, or failing that its text, holds a match of the
    // pattern: its text, the file's debugger path and its line. While nothing
    // matches and the pattern holds "::", the pattern is cut to what follows
    // its first "::" and the search runs again; the caller's pattern keeps
    // the cut.
    QList<Position> findFunctionDefinitions(QRegExp &pattern) const;

signals:
    void autoSaveSession();
    void filesChanged();
    void loadTagsIndexFinished();
    void rebuildIndexFinished();

private:
    QStringList mSourceDirectories;
    QStringList mFiles;
    QStringList mEntryPointLocalPaths;
    QHash<QString, QString> mLocalPaths;
    // Local path to the debugger path it was recorded for.
    QHash<QString, QString> mDebugPaths;
    QSet<QString> mFunctionNames;
    // Lower-case symbol name to the files and lines that define it.
    QHash<QString, QList<QPair<QString, int>>> mDefinitions;
    // Local path to the tags of that file, as they came.
    QMap<QString, QList<IndexEntry>> mTagsByFile;
    QHash<QString, QStringList> mFileLines;
};
