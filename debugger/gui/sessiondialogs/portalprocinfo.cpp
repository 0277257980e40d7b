#include "debugger/gui/sessiondialogs/portalprocinfo.h"

const char *const PortalProcInfo::farClassName = "PortalProcInfoImpl";

PortalProcInfo::PortalProcInfo(Portal *portal, QObject *parent) : PortalObject(portal, parent)
{
    createFarObject(farClassName);
}

PortalProcInfo::~PortalProcInfo()
{
    releaseFarObject();
}

void PortalProcInfo::dispatchSignal(const QString &, const QVariantList &) {}

Maybe<int> PortalProcInfo::getParent(int pid)
{
    return callSlot<int>("getParent", "int", PORTAL_ARG(int, pid));
}

Maybe<QString> PortalProcInfo::getName(int pid)
{
    return callSlot<QString>("getName", "QString", PORTAL_ARG(int, pid));
}

Maybe<QString> PortalProcInfo::getExe(int pid)
{
    return callSlot<QString>("getExe", "QString", PORTAL_ARG(int, pid));
}

Maybe<bool> PortalProcInfo::exists(int pid)
{
    return callSlot<bool>("exists", "bool", PORTAL_ARG(int, pid));
}

Maybe<int> PortalProcInfo::sendSignal(int pid, int signal)
{
    return callSlot<int>("sendSignal", "int", PORTAL_ARG(int, pid), PORTAL_ARG(int, signal));
}

#include "moc_portalprocinfo.cpp"
