#include "debugger/model/jobsubmittedprogress.h"

#include "config/launchcontext.h"

JobSubmittedProgress::JobSubmittedProgress(LaunchContext *launchContext, QObject *parent)
    : QObject(parent)
    , m_launchContext(launchContext)
{
}

#include "moc_jobsubmittedprogress.cpp"
