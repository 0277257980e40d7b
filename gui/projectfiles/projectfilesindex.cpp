/*
 * Maps the paths a debugger reports to local files and derives from them the file tree, the
 * completion lists and the tags per file. Files come in through addPathMapping; when a mapping is
 * new, updateAfterNewFiles refreshes the completion models and the tree and schedules an index
 * rebuild. Targets and reported files arrive separately, and whichever comes second can start the
 * search for files. clear() empties this state to a depth chosen by its mode and cancels the tasks
 * working on it.
 */
#include "gui/projectfiles/projectfilesindex.h"

#include "common/envswitches.h"
#include "common/tasks/progressobject.h"
#include "gui/projectfiles/projectfilestaskservice.h"
#include "config/kyrconfig.h"
#include "gui/maingui.h"
#include "gui/projectfiles/projectfilesnode.h"
#include "gui/projectfiles/sourcefileclassification.h"
#include "libs/util/pathstring.h"
#include "portal/portal.h"
#include "portal/remotefileinfo.h"
#include "protocol/replies/exception.h"

#include <QCompleter>
#include <QMetaObject>

namespace {

// The file information of a path on the portal where the program's files
// are; an empty record when there is no portal.
RemoteFileInfo indexFileInfo(Portal *portal, const QString &path)
{
    return portal ? portal->getFileInfo(path) : RemoteFileInfo();
}

// The parent owns the completer, while the model stays with the index, so completers already
// handed out follow later changes to the lists.
QCompleter *indexCompleter(QStringListModel *model, QObject *parent)
{
    auto *completer = new QCompleter(parent);
    completer->setModel(model);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // This setting makes the completer search by bisection, so the list must really be in
    // case-insensitive order; CompletionLess provides that order, and an unsorted list would lose
    // matches.
    completer->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    return completer;
}

} // namespace

// Orders without regard to case first and uses case just to break ties, so names differing in case
// remain separate entries. "Main.cpp" and "main.cpp" compare equal when folded, then 'M' sorts
// before 'm'.
bool ProjectFilesIndex::CompletionLess::operator()(const QString &a, const QString &b) const
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    if (folded != 0)
        return folded < 0;
    return a.compare(b, Qt::CaseSensitive) < 0;
}

ProjectFilesIndex::ProjectFilesIndex(MainGUI *gui, const QStringList &defaultSourceDirectories)
    : QObject(gui), Saveable(QStringLiteral("Sources"), 1, true),
      internalDirsRoot(std::make_unique<MutableProjectFilesNode>(this)),
      fileTreeRoot(std::make_unique<MutableProjectFilesNode>(this)), defaultSourceDirs(defaultSourceDirectories)
{
    setObjectName(QStringLiteral("ProjectFilesIndex"));
    registerIndexEntryType();
    qRegisterMetaType<ProjectFilesIndex::ProjectFilesTask>("ProjectFilesIndex::ProjectFilesTask");
    fileAutoAddDisabled = envSwitchEnabled("DISABLE_FILE_AUTO_ADD");

    externalCodeNode = fileTreeRoot->category(tr("External Code"));
    applicationCodeNode = fileTreeRoot->category(tr("Application Code"));
    // Headers must be created before Sources in both categories, because ProjectFilesFixedNodes
    // takes child 0 as the headers and child 1 as the sources.
    applicationHeadersNode = applicationCodeNode->category(tr("Headers"));
    applicationSourcesNode = applicationCodeNode->category(tr("Sources"));
    externalHeadersNode = externalCodeNode->category(tr("Headers"));
    externalSourcesNode = externalCodeNode->category(tr("Sources"));
    sourceDirs = defaultSourceDirs;
}

// Running tasks are left alone: the task manager cancels the tasks of a
// receiver that goes away.
// Tasks still running when the index goes are cancelled; their progress
// objects are the index's own.
ProjectFilesIndex::~ProjectFilesIndex()
{
    for (ProjectFilesTask task : {ListSourceDirs, SearchForFiles, RebuildIndex, LoadTags})
        cancelAndDeleteTask(task);
}

void ProjectFilesIndex::insertCompletionName(const QString &text)
{
    completionNames.insert(text);
}

// The spelling must match in case too, since the set keeps names that differ in case apart.
void ProjectFilesIndex::removeCompletionName(const QString &text)
{
    completionNames.erase(text);
}

QStringList ProjectFilesIndex::completionList() const
{
    QStringList list;
    list.reserve(int(completionNames.size()));
    for (const QString &text : completionNames)
        list.append(text);
    return list;
}

// Returns true when the local file itself is new. A debug path that is already mapped keeps its
// first local file. A second debug path for a known local file is still recorded for translation,
// but the result is false and the reverse mapping stays with the first one.
bool ProjectFilesIndex::addPathMapping(const QString &debugPath, const QString &localPath)
{
    const QString local = PathString::cleanPath(localPath);
    if (debugPath.isEmpty() || local.isEmpty() || localPathByDebugPath.contains(debugPath))
        return false;
    localPathByDebugPath.insert(debugPath, local);
    if (debugPathByLocalPath.contains(local))
        return false;
    debugPathByLocalPath.insert(local, debugPath);
    // The lookup by bare name is filled just from debug paths that have a directory part, and the
    // first one wins: after "/x/a.c", a later "/y/a.c" leaves "a.c" pointing to "/x/a.c".
    if (debugPath.contains(QLatin1Char('/')) || debugPath.contains(QLatin1Char('\\'))) {
        const QString name = PathString::fileNameOf(debugPath);
        if (!debugPathByFileName.contains(name))
            debugPathByFileName.insert(name, debugPath);
    }
    // Both the bare name and the full path are offered, so a search can start with either.
    insertCompletionName(PathString::fileNameOf(local));
    insertCompletionName(local);
    localFiles.insert(local);
    return true;
}

bool ProjectFilesIndex::addPathMappings(const QStringList &debugPaths, const QStringList &localPaths)
{
    bool anyNew = false;
    // Entries are paired by position and a surplus in the longer list is ignored: three debug
    // paths with two local paths give two pairs.
    const int count = qMin(debugPaths.size(), localPaths.size());
    // The call stands left of the || so that it runs for each pair; the other way round, the first
    // new file would stop the rest from being added.
    for (int i = 0; i < count; ++i)
        anyNew = addPathMapping(debugPaths.at(i), localPaths.at(i)) || anyNew;
    if (anyNew)
        updateAfterNewFiles();
    return anyNew;
}

// Throws a heap-allocated Exception by pointer, so a handler has to catch Exception*. The test for
// an absolute name comes first and needs no portal.
void ProjectFilesIndex::checkAddableFile(const QString &localPath) const
{
    if (!PathString(localPath).isAbsolute())
        throw new Exception(5079, tr("Unable to add file to the index: %0 is not an absolute file name")
                                      .replace(QLatin1String("%0"), localPath));
    if (!indexFileInfo(Portal::activePortal(), localPath).exists)
        throw new Exception(5079, tr("Unable to add file to the index: %0 does not exist on the filesystem")
                                      .replace(QLatin1String("%0"), localPath));
}

// The check runs before anything is changed, so a rejected file leaves the index as it was. While
// internal directories are not detected automatically, adding a file that is not external also
// marks its directory as internal.
void ProjectFilesIndex::addManualFile(const QString &debugPath, const QString &localPath, bool external)
{
    checkAddableFile(localPath);
    const bool added = addPathMapping(debugPath, localPath);
    if (added) {
        manualFiles.append(localPath);
        if (!autoInternalDirs && !external && PathString(localPath).isAbsolute())
            internalDirs.insert(PathString::cleanPath(PathString(localPath).path()));
    }
    // The session is saved even if the mapping was already known.
    emit autoSaveSession();
    if (added)
        updateAfterNewFiles();
}

// Works like addManualFile, but leaves the manual files and internal directories alone and tells
// the caller whether the file was new.
bool ProjectFilesIndex::addFoundFile(const QString &debugPath, const QString &localPath)
{
    checkAddableFile(localPath);
    const bool added = addPathMapping(debugPath, localPath);
    emit autoSaveSession();
    if (added)
        updateAfterNewFiles();
    return added;
}

void ProjectFilesIndex::updateAfterNewFiles()
{
    const QStringList files = completionList();
    fileCompletionModel->setStringList(files);
    // Merging through a set with the same ordering drops duplicates and keeps the combined list
    // sorted as its completer expects.
    std::set<QString, CompletionLess> all(completionNames);
    for (const QString &text : functionCompletionModel->stringList())
        all.insert(text);
    QStringList union_;
    union_.reserve(int(all.size()));
    for (const QString &text : all)
        union_.append(text);
    fileOrFunctionCompletionModel->setStringList(union_);
    updateInternalCodeDirs(false);
    rebuildTreeModel();
    scheduleRebuildIndexTask(false);
    // Queued, so listeners run from the event loop after this method and its callers have
    // finished, not in the middle of an update.
    QMetaObject::invokeMethod(this, &ProjectFilesIndex::filesChanged, Qt::QueuedConnection);
}

void ProjectFilesIndex::addReportedFiles(const QSet<QString> &files)
{
    for (const QString &file : files) {
        if (reportedFiles.contains(file))
            continue;
        // The first unknown file brings in the whole set, so the follow-up work runs once per
        // call. With a and b known and {b, c} given, b is skipped and c triggers the update.
        reportedFiles.unite(files);
        updateInternalCodeDirs(false);
        // While the source directories are still being listed, no search is scheduled here.
        if (!targetDirs.isEmpty() && (!listSourceDirsProgress || listSourceDirsProgress->isFinished))
            scheduleSearchForFilesTask(false);
        rebuildTreeModel();
        return;
    }
    // Reached when the set held nothing new, an empty set included.
    if (internalDirs.isEmpty() && !targetDirs.isEmpty())
        updateInternalCodeDirs(true);
}

void ProjectFilesIndex::addTarget(const QString &programPath)
{
    Portal *portal = Portal::instance();
    const RemoteFileInfo info = indexFileInfo(portal, programPath);
    // A portal that could not answer gives no file information; such a
    // target would enter the lists as an empty path and directory.
    if (info.absoluteFilePath.isEmpty())
        return;
    const QString target = PathString::cleanPath(info.absoluteFilePath);
    const QString directory = PathString::cleanPath(info.absolutePath);
    bool changed = false;
    if (!targets.contains(target)) {
        targets.append(target);
        changed = true;
    }
    // Must run before the directory is appended below, since an empty list is what marks the first
    // target.
    if (targetDirs.isEmpty())
        if (KyrConfig *config = KyrConfig::instance())
            config->setRemoteDirectory(tr("source file"), directory);
    if (!targetDirs.contains(directory)) {
        targetDirs.append(directory);
        changed = true;
    }
    // Without reported files there is nothing to search for yet; addReportedFiles schedules the
    // search when they arrive.
    if (!reportedFiles.isEmpty() && changed) {
        scheduleSearchForFilesTask(false);
        rebuildTreeModel();
    }
}

void ProjectFilesIndex::addSourceDirectory(const QString &directory)
{
    // Cleaned before the comparison, because the list holds cleaned paths.
    const QString cleaned = PathString::cleanPath(directory);
    if (sourceDirs.contains(cleaned, Qt::CaseSensitive))
        return;
    sourceDirs.append(cleaned);
    applySourceDirs();
    emit autoSaveSession();
}

// Puts a file into the Headers or Sources group of its category and, if its directory is absolute,
// into the directory tree as well. The local path decides name and directory, with the debug path
// as fallback: "/src/a.cpp" without a local file gives "a.cpp" in "/src", marked as not found.
void ProjectFilesIndex::addFileToTree(const QString &debugPath, const QString &localPath)
{
    QString name;
    QString directory;
    if (!localPath.isEmpty()) {
        name = PathString::fileNameOf(localPath);
        directory = PathString(localPath).path();
    }
    if (name.isEmpty())
        name = PathString::fileNameOf(debugPath);
    if (directory.isEmpty())
        directory = PathString::cleanPath(PathString(debugPath).path());
    if (name.isEmpty())
        return;
    // Names such as "<built-in>" stand for no real file; they are kept out unless a local file is
    // mapped to them.
    if (name.startsWith(QLatin1Char('<')) && localPath.isEmpty())
        return;

    const bool application = isApplicationCode(name, directory);
    const QString shown = localPath.isEmpty() ? debugPath : localPath;
    const bool found = !localPath.isEmpty();
    MutableProjectFilesNode *group = isHeaderFile(shown)
                                         ? (application ? applicationHeadersNode : externalHeadersNode)
                                         : (application ? applicationSourcesNode : externalSourcesNode);
    const QString filePath = PathString(directory).filePath(name);
    // Registered by debug path, the key under which addSymbol later finds the nodes to hang
    // symbols on.
    nodesByDebugPath.insert(debugPath, group->file(name, debugPath, filePath, found));
    // A relative directory has no definite place in the directory tree, so such a file appears in
    // its group alone.
    if (PathString(directory).isAbsolute()) {
        MutableProjectFilesNode *category = application ? applicationCodeNode : externalCodeNode;
        MutableProjectFilesNode *folder = category->directoryForPath(directory);
        nodesByDebugPath.insert(debugPath, folder->file(name, debugPath, filePath, found));
    }
}

// The file must already be in the tree; for an unknown debug path the loop has nothing to visit
// and the symbol is dropped.
void ProjectFilesIndex::addSymbol(const QString &debugPath, const QString &name, int line, int symbolType)
{
    for (ProjectFilesNode *node : nodesByDebugPath.values(debugPath))
        static_cast<MutableProjectFilesNode *>(node)->symbol(name, line, symbolType);
}

void ProjectFilesIndex::addTags(const QString &localPath, const QList<IndexEntry> &entries)
{
    addTags(QMap<QString, QList<IndexEntry>>{{localPath, entries}});
}

// Tags are keyed by lower-case name for lookups that ignore case, while the entry keeps its
// spelling. The completions are updated once after all files, which makes one call with many files
// cheaper than many calls.
void ProjectFilesIndex::addTags(const QMap<QString, QList<IndexEntry>> &entriesByLocalPath)
{
    for (auto file = entriesByLocalPath.constBegin(); file != entriesByLocalPath.constEnd(); ++file) {
        TagMap &tags = tagsByFile[file.key()];
        for (const IndexEntry &entry : file.value())
            tags.insert(entry.name.toLower(), entry);
    }
    updateFunctionCompletions();
}

QCompleter *ProjectFilesIndex::createFileCompleter(QObject *parent) const
{
    return indexCompleter(fileCompletionModel.get(), parent);
}

QCompleter *ProjectFilesIndex::createFunctionCompleter(QObject *parent) const
{
    return indexCompleter(functionCompletionModel.get(), parent);
}

QCompleter *ProjectFilesIndex::createFileOrFunctionCompleter(QObject *parent) const
{
    return indexCompleter(fileOrFunctionCompletionModel.get(), parent);
}

// A null progress object means that there is no such task to cancel.
void ProjectFilesIndex::cancelBackgroundTasks()
{
    for (ProgressObject *progress :
         {listSourceDirsProgress, searchForFilesProgress, rebuildIndexProgress, loadTagsProgress})
        if (progress)
            cancelTaskOf(progress);
}

// The tree is emptied in every mode. KeepSourceDirsAndFiles also drops mappings, completions and
// tags, KeepSourceDirs additionally the reported files and targets, and ClearAll the source and
// internal directories as well.
void ProjectFilesIndex::clear(int mode)
{
    emit beginChangingInternalDirsModel();
    internalDirsRoot->deleteChildren();
    emit endChangingInternalDirsModel();

    emit beginChangingTreeModel();
    // The categories and their groups are emptied, not deleted, because the index keeps plain
    // pointers to them. The signals around this announce the change before nodes disappear.
    applicationCodeNode->deleteDirectories();
    externalCodeNode->deleteDirectories();
    for (MutableProjectFilesNode *group :
         {applicationHeadersNode, applicationSourcesNode, externalHeadersNode, externalSourcesNode})
        group->deleteChildren();
    emit endChangingTreeModel();

    if (mode == ClearAll) {
        expandedSourceDirs.clear();
        sourceDirs.clear();
        internalDirs.clear();
        // The listing is cancelled in this mode alone; in the others the source directories stay,
        // so its result is still wanted.
        cancelAndReleaseTask(ListSourceDirs);
    }
    if (mode != ClearAll && mode != KeepSourceDirs && mode != KeepSourceDirsAndFiles) {
        updateBusyState();
        emit cleared();
        return;
    }
    if (mode == ClearAll || mode == KeepSourceDirs) {
        reportedFiles.clear();
        targets.clear();
        targetDirs.clear();
    }
    nodesByDebugPath.clear();
    detectedInternalDirs.clear();
    localPathByDebugPath.clear();
    debugPathByLocalPath.clear();
    debugPathByFileName.clear();
    completionNames.clear();
    fileCompletionModel->setStringList(QStringList());
    functionCompletionModel->setStringList(QStringList());
    fileOrFunctionCompletionModel->setStringList(QStringList());
    localFiles.clear();
    tagsFilePath.clear();
    taggedFiles.clear();
    tagsByFile.clear();
    cancelAndReleaseTask(SearchForFiles);
    cancelAndReleaseTask(RebuildIndex);
    cancelAndReleaseTask(LoadTags);
    updateBusyState();
    emit cleared();
}

// Without defaults this is a full clear. If the current directories are already the defaults, they
// and their expanded list are kept, which saves listing them again.
void ProjectFilesIndex::clearAllButDefaultSourceDirs()
{
    if (defaultSourceDirs.isEmpty()) {
        clear(ClearAll);
        return;
    }
    // Compared as sets, so order and repetition don't matter: /b, /a equals /a, /b.
    if (QSet<QString>(sourceDirs.cbegin(), sourceDirs.cend())
        == QSet<QString>(defaultSourceDirs.cbegin(), defaultSourceDirs.cend())) {
        // Cleared by hand, since KeepSourceDirs leaves the internal directories in place.
        internalDirs.clear();
        clear(KeepSourceDirs);
        return;
    }
    clear(ClearAll);
    // Has to follow the clear, which empties the source directories.
    sourceDirs = defaultSourceDirs;
    // If no listing is started, the defaults themselves serve as the expanded list.
    if (!relistSourceDirs())
        expandedSourceDirs = sourceDirs;
}

const ProjectFilesNode *ProjectFilesIndex::fileTree() const
{
    return fileTreeRoot.get();
}

const ProjectFilesNode *ProjectFilesIndex::internalDirsTree() const
{
    return internalDirsRoot.get();
}

const ProjectFilesNode *ProjectFilesIndex::applicationCodeCategory() const
{
    return applicationCodeNode;
}

const ProjectFilesNode *ProjectFilesIndex::externalCodeCategory() const
{
    return externalCodeNode;
}

// The index keeps ownership of the result, which may be null even for a known task.
ProgressObject *ProjectFilesIndex::taskProgress(ProjectFilesTask task) const
{
    switch (task) {
    case ListSourceDirs: return listSourceDirsProgress;
    case SearchForFiles: return searchForFilesProgress;
    case RebuildIndex: return rebuildIndexProgress;
    case LoadTags: return loadTagsProgress;
    default: return nullptr;
    }
}

#include "moc_projectfilesindex.cpp"
