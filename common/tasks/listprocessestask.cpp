#include "common/tasks/listprocessestask.h"

#include "common/envswitches.h"
#include "launch/launchcontextimpl.h"
#include "launch/remoteprocesslistimpl.h"
#include "libs/util/pathstring.h"
#include "remote/sshprocess.h"

#include <QDebug>
#include <QFileInfo>
#include <QMetaObject>

using launch::internal::LaunchContextImpl;
using launch::internal::RemoteProcessListImpl;

ListProcessesTask::ListProcessesTask()
{
    registerAttachListMetaType();
    qRegisterMetaType<LaunchConfig>("LaunchConfig");
    mNodeScanTimeout = envInt(envSwitchName("NODE_SCAN_TIMEOUT"), 20);
}

ListProcessesTask::~ListProcessesTask() = default;

void ListProcessesTask::cancel()
{
    BackgroundTask::cancel();
    // The loop runs on the task's own thread: the quit is queued there.
    QMetaObject::invokeMethod(&mEventLoop, &QEventLoop::quit, Qt::QueuedConnection);
}

QVariant ListProcessesTask::doTask()
{
    mStartedCount = 0;
    mFinishedCount = 0;
    mTotalCount = mHostNames.size();

    if (mHostNames.isEmpty()) {
        emit statusTextUpdate(tr("No nodes to scan."));
    } else {
        sendScanStatus();
        while (!mHostNames.isEmpty() && mStartedCount < maxRunningNodes && !mStartFailed && !isCancelled())
            startNextNode();
        // A cancel that came before the loop runs still reaches it: the
        // quit is queued.
        if (!mStartFailed)
            mEventLoop.exec();
        if (mStartFailed)
            abortStart();
        emit statusTextUpdate(tr("%0 nodes scanned.").replace(QLatin1String("%0"), QString::number(mTotalCount)));
    }
    return mFailedHosts;
}

void ListProcessesTask::startNextNode()
{
    const QString host = mHostNames.takeFirst();
    ++mStartedCount;

    // Names from the attach hosts file reach the SSH command line: only
    // host-name characters, and no option.
    if (!SshProcess::isUsableHostName(host)) {
        QMetaObject::invokeMethod(this, [this, host] { refusedNode(host); }, Qt::QueuedConnection);
        return;
    }

    auto *listing = new RemoteProcessListImpl(this);
    listing->init(mLaunchConfig, host, false);
    connect(listing, &RemoteProcessListImpl::timeout, this, &ListProcessesTask::nodeTimeout);
    connect(listing, QOverload<const AttachList &>::of(&RemoteProcessListImpl::finished), this,
            &ListProcessesTask::nodeComplete);
    if (!listing->start(mNodeScanTimeout)) {
        // Nothing may be thrown through the event loop: the task ends once
        // the loop has returned.
        mFailedStartHost = host;
        mFailedStartProgram = listing->commandLine().value(0);
        mFailedStartError = listing->startError();
        mStartFailed = true;
        mEventLoop.quit();
    }
}

void ListProcessesTask::nodeComplete(const AttachList &list)
{
    auto *listing = qobject_cast<RemoteProcessListImpl *>(sender());
    QString host = listing ? listing->getReportedHost() : QString();
    if (host.isEmpty() && listing)
        host = listing->getOriginalHost();

    AttachList entries = list;
    for (ProcTableEntry &entry : entries) {
        if (entry.host().isEmpty())
            entry.setHost(host);
        if (!entry.executable().isEmpty())
            entry.setExecutable(PathString::cleanPath(entry.executable()));
    }
    emit partialResult(QVariant::fromValue(entries));
    finishNode();
}

void ListProcessesTask::abortStart()
{
    // Other hosts are asked through the remote-exec script; this machine's
    // listing runs the backend itself, so that is what could not start.
    if (mFailedStartProgram.isEmpty() || mFailedStartProgram == SshProcess::remoteExecProgram())
        abortTask(tr("Cannot start remote-exec"),
                  tr("Could not execute 'remote-exec' from the libexec directory.\n"
                     "Please check the remote-exec script exists and is executable."));
    // Without the suite's remote programs there is nothing to start: said
    // as a run or a core file says it.
    if (!QFileInfo(mFailedStartProgram).isFile())
        abortTask(tr("Cannot start the backend"), LaunchContextImpl::notInstalledText(mFailedStartProgram));
    abortTask(tr("Cannot start the backend"),
              tr("Could not execute '%1' to list the processes of %2: %3.\n"
                 "Please check the program exists and is executable.")
                  .arg(mFailedStartProgram, mFailedStartHost, mFailedStartError));
}

void ListProcessesTask::nodeTimeout()
{
    if (auto *listing = qobject_cast<RemoteProcessListImpl *>(sender())) {
        const QString host = listing->getOriginalHost();
        mFailedHosts.append(host);
        // A node that answered with an error rather than not at all: its
        // own words go with it.
        if (!listing->errorOutput().isEmpty())
            emit partialResult(QVariantMap{{QStringLiteral("failedHost"), host},
                                           {QStringLiteral("errorOutput"), listing->errorOutput()}});
    }
    finishNode();
}

void ListProcessesTask::refusedNode(const QString &host)
{
    qWarning("Not scanning node \"%s\": not a usable host name", qPrintable(host));
    mFailedHosts.append(host);
    finishNode();
}

void ListProcessesTask::finishNode()
{
    ++mFinishedCount;
    sendScanStatus();
    emit progressUpdate(mFinishedCount * 100 / mTotalCount);
    if (mFinishedCount == mTotalCount || isCancelled() || mStartFailed) {
        mEventLoop.quit();
        return;
    }
    if (!mHostNames.isEmpty())
        startNextNode();
}

void ListProcessesTask::sendScanStatus()
{
    const int left = mTotalCount - mFinishedCount;
    const QString number = QString::number(left);
    QString nodes = left == 1 ? tr("%0 node") : tr("%0 nodes");
    nodes.replace(QLatin1String("%0"), number);
    emit statusTextUpdate(tr("Scanning nodes... (%0 left)").replace(QLatin1String("%0"), nodes));
}

#include "moc_listprocessestask.cpp"
