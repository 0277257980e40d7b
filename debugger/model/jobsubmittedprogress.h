#pragma once

// The relay of one job waiting in a batch queue, kept by the system model:
// the queue's job id on its way to the job-submitted dialog, the user's
// request to cancel on its way to the launch context, and the end of the
// wait (done) on its way to the dialog.

#include <QObject>
#include <QPointer>
#include <QString>

class LaunchContext;

class JobSubmittedProgress : public QObject
{
    Q_OBJECT

public:
    JobSubmittedProgress(LaunchContext *context, QObject *parent = nullptr);

    LaunchContext *context() const { return mContext.data(); }
    QString jobId() const { return mJobId; }

    // Stores the id and emits jobIdSet.
    void setJobId(const QString &id);
    void emitDone();

signals:
    void done();
    void jobIdSet(QString id);
    // From the dialog: the user cancels the queued job.
    void requestCancel();

private:
    QString mJobId;
    QPointer<LaunchContext> mContext;
};
