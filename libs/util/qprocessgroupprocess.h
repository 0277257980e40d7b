#pragma once

#include "libs/util/kyrutil_global.h"

#include <QProcess>

// A QProcess that can put its child into a process group: 0 makes the child
// the leader of a group of its own, a positive value joins that group, and
// -1 (the default) leaves the child in the parent's group. The child is
// recorded while it runs (ChildProcesses), so that a crash of this process
// still ends it, with its group when it leads one.
class KYR_UTIL_EXPORT QProcessGroupProcess : public QProcess
{
    Q_OBJECT

public:
    explicit QProcessGroupProcess(QObject *parent = nullptr);
    ~QProcessGroupProcess() override;

    void setProcessGroup(int group);

protected:
    // Runs in the child between fork and exec. Subclasses that override it
    // call this one first.
    void setupChildProcess() override;

private:
    void recordState(QProcess::ProcessState state);

    int m_processGroup = -1;
    qint64 m_recorded = 0;
    QMetaObject::Connection m_stateConnection;
};
