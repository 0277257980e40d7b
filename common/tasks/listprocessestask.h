#pragma once

// Scans cluster nodes for processes to attach to: one node listing per
// host, at most 64 at a time. Each node's processes are sent as a partial
// result (an AttachList) as soon as they arrive; the result is the list of
// hosts that did not answer in time or could not be asked. A host that
// answered with an error instead of a table is also sent as a partial
// result: a map of "failedHost" and "errorOutput" (what the far side
// printed on its error output), so that the requester can quote the far
// side's own words. Every partial
// result leaves the task's thread before the result does, so a receiver,
// however far behind, gets them all before the finish.

#include "common/proctableentry.h"
#include "common/tasks/backgroundtask.h"
#include "launch/values/launchconfig.h"

#include <QEventLoop>
#include <QString>
#include <QStringList>

class ListProcessesTask : public BackgroundTask
{
    Q_OBJECT
    Q_PROPERTY(QStringList hostNames MEMBER mHostNames)
    Q_PROPERTY(LaunchConfig launchConfig MEMBER mLaunchConfig)

public:
    Q_INVOKABLE ListProcessesTask();
    ~ListProcessesTask() override;

    void cancel() override;

    // Nodes listed at the same time.
    static const int maxRunningNodes = 64;

public slots:
    QVariant doTask() override;
    void nodeTimeout();
    void nodeComplete(const AttachList &list);

private slots:
    // A host name that may not reach the SSH command line.
    void refusedNode(const QString &host);

private:
    void startNextNode();
    void finishNode();
    void sendScanStatus();
    // Ends the task after a node listing could not be started.
    [[noreturn]] void abortStart();

    QStringList mHostNames;
    QStringList mFailedHosts;
    QEventLoop mEventLoop;
    LaunchConfig mLaunchConfig;
    int mNodeScanTimeout = 20;
    int mStartedCount = 0;
    int mFinishedCount = 0;
    int mTotalCount = 0;
    bool mStartFailed = false;
    // The listing that could not be started: its host, the program it ran
    // and the system's reason.
    QString mFailedStartHost;
    QString mFailedStartProgram;
    QString mFailedStartError;
};
