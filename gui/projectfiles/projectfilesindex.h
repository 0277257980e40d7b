#pragma once

// The main GUI's single index of the debugged program's source files.
//
// It records the files the debugger reports under their debug paths (the
// paths compiled into the program), where each lies on the machine that
// holds the sources (its local path), which directories hold the user's
// own code ("Application Code") and which hold libraries ("External
// Code"), and the tags (functions and other symbols) of each file. From
// that it keeps the file tree of the project files pane, three completion
// lists, a cache of source lines, and four background tasks: listing the
// source directories, searching for the reported files, rebuilding the
// tags file with ctags and loading it.
//
// GUI thread only. The tasks run in the background task manager and report
// back through queued calls of the receive slots; a result is taken only
// while its task's progress object exists and is finished, and tags only
// for the current load id. The index throws its own errors as heap
// Exception pointers: 5079 for a file that cannot be added, 5080 for an
// unknown file inclusion mode.

#include "common/position.h"
#include "config/saveable.h"
#include "protocol/indexentry.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRegExp>
#include <QSet>
#include <QStringList>
#include <QStringListModel>
#include <QVariant>

#include <memory>
#include <set>

class MainGUI;
class ProgressObject;
class MutableProjectFilesNode;
class ProjectFilesNode;
class QCompleter;
class QDomElement;
class QXmlStreamWriter;

class ProjectFilesIndex : public QObject, public Saveable
{
    Q_OBJECT

public:
    enum ProjectFilesTask { ListSourceDirs = 0, SearchForFiles = 1, RebuildIndex = 2, LoadTags = 3, AllTasks = 4 };
    Q_ENUM(ProjectFilesTask)
    enum ClearMode { ClearAll = 0, KeepSourceDirs = 1, KeepSourceDirsAndFiles = 2 };
    enum FileInclusionMode { ReportedFiles = 0, LocalFiles = 1 };
    // The configuration's "application dirs mode" (section "file index").
    enum InternalDirsMode { All = 0, None = 1, Auto = 2, AutoOrNone = 3 };

    // Lower-cased tag name to the tags of one file (newest first per name).
    using TagMap = QMultiMap<QString, IndexEntry>;

    ProjectFilesIndex(MainGUI *gui, const QStringList &defaultSourceDirectories);
    ~ProjectFilesIndex() override;

    // --- adding files, targets and directories ---
    bool addPathMapping(const QString &debugPath, const QString &localPath);
    bool addPathMappings(const QStringList &debugPaths, const QStringList &localPaths);
    // Both throw Exception* 5079 for a relative or missing local path.
    void addManualFile(const QString &debugPath, const QString &localPath, bool external);
    bool addFoundFile(const QString &debugPath, const QString &localPath);
    void addReportedFiles(const QSet<QString> &files);
    void addTarget(const QString &programPath);
    void addSourceDirectory(const QString &directory);
    void addFileToTree(const QString &debugPath, const QString &localPath);
    void addSymbol(const QString &debugPath, const QString &name, int line, int symbolType);
    void updateAfterNewFiles();
    // Merges tags of one local file into the tags in effect, as a finished
    // tags load would, and refreshes the function completions (canned
    // sessions and tests; the tags load is the normal road).
    void addTags(const QString &localPath, const QList<IndexEntry> &entries);
    void addTags(const QMap<QString, QList<IndexEntry>> &entriesByLocalPath);

    QCompleter *createFileCompleter(QObject *parent) const;
    QCompleter *createFunctionCompleter(QObject *parent) const;
    QCompleter *createFileOrFunctionCompleter(QObject *parent) const;

    // --- path lookup and definitions ---
    QString canonicalDebugPath(const QString &path) const;
    QString debugPathForLocalPath(const QString &localPath) const;
    QString findLocalPath(const QString &path, bool addFound, bool useFileSystem);
    QString localPathOrDebugPath(const QString &path, bool useFileSystem);
    QStringList entryPointLocalPaths();
    QString findCorrespondingFile(const QString &path);
    Position findFunctionDefinition(const QString &name, bool exactCase = false) const;
    QList<Position> findFunctionDefinitions(QRegExp &pattern) const;
    // Match records: name = a path, label = the text to show, line, type.
    QList<IndexEntry> findFilesOrFunctions(const QString &text) const;
    bool isApplicationCode(const QString &fileName, const QString &directory) const;
    bool isApplicationFile(const QString &path) const;
    // Whether a file a profile reports lies outside the application: neither
    // it nor the local file found for it is application code.
    bool isExternalFile(const QString &reportedPath);

    // While one exists, another thread's isExternalFile reads the answers made
    // here, on the index's thread, for `reportedPaths`, not the index, which
    // that thread goes on changing (its tasks' results arrive meanwhile).
    class AnswersForOtherThreads
    {
        Q_DISABLE_COPY(AnswersForOtherThreads)

    public:
        AnswersForOtherThreads(ProjectFilesIndex *index, const QSet<QString> &reportedPaths);
        ~AnswersForOtherThreads();

    private:
        QPointer<ProjectFilesIndex> m_index;
        QHash<QString, bool> m_external;
    };
    bool isToolSuiteFile(const QString &path) const;
    QStringList indexedFiles() const;
    QStringList indexedFileDirectories() const;
    QStringList applicationFileDirectories() const;
    QList<ProjectFilesNode *> nodesForDebugPath(const QString &debugPath) const;
    QStringList fileLines(const QString &path) const { return fileLinesCache.value(path); }
    bool hasFileLines(const QString &path) const { return fileLinesCache.contains(path); }
    QString ensureTagsFilePath();
    QStringList targetPaths() const { return targets; }
    bool hasReportedFiles() const { return !reportedFiles.isEmpty(); }
    bool hasInternalDirs() const { return !internalDirs.isEmpty(); }
    bool hasApplicationFiles() const;
    QSet<QString> internalDirectories() const { return internalDirs; }
    QSet<QString> detectedInternalDirectories() const { return detectedInternalDirs; }

    // --- task results, tags and the file tree ---
    void updateInternalCodeDirs(bool rebuildTree);
    bool collapseDirectoryChain(MutableProjectFilesNode *category);
    void updateFunctionCompletions();
    void setExpandedSourceDirs(const QStringList &dirs);
    void applySourceDirs();
    bool relistSourceDirs();
    bool setSourceDirectories(const QStringList &dirs, bool recursive);
    void setEntryPointFiles(const QStringList &debugPaths);
    Q_INVOKABLE void setFileInclusionMode(int mode) { fileInclusionMode = mode; }
    void setInternalDirs(const QSet<QString> &dirs);
    void setAutoInternalDirs(bool on);
    void removeManualFile(const QString &localPath);
    void waitForTask(ProjectFilesTask task);
    bool loadFileLines(const QString &path);
    static bool isComponentPrefix(const QStringList &components, const QStringList &prefix);

    // --- saved state ("sources" element) ---
    bool load(const QDomElement &element, bool autoSession) override;
    void save(QXmlStreamWriter &writer, bool autoSession) override;

    // --- read access for the item models, the pane and the dialogs ---
    const ProjectFilesNode *fileTree() const;
    const ProjectFilesNode *internalDirsTree() const;
    const ProjectFilesNode *applicationCodeCategory() const;
    const ProjectFilesNode *externalCodeCategory() const;
    QStringList sourceDirectories() const { return sourceDirs; }
    QStringList defaultSourceDirectories() const { return defaultSourceDirs; }
    QStringList expandedSourceDirectories() const { return expandedSourceDirs; }
    QStringList targetDirectories() const { return targetDirs; }
    QStringList manualFilePaths() const { return manualFiles; }
    QStringList entryPointFilePaths() const { return entryPointFiles; }
    QSet<QString> reportedFilePaths() const { return reportedFiles; }
    bool recursiveSourceDirectories() const { return recursiveSourceDirs; }
    bool autoInternalDirectories() const { return autoInternalDirs; }
    int currentFileInclusionMode() const { return fileInclusionMode; }
    bool isBusy() const { return busyState; }
    // The progress object of a task kind while it is held; null otherwise.
    ProgressObject *taskProgress(ProjectFilesTask task) const;
    QStringListModel *fileCompletions() const { return fileCompletionModel.get(); }
    QStringListModel *functionCompletions() const { return functionCompletionModel.get(); }
    QStringListModel *fileOrFunctionCompletions() const { return fileOrFunctionCompletionModel.get(); }
    // The id the next tags load will get (process-wide counter).
    static int nextLoadTagsTaskId();

signals:
    void filesChanged();
    void internalDirsChanged();
    void busy(bool isBusy);
    void busyFinished();
    void busyPleaseWaitText(const QString &text);
    void busyStatusText(const QString &text);
    void busyProgress(int percent);
    void listSourceDirsFinished();
    void searchForFilesFinished();
    void rebuildIndexFinished();
    void loadTagsIndexFinished();
    void autoSaveSession();
    void beginChangingInternalDirsModel();
    void endChangingInternalDirsModel();
    void beginChangingTreeModel();
    void endChangingTreeModel();
    void cleared();
    void backgroundTaskProgress(ProjectFilesIndex::ProjectFilesTask task, ProgressObject *progress);

public slots:
    // A ClearMode; any other value only empties the two trees.
    void clear(int mode = ClearAll);
    // As clear(ClearAll), except that the source directories given at
    // construction (the command line's) stay: alone with their listing,
    // running or done, when they are all the directories there are; else
    // they replace the others and are listed again.
    void clearAllButDefaultSourceDirs();
    void cancelBackgroundTasks();
    void scheduleListSourceDirsTask();
    void scheduleSearchForFilesTask(bool clearCache = false);
    void scheduleRebuildIndexTask(bool force = false);
    void scheduleLoadTagsTask();

private slots:
    void receiveListSourceDirsFinished(const QVariant &result, bool success);
    void receiveSearchForFilesFinished(const QVariant &results, bool success);
    void receiveRebuildIndexFinished(const QVariant &result, bool success);
    void receiveLoadTagsFinished(const QVariant &result, bool success);
    void receivePartialTags(const QVariant &result);
    void rebuildTreeModel();
    void doBackgroundTask();

private:
    // The answers other threads read while an AnswersForOtherThreads exists.
    const QHash<QString, bool> *externalForOtherThreads = nullptr;
    struct TaskKindInfo;
    static const TaskKindInfo &taskKindInfo(ProjectFilesTask task);
    ProgressObject *&progressPointer(ProjectFilesTask task);
    ProgressObject *startIndexTask(ProjectFilesTask task, const QVariantMap &properties);
    static void cancelTaskOf(ProgressObject *progress);
    QPointer<ProgressObject> takeAndCancelTask(ProjectFilesTask task);
    void cancelAndDeleteTask(ProjectFilesTask task);
    void cancelAndReleaseTask(ProjectFilesTask task);
    bool takeFinishedProgress(ProjectFilesTask task);
    void postTaskPass();
    void updateBusyState();
    void connectTaskProgress(ProgressObject *progress);
    bool isTaskRunning(ProjectFilesTask task) const;
    void startListSourceDirsStep();
    bool startSearchForFilesStep();
    void startRebuildIndexStep();
    void startLoadTagsStep();
    void workQueuedTagResults();
    void mergeTagBatch(const QVariantMap &batch);
    void fillFileTree();
    void addSymbolsToTree();
    void fillInternalDirsTree();
    QSet<QString> detectInternalDirs(int mode);
    void insertCompletionName(const QString &text);
    void removeCompletionName(const QString &text);
    QStringList completionList() const;
    void writeSessionCache(QXmlStreamWriter &writer) const;
    void readSessionCache(const QDomElement &cache, QMap<QString, QString> &pairs, bool &changed,
                          QStringList &expanded);
    void checkAddableFile(const QString &localPath) const;

    bool taskPassPending = false;
    // A pass is starting its tasks; a start may run the event loop, where
    // results arrive and ask for more work.
    bool taskPassRunning = false;
    // Work was asked for while a pass ran: a further pass serves it.
    bool taskPassAskedWhileRunning = false;
    bool listSourceDirsWanted = true;
    bool searchForFilesWanted = false;
    bool rebuildIndexWanted = false;
    bool loadTagsWanted = false;
    ProgressObject *listSourceDirsProgress = nullptr;
    ProgressObject *searchForFilesProgress = nullptr;
    ProgressObject *rebuildIndexProgress = nullptr;
    ProgressObject *loadTagsProgress = nullptr;
    std::unique_ptr<MutableProjectFilesNode> internalDirsRoot;
    std::unique_ptr<MutableProjectFilesNode> fileTreeRoot;
    MutableProjectFilesNode *externalHeadersNode = nullptr;
    MutableProjectFilesNode *applicationHeadersNode = nullptr;
    MutableProjectFilesNode *externalSourcesNode = nullptr;
    MutableProjectFilesNode *applicationSourcesNode = nullptr;
    MutableProjectFilesNode *externalCodeNode = nullptr;
    MutableProjectFilesNode *applicationCodeNode = nullptr;
    QMultiHash<QString, ProjectFilesNode *> nodesByDebugPath;
    bool autoInternalDirs = true;
    QSet<QString> detectedInternalDirs;
    QSet<QString> internalDirs;
    QSet<QString> reportedFiles;
    QStringList entryPointFiles;
    // Looked up for every frame shown; written out in key order.
    QHash<QString, QString> localPathByDebugPath;
    QMap<QString, QString> debugPathByLocalPath;
    QMap<QString, QString> cachedLocalPathByDebugPath;
    QStringList cachedMissingPaths;
    QMap<QString, QString> debugPathByFileName;
    // Completion order: case-insensitive, then case-sensitive; no two
    // identical texts.
    struct CompletionLess
    {
        bool operator()(const QString &a, const QString &b) const;
    };
    std::set<QString, CompletionLess> completionNames;
    std::unique_ptr<QStringListModel> fileCompletionModel = std::make_unique<QStringListModel>();
    std::unique_ptr<QStringListModel> functionCompletionModel = std::make_unique<QStringListModel>();
    std::unique_ptr<QStringListModel> fileOrFunctionCompletionModel = std::make_unique<QStringListModel>();
    QSet<QString> localFiles;
    QStringList manualFiles;
    QStringList expandedSourceDirs;
    QStringList sourceDirs;
    QStringList defaultSourceDirs;
    bool recursiveSourceDirs = true;
    QStringList targets;
    QStringList targetDirs;
    QString tagsFilePath;
    QSet<QString> taggedFiles;
    QMap<QString, TagMap> tagsByFile;
    QMap<QString, TagMap> pendingTagsByFile;
    QList<QVariant> queuedTagResults;
    int loadTagsTaskId = -1;
    int partialTagsDepth = 0;
    bool partialTagsReceived = false;
    bool fileAutoAddDisabled = false;
    bool busyState = false;
    bool rebuildAfterSearch = false;
    int fileInclusionMode = LocalFiles;
    bool clearSearchCache = false;
    bool forceRebuild = false;
    QMap<QString, QStringList> fileLinesCache;

    Q_DISABLE_COPY(ProjectFilesIndex)
};

Q_DECLARE_METATYPE(ProjectFilesIndex::ProjectFilesTask)
