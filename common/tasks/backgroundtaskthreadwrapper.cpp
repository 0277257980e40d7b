#include "common/tasks/backgroundtaskthreadwrapper.h"

#include "common/tasks/backgroundtask.h"
#include "common/tasks/backgroundtaskregistry.h"
#include "common/tasks/canceller.h"

#include <QDebug>
#include <QMetaProperty>
#include <QMutexLocker>

BackgroundTaskThreadWrapper::BackgroundTaskThreadWrapper(const QString &className,
                                                         const QVariantMap &properties,
                                                         Canceller *canceller)
    : QObject(nullptr), mClassName(className), mProperties(properties), mCanceller(canceller)
{
    BackgroundTaskRegistry *registry = BackgroundTaskRegistry::instance();
    mTask = registry->create(className);
    if (!mTask) {
        qWarning() << Q_FUNC_INFO << "Failed to create instance of class " << className
                   << "- has its no-arg constructor been marked as Q_INVOKABLE, and has it been "
                      "registered with BackgroundTaskRegistry?\nRegistered tasks are:\n   "
                   << registry->registeredTasks().join(QStringLiteral("\n    ")) << "\n";
        return;
    }

    for (auto it = mProperties.constBegin(); it != mProperties.constEnd(); ++it) {
        if (mTask->setProperty(it.key().toLatin1().constData(), it.value()))
            continue;
        const QMetaObject *meta = mTask->metaObject();
        QStringList candidates;
        for (int i = 0; i < meta->propertyCount(); ++i)
            candidates << QString::fromLatin1(meta->property(i).name());
        qWarning() << Q_FUNC_INFO << "BackgroundTask subclass" << meta->className()
                   << "does not contain property" << it.key() << "of type" << it.value().typeName()
                   << "\n    Candidates are:" << candidates.join(QStringLiteral(", "));
    }

    using Progress3 = void (BackgroundTask::*)(int, const QString &, const QString &);
    using Progress1 = void (BackgroundTask::*)(int);
    using WProgress3 = void (BackgroundTaskThreadWrapper::*)(int, const QString &, const QString &);
    using WProgress1 = void (BackgroundTaskThreadWrapper::*)(int);
    connect(mTask, &BackgroundTask::pleaseWaitTextUpdate, this,
            &BackgroundTaskThreadWrapper::pleaseWaitTextUpdate);
    connect(mTask, &BackgroundTask::statusTextUpdate, this,
            &BackgroundTaskThreadWrapper::statusTextUpdate);
    connect(mTask, static_cast<Progress1>(&BackgroundTask::progressUpdate), this,
            static_cast<WProgress1>(&BackgroundTaskThreadWrapper::progressUpdate));
    connect(mTask, static_cast<Progress3>(&BackgroundTask::progressUpdate), this,
            static_cast<WProgress3>(&BackgroundTaskThreadWrapper::progressUpdate));
    connect(mTask, &BackgroundTask::partialResult, this,
            &BackgroundTaskThreadWrapper::partialResult);
}

BackgroundTaskThreadWrapper::~BackgroundTaskThreadWrapper()
{
    QMutexLocker locker(mCanceller ? mCanceller->mutex() : nullptr);
    // Cut the canceller off before this object is half gone.
    if (mCanceller)
        disconnect(mCanceller, nullptr, this, nullptr);
    BackgroundTask *task = mTask;
    mTask = nullptr;
    delete task;
}

void BackgroundTaskThreadWrapper::cancel()
{
    if (mTask)
        mTask->cancel();
}

void BackgroundTaskThreadWrapper::runTask()
{
    if (!mTask) {
        emit taskFinished(false, QVariant());
        return;
    }
    emit taskStarted();
    QVariant output;
    bool failed = false;
    try {
        output = mTask->doTask();
    } catch (BackgroundTaskInternal::AbortedException *aborted) {
        failed = true;
        const QString reason = aborted->reason();
        const QString details = aborted->details();
        delete aborted;
        emit taskAborted(reason, details);
    } catch (ExceptionBase *e) {
        failed = true;
        const ExceptionBase copy(*e);
        delete e;
        emit taskHitException(copy);
    }
    if (failed)
        emit taskFinished(false, QVariant());
    else
        emit taskFinished(!mTask->isCancelled(), output);
}

#include "moc_backgroundtaskthreadwrapper.cpp"
