#include "libs/util/qprocessgroupprocess.h"

#include "libs/util/childprocesses.h"

#include <unistd.h>

QProcessGroupProcess::QProcessGroupProcess(QObject *parent)
    : QProcess(parent)
{
    m_stateConnection = connect(this, &QProcess::stateChanged, this, &QProcessGroupProcess::recordState);
}

QProcessGroupProcess::~QProcessGroupProcess()
{
    // The base kills a child still running and reports its end: this part
    // is gone by then.
    disconnect(m_stateConnection);
    recordState(QProcess::NotRunning);
}

void QProcessGroupProcess::setProcessGroup(int group)
{
    m_processGroup = group;
}

void QProcessGroupProcess::recordState(QProcess::ProcessState state)
{
    if (state == QProcess::Running && !m_recorded) {
        m_recorded = processId();
        if (!ChildProcesses::add(m_recorded, m_processGroup == 0))
            m_recorded = 0;
    } else if (state == QProcess::NotRunning && m_recorded) {
        ChildProcesses::remove(m_recorded);
        m_recorded = 0;
    }
}

void QProcessGroupProcess::setupChildProcess()
{
    // Only async-signal-safe calls here: this runs in the forked child.
    if (m_processGroup >= 0)
        ::setpgid(0, pid_t(m_processGroup));
}

#include "moc_qprocessgroupprocess.cpp"
