#pragma once

// The launch context of one session on the side where the job runs: the
// launch configuration as the front end sent it and as prepared for use,
// and the one hub through which the launch services report to the front
// end. The front end creates it by class name through the portal, calls
// init once and holds the proxy LaunchContext (launchcontext.h).
//
// It owns the two configurations, the launch handler and the session's
// directories record; it refers to the MPI implementation (which the MPI
// registry keeps) without owning it.

#include "common/proctableentry.h"
#include "launch/values/launchconfig.h"
#include "portal/mpiversioninfo.h"
#include "portal/portalcontainers.h"
#include "portal/portaltags.h"
#include "portal/systeminfo.h"
#include "protocol/exceptionbase.h"
#include "protocol/objectlooker.h"

#include <QByteArray>
#include <QScopedPointer>
#include <QString>

#include <memory>

namespace launch {
namespace internal {

class LaunchHandler;
class MPIVersion;
class SessionDetails;

class LaunchContextImpl : public ObjectLooker
{
    Q_OBJECT

public:
    LaunchContextImpl();
    ~LaunchContextImpl() override;

    // The working and the pure configuration; null before init.
    LaunchConfig *config() const { return m_config.data(); }
    LaunchConfig *pureConfig() const { return m_pureConfig.data(); }

    void setTarballFileName(const QString &name) { m_tarballFileName = name; }

    // Installing a handler also takes its MPI implementation override, if any.
    LaunchHandler *launchHandler() const { return m_launchHandler.get(); }
    void setLaunchHandler(LaunchHandler *handler);
    // The context takes ownership of the record.
    SessionDetails *sessionDirectories() const { return m_sessionDirectories.get(); }
    void setSessionDirectories(SessionDetails *record);
    MPIVersion *mpiVersion() const { return m_mpiVersion; }
    void setMpiVersion(MPIVersion *mpi) { m_mpiVersion = mpi; }
    SystemInfo systemInfo() const;
    QString topologyFileName() const { return m_topologyFileName; }
    // The topology file name from the session directories.
    void initFileNames();
    quint16 treeServerPort() const { return m_treeServerPort; }
    void setTreeServerPort(quint16 port) { m_treeServerPort = port; }
    // The MPI implementation's host-name override, else this host's name.
    QString getHostName() const;
    // The session's restart file, "-" and the suffix appended when the suffix
    // is not null; null without session directories.
    QString restartFilePath(const QString &suffix) const;
    // A suite program: a null name means the backend, which always lies in
    // the libexec directory like every program asked for with inLibexec.
    static QString programPath(const QString &name, bool inLibexec);
    // What the user is told when a suite program is not installed: the
    // program as the installation holds it ("libexec/..."), the
    // installation, and that the remote programs are not installed.
    static QString notInstalledText(const QString &program);
    // Whether the launcher itself runs under the debugger: the
    // implementation launches directly and the handler spawns the launcher.
    bool debugStarterProcess() const;
    bool hasExperimentalProctableSupport() const;
    bool needToResolveHostNames() const;
    // Writes the session's topology file for the attach list.
    void writeTopologyFile(const AttachList &attachList);

    // The launch parts report through these instead of emitting the
    // signals themselves.
    void emitAttachFailed(const QString &host) { emit attachFailed(host); }
    void emitBeginDebuggerStarter(const AttachList &list) { emit beginDebuggerStarter(list); }
    void emitHostMapAvailable(const HostInfoMap &hosts) { emit hostMapAvailable(hosts); }
    void emitLogMsg(const QString &header, const QString &message) { emit logMsg(header, message); }
    void emitNodeInfoAvailable(const QString &os, const QString &dbgVer) { emit nodeInfoAvailable(os, dbgVer); }
    void emitQueueJobSubmitted() { emit queueJobSubmitted(); }
    void emitQueueSetJobId(const QString &id) { emit queueSetJobId(id); }
    void emitReceiveOutput(const QString &source, const QString &channel, const QByteArray &data,
                           const QString &decodedData)
    {
        emit receiveOutput(source, channel, data, decodedData);
    }
    void emitSetAttachList(const AttachList &list, bool needBroadcastInit)
    {
        emit setAttachList(list, needBroadcastInit);
    }
    void emitStartupMessage(const QString &msg) { emit startupMessage(msg); }

signals:
    void reportException(ExceptionBase exception);
    void startupMessage(QString msg);
    void queueJobSubmitted();
    void queueSetJobId(QString id);
    void attachFailed(QString host);
    void setAttachList(AttachList list, bool needBroadcastInit);
    void beginDebuggerStarter(AttachList list);
    void hostMapAvailable(HostInfoMap hosts);
    void nodeInfoAvailable(QString os, QString dbgVer);
    void receiveOutput(QString source, QString channel, QByteArray data, QString decodedData);
    void shutdownDialogShow();
    void shutdownDialogEnableTerminate(bool enabled);
    void shutdown3();
    void logMsg(QString header, QString message);
    // Far-side listeners only: never forwarded to the front end.
    NO_RPC void queueJobCancelled();
    NO_RPC void shutdownDialogDestroyed();
    NO_RPC void terminateAndKill();

public slots:
    // Stores the configuration twice: the working copy and the pure copy.
    void init(LaunchConfig config);
    CACHED LaunchConfig getConfig();
    CACHED LaunchConfig getPureConfig();
    CACHED MPIVersionInfo getMPIVersionInfo();
    // The switch MPI_COMM_WORLD when set; for the implementation "other"
    // the configured communicator text; otherwise the implementation's
    // symbol (empty while no implementation is known).
    CACHED QString getCommWorldStr();
    // Adds `trace` as the outer code of the error, then reports it.
    void internalException(ExceptionBase exception, int trace);
    void emitQueueJobCancelled();
    void emitShutdownDialogDestroyed();
    void emitTerminateAndKill();
    QString getTarballFileName();
    // The launch side's killer has nothing left to end.
    void emitShutdown3();

private:
    QScopedPointer<LaunchConfig> m_config;
    QScopedPointer<LaunchConfig> m_pureConfig;
    std::unique_ptr<LaunchHandler> m_launchHandler;
    std::unique_ptr<SessionDetails> m_sessionDirectories;
    MPIVersion *m_mpiVersion = nullptr; // the session's implementation
    std::unique_ptr<MPIVersion> m_ownedMpiVersion; // the copy the registry handed out
    QString m_topologyFileName;
    QString m_tarballFileName;
    quint16 m_treeServerPort = 0;
};

} // namespace internal
} // namespace launch
