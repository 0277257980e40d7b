#pragma once

// The in-process portal: it owns the service objects that proxies talk to
// when no remote daemon is connected. It creates them by class name from
// the service classes the libraries registered (portal/serviceregistry.h), keeps them under integer ids, calls
// their slots by name with typed arguments, destroys them, and turns every
// signal a service object emits into a marshalled byte array. It answers
// the host-level requests directly on the local machine.

#include "portal/clientmessage.h"
#include "portal/portal.h"
#include "protocol/objectlooker.h"

#include <QList>
#include <QMap>

class SignalMarshaller;

class LocalPortal : public Portal
{
    Q_OBJECT

public:
    explicit LocalPortal(QObject *parent = nullptr);
    // Deletes the standing proxies, then the service objects.
    ~LocalPortal() override;

    // The service classes createObject serves, in registration order.
    static QStringList serviceClassNames();
    // The process environment as it was when the first local portal was
    // made, one NAME=value text per entry; empty before that.
    static QStringList initialEnvironment();

    QString hostName() override;
    QString installDirectory() override;
    Portal *createTunnelPortal(const ReverseConnectRequest &request) override;
    Portal *tunnelParentPortal() override;
    bool isConnectionLost() override;
    bool isConnected() override;

public slots:
    // The new object's id; -2 for a name that is not a service class, -3
    // when no id is free (the object is then deleted at once).
    int createObject(const QString &className, PortalObject *obj) override;
    void destroyObject(int id) override;
    bool invoke(int id, const QString &slot, bool async, QGenericArgument a0 = QGenericArgument(),
                QGenericArgument a1 = QGenericArgument(), QGenericArgument a2 = QGenericArgument(),
                QGenericArgument a3 = QGenericArgument(), QGenericArgument a4 = QGenericArgument(),
                QGenericArgument a5 = QGenericArgument(), QGenericArgument a6 = QGenericArgument(),
                QGenericArgument a7 = QGenericArgument(), QGenericArgument a8 = QGenericArgument(),
                QGenericArgument a9 = QGenericArgument()) override;
    bool invoke(int id, const QString &slot, QGenericReturnArgument r, QGenericArgument a0 = QGenericArgument(),
                QGenericArgument a1 = QGenericArgument(), QGenericArgument a2 = QGenericArgument(),
                QGenericArgument a3 = QGenericArgument(), QGenericArgument a4 = QGenericArgument(),
                QGenericArgument a5 = QGenericArgument(), QGenericArgument a6 = QGenericArgument(),
                QGenericArgument a7 = QGenericArgument(), QGenericArgument a8 = QGenericArgument(),
                QGenericArgument a9 = QGenericArgument()) override;
    // Emits objectEmitReady; it does not deliver to a proxy.
    void objectEmit(const QByteArray &data) override;
    bool rebuildIndex(const QString &target, const QString &tagsFilename, const QStringList &tagFiles,
                      const QStringList &localPaths) override;
    // Returns msg; a msg beginning with "exception" throws a new
    // ExceptionBase (code 1, msg as its text) instead.
    QString echo(const QString &msg) override;
    ApplicationProperties probeApplicationProperties(const QString &app,
                                                     ApplicationProperties::Types types) override;
    RemoteDirectoryInfo getDirectoryInfo(const QString &directory) override;
    RemoteFileInfo getFileInfo(const QString &filename) override;
    QStringList helper_exec(const QString &cmdline, bool showErr = true, bool ignoreErrors = false,
                            const QString &inputFile = QString()) override;
    KyrProcess *createProcess(const QString &host = QStringLiteral("localhost"), const char *name = nullptr,
                              bool compatible = false) override;
    bool startDetachedProcess(const QString &program, const QStringList &arguments,
                              const QString &workingDirectory = QString(), qint64 *pid = nullptr) override;
    int executeProcess(const QString &program, const QStringList &arguments) override;
    QString testRemoteLaunch() override;
    QString expandVariables(const QString &s) override;
    QString getEnvironmentVariable(const QString &s) override;
    RemotePathChecker getPathChecker(const QString &filename) override;
    QString unixName() override;
    // The way a class-addressed message leaves a serving side.
    virtual void classEmit(const ClientMessage &msg);

    ObjectLookup *getObjectLookup() { return &m_lookup; }

signals:
    void classEmitReady(ClientMessage msg);
    void objectEmitReady(const QByteArray &ba);

protected:
    // Enters a new object into the lookup table; its id, or -1 when the
    // table cannot take it.
    virtual int registerObject(ObjectLooker *object);

private:
    ObjectLookup m_lookup;
    QMap<int, QList<SignalMarshaller *>> m_marshallers;
};
