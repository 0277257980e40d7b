#pragma once

// The base of every thread task: a piece of long-running work run on the
// process-wide thread pool. A concrete task declares its inputs as Qt
// properties, has an invokable constructor without arguments, implements
// doTask() and reports through the signals below while it runs.

#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>

class QProcess;

namespace BackgroundTaskInternal {

// Thrown (as a pointer to a new object) by BackgroundTask::abortTask; the
// catcher deletes it.
class AbortedException
{
public:
    AbortedException(const QString &reason, const QString &details)
        : mReason(reason), mDetails(details)
    {
    }
    QString reason() const { return mReason; }
    QString details() const { return mDetails; }

private:
    QString mReason;
    QString mDetails;
};

} // namespace BackgroundTaskInternal

class BackgroundTask : public QObject
{
    Q_OBJECT

public:
    BackgroundTask();
    ~BackgroundTask() override;

    // The task's whole work, run on a pool thread; the result is its output.
    virtual QVariant doTask() = 0;
    // Sets the cancelled flag, emits taskCancelled and kills the recorded
    // child process with its descendants. Runs on the cancelling thread.
    virtual void cancel();

    // The cancelled flag; long loops poll it and stop early.
    bool isCancelled() const;
    // Records the child process the task waits for (null: none), so that
    // cancel() can kill it.
    void setProcess(QProcess *process);
    // Gives up with a reason for the user; never returns.
    [[noreturn]] void abortTask(const QString &reason, const QString &details);

signals:
    void progressUpdate(int progress, const QString &statusText, const QString &pleaseWaitText);
    void progressUpdate(int progress);
    void statusTextUpdate(const QString &text);
    void pleaseWaitTextUpdate(const QString &text);
    void partialResult(const QVariant &result);
    void taskCancelled();

private:
    void cancelBase();

    mutable QMutex mMutex;
    bool mCancelled = false;
    qint64 mChildProcessId = 0;
};
