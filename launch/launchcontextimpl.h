#pragma once

// The launch context of one session on the side where the job runs: the
// launch configuration as the front end sent it and as prepared for use,
// and the one hub through which the launch services report to the front
// end. The front end creates it by class name through the portal, calls
// init once and holds the proxy LaunchContext (launchcontext.h).
//
// This form holds the configurations, the tarball file name and the
// signals; the MPI implementation, the launch handler and the session
// directories join it with the launch services.

#include "common/proctableentry.h"
#include "launch/values/launchconfig.h"
#include "portal/mpiversioninfo.h"
#include "portal/portalcontainers.h"
#include "portal/portaltags.h"
#include "protocol/exceptionbase.h"
#include "protocol/objectlooker.h"

#include <QByteArray>
#include <QScopedPointer>
#include <QString>

namespace launch {
namespace internal {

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

private slots:
    void emitShutdown3();

private:
    QScopedPointer<LaunchConfig> m_config;
    QScopedPointer<LaunchConfig> m_pureConfig;
    QString m_tarballFileName;
};

} // namespace internal
} // namespace launch
