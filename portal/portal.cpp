/*
 * Keeps the process-wide choice between a local and a remote portal, the table from object ids to
 * proxies, and the one-time registration of the types that cross a portal. instance() and
 * activePortal() first call localPortal(true), then pick a portal from the static pointers. Only
 * activePortal() and isRemoteActive() heed the local-files switch, so with a remote portal
 * installed and the switch on, instance() returns the remote portal while activePortal() returns
 * the local one.
 */
#include "portal/portal.h"

#include "common/proctableentry.h"
#include "launch/values/expresslaunchdetectionresult.h"
#include "launch/values/launchconfig.h"
#include "launch/values/launchparams.h"
#include "launch/values/reverseconnectrequest.h"
#include "launch/values/shutdownstep.h"
#include "portal/mpiversioninfo.h"
#include "portal/portalcontainers.h"
#include "portal/portaltypes.h"
#include "portal/systeminfo.h"
#include "profiler/data/metricdefinitions.h"
#include "profiler/data/pmuproberesult.h"
#include "protocol/exceptionbase.h"

#include <QDataStream>
#include <QSet>
#include <QtDebug>

#include <mutex>

Portal *Portal::s_localPortal = nullptr;
Portal *Portal::s_remotePortal = nullptr;
bool Portal::s_useLocalPortal = false;

Portal::Portal(QObject *parent) : QObject(parent)
{
    registerValueTypes();
}

Portal::~Portal()
{
    // The process-wide state never points at a portal that is gone.
    if (s_localPortal == this)
        s_localPortal = nullptr;
    if (s_remotePortal == this)
        s_remotePortal = nullptr;
}

void Portal::registerValueTypes()
{
    static std::once_flag once;
    // If a registration throws, the flag stays unset and the next portal runs the whole list
    // again. The last call needs its PortalTypes:: qualifier: unqualified, it would name this
    // method and re-enter the same flag.
    std::call_once(once, [] {
        using PortalTypes::registerStreamableType;
        // The names every portal side knows, in this order.
        // "version_control::Info" is registered by the code that defines it.
        registerAttachListMetaType();
        registerStreamableType<BoolQStringQPair>("BoolQStringQPair");
        registerExceptionBaseMetaType();
        registerStreamableType<ExpressLaunchDetectionResult>("ExpressLaunchDetectionResult");
        registerStreamableType<FileOperation>("FileOperation");
        registerStreamableType<FileSystemError>("FileSystemError");
        registerStreamableType<HostInfoMap>("HostInfoMap");
        registerStreamableType<LaunchConfig>("LaunchConfig");
        registerStreamableType<LaunchParams>("LaunchParams");
        registerStreamableType<MPIVersionInfo>("MPIVersionInfo");
        registerPmuProbeResultType();
        registerStreamableType<RemoteDirectoryInfo>("RemoteDirectoryInfo");
        registerStreamableType<ReverseConnectRequest>("ReverseConnectRequest");
        registerStreamableType<ReverseConnectRequestList>("ReverseConnectRequestList");
        registerStreamableType<ShutdownStep::Enum>("ShutdownStep::Enum");
        registerStreamableType<StringMap>("StringMap");
        registerStreamableType<SystemInfo>("SystemInfo");
        registerStreamableType<SystemInfo::TargetArchitecture>("SystemInfo::TargetArchitecture");
        registerMetricDefinitionsType();
        registerStreamableType<QSet<QString>>("QSet<QString>");
        registerStreamableType<QList<int>>("QList<int>");
        registerStreamableType<QList<bool>>("QList<bool>");
        // The file and probe descriptions that travel in their map forms.
        PortalTypes::registerValueTypes();
    });
}

Portal *Portal::parentPortal()
{
    if (Portal *parent = tunnelParentPortal())
        return parent;
    // The static may still be null here, so the local portal is set up before it is read.
    localPortal(true);
    return s_localPortal;
}

bool Portal::fileExists(const QString &filename)
{
    return getFileInfo(filename).exists;
}

// ------------------------------------------------------------ proxy table

void Portal::registerProxy(PortalObject *obj, int id)
{
    m_proxies.insert(id, obj);
}

void Portal::unregisterProxy(int id)
{
    // Only the table entry goes; the proxy is not deleted, and an id that is not in the table
    // changes nothing.
    m_proxies.remove(id);
}

// ------------------------------------------------------ process-wide state

bool Portal::setLocalPortal(Portal *p)
{
    // A null pointer or a second portal is refused, and p then stays with the caller.
    if (s_localPortal || !p)
        return false;
    s_localPortal = p;
    return true;
}

Portal *Portal::instance()
{
    localPortal(true);
    return s_remotePortal ? s_remotePortal : s_localPortal;
}

Portal *Portal::activePortal()
{
    localPortal(true);
    if (!s_remotePortal || s_useLocalPortal)
        return s_localPortal;
    return s_remotePortal;
}

bool Portal::isRemoteActive()
{
    return s_remotePortal && !s_useLocalPortal;
}

void Portal::setRemotePortal(Portal *p, bool deleteOld)
{
    Portal *old = s_remotePortal;
    // The new pointer is stored before the old portal is deleted, so the old one's destructor
    // finds a different pointer and leaves it alone.
    s_remotePortal = p;
    // Installing the installed portal again must not delete it.
    if (old && deleteOld && old != p) {
        // Must come before the delete, because the base destructor does not remove the standing
        // proxies.
        old->deleteObjects();
        delete old;
    }
}

void Portal::setUseLocalPortal(bool on)
{
    s_useLocalPortal = on;
}

Portal *Portal::resetToLocalPortal(bool initialise)
{
    localPortal(initialise);
    setRemotePortal(nullptr, true);
    // The switch stays on afterwards: a remote portal installed later becomes the active one only
    // after setUseLocalPortal(false).
    setUseLocalPortal(true);
    return s_localPortal;
}

#include "moc_portal.cpp"
