// The project files index's background tasks: the four schedule slots, the
// one pass that starts what was asked for in the order list, search,
// rebuild, load, and the busy state derived from the tasks.

#include "gui/projectfiles/projectfilesindex.h"

#include "common/tasks/progressobject.h"
#include "gui/projectfiles/projectfilestaskservice.h"
#include "config/morvanetool.h"
#include "libs/util/pathstring.h"
#include "portal/portal.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace {

// Ids of tags loads, process-wide; each request takes the value before the
// increment.
int gLoadTagsCounter = 0;

} // namespace

// Does nothing without an installed service, for a null progress or for a finished task, so
// callers need not check these themselves.
void ProjectFilesIndex::cancelTaskOf(ProgressObject *progress)
{
    if (ProjectFilesTaskService *service = ProjectFilesTaskService::installed())
        if (progress && !progress->isFinished)
            service->cancelTask(progress);
}

// What startIndexTask needs to know about one kind of task. The slots are kept as names and handed
// to the service as text, so renaming one of those slots means changing the table in taskKindInfo
// too. A null partialSlot stands for a kind that reports no partial results.
struct ProjectFilesIndex::TaskKindInfo
{
    const char *taskClass;
    const char *title;
    const char *pleaseWait;
    const char *finishedSlot;
    const char *partialSlot;
};

// The rows are found by the enum's numeric value, so their order has to follow the order of
// ProjectFilesTask. QT_TR_NOOP only marks the texts for translation; the tr() calls in
// startIndexTask look them up, so a language change is seen by the next task.
const ProjectFilesIndex::TaskKindInfo &ProjectFilesIndex::taskKindInfo(ProjectFilesTask task)
{
    static const TaskKindInfo kinds[] = {
        {"ListSourceDirsTask", QT_TR_NOOP("Directory Search"),
         QT_TR_NOOP("Please wait while %1 searches for source directories..."), "receiveListSourceDirsFinished",
         nullptr},
        {"SearchForFilesTask", QT_TR_NOOP("File Search"),
         QT_TR_NOOP("Please wait while %1 searches for your source files..."), "receiveSearchForFilesFinished",
         nullptr},
        {"RebuildIndexTask", QT_TR_NOOP("Rebuild File Index"),
         QT_TR_NOOP("Please wait while %1 indexes your source files..."), "receiveRebuildIndexFinished", nullptr},
        {"LoadTagsIndexTask", QT_TR_NOOP("Load File Index"),
         QT_TR_NOOP("Please wait while %1 loads the source file index..."), "receiveLoadTagsFinished",
         "receivePartialTags"},
    };
    // Clamped to the four rows: a value of 7 would read row 3, the tags load, which is also what
    // progressPointer falls back to.
    return kinds[qBound(0, int(task), 3)];
}

// Peeks at the id the next load will get without using it up; only startLoadTagsStep advances the
// counter.
int ProjectFilesIndex::nextLoadTagsTaskId()
{
    return gLoadTagsCounter;
}

// Returns a reference to the member itself, so that startIndexTask can store into it and
// takeAndCancelTask can empty it.
ProgressObject *&ProjectFilesIndex::progressPointer(ProjectFilesTask task)
{
    switch (task) {
    case ListSourceDirs: return listSourceDirsProgress;
    case SearchForFiles: return searchForFilesProgress;
    case RebuildIndex: return rebuildIndexProgress;
    default: return loadTagsProgress;
    }
}

// Starts a task of the given kind and records its progress object. The result is stored even when
// it is null, so the member does not keep an older object; the signal goes out only for a task
// that did start.
ProgressObject *ProjectFilesIndex::startIndexTask(ProjectFilesTask task, const QVariantMap &properties)
{
    const TaskKindInfo &info = taskKindInfo(task);
    ProjectFilesTaskService *service = ProjectFilesTaskService::installed();
    ProgressObject *progress = service ? service->startTask(QLatin1String(info.taskClass), properties, tr(info.title),
                                                            tr(info.pleaseWait).arg(MorvaneTool::currentProductName()),
                                                            this, info.finishedSlot, info.partialSlot)
                                       : nullptr;
    // Stored only after startTask has returned: code that runs from within the start still finds
    // the member as the step left it, which is null after its cancel.
    progressPointer(task) = progress;
    if (progress)
        emit backgroundTaskProgress(task, progress);
    return progress;
}

// The cancel may run the event loop (a progress view shows it), in which
// the task's end takes its progress, or another pass starts the next task
// of the kind: the cancelled task is let go of before it is cancelled.
QPointer<ProgressObject> ProjectFilesIndex::takeAndCancelTask(ProjectFilesTask task)
{
    // The guarded pointer turns null if the object is deleted while the cancel runs, so the two
    // callers below get either a live object or null.
    const QPointer<ProgressObject> progress = std::exchange(progressPointer(task), nullptr);
    if (progress)
        cancelTaskOf(progress);
    return progress;
}

// Inside the pass: cancel and delete at once.
void ProjectFilesIndex::cancelAndDeleteTask(ProjectFilesTask task)
{
    // When the object went away during the cancel this deletes null, which has no effect.
    delete takeAndCancelTask(task).data();
}

// Outside the pass (clear): cancel and release with a deferred delete.
void ProjectFilesIndex::cancelAndReleaseTask(ProjectFilesTask task)
{
    if (const QPointer<ProgressObject> progress = takeAndCancelTask(task))
        progress->deleteLater();
}

// A finished task may still have its progress object held here, so the pointer alone does not tell
// that a task is running.
bool ProjectFilesIndex::isTaskRunning(ProjectFilesTask task) const
{
    const ProgressObject *progress = taskProgress(task);
    return progress && !progress->isFinished;
}

// Requests are merged: the first one queues doBackgroundTask, and later ones find taskPassPending
// set and queue nothing. Scheduling a listing, a search and a load within one event handler
// therefore gives one pass that starts all three.
void ProjectFilesIndex::postTaskPass()
{
    // Asked for while a pass starts its tasks (a task manager may run the
    // event loop as it starts one, and a listing that ends there asks for
    // a new search): the pass has already read the wanted flags, so one
    // more pass follows it.
    if (taskPassRunning)
        taskPassAskedWhileRunning = true;
    else if (!taskPassPending)
        QMetaObject::invokeMethod(this, &ProjectFilesIndex::doBackgroundTask, Qt::QueuedConnection);
    taskPassPending = true;
}

// The wanted flag may be set after the pass is posted because the call is queued and cannot run
// before control is back in the event loop. The busy state is updated at once, since a pending
// pass already counts as busy. The other schedule slots work the same way.
void ProjectFilesIndex::scheduleListSourceDirsTask()
{
    postTaskPass();
    listSourceDirsWanted = true;
    updateBusyState();
}

void ProjectFilesIndex::scheduleSearchForFilesTask(bool clearCache)
{
    postTaskPass();
    searchForFilesWanted = true;
    // Only ever raised here: a request that clears the cache, followed by one that does not, still
    // clears it in their shared pass.
    if (clearCache)
        clearSearchCache = true;
    updateBusyState();
}

void ProjectFilesIndex::scheduleRebuildIndexTask(bool force)
{
    postTaskPass();
    rebuildIndexWanted = true;
    // Sticky in the same way as clearSearchCache, so a later unforced request does not weaken a
    // forced one.
    if (force)
        forceRebuild = true;
    updateBusyState();
}

void ProjectFilesIndex::scheduleLoadTagsTask()
{
    postTaskPass();
    loadTagsWanted = true;
    updateBusyState();
}

// The flag is lowered before anything is started, so a request that arrives during the start
// raises it again for the next pass. With no source directories the old task is still cancelled,
// and nothing takes its place.
void ProjectFilesIndex::startListSourceDirsStep()
{
    listSourceDirsWanted = false;
    cancelAndDeleteTask(ListSourceDirs);
    if (!sourceDirs.isEmpty())
        startIndexTask(ListSourceDirs, {{QStringLiteral("baseDirs"), sourceDirs}});
}

// False when there is nowhere to search: the pass then ends early.
bool ProjectFilesIndex::startSearchForFilesStep()
{
    searchForFilesWanted = false;
    cancelAndDeleteTask(SearchForFiles);
    const QStringList searchDirs = expandedSourceDirs + targetDirs;
    // Returns before clearSearchCache is consumed, so a wish to clear the cache waits for the next
    // search that has somewhere to look.
    if (searchDirs.isEmpty())
        return false;
    QStringList cachedDebugPaths;
    QStringList cachedLocalPaths;
    if (clearSearchCache) {
        cachedLocalPathByDebugPath.clear();
        cachedMissingPaths.clear();
    } else {
        // The two lists run in parallel: entry i of one belongs to entry i of the other, so each
        // append needs its partner. Current mappings come first and win over cached ones. With
        // current a=/1 and b=/2, and cached b=/x and c=/3, the lists become a, b, c and /1, /2,
        // /3.
        cachedDebugPaths = localPathByDebugPath.keys();
        std::sort(cachedDebugPaths.begin(), cachedDebugPaths.end());
        for (const QString &debugPath : qAsConst(cachedDebugPaths))
            cachedLocalPaths.append(localPathByDebugPath.value(debugPath));
        for (auto it = cachedLocalPathByDebugPath.constBegin(); it != cachedLocalPathByDebugPath.constEnd(); ++it) {
            if (localPathByDebugPath.contains(it.key()))
                continue;
            cachedDebugPaths.append(it.key());
            cachedLocalPaths.append(it.value());
        }
    }
    const QVariantMap properties{
        {QStringLiteral("fileList"), QStringList(reportedFiles.cbegin(), reportedFiles.cend())},
        {QStringLiteral("searchDirs"), searchDirs},
        {QStringLiteral("cachedCanonicalDebugPaths"), cachedDebugPaths},
        {QStringLiteral("cachedAbsoluteLocalPaths"), cachedLocalPaths},
        {QStringLiteral("cachedMissingPaths"), cachedMissingPaths},
        {QStringLiteral("clearStaticCache"), clearSearchCache},
        {QStringLiteral("onlySearchSearchDirs"), false},
    };
    // Lowered after the properties have read it but before the start, so that a clear requested
    // while the task is being started is kept for the following pass.
    clearSearchCache = false;
    startIndexTask(SearchForFiles, properties);
    return true;
}

// Cancels a running load as well, because both kinds work on the file named by ensureTagsFilePath.
// While a listing or a search still holds its progress object no rebuild starts, and
// rebuildAfterSearch is what remains of the request, as rebuildIndexWanted is already lowered.
void ProjectFilesIndex::startRebuildIndexStep()
{
    rebuildIndexWanted = false;
    cancelAndDeleteTask(RebuildIndex);
    cancelAndDeleteTask(LoadTags);
    rebuildAfterSearch = true;
    if (listSourceDirsProgress || searchForFilesProgress)
        return;
    // One local file that has no tags yet is enough to force the rebuild, even if the caller did
    // not ask for force.
    bool newFiles = false;
    for (const QString &path : qAsConst(localFiles)) {
        if (!taggedFiles.contains(path)) {
            newFiles = true;
            break;
        }
    }
    const QString tags = ensureTagsFilePath();
    if (tags.isEmpty() || targets.isEmpty())
        return;
    const QVariantMap properties{
        {QStringLiteral("target"), targets.first()},
        {QStringLiteral("tagsFilename"), tags},
        {QStringLiteral("localPaths"), QStringList(localFiles.cbegin(), localFiles.cend())},
        {QStringLiteral("forceRebuild"), newFiles || forceRebuild},
    };
    startIndexTask(RebuildIndex, properties);
    forceRebuild = false;
}

void ProjectFilesIndex::startLoadTagsStep()
{
    loadTagsWanted = false;
    cancelAndDeleteTask(LoadTags);
    // The id is taken before the early returns, so it changes even when no load starts. With the
    // counter at 4 this load gets 4, and nextLoadTagsTaskId then reports 5.
    loadTagsTaskId = gLoadTagsCounter++;
    pendingTagsByFile.clear();
    const QString tags = ensureTagsFilePath();
    if (tags.isEmpty())
        return;
    Portal *portal = Portal::activePortal();
    // Without an active portal, or before the tags file exists, there is nothing to load and the
    // step ends quietly.
    if (!portal || !portal->fileExists(tags))
        return;
    partialTagsReceived = false;
    startIndexTask(LoadTags, {{QStringLiteral("tagsFilename"), tags},
                              {QStringLiteral("id"), loadTagsTaskId},
                              {QStringLiteral("quick"), false}});
}

// The order matters: the search step uses the expanded directories, and the rebuild step looks at
// the listing and search started just before it. When a search has nowhere to look, rebuild and
// load are skipped but their wanted flags stay raised for a later pass. Called with no pass
// pending, it only refreshes the busy state.
void ProjectFilesIndex::doBackgroundTask()
{
    if (taskPassPending) {
        taskPassRunning = true;
        bool searchable = true;
        if (listSourceDirsWanted)
            startListSourceDirsStep();
        if (searchForFilesWanted)
            searchable = startSearchForFilesStep();
        if (searchable && rebuildIndexWanted)
            startRebuildIndexStep();
        if (searchable && loadTagsWanted)
            startLoadTagsStep();
        // Connected after all steps, as a later step can remove the task of an earlier pass: the
        // rebuild step deletes a running load. Tasks that carried over from an earlier pass come
        // through here again.
        connectTaskProgress(listSourceDirsProgress);
        connectTaskProgress(searchForFilesProgress);
        connectTaskProgress(rebuildIndexProgress);
        connectTaskProgress(loadTagsProgress);
        taskPassRunning = false;
        // Both flags must be down before postTaskPass is called below; with either still set it
        // would only mark the request and queue no call.
        taskPassPending = false;
        if (taskPassAskedWhileRunning) {
            taskPassAskedWhileRunning = false;
            postTaskPass();
        }
    }
    updateBusyState();
}

// Qt::UniqueConnection keeps repeated passes from connecting the same task twice. It works for
// member function pointers but not for lambdas, so these must stay plain members.
void ProjectFilesIndex::connectTaskProgress(ProgressObject *progress)
{
    if (!progress)
        return;
    connect(progress, &ProgressObject::progressChanged, this, &ProjectFilesIndex::busyProgress,
            Qt::UniqueConnection);
    connect(progress, &ProgressObject::statusTextChanged, this, &ProjectFilesIndex::busyStatusText,
            Qt::UniqueConnection);
}

// The first unfinished task, in start order, supplies the texts and the progress. A pending pass
// counts as busy too, so the state does not drop to idle between a request and its start. busy is
// emitted only on a change, while the texts are sent again on each call as long as the state is
// busy.
void ProjectFilesIndex::updateBusyState()
{
    ProgressObject *running = nullptr;
    for (ProgressObject *progress :
         {listSourceDirsProgress, searchForFilesProgress, rebuildIndexProgress, loadTagsProgress}) {
        if (progress && !progress->isFinished) {
            running = progress;
            break;
        }
    }
    const bool nowBusy = running || taskPassPending;
    if (nowBusy != busyState) {
        busyState = nowBusy;
        emit busy(nowBusy);
        if (!nowBusy) {
            emit busyFinished();
            return;
        }
    }
    if (!nowBusy)
        return;
    if (running) {
        emit busyPleaseWaitText(running->pleaseWaitText);
        emit busyStatusText(running->statusText);
        emit busyProgress(running->progress);
    } else {
        emit busyPleaseWaitText(tr("Starting task..."));
        emit busyStatusText(QString(""));
    }
}
