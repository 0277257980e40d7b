#include "remote/remotefilesystemwatcher.h"

const char *const RemoteFileSystemWatcher::farClassName = "RemoteFileSystemWatcherImpl";

RemoteFileSystemWatcher::RemoteFileSystemWatcher(Portal *portal, QObject *parent) : PortalObject(portal, parent)
{
    createFarObject(farClassName);
}

RemoteFileSystemWatcher::~RemoteFileSystemWatcher()
{
    releaseFarObject();
}

void RemoteFileSystemWatcher::dispatchSignal(const QString &signature, const QVariantList &arguments)
{
    if (signature != QLatin1String("directoryChanged(QString)") || arguments.isEmpty())
        return;
    const QVariant &value = arguments.first();
    QString path;
    if (value.userType() == QMetaType::QString)
        path = value.toString();
    else if (value.canConvert<QString>())
        path = value.toString();
    emit directoryChanged(path);
}

bool RemoteFileSystemWatcher::addPath(const QString &hostPath)
{
    return callSlotNoResult("addPath", false, PORTAL_ARG(QString, hostPath));
}

bool RemoteFileSystemWatcher::removePath(const QString &hostPath)
{
    return callSlotNoResult("removePath", false, PORTAL_ARG(QString, hostPath));
}

bool RemoteFileSystemWatcher::clear()
{
    return callSlotNoResult("clear", false);
}

#include "moc_remotefilesystemwatcher.cpp"
