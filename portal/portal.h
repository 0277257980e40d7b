#pragma once

// The connection to one side of the remote-object layer: this process (the
// local portal) or the remote daemon on the cluster (the remote portal).
//
// Through a portal the front end creates service objects on that side by
// class name, calls their slots by name with typed arguments (Qt's generic
// arguments, named by the registered type names), receives their signals
// and uses a fixed set of direct services. Every proxy (PortalObject) is
// bound to one portal.
//
// The class also holds the process-wide portal state: one local portal for
// the life of the process, at most one current remote portal, and a switch
// that keeps file and source access local while a remote portal exists.
// Everything here runs on the GUI thread, without locks.

#include <QByteArray>
#include <QGenericArgument>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

#include "portal/applicationproperties.h"
#include "portal/filesystemerror.h"
#include "portal/remotefileinfo.h"
#include "portal/remotepathchecker.h"

class Debuggers;
class QFile;
class QIODevice;
class KyrProcess;
class PortalObject;
class PortalUtils;
class ReverseConnectRequest;
class SessionLaunch;

class Portal : public QObject
{
    Q_OBJECT

public:
    explicit Portal(QObject *parent = nullptr);
    // Does not delete the standing proxies; deleteObjects() does.
    ~Portal() override;

    // Registers the value types that cross a portal under their names with
    // their stream operators. The first portal constructed calls it; later
    // calls do nothing.
    static void registerValueTypes();

    // The value of the "system-config" command-line option, stored here by
    // the program entry; the portal itself does not use it.
    QString systemConfig;

    // --- The side this portal reaches ---------------------------------------

    virtual QString hostName() = 0;
    virtual QString installDirectory() = 0;
    // A new portal reaching the requesting host through this one; the
    // caller owns it. Null where no tunnel can be made.
    virtual Portal *createTunnelPortal(const ReverseConnectRequest &request) = 0;
    // The portal this one was tunnelled through, or null.
    virtual Portal *tunnelParentPortal() = 0;
    // tunnelParentPortal() when not null, else the process-wide local
    // portal. Does not walk further up a chain of tunnels.
    virtual Portal *parentPortal();
    virtual bool isConnectionLost() = 0;
    virtual bool isConnected() = 0;

    // --- Proxy bookkeeping ----------------------------------------------------

    // proxies[id] = obj, replacing an earlier entry for id.
    void registerProxy(PortalObject *obj, int id);
    void unregisterProxy(int id);
    // The live proxy registered under id, or null.
    PortalObject *proxy(int id) const { return m_proxies.value(id, nullptr); }
    // Reads (object id, signal signature, argument list) and hands the
    // signature and arguments to the proxy registered under the id. An id
    // without a proxy, or bytes that do not read, are ignored.
    void deliverObjectSignal(const QByteArray &data);
    // The same for an emission already read: the arguments reach the proxy
    // as they are.
    void deliverObjectSignal(int id, const QString &signature, const QVariantList &arguments);

    // --- Process-wide portal --------------------------------------------------

    // Installs the plain local portal when none is installed; with
    // `initialise`, gives the local portal its standing proxies.
    static void localPortal(bool initialise);
    // Installs p as the local portal when none is installed yet.
    static bool setLocalPortal(Portal *p);
    // The portal callers use by default: the remote portal when installed,
    // else the local portal.
    static Portal *instance();
    // The portal for source, session, profile and export files: the local
    // portal when no remote portal is installed or local files are chosen.
    static Portal *activePortal();
    static bool isRemoteActive();
    // Installs p (null allowed) as the remote portal. With `deleteOld` an
    // installed remote portal first loses its standing proxies and is then
    // deleted; without it the old portal is left alone (a tunnel's parent).
    static void setRemotePortal(Portal *p, bool deleteOld);
    static void setUseLocalPortal(bool on);
    // Drops the remote portal, chooses local files, returns the local portal.
    static Portal *resetToLocalPortal(bool initialise);
    // The standing Debuggers proxy of instance().
    static Debuggers *debuggers();

    // --- Standing proxies -----------------------------------------------------

    SessionLaunch *sessionLaunch() const { return m_sessionLaunch; }
    PortalUtils *portalUtils() const { return m_portalUtils; }
    bool objectsInitialised() const { return m_objectsInitialised; }
    // Deletes the standing proxies (destroying their far objects while this
    // portal is alive). Nothing happens when there are none.
    void deleteObjects();

    // Whether the tool can run on this portal's side ("orq" and "quillet"
    // need profiling support; nothing runs on a Mac or Windows host side).
    bool isToolSupported(const QString &tool);

    // Why a call got no answer, in words: the error text of a file helper
    // whose call failed (NoResult), which is never empty.
    QString unansweredCallText();

    // Files of this machine for callers that read or write them in pieces
    // rather than as one byte array (a large profile): the codes and
    // messages readBinaryFile and writeBinaryFile give on the local portal.
    // The first opens `file` for reading. The second replaces the file whole
    // or leaves it, with the content `content` writes into the open file; a
    // `content` that fails for a reason of its own gives OtherError and that
    // reason.
    using ContentWriter = std::function<bool(QIODevice &file, QString *reason)>;
    static int openLocalFileForReading(QFile &file, QString *errorBuffer = nullptr);
    static int writeLocalFile(const QString &filePath, const ContentWriter &content, QString *errorBuffer = nullptr);

public slots:
    // The new object's id (0 or more); -1 when nothing was created, -2 for an
    // unknown class, -3 when no object id is free.
    virtual int createObject(const QString &className, PortalObject *obj) = 0;
    virtual void destroyObject(int id) = 0;
    virtual bool invoke(int id, const QString &slot, bool async, QGenericArgument a0 = QGenericArgument(),
                        QGenericArgument a1 = QGenericArgument(), QGenericArgument a2 = QGenericArgument(),
                        QGenericArgument a3 = QGenericArgument(), QGenericArgument a4 = QGenericArgument(),
                        QGenericArgument a5 = QGenericArgument(), QGenericArgument a6 = QGenericArgument(),
                        QGenericArgument a7 = QGenericArgument(), QGenericArgument a8 = QGenericArgument(),
                        QGenericArgument a9 = QGenericArgument()) = 0;
    // A far exception arrives as a thrown ExceptionBase* allocated with new;
    // whoever catches it owns it.
    virtual bool invoke(int id, const QString &slot, QGenericReturnArgument r,
                        QGenericArgument a0 = QGenericArgument(), QGenericArgument a1 = QGenericArgument(),
                        QGenericArgument a2 = QGenericArgument(), QGenericArgument a3 = QGenericArgument(),
                        QGenericArgument a4 = QGenericArgument(), QGenericArgument a5 = QGenericArgument(),
                        QGenericArgument a6 = QGenericArgument(), QGenericArgument a7 = QGenericArgument(),
                        QGenericArgument a8 = QGenericArgument(), QGenericArgument a9 = QGenericArgument()) = 0;
    // One marshalled emission of a service object.
    virtual void objectEmit(const QByteArray &data) = 0;
    virtual bool rebuildIndex(const QString &target, const QString &tagsFilename, const QStringList &tagFiles,
                              const QStringList &localPaths) = 0;
    virtual QString echo(const QString &msg) = 0;
    virtual ApplicationProperties probeApplicationProperties(const QString &app,
                                                             ApplicationProperties::Types types) = 0;
    virtual RemoteDirectoryInfo getDirectoryInfo(const QString &directory) = 0;
    virtual RemoteFileInfo getFileInfo(const QString &filename) = 0;
    virtual bool fileExists(const QString &filename);
    virtual QStringList helper_exec(const QString &cmdline, bool showErr = true, bool ignoreErrors = false,
                                    const QString &inputFile = QString()) = 0;

    // File helpers, acting on this portal's side through its PortalUtils
    // proxy. Each returns a FileSystemError::Code (0 is success; NoResult
    // when the side cannot be reached).
    int removeFile(const QString &filePath);
    int renameFile(const QString &srcFilePath, const QString &destFilePath, bool overwrite = false,
                   QString *errorBuffer = nullptr);
    int readTextFile(const QString &filePath, QString &buffer, QString *errorBuffer = nullptr);
    int readBinaryFile(const QString &filePath, QByteArray &buffer, QString *errorBuffer = nullptr);
    int writeTextFile(const QString &filePath, const QString &data, QString *errorBuffer = nullptr);
    int writeBinaryFile(const QString &filePath, const QByteArray &data, QString *errorBuffer = nullptr);
    int createTempFile(QString &tmpfile, const QString &pattern = QString());

    int makeDirectory(const QString &fullPath);
    int removeDirectory(const QString &path);
    int copyFile(const QString &source, const QString &dest);

    virtual KyrProcess *createProcess(const QString &host = QStringLiteral("localhost"),
                                      const char *name = nullptr, bool compatible = false) = 0;
    virtual bool startDetachedProcess(const QString &program, const QStringList &arguments,
                                      const QString &workingDirectory = QString(), qint64 *pid = nullptr) = 0;
    virtual int executeProcess(const QString &program, const QStringList &arguments) = 0;
    virtual QString testRemoteLaunch() = 0;
    virtual QString expandVariables(const QString &s) = 0;
    virtual QString getEnvironmentVariable(const QString &s) = 0;
    virtual RemotePathChecker getPathChecker(const QString &filename) = 0;
    virtual QString unixName() = 0;

signals:
    // The connection to the far side has gone.
    void connectionLost();

protected slots:
    // Creates the standing proxies SessionLaunch, PortalUtils and Debuggers,
    // in that order, once.
    void initObjects();

private:
    QMap<int, PortalObject *> m_proxies; // not owning
    SessionLaunch *m_sessionLaunch = nullptr;
    PortalUtils *m_portalUtils = nullptr;
    Debuggers *m_debuggers = nullptr;
    bool m_objectsInitialised = false;

    static Portal *s_localPortal;
    static Portal *s_remotePortal;
    static bool s_useLocalPortal;
};
