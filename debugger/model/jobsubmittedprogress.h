#pragma once

// The progress of a job submitted to a queue, as the main GUI's
// job-submitted dialog shows it: the job's id once the queue gives it, the
// user's request to cancel, and the end (the debuggers are starting).

#include <QObject>
#include <QPointer>
#include <QString>

class LaunchContext;

class JobSubmittedProgress : public QObject
{
    Q_OBJECT

public:
    JobSubmittedProgress(LaunchContext *launchContext, QObject *parent = nullptr);

    LaunchContext *launchContext() const { return m_launchContext.data(); }

signals:
    void done();
    void jobIdSet(QString id);
    // From the dialog: the user cancels the queued job.
    void requestCancel();

private:
    QPointer<LaunchContext> m_launchContext;
};
