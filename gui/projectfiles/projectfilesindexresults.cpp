// The project files index's task results, tags, application-code
// directories and file tree; the operations that change source
// directories, application-code directories and hand-added files; the wait
// for a task and the source-line cache.

#include "gui/projectfiles/projectfilesindex.h"

#include "common/tasks/progressobject.h"
#include "gui/projectfiles/projectfilestaskservice.h"
#include "gui/projectfiles/taskprogressdialog.h"
#include "config/kyrconfig.h"
#include "gui/maingui.h"
#include "gui/projectfiles/projectfilesnode.h"
#include "libs/util/pathstring.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "protocol/replies/exception.h"

#include <QApplication>
#include <QCursor>
#include <QMainWindow>
#include <QPointer>

#include <algorithm>

namespace {

// Marks a final result that arrived while batches were still being merged. receiveLoadTagsFinished
// adds it to the result map with the success flag as its value, and workQueuedTagResults uses it
// to tell such a message from a batch of tags.
const char *const DeferredFinalKey = "####receiveLoadTagsFinished####";
// Every other key in a batch is taken as a file name, so mergeTagBatch has to skip this one.
const char *const PartialIdKey = "####loadTagsIndexTaskId####";
const char *const FinalIdKey = "loadTagsIndexTaskId";
const char *const FinalFilesKey = "filesInTagsIndex";

// Emits the end of a tree change when it goes out of scope, so that the
// item models never stay inside a reset, also when the rebuild throws.
class TreeChangeGuard
{
public:
    explicit TreeChangeGuard(ProjectFilesIndex *index) : mIndex(index) {}
    ~TreeChangeGuard() { emit mIndex->endChangingTreeModel(); }

private:
    ProjectFilesIndex *mIndex;
    // A copied guard would emit the end of the same tree change twice.
    Q_DISABLE_COPY(TreeChangeGuard)
};

// Returns an empty string when there is no portal, no portal utilities or no valid home directory.
// detectInternalDirs tests for an empty path before it compares with the home directory, so an
// unknown home never ends its climb.
QString resultsHomeDir()
{
    Portal *portal = Portal::activePortal();
    PortalUtils *utils = portal ? portal->portalUtils() : nullptr;
    if (!utils)
        return QString();
    const Maybe<QString> home = utils->homeDir();
    return home.isValid() ? home.value() : QString();
}

QString resultsDirectoryOf(const QString &path)
{
    return PathString(path).path();
}

} // namespace

// Releases the progress object of a task that has ended, and tells the receiver whether the result
// belongs to such a task. Without a progress object, or with one not yet finished, it changes
// nothing, and the receivers for listing, searching and indexing then ignore the result.
bool ProjectFilesIndex::takeFinishedProgress(ProjectFilesTask task)
{
    // A reference to the member pointer, so that setting it to null below clears the index's own
    // slot and not a local copy.
    ProgressObject *&progress = progressPointer(task);
    if (!progress || !progress->isFinished)
        return false;
    // Deletion waits for the event loop, so code further up the call stack can still touch the
    // object.
    progress->deleteLater();
    progress = nullptr;
    return true;
}

// Takes over the expanded directories and so starts the next step, the file search. The finished
// signal goes out on failure too, which ends a wait for this task.
void ProjectFilesIndex::receiveListSourceDirsFinished(const QVariant &result, bool success)
{
    if (takeFinishedProgress(ListSourceDirs)) {
        if (success) {
            const QStringList dirs = result.toStringList();
            // An unchanged listing starts no new search. The comparison is by order as well as by
            // content.
            if (dirs != expandedSourceDirs) {
                // Must be set before the next call, which schedules the search.
                clearSearchCache = true;
                setExpandedSourceDirs(dirs);
            }
        }
        emit listSourceDirsFinished();
    }
    updateBusyState();
}

void ProjectFilesIndex::receiveSearchForFilesFinished(const QVariant &results, bool success)
{
    if (takeFinishedProgress(SearchForFiles)) {
        if (success) {
            const QVariantMap map = results.toMap();
            // The two lists are parallel: the debug path at one position belongs to the local path
            // at the same position.
            addPathMappings(map.value(QStringLiteral("canonicalDebugPaths")).toStringList(),
                            map.value(QStringLiteral("absoluteLocalPaths")).toStringList());
            cachedMissingPaths = map.value(QStringLiteral("missingPaths")).toStringList();
            if (rebuildAfterSearch)
                scheduleRebuildIndexTask(false);
            emit autoSaveSession();
        }
        emit searchForFilesFinished();
    }
    updateBusyState();
}

// Chooses the step after indexing. A valid result is the list of tagged files and leads to a load
// of their tags. An invalid result on success brings no new list: tags already in memory only need
// their completions refreshed, and without any tags they are loaded first.
void ProjectFilesIndex::receiveRebuildIndexFinished(const QVariant &result, bool success)
{
    if (takeFinishedProgress(RebuildIndex)) {
        if (success) {
            if (result.isValid()) {
                const QStringList files = result.toStringList();
                taggedFiles = QSet<QString>(files.cbegin(), files.cend());
                scheduleLoadTagsTask();
            } else if (!tagsByFile.isEmpty()) {
                updateFunctionCompletions();
            } else {
                scheduleLoadTagsTask();
            }
        }
        emit rebuildIndexFinished();
    }
    updateBusyState();
}

// Publishes the tags gathered batch by batch in pendingTagsByFile. Until this point the tree and
// the completions keep using the previous tagsByFile, so a load that fails or is replaced leaves
// them intact.
void ProjectFilesIndex::receiveLoadTagsFinished(const QVariant &result, bool success)
{
    // A depth above zero means that mergeTagBatch is processing events further up the stack.
    // Publishing now would lose the rest of that batch, so the result goes to the end of the
    // queue, behind the batches that arrived before it.
    if (partialTagsDepth > 0) {
        QVariantMap deferred = success ? result.toMap() : QVariantMap();
        deferred.insert(QLatin1String(DeferredFinalKey), success);
        queuedTagResults.append(deferred);
        return;
    }
    takeFinishedProgress(LoadTags);
    if (success) {
        const QVariantMap map = result.toMap();
        const QVariant id = map.value(QLatin1String(FinalIdKey));
        // Only the load now in progress may publish, and only after at least one batch; a late
        // result of a replaced load carries another id.
        if (partialTagsReceived && id.isValid() && id.toInt() == loadTagsTaskId) {
            for (const QString &file : map.value(QLatin1String(FinalFilesKey)).toStringList())
                taggedFiles.insert(file);
            // Replaces the old tags as a whole, so files that no longer appear in the index drop
            // out.
            tagsByFile = pendingTagsByFile;
            pendingTagsByFile.clear();
            // No load is open any more, so batches that still arrive with the old id are discarded
            // by mergeTagBatch.
            loadTagsTaskId = -1;
            QApplication::setOverrideCursor(Qt::WaitCursor);
            updateFunctionCompletions();
            rebuildTreeModel();
            QApplication::restoreOverrideCursor();
        }
        emit loadTagsIndexFinished();
    }
    updateBusyState();
}

// Queues a batch and merges it unless a merge is already under way. For example, while batch A is
// merged at depth 1, processing events may deliver batch B: the depth rises to 2, B is only
// queued, the depth falls back to 1, and the outer loop takes B after A.
void ProjectFilesIndex::receivePartialTags(const QVariant &result)
{
    // Batches of a cancelled, ended or released load are dropped here, before they can reach the
    // queue.
    if (!loadTagsProgress || loadTagsProgress->isCancelled || !loadTagsProgress->isRunning)
        return;
    partialTagsReceived = true;
    ++partialTagsDepth;
    queuedTagResults.append(result);
    if (partialTagsDepth == 1)
        workQueuedTagResults();
    --partialTagsDepth;
}

// Works the queue in order of arrival, including messages added during the loop by nested calls.
// Runs only from the outermost receivePartialTags, thus at depth 1.
void ProjectFilesIndex::workQueuedTagResults()
{
    while (!queuedTagResults.isEmpty()) {
        const QVariantMap message = queuedTagResults.takeFirst().toMap();
        if (message.contains(QLatin1String(DeferredFinalKey))) {
            const bool ok = message.value(QLatin1String(DeferredFinalKey)).toBool();
            if (ok) {
                const QVariant id = message.value(QLatin1String(FinalIdKey));
                // A deferred success of another load is skipped and leaves the queue as it is. A
                // failure is passed on without this test, since it carries no id.
                if (!id.isValid() || id.toInt() != loadTagsTaskId)
                    continue;
                // The final result closes the load, so whatever was queued behind it is out of
                // date.
                queuedTagResults.clear();
            }
            QVariantMap final = message;
            final.remove(QLatin1String(DeferredFinalKey));
            // Lowers the depth from 1 to 0 for this call; otherwise receiveLoadTagsFinished would
            // queue the result again and this loop would never end. The increment afterwards
            // restores the balance for the decrement in receivePartialTags.
            --partialTagsDepth;
            receiveLoadTagsFinished(final, ok);
            ++partialTagsDepth;
            continue;
        }
        mergeTagBatch(message);
    }
}

// Adds one batch to the pending tags, one file at a time, and lets the event loop run after each
// file so that the window stays responsive. A batch without a task id is reported and still
// merged; one with a different id is dropped.
void ProjectFilesIndex::mergeTagBatch(const QVariantMap &batch)
{
    const QString idKey = QLatin1String(PartialIdKey);
    if (!batch.contains(idKey))
        qWarning("ProjectFilesIndex::receivePartialTags: received message without task id");
    else if (batch.value(idKey).toInt() != loadTagsTaskId)
        return;
    // Remembered because events processed below can start or end a load and so change
    // loadTagsTaskId.
    const int loadId = loadTagsTaskId;
    // A batch holds several entries under one file name.
    const QMultiMap<QString, QVariant> entries(batch);
    for (const QString &file : entries.uniqueKeys()) {
        if (file == idKey)
            continue;
        // The reference is fetched anew for each file and not used after the events are processed,
        // since these may change pendingTagsByFile.
        TagMap &tags = pendingTagsByFile[file];
        for (const QVariant &value : entries.values(file)) {
            const IndexEntry entry = value.value<IndexEntry>();
            // The key is in lower case, so names that differ only in case share it; the entry
            // itself keeps its spelling.
            tags.insert(entry.name.toLower(), entry);
        }
        QCoreApplication::processEvents();
        // The rest of the batch belongs to a load that is over and must not mix with the tags of a
        // new one.
        if (loadTagsTaskId != loadId)
            return;
    }
}

// Builds the tree anew from the file mappings and tags. The order matters: directory chains can be
// collapsed only once all files are in place, and symbols are attached by debug path to files
// already added.
void ProjectFilesIndex::rebuildTreeModel()
{
    emit beginChangingTreeModel();
    const TreeChangeGuard guard(this);
    // Emptied before the old nodes are deleted, so that no lookup can reach a node of the old
    // tree.
    nodesByDebugPath.clear();
    applicationCodeNode->deleteDirectories();
    externalCodeNode->deleteDirectories();
    for (MutableProjectFilesNode *group :
         {applicationHeadersNode, applicationSourcesNode, externalHeadersNode, externalSourcesNode})
        group->deleteChildren();
    fillFileTree();
    collapseDirectoryChain(applicationCodeNode);
    collapseDirectoryChain(externalCodeNode);
    addSymbolsToTree();
}

// Adds the files that the inclusion mode asks for: those reported by the debugger plus the
// hand-added ones, or all files with a known local path. An unknown mode throws, and the guard in
// rebuildTreeModel then still ends the tree change.
void ProjectFilesIndex::fillFileTree()
{
    switch (fileInclusionMode) {
    case ReportedFiles: {
        // In the order of their paths, not of the set's hash: the pane then
        // lists files whose names differ only in case (main.c, Main.c) the
        // same way in every run.
        QStringList debugPaths(reportedFiles.cbegin(), reportedFiles.cend());
        std::sort(debugPaths.begin(), debugPaths.end());
        for (const QString &debugPath : qAsConst(debugPaths))
            addFileToTree(debugPath, findLocalPath(debugPath, false, false));
        for (const QString &path : qAsConst(manualFiles))
            addFileToTree(path, path);
        return;
    }
    case LocalFiles:
        for (auto it = debugPathByLocalPath.constBegin(); it != debugPathByLocalPath.constEnd(); ++it)
            addFileToTree(it.value(), it.key());
        return;
    default:
        throw new Exception(5080, tr("FileInclusionMode '%0'' not known")
                                      .replace(QLatin1String("%0"), QString::number(fileInclusionMode)));
    }
}

// Tags are stored by local path and tree files are found by debug path, hence the lookup between
// the loops. Tags of files outside localFiles are left out, though they stay in tagsByFile.
void ProjectFilesIndex::addSymbolsToTree()
{
    for (auto file = tagsByFile.constBegin(); file != tagsByFile.constEnd(); ++file) {
        if (!localFiles.contains(file.key()))
            continue;
        const QString debugPath = debugPathByLocalPath.value(file.key());
        for (auto entry = file.value().constBegin(); entry != file.value().constEnd(); ++entry)
            addSymbol(debugPath, entry.value().label, int(entry.value().line), int(entry.value().type));
    }
}

// Shortens a run of directories that each hold nothing but one further directory. With usr, src
// and app nested in this way and files only in app, the chain is usr, src, app; app takes the
// place of usr and is renamed to the joined path. Returns whether anything was collapsed.
bool ProjectFilesIndex::collapseDirectoryChain(MutableProjectFilesNode *category)
{
    if (!category || category->directories.size() != 1)
        return false;
    QList<MutableProjectFilesNode *> chain{static_cast<MutableProjectFilesNode *>(category->directories.first())};
    QStringList names{chain.first()->name};
    // Stops at the first directory that holds files or does not have exactly one subdirectory;
    // going further would hide files or branches.
    while (chain.last()->childKeys.isEmpty() && chain.last()->directories.size() == 1) {
        chain.append(static_cast<MutableProjectFilesNode *>(chain.last()->directories.first()));
        names.append(chain.last()->name);
    }
    if (chain.size() < 2)
        return false;
    MutableProjectFilesNode::replaceDirectory(chain.first(), chain.last());
    chain.last()->rename(PathString::joinPath(names));
    return true;
}

// Rebuilds both completion lists from the current tags; the combined one starts from the file
// names and paths of the file model. The ordered sets sort the texts and drop those that
// CompletionLess treats as equal. Call it after tagsByFile has changed.
void ProjectFilesIndex::updateFunctionCompletions()
{
    std::set<QString, CompletionLess> all;
    std::set<QString, CompletionLess> functions;
    for (const QString &text : fileCompletionModel->stringList())
        all.insert(text);
    for (auto file = tagsByFile.constBegin(); file != tagsByFile.constEnd(); ++file) {
        if (!localFiles.contains(file.key()))
            continue;
        for (const IndexEntry &entry : file.value()) {
            all.insert(entry.name);
            functions.insert(entry.name);
        }
    }
    const auto toList = [](const std::set<QString, CompletionLess> &set) {
        QStringList list;
        list.reserve(int(set.size()));
        for (const QString &text : set)
            list.append(text);
        return list;
    };
    fileOrFunctionCompletionModel->setStringList(toList(all));
    functionCompletionModel->setStringList(toList(functions));
}

// Enters the directory of each reported and hand-added file into the tree that detectInternalDirs
// then consults. Files without a local path count with their debug path; relative paths and files
// of the tool suite are left out.
void ProjectFilesIndex::fillInternalDirsTree()
{
    QStringList paths;
    for (const QString &debugPath : qAsConst(reportedFiles))
        paths.append(localPathByDebugPath.value(debugPath, debugPath));
    paths.append(manualFiles);
    for (const QString &path : qAsConst(paths)) {
        if (!PathString(path).isAbsolute() || isToolSuiteFile(path))
            continue;
        internalDirsRoot->directoryForPath(PathString::cleanPath(resultsDirectoryOf(path)));
    }
}

// Works out which directories hold application code. Needs a freshly filled internalDirsRoot,
// because a candidate counts only if that tree contains it. An unknown mode is reported and
// treated like All.
QSet<QString> ProjectFilesIndex::detectInternalDirs(int mode)
{
    QSet<QString> dirs;
    if (mode == None)
        return dirs;
    if (mode != Auto && mode != AutoOrNone) {
        if (mode != All)
            qWarning("ProjectFilesIndex::updateInternalCodeDirs: Unhandled internalDirsMode: %d", mode);
        return internalDirsRoot->descendantDirectoryPaths();
    }
    // Starting points are the target directories and the local directories of the entry point
    // files; entry points without a local path are skipped.
    QStringList candidates = targetDirs;
    for (const QString &entry : qAsConst(entryPointFiles)) {
        if (entry.isEmpty() || !localPathByDebugPath.contains(entry))
            continue;
        const QString directory = resultsDirectoryOf(localPathByDebugPath.value(entry));
        if (!candidates.contains(directory))
            candidates.append(directory);
    }
    const QString home = resultsHomeDir();
    for (const QString &dir : qAsConst(candidates)) {
        if (internalDirsRoot->hasDirectoryPath(dir))
            dirs.insert(dir);
        QString top = resultsDirectoryOf(dir);
        // Starts at the parent and climbs at most two levels more, stopping below the home
        // directory and the root. With the home directory /home/me, the candidate
        // /home/me/proj/build/out starts at /home/me/proj/build and climbs to /home/me/proj; the
        // next step would reach the home directory, so it ends there.
        for (int climb = 0; climb < 2; ++climb) {
            const QString up = resultsDirectoryOf(top);
            if (up.isEmpty() || up == home || PathString(up).isRoot())
                break;
            top = up;
        }
        // Tested first because directoryForPath is also what fills this tree, as
        // fillInternalDirsTree shows.
        if (internalDirsRoot->hasDirectoryPath(top)) {
            dirs.insert(top);
            dirs.unite(internalDirsRoot->directoryForPath(top)->descendantDirectoryPaths());
        }
    }
    for (const QString &dir : qAsConst(expandedSourceDirs))
        dirs.insert(dir);
    // Only Auto falls back to all directories when nothing was found; AutoOrNone keeps the empty
    // set.
    if (dirs.isEmpty() && mode == Auto)
        dirs = internalDirsRoot->descendantDirectoryPaths();
    // Added after the fallback test, so that a hand-added file alone does not prevent the
    // fallback.
    for (const QString &file : qAsConst(manualFiles))
        dirs.insert(PathString::cleanPath(resultsDirectoryOf(file)));
    return dirs;
}

// Detects the application-code directories again and adopts them if the choice is automatic. With
// a choice made by the user, only detectedInternalDirs is refreshed. Without a configuration the
// mode is Auto.
void ProjectFilesIndex::updateInternalCodeDirs(bool rebuildTree)
{
    emit beginChangingInternalDirsModel();
    const KyrConfig *config = KyrConfig::instance();
    const int mode = config ? config->internalDirsMode() : int(Auto);
    // Replaces and thereby destroys the previous tree, which is why it happens between the begin
    // and end signals of the model.
    internalDirsRoot = std::make_unique<MutableProjectFilesNode>(this);
    fillInternalDirsTree();
    detectedInternalDirs = detectInternalDirs(mode);
    emit endChangingInternalDirsModel();
    if (autoInternalDirs && detectedInternalDirs != internalDirs) {
        internalDirs = detectedInternalDirs;
        if (rebuildTree)
            rebuildTreeModel();
        emit internalDirsChanged();
        emit autoSaveSession();
    }
}

// Stores the directories that are actually searched and schedules that search. Paths recorded as
// missing are forgotten, since the new directories may contain them.
void ProjectFilesIndex::setExpandedSourceDirs(const QStringList &dirs)
{
    expandedSourceDirs = dirs;
    cachedMissingPaths.clear();
    emit autoSaveSession();
    updateInternalCodeDirs(true);
    scheduleSearchForFilesTask(false);
}

// Lists the source directories again when they are searched with their
// subdirectories (true); otherwise they are searched as they are: a listing
// asked for before (a new index asks for one) or still running would
// replace them with their subdirectories and start the search again.
bool ProjectFilesIndex::relistSourceDirs()
{
    if (recursiveSourceDirs && !sourceDirs.isEmpty()) {
        scheduleListSourceDirsTask();
        return true;
    }
    listSourceDirsWanted = false;
    cancelAndReleaseTask(ListSourceDirs);
    return false;
}

// With subdirectories, the listing comes first and its result reaches setExpandedSourceDirs
// through receiveListSourceDirsFinished; otherwise the chosen directories are used at once.
void ProjectFilesIndex::applySourceDirs()
{
    if (!relistSourceDirs())
        setExpandedSourceDirs(sourceDirs);
}

// Returns false and does nothing if neither the list nor the recursion changes. Otherwise it
// stores cleaned paths, where the first of several equal ones keeps its place, discards the
// earlier results and starts the search steps again.
bool ProjectFilesIndex::setSourceDirectories(const QStringList &dirs, bool recursive)
{
    if (dirs == sourceDirs && recursive == recursiveSourceDirs)
        return false;
    sourceDirs.clear();
    recursiveSourceDirs = recursive;
    for (const QString &dir : dirs) {
        const QString cleaned = PathString::cleanPath(dir);
        if (!sourceDirs.contains(cleaned))
            sourceDirs.append(cleaned);
    }
    clearSearchCache = true;
    clear(KeepSourceDirsAndFiles);
    applySourceDirs();
    emit autoSaveSession();
    return true;
}

void ProjectFilesIndex::setEntryPointFiles(const QStringList &debugPaths)
{
    entryPointFiles = debugPaths;
    // Detection works on the directories of known files, so before any are reported the entry
    // points are only stored for a later update.
    if (!reportedFiles.isEmpty())
        updateInternalCodeDirs(true);
}

void ProjectFilesIndex::setInternalDirs(const QSet<QString> &dirs)
{
    internalDirs = dirs;
    // Turns detection off, so that updateInternalCodeDirs no longer overwrites the user's choice.
    autoInternalDirs = false;
    rebuildTreeModel();
    emit internalDirsChanged();
    emit autoSaveSession();
}

void ProjectFilesIndex::setAutoInternalDirs(bool on)
{
    if (on == autoInternalDirs)
        return;
    autoInternalDirs = on;
    // Switching on rebuilds the tree only if the detected set differs from the current one.
    // Switching off keeps the current directories as the user's choice.
    if (on) {
        updateInternalCodeDirs(true);
    } else {
        rebuildTreeModel();
        emit internalDirsChanged();
    }
    emit autoSaveSession();
}

// Takes a hand-added file out of the path mappings, the completions and the local files, then
// updates what depends on them. Paths that were not added by hand are ignored.
void ProjectFilesIndex::removeManualFile(const QString &localPath)
{
    if (!manualFiles.contains(localPath))
        return;
    manualFiles.removeAll(localPath);
    // Read before the mapping is removed, because the other two maps are keyed by the debug path
    // and its file name.
    const QString debugPath = debugPathByLocalPath.value(localPath);
    debugPathByLocalPath.remove(localPath);
    localPathByDebugPath.remove(debugPath);
    const QString debugName = PathString::fileNameOf(debugPath);
    // The name may by now stand for another file of the same name, whose entry must stay. The test
    // with contains is needed because value returns an empty string for a missing key, which would
    // equal an empty debug path.
    if (debugPathByFileName.value(debugName) == debugPath && debugPathByFileName.contains(debugName))
        debugPathByFileName.remove(debugName);
    removeCompletionName(PathString::fileNameOf(localPath));
    removeCompletionName(localPath);
    localFiles.remove(localPath);
    emit autoSaveSession();
    updateAfterNewFiles();
}

// Blocks in a modal dialog until the given task finishes, the index reports its busy state or the
// user cancels. Returns at once if the index is idle, the task is not due or no dialog can be
// made.
void ProjectFilesIndex::waitForTask(ProjectFilesTask task)
{
    if (!busyState)
        return;
    ProgressObject *shown = nullptr;
    // Indexed by the task's enum value, so the order here must match that of ProjectFilesTask.
    const bool wanted[] = {listSourceDirsWanted, searchForFilesWanted, rebuildIndexWanted, loadTagsWanted};
    // Looks for the first running task, up to the last step. A wait for RebuildIndex while
    // SearchForFiles runs thus shows the search and goes on until indexing ends. If the loop
    // reaches the requested task and it is neither running nor wanted, there is nothing to wait
    // for.
    for (int step = ListSourceDirs; step <= LoadTags; ++step) {
        const auto kind = ProjectFilesTask(step);
        if (isTaskRunning(kind)) {
            shown = taskProgress(kind);
            break;
        }
        if (kind == task && !wanted[step])
            return;
    }
    auto *gui = qobject_cast<MainGUI *>(parent());
    ProjectFilesTaskService *service = ProjectFilesTaskService::installed();
    if (!service)
        return;
    // exec runs its own event loop, in which the dialog can be destroyed; the guarded pointer then
    // becomes null and the clean-up below is skipped.
    QPointer<TaskProgressDialog> dialog = service->createProgressDialog(gui ? gui->mainWindow() : nullptr);
    if (!dialog)
        return;
    dialog->setName(tr("Searching and Indexing Files"));
    if (shown) {
        dialog->setPleaseWaitText(shown->pleaseWaitText);
        dialog->setDetailText(shown->statusText);
    } else {
        // Nothing runs yet, so the text names the earliest step that is still wanted.
        const QString word = listSourceDirsWanted  ? tr("identify source directories")
                             : searchForFilesWanted ? tr("search for source files")
                             : rebuildIndexWanted   ? tr("index source files")
                             : loadTagsWanted       ? tr("load source file index")
                                                    : tr("setup file index");
        dialog->setPleaseWaitText(tr("Preparing to %0, please wait...").replace(QLatin1String("%0"), word));
        dialog->setDetailText(QString(""));
    }
    connect(this, &ProjectFilesIndex::busyProgress, dialog, &TaskProgressDialog::setProgress);
    connect(this, &ProjectFilesIndex::busyPleaseWaitText, dialog, &TaskProgressDialog::setPleaseWaitText);
    connect(this, &ProjectFilesIndex::busyStatusText, dialog, &TaskProgressDialog::setDetailText);
    connect(dialog, &TaskProgressDialog::cancel, this, &ProjectFilesIndex::cancelBackgroundTasks);
    // Needed besides the task's own signal, because a failed tag load does not emit
    // loadTagsIndexFinished.
    connect(this, &ProjectFilesIndex::busy, dialog, &QDialog::accept);
    switch (task) {
    case ListSourceDirs: connect(this, &ProjectFilesIndex::listSourceDirsFinished, dialog, &QDialog::accept); break;
    case SearchForFiles: connect(this, &ProjectFilesIndex::searchForFilesFinished, dialog, &QDialog::accept); break;
    case RebuildIndex: connect(this, &ProjectFilesIndex::rebuildIndexFinished, dialog, &QDialog::accept); break;
    case LoadTags: connect(this, &ProjectFilesIndex::loadTagsIndexFinished, dialog, &QDialog::accept); break;
    default: break;
    }
    dialog->exec();
    if (dialog) {
        dialog->hide();
        dialog->deleteLater();
    }
}

// Makes sure the lines of a file are in the cache. Failures are not recorded, so the next call
// reads again. A text that ends with a newline yields an empty last line: a, newline, b, newline
// gives three entries.
bool ProjectFilesIndex::loadFileLines(const QString &path)
{
    if (fileLinesCache.contains(path))
        return true;
    Portal *portal = Portal::activePortal();
    QString text;
    if (path.isEmpty() || !portal || portal->readTextFile(path, text) != 0)
        return false;
    fileLinesCache.insert(path, text.split(QLatin1Char('\n')));
    return true;
}

// Compares whole path components, so src is a prefix of src/net but not of src2. An empty prefix
// matches everything, and equal lists match too.
bool ProjectFilesIndex::isComponentPrefix(const QStringList &components, const QStringList &prefix)
{
    if (components.size() < prefix.size())
        return false;
    for (int i = 0; i < prefix.size(); ++i)
        if (components.at(i) != prefix.at(i))
            return false;
    return true;
}
