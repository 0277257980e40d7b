#include "common/tasks/backgroundtaskregistry.h"

#include "common/tasks/backgroundtask.h"
#include "common/tasks/buildtarballtask.h"
#include "common/tasks/listprocessestask.h"
#include "common/tasks/listsourcedirstask.h"
#include "common/tasks/loadtagsindextask.h"
#include "common/tasks/mpiwrappertask.h"
#include "common/tasks/readsourcelinestask.h"
#include "common/tasks/rebuildindextask.h"
#include "common/tasks/searchforfilestask.h"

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
