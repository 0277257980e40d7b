#include "common/tasks/backgroundtask.h"

#include "protocol/processes/processkiller.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMutexLocker>
#include <QProcess>
#include <QThread>

namespace {

const int childKillTimeoutMs = 2000;

// The delayed hard kill needs a running event loop on the thread that arms
// it. A pool thread has none, so from there the kill is handed to the
// application's thread.
void killChildTree(qint64 pid)
{
    QThread *current = QThread::currentThread();
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || current == app->thread() || current->loopLevel() > 0) {
        killProcessTree(int(pid), childKillTimeoutMs);
        return;
    }
    QMetaObject::invokeMethod(app, [pid] { killProcessTree(int(pid), childKillTimeoutMs); },
                              Qt::QueuedConnection);
}

} // namespace

BackgroundTask::BackgroundTask() : QObject(nullptr) {}

BackgroundTask::~BackgroundTask()
{
    cancelBase();
}

void BackgroundTask::cancel()
{
    cancelBase();
}

void BackgroundTask::cancelBase()
{
    QMutexLocker locker(&mMutex);
    mCancelled = true;
    emit taskCancelled();
    if (mChildProcessId > 0)
        killChildTree(mChildProcessId);
}

bool BackgroundTask::isCancelled() const
{
    QMutexLocker locker(&mMutex);
    return mCancelled;
}

void BackgroundTask::setProcess(QProcess *process)
{
    QMutexLocker locker(&mMutex);
    mChildProcessId = process ? process->processId() : 0;
}

void BackgroundTask::abortTask(const QString &reason, const QString &details)
{
    throw new BackgroundTaskInternal::AbortedException(reason, details);
}

#include "moc_backgroundtask.cpp"
