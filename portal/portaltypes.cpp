#include "portal/portaltypes.h"

#include "portal/applicationproperties.h"
#include "portal/filesystemerror.h"
#include "portal/mpiversioninfo.h"
#include "portal/remotefileinfo.h"
#include "portal/systeminfo.h"

#include <QReadWriteLock>
#include <QSet>

#include <mutex>

namespace {

// The registered types whose values the portal's calls and signals carry:
// those that Portal::registerValueTypes and registerValueTypes below
// register, and those whose own code registers them ("AttachList",
// "ExceptionBase", "PmuProbeResult", "MetricDefinitions", and "IndexEntry"
// of the tags index task's results). A type registered for the portal goes
// on this list too.
const char *const WireTypeNames[] = {
    "AttachList",
    "ApplicationProperties",
    "ApplicationProperties::Types",
    "BoolQStringQPair",
    "ExceptionBase",
    "ExpressLaunchDetectionResult",
    "FileOperation",
    "FileSystemError",
    "HostInfoMap",
    "IndexEntry",
    "LaunchConfig",
    "LaunchParams",
    "MetricDefinitions",
    "MPIVersionInfo",
    "PmuProbeResult",
    "QList<bool>",
    "QList<int>",
    "QSet<QString>",
    "RemoteDirectoryInfo",
    "RemoteFileInfo",
    "ReverseConnectRequest",
    "ReverseConnectRequestList",
    "ShutdownStep::Enum",
    "StringMap",
    "SystemInfo",
    "SystemInfo::TargetArchitecture",
};

// Qt's own types among them. The numbers come in every width, as the
// integer types of the calls map to different ones from platform to
// platform.
bool isWireCoreType(int type)
{
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QStringList:
    case QMetaType::QByteArrayList:
    case QMetaType::QDateTime:
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
    case QMetaType::QVariant:
        return true;
    default:
        return false;
    }
}

} // namespace

const QList<QByteArray> &PortalTypes::wireTypeNames()
{
    static const QList<QByteArray> names = [] {
        QList<QByteArray> list;
        for (const char *name : WireTypeNames)
            list << QByteArray(name);
        return list;
    }();
    return names;
}

namespace {

// The names added by addWireTypeName, under the lock of crossesWire.
QList<QByteArray> &addedWireTypeNames()
{
    static QList<QByteArray> names;
    return names;
}

QReadWriteLock &wireTypeLock()
{
    static QReadWriteLock lock;
    return lock;
}

} // namespace

void PortalTypes::addWireTypeName(const char *name)
{
    const QWriteLocker writing(&wireTypeLock());
    if (!addedWireTypeNames().contains(QByteArray(name)))
        addedWireTypeNames() << QByteArray(name);
}

bool PortalTypes::crossesWire(int type)
{
    if (type < QMetaType::User)
        return isWireCoreType(type);
    // By id: several names are aliases ("StringMap" is a QMap<QString,
    // QString>). A type not found looks the names up again, for those
    // registered since.
    QReadWriteLock &lock = wireTypeLock();
    static QSet<int> ids;
    {
        const QReadLocker reading(&lock);
        if (ids.contains(type))
            return true;
    }
    const QWriteLocker writing(&lock);
    for (const QByteArray &name : wireTypeNames() + addedWireTypeNames()) {
        const int id = QMetaType::type(name.constData());
        if (id != QMetaType::UnknownType)
            ids.insert(id);
    }
    return ids.contains(type);
}

void PortalTypes::registerValueTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        registerStreamableType<FileOperation>("FileOperation");
        registerStreamableType<FileSystemError>("FileSystemError");
        registerStreamableType<MPIVersionInfo>("MPIVersionInfo");
        registerStreamableType<RemoteDirectoryInfo>("RemoteDirectoryInfo");
        registerStreamableType<SystemInfo>("SystemInfo");
        registerStreamableType<SystemInfo::TargetArchitecture>("SystemInfo::TargetArchitecture");
        // Travels in its map form or inside a directory; no stream form.
        qRegisterMetaType<RemoteFileInfo>("RemoteFileInfo");
        qRegisterMetaType<ApplicationProperties>("ApplicationProperties");
        qRegisterMetaType<ApplicationProperties::Types>("ApplicationProperties::Types");
    });
}
