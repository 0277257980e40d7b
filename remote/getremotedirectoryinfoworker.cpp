#include "remote/getremotedirectoryinfoworker.h"

const char *const GetRemoteDirectoryInfoWorker::farClassName = "GetRemoteDirectoryInfoWorkerImpl";

GetRemoteDirectoryInfoWorker::GetRemoteDirectoryInfoWorker(Portal *portal, QObject *parent)
    : PortalObject(portal, parent)
{
    createFarObject(farClassName);
}

GetRemoteDirectoryInfoWorker::~GetRemoteDirectoryInfoWorker()
{
    releaseFarObject();
}

void GetRemoteDirectoryInfoWorker::dispatchSignal(const QString &signature, const QVariantList &arguments)
{
    if (signature != QLatin1String("remoteDirectoryInfo(RemoteDirectoryInfo)") || arguments.isEmpty())
        return;
    const QVariant &value = arguments.first();
    const int type = qMetaTypeId<RemoteDirectoryInfo>();
    RemoteDirectoryInfo info;
    if (value.userType() == type) {
        info = value.value<RemoteDirectoryInfo>();
    } else if (value.userType() == QMetaType::QVariantMap) {
        info = RemoteDirectoryInfo(value.toMap()); // the map form, as replies carry it
    } else {
        QVariant converted = value;
        if (converted.convert(type))
            info = converted.value<RemoteDirectoryInfo>();
    }
    emit remoteDirectoryInfo(info);
}

bool GetRemoteDirectoryInfoWorker::getRemoteDirectoryInfo(const QString &hostPath)
{
    return callSlotNoResult("getRemoteDirectoryInfo", false, PORTAL_ARG(QString, hostPath));
}

#include "moc_getremotedirectoryinfoworker.cpp"
