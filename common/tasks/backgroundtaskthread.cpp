#include "common/tasks/backgroundtaskthread.h"

#include "common/tasks/backgroundtaskrunnerimpl.h"
#include "common/tasks/backgroundtaskthreadwrapper.h"
#include "common/tasks/canceller.h"

#include <QMutexLocker>
#include <QThreadPool>

namespace {

BackgroundTaskThread *createThreadTask(int taskId, const QString &className, const QVariantMap &properties)
{
    return new BackgroundTaskThread(taskId, className, properties);
}

} // namespace

void BackgroundTaskThread::installInRunner()
{
    BackgroundTaskRunnerImpl::setThreadTaskFactory(&createThreadTask);
}

BackgroundTaskThread::BackgroundTaskThread(int taskId, const QString &className,
                                           const QVariantMap &properties)
    : QObject(nullptr),
      mTaskId(taskId),
      mClassName(className),
      mProperties(properties),
      mCanceller(new Canceller(this))
{
    setAutoDelete(false);
    registerExceptionBaseMetaType();
}

BackgroundTaskThread::~BackgroundTaskThread() = default;

void BackgroundTaskThread::run()
{
    {
        QMutexLocker life(&mLifeMutex);
        mStarted = true;
    }

    BackgroundTaskThreadWrapper *wrapper =
        new BackgroundTaskThreadWrapper(mClassName, mProperties, mCanceller);

    using WProgress3 = void (BackgroundTaskThreadWrapper::*)(int, const QString &, const QString &);
    using WProgress1 = void (BackgroundTaskThreadWrapper::*)(int);
    connect(wrapper, &BackgroundTaskThreadWrapper::pleaseWaitTextUpdate, this,
            &BackgroundTaskThread::receivePleaseWaitTextUpdate);
    connect(wrapper, &BackgroundTaskThreadWrapper::statusTextUpdate, this,
            &BackgroundTaskThread::receiveStatusTextUpdate);
    connect(wrapper, static_cast<WProgress1>(&BackgroundTaskThreadWrapper::progressUpdate), this,
            [this](int progress) { receiveProgressUpdate(progress); });
    connect(wrapper, static_cast<WProgress3>(&BackgroundTaskThreadWrapper::progressUpdate), this,
            &BackgroundTaskThread::receiveProgressUpdate);
    connect(wrapper, &BackgroundTaskThreadWrapper::partialResult, this,
            &BackgroundTaskThread::receivePartialResult);
    connect(wrapper, &BackgroundTaskThreadWrapper::taskStarted, this,
            &BackgroundTaskThread::receiveTaskStarted);
    connect(wrapper, &BackgroundTaskThreadWrapper::taskHitException, this,
            &BackgroundTaskThread::receiveTaskHitException);
    connect(wrapper, &BackgroundTaskThreadWrapper::taskFinished, this,
            &BackgroundTaskThread::receiveTaskFinished);
    connect(wrapper, &BackgroundTaskThreadWrapper::taskAborted, this,
            &BackgroundTaskThread::receiveTaskAborted);

    {
        // Checking the flag and connecting under the lock that cancel() holds
        // means no cancel request is lost in between.
        QMutexLocker locker(mCanceller->mutex());
        if (mCanceller->isCancelled() && wrapper->hasTask())
            wrapper->cancel();
        connect(mCanceller, &Canceller::cancelled, wrapper, &BackgroundTaskThreadWrapper::cancel,
                Qt::DirectConnection);
    }

    wrapper->runTask();
    delete wrapper;

    bool deleteNow = false;
    {
        QMutexLocker life(&mLifeMutex);
        mRunDone = true;
        deleteNow = mReleased;
    }
    if (deleteNow)
        deleteLater();
}

void BackgroundTaskThread::cancel()
{
    mCanceller->cancel();
}

void BackgroundTaskThread::release()
{
    bool deleteNow = false;
    {
        QMutexLocker life(&mLifeMutex);
        if (mReleased)
            return;
        mReleased = true;
        // A run that is over, or one still waiting in the pool's queue that
        // is taken back from it, leaves nothing that needs this object.
        deleteNow = mRunDone || (!mStarted && QThreadPool::globalInstance()->tryTake(this));
    }
    if (deleteNow)
        deleteLater();
}

void BackgroundTaskThread::receiveProgressUpdate(int progress, const QString &statusText,
                                                 const QString &pleaseWaitText)
{
    emit progressUpdate(mTaskId, progress, statusText, pleaseWaitText);
}

void BackgroundTaskThread::receiveStatusTextUpdate(const QString &text)
{
    emit progressUpdate(mTaskId, -1, text, QString());
}

void BackgroundTaskThread::receivePleaseWaitTextUpdate(const QString &text)
{
    emit progressUpdate(mTaskId, -1, QString(), text);
}

void BackgroundTaskThread::receivePartialResult(const QVariant &result)
{
    emit partialResult(mTaskId, result);
}

void BackgroundTaskThread::receiveTaskStarted()
{
    emit taskStarted(mTaskId);
}

void BackgroundTaskThread::receiveTaskHitException(const ExceptionBase &e)
{
    emit taskHitException(mTaskId, e);
}

void BackgroundTaskThread::receiveTaskFinished(bool success, const QVariant &output)
{
    emit taskFinished(mTaskId, success, output);
}

void BackgroundTaskThread::receiveTaskAborted(const QString &reason, const QString &details)
{
    emit taskAborted(mTaskId, reason, details);
}

#include "moc_backgroundtaskthread.cpp"
