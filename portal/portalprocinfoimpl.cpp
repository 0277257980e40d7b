#include "portal/portalprocinfoimpl.h"

#include "common/syscalls.h"
#include "protocol/processes/procinfo.h"

PortalProcInfoImpl::PortalProcInfoImpl() : ObjectLooker(nullptr) {}

PortalProcInfoImpl::~PortalProcInfoImpl() = default;

int PortalProcInfoImpl::getParent(int pid)
{
    return ProcInfo::getParent(pid);
}

QString PortalProcInfoImpl::getName(int pid)
{
    return ProcInfo::getName(pid);
}

QString PortalProcInfoImpl::getExe(int pid)
{
    return ProcInfo::getExe(pid);
}

bool PortalProcInfoImpl::exists(int pid)
{
    return ProcInfo::exists(pid);
}

int PortalProcInfoImpl::sendSignal(int pid, int signal)
{
    switch (signal) {
    case 0:
    case 2:
    case 9:
    case 15:
        return sc_kill(pid, signal);
    default:
        return -1;
    }
}

#include "moc_portalprocinfoimpl.cpp"
