#include "portal/portal.h"

#include "common/proctableentry.h"
#include "launch/values/expresslaunchdetectionresult.h"
#include "launch/values/launchconfig.h"
#include "launch/values/launchparams.h"
#include "launch/values/reverseconnectrequest.h"
#include "launch/values/shutdownstep.h"
#include "portal/debuggers.h"
#include "portal/mpiversioninfo.h"
#include "portal/portalcontainers.h"
#include "portal/portalobject.h"
#include "portal/portaltypes.h"
#include "portal/portalutils.h"
#include "portal/sessionlaunch.h"
#include "portal/systeminfo.h"
#include "profiler/data/metricdefinitions.h"
#include "profiler/data/pmuproberesult.h"
#include "protocol/exceptionbase.h"

#if __has_include("localportal.h")
#include "portal/localportal.h"
#define CORVETH_HAVE_LOCAL_PORTAL 1
#endif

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
    m_proxies.remove(id);
}

void Portal::deliverObjectSignal(const QByteArray &data)
{
    QDataStream stream(data);
    qint32 id = -1;
    QString signature;
    QVariantList arguments;
    stream >> id >> signature >> arguments;
    if (stream.status() != QDataStream::Ok) {
        qWarning("Portal: ignoring a signal emission that does not read (%d bytes)", int(data.size()));
        return;
    }
    if (PortalObject *obj = m_proxies.value(id, nullptr))
        obj->dispatchSignal(signature, arguments);
}

// ------------------------------------------------------ process-wide state

void Portal::localPortal(bool initialise)
{
    if (!s_localPortal) {
#ifdef CORVETH_HAVE_LOCAL_PORTAL
        s_localPortal = new LocalPortal;
#else
        qWarning("Portal: no local portal has been installed");
#endif
    }
    if (initialise && s_localPortal)
        s_localPortal->initObjects();
}

bool Portal::setLocalPortal(Portal *p)
{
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
    s_remotePortal = p;
    // Installing the installed portal again must not delete it.
    if (old && deleteOld && old != p) {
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
    setUseLocalPortal(true);
    return s_localPortal;
}

Debuggers *Portal::debuggers()
{
    Portal *portal = instance();
    return portal ? portal->m_debuggers : nullptr;
}

// ------------------------------------------------------- standing proxies

void Portal::initObjects()
{
    if (m_objectsInitialised)
        return;
    m_sessionLaunch = new SessionLaunch(this);
    m_portalUtils = new PortalUtils(this);
    m_debuggers = new Debuggers(this);
    m_objectsInitialised = true;
}

void Portal::deleteObjects()
{
    if (!m_objectsInitialised)
        return;
    delete m_sessionLaunch;
    m_sessionLaunch = nullptr;
    delete m_portalUtils;
    m_portalUtils = nullptr;
    delete m_debuggers;
    m_debuggers = nullptr;
    m_objectsInitialised = false;
}

bool Portal::isToolSupported(const QString &tool)
{
    if (!m_portalUtils)
        return false;
    const Maybe<SystemInfo> info = m_portalUtils->getSystemInfo();
    if (!info.isValid())
        return false;
    if (info.value().isMacHost() || info.value().isWindowsHost())
        return false;
    if (tool == QLatin1String("orq") || tool == QLatin1String("quillet"))
        return info.value().supportsProfiling();
    return true;
}

// ------------------------------------------------------------ file helpers

namespace {

// The code of a file operation's answer; an unanswered call is NoResult.
int codeOf(const Maybe<FileSystemError> &answer)
{
    return answer.isValid() ? int(answer.value().code) : int(FileSystemError::NoResult);
}

// An operation's data as the wanted type; empty when it cannot be converted.
template <typename T>
T dataAs(const QVariant &data, int typeId)
{
    QVariant value = data;
    if (value.userType() != typeId && !value.convert(typeId))
        return T();
    return value.value<T>();
}

// Stores a read answer's data in the buffer, or its message in the error
// buffer. The buffer has been emptied by the caller.
template <typename T>
int takeRead(const Maybe<FileOperation> &answer, T &buffer, QString *errorBuffer, int typeId)
{
    if (!answer.isValid())
        return FileSystemError::NoResult;
    const FileOperation &operation = answer.value();
    if (operation.error.code == FileSystemError::NoError) {
        buffer = dataAs<T>(operation.data, typeId);
        return FileSystemError::NoError;
    }
    if (errorBuffer)
        *errorBuffer = operation.error.message;
    return operation.error.code;
}

// The write helpers hand the message on, also an empty one.
int takeWrite(const Maybe<FileSystemError> &answer, QString *errorBuffer)
{
    if (errorBuffer)
        *errorBuffer = answer.isValid() ? answer.value().message : QString();
    return codeOf(answer);
}

} // namespace

int Portal::removeFile(const QString &filePath)
{
    return m_portalUtils ? codeOf(m_portalUtils->removeFile(filePath)) : int(FileSystemError::NoResult);
}

int Portal::renameFile(const QString &srcFilePath, const QString &destFilePath, bool overwrite)
{
    return m_portalUtils ? codeOf(m_portalUtils->renameFile(srcFilePath, destFilePath, overwrite))
                         : int(FileSystemError::NoResult);
}

int Portal::readTextFile(const QString &filePath, QString &buffer, QString *errorBuffer)
{
    buffer.clear();
    if (!m_portalUtils)
        return FileSystemError::NoResult;
    return takeRead(m_portalUtils->readFile(filePath, true), buffer, errorBuffer, QMetaType::QString);
}

int Portal::readBinaryFile(const QString &filePath, QByteArray &buffer, QString *errorBuffer)
{
    buffer.clear();
    if (!m_portalUtils)
        return FileSystemError::NoResult;
    return takeRead(m_portalUtils->readFile(filePath, false), buffer, errorBuffer, QMetaType::QByteArray);
}

int Portal::writeTextFile(const QString &filePath, const QString &data, QString *errorBuffer)
{
    return takeWrite(m_portalUtils ? m_portalUtils->writeTextFile(filePath, data) : Maybe<FileSystemError>(),
                     errorBuffer);
}

int Portal::writeBinaryFile(const QString &filePath, const QByteArray &data, QString *errorBuffer)
{
    return takeWrite(m_portalUtils ? m_portalUtils->writeBinaryFile(filePath, data) : Maybe<FileSystemError>(),
                     errorBuffer);
}

int Portal::createTempFile(QString &tmpfile, const QString &pattern)
{
    tmpfile.clear();
    if (!m_portalUtils)
        return FileSystemError::NoResult;
    return takeRead(m_portalUtils->createTempFile(pattern), tmpfile, nullptr, QMetaType::QString);
}

int Portal::makeDirectory(const QString &fullPath)
{
    return m_portalUtils ? codeOf(m_portalUtils->makeDirectory(fullPath)) : int(FileSystemError::NoResult);
}

int Portal::removeDirectory(const QString &path)
{
    return m_portalUtils ? codeOf(m_portalUtils->removeDirectory(path)) : int(FileSystemError::NoResult);
}

int Portal::copyFile(const QString &source, const QString &dest)
{
    return m_portalUtils ? codeOf(m_portalUtils->copyFile(source, dest)) : int(FileSystemError::NoResult);
}

#include "moc_portal.cpp"
