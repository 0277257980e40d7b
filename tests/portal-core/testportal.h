#pragma once

// A portal for tests: it creates service objects in this process by class
// name from a table of factories, calls their slots directly by name, and
// forwards every signal of a created object, in marshalled form, to its own
// objectEmit, which delivers it to the proxy registered under the object's
// id. It records what it was asked to do, so tests can tell whether a proxy
// contacted it.

#include <QByteArray>
#include <QDataStream>
#include <QMap>
#include <QMetaMethod>
#include <QStringList>
#include <QVariant>

#include <functional>

#include "portal/portal.h"
#include "portal/portalobject.h"
#include "protocol/objectlooker.h"

class TestPortal;

// Forwards one signal of a service object to the portal, as the signal
// marshaller of a real portal side does.
class SignalForwarder : public QObject
{
public:
    SignalForwarder(QObject *source, const QMetaMethod &signal, TestPortal *portal, int id)
        : QObject(source), m_signal(signal), m_portal(portal), m_id(id)
    {
        QMetaObject::connect(source, signal.methodIndex(), this, metaObject()->methodCount());
    }

    int qt_metacall(QMetaObject::Call call, int methodId, void **args) override;

private:
    QMetaMethod m_signal;
    TestPortal *m_portal;
    int m_id;
};

class TestPortal : public Portal
{
public:
    using Factory = std::function<ObjectLooker *()>;

    explicit TestPortal(const QString &host = QStringLiteral("testhost")) : m_host(host) {}
    ~TestPortal() override { delete m_lookup; }

    void addClass(const QString &className, const Factory &factory) { m_factories.insert(className, factory); }
    template <typename T>
    void addClass(const QString &className)
    {
        addClass(className, [] { return new T; });
    }

    // The far object behind an id (null when none).
    template <typename T>
    T *object(int id) const
    {
        return qobject_cast<T *>(m_lookup->object(id));
    }

    // Simulates a lost connection: nothing is created or called any more.
    void loseConnection() { m_lost = true; }
    // While on, no object id is free (createObject answers -3).
    void setNoFreeIds(bool on) { m_noFreeIds = on; }

    // What the portal was asked.
    QStringList calls;      // "slot" per invoke
    QList<bool> asyncFlags; // the flag of every invoke without a result
    QList<int> destroyed;   // ids handed to destroyObject
    int created = 0;
    // Slots whose calls are not carried out (invoke answers false).
    QStringList failingSlots;

    QString hostName() override { return m_host; }
    QString installDirectory() override { return QString(); }
    Portal *createTunnelPortal(const ReverseConnectRequest &) override { return nullptr; }
    Portal *tunnelParentPortal() override { return m_tunnelParent; }
    void setTunnelParent(Portal *parent) { m_tunnelParent = parent; }
    bool isConnectionLost() override { return m_lost; }
    bool isConnected() override { return !m_lost; }

    int createObject(const QString &className, PortalObject *obj) override
    {
        if (m_lost)
            return -1;
        if (!m_factories.contains(className))
            return -2;
        if (m_noFreeIds)
            return -3;
        ObjectLooker *object = m_factories.value(className)();
        object->setObjectLookup(m_lookup);
        const int id = m_lookup->add(object);
        ++created;
        const QMetaObject *meta = object->metaObject();
        for (int i = ObjectLooker::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal && qstrcmp(method.tag(), "NO_RPC") != 0)
                new SignalForwarder(object, method, this, id);
        }
        registerProxy(obj, id);
        return id;
    }

    void destroyObject(int id) override
    {
        destroyed << id;
        unregisterProxy(id);
        delete m_lookup->take(id);
    }

    bool invoke(int id, const QString &slot, bool async, QGenericArgument a0, QGenericArgument a1,
                QGenericArgument a2, QGenericArgument a3, QGenericArgument a4, QGenericArgument a5,
                QGenericArgument a6, QGenericArgument a7, QGenericArgument a8, QGenericArgument a9) override
    {
        calls << slot;
        asyncFlags << async;
        QObject *object = m_lost || failingSlots.contains(slot) ? nullptr : m_lookup->object(id);
        if (!object)
            return false;
        return QMetaObject::invokeMethod(object, slot.toLatin1().constData(), Qt::DirectConnection, a0, a1, a2,
                                         a3, a4, a5, a6, a7, a8, a9);
    }

    bool invoke(int id, const QString &slot, QGenericReturnArgument r, QGenericArgument a0, QGenericArgument a1,
                QGenericArgument a2, QGenericArgument a3, QGenericArgument a4, QGenericArgument a5,
                QGenericArgument a6, QGenericArgument a7, QGenericArgument a8, QGenericArgument a9) override
    {
        calls << slot;
        QObject *object = m_lost || failingSlots.contains(slot) ? nullptr : m_lookup->object(id);
        if (!object)
            return false;
        return QMetaObject::invokeMethod(object, slot.toLatin1().constData(), Qt::DirectConnection, r, a0, a1,
                                         a2, a3, a4, a5, a6, a7, a8, a9);
    }

    void objectEmit(const QByteArray &data) override { deliverObjectSignal(data); }

    bool rebuildIndex(const QString &, const QString &, const QStringList &, const QStringList &) override
    {
        return false;
    }
    QString echo(const QString &msg) override { return msg; }
    ApplicationProperties probeApplicationProperties(const QString &, ApplicationProperties::Types) override
    {
        return ApplicationProperties();
    }
    RemoteDirectoryInfo getDirectoryInfo(const QString &) override { return RemoteDirectoryInfo(); }
    RemoteFileInfo getFileInfo(const QString &filename) override
    {
        RemoteFileInfo info;
        info.exists = existingFiles.contains(filename);
        return info;
    }
    QStringList existingFiles;
    QStringList helper_exec(const QString &, bool, bool, const QString &) override { return QStringList(); }
    KyrProcess *createProcess(const QString &, const char *, bool) override { return nullptr; }
    bool startDetachedProcess(const QString &, const QStringList &, const QString &, qint64 *) override
    {
        return false;
    }
    int executeProcess(const QString &, const QStringList &) override { return -1; }
    QString testRemoteLaunch() override { return QString(); }
    QString expandVariables(const QString &s) override { return s; }
    QString getEnvironmentVariable(const QString &) override { return QString(); }
    RemotePathChecker getPathChecker(const QString &) override { return RemotePathChecker(); }
    QString unixName() override { return QStringLiteral("Linux"); }

    // Makes the protected set-up reachable from tests.
    void callInitObjects() { initObjects(); }

private:
    QString m_host;
    QMap<QString, Factory> m_factories;
    ObjectLookup *m_lookup = new ObjectLookup;
    Portal *m_tunnelParent = nullptr;
    bool m_lost = false;
    bool m_noFreeIds = false;
};

// The emission in the form the portal reads: id, signature, arguments.
inline QByteArray marshalEmission(int id, const QString &signature, const QVariantList &arguments)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream << qint32(id) << signature << arguments;
    return data;
}

inline int SignalForwarder::qt_metacall(QMetaObject::Call call, int methodId, void **args)
{
    methodId = QObject::qt_metacall(call, methodId, args);
    if (methodId < 0 || call != QMetaObject::InvokeMetaMethod)
        return methodId;
    QVariantList arguments;
    for (int i = 0; i < m_signal.parameterCount(); ++i)
        arguments << QVariant(m_signal.parameterType(i), args[i + 1]);
    const QByteArray signature = m_signal.methodSignature();
    m_portal->objectEmit(marshalEmission(m_id, QString::fromLatin1(signature), arguments));
    return -1;
}
