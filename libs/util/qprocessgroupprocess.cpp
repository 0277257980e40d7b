#include "libs/util/qprocessgroupprocess.h"

#include <unistd.h>

QProcessGroupProcess::QProcessGroupProcess(QObject *parent)
    : QProcess(parent)
{
}

void QProcessGroupProcess::setProcessGroup(int group)
{
    m_processGroup = group;
}

void QProcessGroupProcess::setupChildProcess()
{
    // Only async-signal-safe calls here: this runs in the forked child.
    if (m_processGroup >= 0)
        ::setpgid(0, pid_t(m_processGroup));
}

#include "moc_qprocessgroupprocess.cpp"
