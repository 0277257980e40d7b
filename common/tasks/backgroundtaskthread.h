#pragma once

// The runnable that the runner service starts on the global thread pool for
// one thread task. It lives on the runner's thread; everything the task
// reports arrives as its signals, tagged with the task id and queued to that
// thread.

#include <QMutex>
#include <QObject>
#include <QRunnable>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "protocol/exceptionbase.h"

class Canceller;

class BackgroundTaskThread : public QObject, public QRunnable
{
    Q_OBJECT

public:
    BackgroundTaskThread(int taskId, const QString &className, const QVariantMap &properties);
    ~BackgroundTaskThread() override;

    void run() override;
    // Cancels the task, now when it runs or as it starts when it waits.
    Q_INVOKABLE void cancel();
    // Hands the object over for deletion: it is deleted (deferred, on its own
    // thread) once run() has returned, or at once when it has already run or
    // never will.
    Q_INVOKABLE void release();

    int taskId() const { return mTaskId; }

    // Makes the runner service start its thread tasks as objects of this
    // class. Called once at start-up by every program that runs thread tasks.
    static void installInRunner();

signals:
    void progressUpdate(int taskId, int progress, const QString &statusText,
                        const QString &pleaseWaitText);
    void partialResult(int taskId, const QVariant &result);
    void taskStarted(int taskId);
    void taskHitException(int taskId, const ExceptionBase &e);
    void taskFinished(int taskId, bool success, const QVariant &output);
    void taskAborted(int taskId, const QString &reason, const QString &details);

private slots:
    void receiveProgressUpdate(int progress, const QString &statusText = QString(),
                               const QString &pleaseWaitText = QString());
    void receiveStatusTextUpdate(const QString &text);
    void receivePleaseWaitTextUpdate(const QString &text);
    void receivePartialResult(const QVariant &result);
    void receiveTaskStarted();
    void receiveTaskHitException(const ExceptionBase &e);
    void receiveTaskFinished(bool success, const QVariant &output);
    void receiveTaskAborted(const QString &reason, const QString &details);

private:
    int mTaskId;
    QString mClassName;
    QVariantMap mProperties;
    Canceller *mCanceller;

    // Keeps this object (and its canceller) alive until run() is over.
    QMutex mLifeMutex;
    bool mStarted = false;
    bool mRunDone = false;
    bool mReleased = false;
};
