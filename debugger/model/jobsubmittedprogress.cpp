/*
 * Passes a queued job's id and the end of its wait on as signals, storing the id before jobIdSet
 * so that receivers can already read it through jobId().
 */
#include "debugger/model/jobsubmittedprogress.h"

#include "config/launchcontext.h"

JobSubmittedProgress::JobSubmittedProgress(LaunchContext *context, QObject *parent)
    : QObject(parent), mContext(context)
{
    setObjectName(QStringLiteral("JobSubmittedProgress"));
}

void JobSubmittedProgress::setJobId(const QString &id)
{
    mJobId = id;
    emit jobIdSet(id);
}

void JobSubmittedProgress::emitDone()
{
    emit done();
}

#include "moc_jobsubmittedprogress.cpp"
