#include "backgroundtaskregistry.h"

#include "backgroundtask.h"
#include "buildtarballtask.h"
#include "listprocessestask.h"
#include "listsourcedirstask.h"
#include "loadtagsindextask.h"
#include "mpiwrappertask.h"
#include "readsourcelinestask.h"
#include "rebuildindextask.h"
#include "searchforfilestask.h"

BackgroundTaskRegistry *BackgroundTaskRegistry::instance()
{
    // Created on first use, thread-safe, never destroyed before exit.
    static BackgroundTaskRegistry *registry = new BackgroundTaskRegistry;
    return registry;
}

BackgroundTaskRegistry::BackgroundTaskRegistry()
{
    // The concrete task classes are registered here, one registerTask<...>()
    // each, in this order: BuildTarballTask, ListSourceDirsTask,
    // SearchForFilesTask, RebuildIndexTask, LoadTagsIndexTask, MPIWrapperTask,
    // ListProcessesTask, ReadSourceLinesTask.
    registerTask<BuildTarballTask>();
    registerTask<ListSourceDirsTask>();
    registerTask<SearchForFilesTask>();
    registerTask<RebuildIndexTask>();
    registerTask<LoadTagsIndexTask>();
    registerTask<MPIWrapperTask>();
    registerTask<ListProcessesTask>();
    registerTask<ReadSourceLinesTask>();
}

BackgroundTask *BackgroundTaskRegistry::create(const QString &className)
{
    QMutexLocker locker(&mMutex);
    const QMetaObject *meta = mClasses.value(className, nullptr);
    if (!meta)
        return nullptr;
    QObject *object = meta->newInstance();
    if (!object)
        return nullptr;
    BackgroundTask *task = qobject_cast<BackgroundTask *>(object);
    if (!task)
        delete object;
    return task;
}

QStringList BackgroundTaskRegistry::registeredTasks() const
{
    QMutexLocker locker(&mMutex);
    return mClasses.keys();
}
