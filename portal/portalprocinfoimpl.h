#pragma once

// Questions about a process of this host by its process id, and signals
// sent to it.

#include <QString>

#include "protocol/objectlooker.h"

class PortalProcInfoImpl : public ObjectLooker
{
    Q_OBJECT

public:
    PortalProcInfoImpl();
    ~PortalProcInfoImpl() override;

public slots:
    int getParent(int pid);
    QString getName(int pid);
    QString getExe(int pid);
    bool exists(int pid);
    // 0 (test), 2 (interrupt), 9 (kill) and 15 (terminate); 0 when sent,
    // -1 for a failure or another signal number.
    int sendSignal(int pid, int signal);
};
