#include "debugger/gui/sessiondialogs/remoteprocesslist.h"

const char *const RemoteProcessList::farClassName = "launch::internal::RemoteProcessListImpl";

RemoteProcessList::RemoteProcessList(Portal *portal, QObject *parent) : PortalObject(portal, parent)
{
    createFarObject(farClassName);
}

RemoteProcessList::~RemoteProcessList()
{
    releaseFarObject();
}

void RemoteProcessList::dispatchSignal(const QString &signature, const QVariantList &arguments)
{
    if (signature == QLatin1String("finished(AttachList)"))
        emit finished(signalArgument<AttachList>(arguments, 0));
    else if (signature == QLatin1String("finished(bool)"))
        emit finished(signalArgument<bool>(arguments, 0));
    else if (signature == QLatin1String("timeout()"))
        emit timeout();
    else if (signature == QLatin1String("nodeInfoAvailable(QString,QString)"))
        emit nodeInfoAvailable(signalArgument<QString>(arguments, 0), signalArgument<QString>(arguments, 1));
}

bool RemoteProcessList::init(const LaunchConfig &config, const QString &host)
{
    return callSlotNoResult("init", true, PORTAL_ARG(LaunchConfig, config), PORTAL_ARG(QString, host));
}

bool RemoteProcessList::init(const LaunchConfig &config, const QString &host, bool dummy)
{
    return callSlotNoResult("init", true, PORTAL_ARG(LaunchConfig, config), PORTAL_ARG(QString, host),
                            PORTAL_ARG(bool, dummy));
}

bool RemoteProcessList::initLocal()
{
    return callSlotNoResult("initLocal", true);
}

Maybe<bool> RemoteProcessList::hasSharedHomeDirectory()
{
    return callSlot<bool>("hasSharedHomeDirectory", "bool");
}

Maybe<bool> RemoteProcessList::start(int maxSeconds)
{
    return callSlot<bool>("start", "bool", PORTAL_ARG(int, maxSeconds));
}

Maybe<bool> RemoteProcessList::isRunning()
{
    return callSlot<bool>("isRunning", "bool");
}

Maybe<QString> RemoteProcessList::getReportedHost()
{
    return callSlot<QString>("getReportedHost", "QString");
}

Maybe<QString> RemoteProcessList::getOriginalHost()
{
    return callSlot<QString>("getOriginalHost", "QString");
}

Maybe<AttachList> RemoteProcessList::getResult()
{
    return callSlot<AttachList>("getResult", "AttachList");
}

bool RemoteProcessList::setShortcutLocal(bool shortcutLocal)
{
    return callSlotNoResult("setShortcutLocal", true, PORTAL_ARG(bool, shortcutLocal));
}

Maybe<qint64> RemoteProcessList::pid()
{
    return callSlot<qint64>("pid", "qint64");
}

#include "moc_remoteprocesslist.cpp"
