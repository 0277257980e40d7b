#include "portal/localportal.h"

#include "common/environmentlist.h"
#include "common/hostnames.h"
#include "common/productpaths.h"
#include "common/productversion.h"
#include "common/syscalls.h"
#include "common/textexpansion.h"
#include "portal/applicationpropertiesprobe.h"
#include "portal/localprocess.h"
#include "portal/serviceregistry.h"
#include "portal/signalmarshaller.h"
#include "protocol/exceptionbase.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

bool s_registered = false;
QStringList s_initialEnvironment;

} // namespace

// The process-wide local portal, made on first use as a plain local portal
// unless the start-up installed one of its own (setLocalPortal).
void Portal::localPortal(bool initialise)
{
    if (!s_localPortal) {
        s_localPortal = new LocalPortal;
    }
    if (initialise && s_localPortal)
        s_localPortal->initObjects();
}

LocalPortal::LocalPortal(QObject *parent) : Portal(parent)
{
    if (!s_registered) {
        // NAME=value texts, decoded from the local 8-bit encoding.
        s_initialEnvironment = QProcessEnvironment::systemEnvironment().toStringList();
        s_registered = true;
    }
}

LocalPortal::~LocalPortal()
{
    // The standing proxies release their far objects while this portal is
    // still whole.
    deleteObjects();
    // The marshallers go first; the lookup table then deletes the objects
    // still registered, highest id first.
    for (const QList<SignalMarshaller *> &list : qAsConst(m_marshallers))
        qDeleteAll(list);
    m_marshallers.clear();
}

QStringList LocalPortal::serviceClassNames()
{
    return ServiceRegistry::classNames();
}

QStringList LocalPortal::initialEnvironment()
{
    return s_initialEnvironment;
}

QString LocalPortal::hostName()
{
    return QStringLiteral("localhost");
}

QString LocalPortal::installDirectory()
{
    return ProductPaths::instance()->installationDirectory();
}

Portal *LocalPortal::createTunnelPortal(const ReverseConnectRequest &)
{
    return nullptr;
}

Portal *LocalPortal::tunnelParentPortal()
{
    return nullptr;
}

bool LocalPortal::isConnectionLost()
{
    return false;
}

bool LocalPortal::isConnected()
{
    return true;
}

int LocalPortal::registerObject(ObjectLooker *object)
{
    return m_lookup.add(object);
}

int LocalPortal::createObject(const QString &className, PortalObject *)
{
    const ServiceRegistry::Factory create = ServiceRegistry::find(className);
    if (!create)
        return -2;
    ObjectLooker *object = create();
    const int id = registerObject(object);
    if (id < 0) {
        delete object; // never reachable through the portal
        return -3;
    }
    object->setObjectLookup(&m_lookup);
    QList<SignalMarshaller *> marshallers = SignalMarshaller::forObject(object, id);
    for (SignalMarshaller *m : qAsConst(marshallers)) {
        connect(m, &SignalMarshaller::signalMarshalled, this,
                [this](const QByteArray &bytes) { objectEmit(bytes); }, Qt::DirectConnection);
    }
    if (!marshallers.isEmpty())
        m_marshallers.insert(id, marshallers);
    return id;
}

void LocalPortal::destroyObject(int id)
{
    delete m_lookup.take(id);
    const QList<SignalMarshaller *> marshallers = m_marshallers.take(id);
    for (SignalMarshaller *m : marshallers)
        delete m;
}

bool LocalPortal::invoke(int id, const QString &slot, bool, QGenericArgument a0, QGenericArgument a1,
                         QGenericArgument a2, QGenericArgument a3, QGenericArgument a4, QGenericArgument a5,
                         QGenericArgument a6, QGenericArgument a7, QGenericArgument a8, QGenericArgument a9)
{
    QObject *object = m_lookup.object(id);
    if (!object)
        return false;
    return QMetaObject::invokeMethod(object, slot.toLocal8Bit().constData(), Qt::AutoConnection, a0, a1, a2, a3,
                                     a4, a5, a6, a7, a8, a9);
}

bool LocalPortal::invoke(int id, const QString &slot, QGenericReturnArgument r, QGenericArgument a0,
                         QGenericArgument a1, QGenericArgument a2, QGenericArgument a3, QGenericArgument a4,
                         QGenericArgument a5, QGenericArgument a6, QGenericArgument a7, QGenericArgument a8,
                         QGenericArgument a9)
{
    QObject *object = m_lookup.object(id);
    if (!object)
        return false;
    return QMetaObject::invokeMethod(object, slot.toLocal8Bit().constData(), Qt::AutoConnection, r, a0, a1, a2,
                                     a3, a4, a5, a6, a7, a8, a9);
}

void LocalPortal::objectEmit(const QByteArray &data)
{
    QByteArray bytes = data;
    emit objectEmitReady(bytes);
}

bool LocalPortal::rebuildIndex(const QString &, const QString &, const QStringList &, const QStringList &)
{
    return true;
}

QString LocalPortal::echo(const QString &msg)
{
    if (msg.startsWith(QLatin1String("exception")))
        throw new ExceptionBase(1, msg);
    return msg;
}

ApplicationProperties LocalPortal::probeApplicationProperties(const QString &app,
                                                              ApplicationProperties::Types types)
{
    return ApplicationPropertiesProbe::probe(app, types);
}

RemoteDirectoryInfo LocalPortal::getDirectoryInfo(const QString &directory)
{
    return RemoteDirectoryInfo(QFileInfo(directory));
}

RemoteFileInfo LocalPortal::getFileInfo(const QString &filename)
{
    return RemoteFileInfo(QFileInfo(filename));
}

QStringList LocalPortal::helper_exec(const QString &cmdline, bool showErr, bool ignoreErrors,
                                     const QString &inputFile)
{
    return runCommandOutput(cmdline, showErr, ignoreErrors, inputFile);
}

KyrProcess *LocalPortal::createProcess(const QString &host, const char *name, bool compatible)
{
    return new LocalProcess(host, name, compatible);
}

bool LocalPortal::startDetachedProcess(const QString &program, const QStringList &arguments,
                                       const QString &workingDirectory, qint64 *pid)
{
    return QProcess::startDetached(program, arguments, workingDirectory, pid);
}

int LocalPortal::executeProcess(const QString &program, const QStringList &arguments)
{
    return QProcess::execute(program, arguments);
}

QString LocalPortal::testRemoteLaunch()
{
    const QFileInfo test(QDir::home().filePath(QStringLiteral(".morvane") + QStringLiteral("/session/test")));
    const bool shared = test.exists() && test.lastModified().date() == QDate::currentDate();
    return QStringLiteral("hostname: |%1|\nos: |%2|\nversion: |%3|\nshared: |%4|\n")
        .arg(localHostName(), windowsVersionName(), productVersion(),
             shared ? QStringLiteral("true") : QStringLiteral("false"));
}

QString LocalPortal::expandVariables(const QString &s)
{
    return expandEnvironmentVariables(s);
}

QString LocalPortal::getEnvironmentVariable(const QString &s)
{
    const QByteArray name = s.toLocal8Bit();
    if (!qEnvironmentVariableIsSet(name.constData()))
        return QString();
    return QString::fromLocal8Bit(qgetenv(name.constData()));
}

RemotePathChecker LocalPortal::getPathChecker(const QString &filename)
{
    return RemotePathChecker(PathChecker(filename));
}

QString LocalPortal::unixName()
{
    return windowsVersionName();
}

void LocalPortal::classEmit(const ClientMessage &msg)
{
    emit classEmitReady(msg);
}

#include "moc_localportal.cpp"
