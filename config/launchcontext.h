#pragma once

// Proxy of one session's far launch context
// "launch::internal::LaunchContextImpl" (launchcontextimpl.h): the launch
// configuration on the side where the job runs and the launch's progress
// reports. Each method forwards the far slot of the same name through the
// portal; the far object's signals come back and are emitted again under
// the same names.
//
// No exception leaves a method: a failed call, a far exception, a portal
// that is gone or a far object that was never created give false or an
// invalid Maybe. The configurations, the MPI description and the
// communicator text are kept after the first successful call and answered
// from there ever after, even once the portal has gone; a failed call is
// tried again next time.

#include "common/proctableentry.h"
#include "launch/values/launchconfig.h"
#include "portal/mpiversioninfo.h"
#include "portal/portalcontainers.h"
#include "portal/portalobject.h"
#include "protocol/exceptionbase.h"

#include <QByteArray>
#include <QString>

#include <memory>

class LaunchContext : public PortalObject
{
    Q_OBJECT

public:
    static const char *const farClassName;

    // Creates the far object on `portal` (which must be alive).
    explicit LaunchContext(Portal *portal, QObject *parent = nullptr);
    // Destroys the far object while the portal is alive.
    ~LaunchContext() override;

    // Emits the signal of the table below whose signature matches; any
    // other signature is ignored.
    void dispatchSignal(const QString &signature, const QVariantList &arguments) override;

public slots:
    virtual bool init(const LaunchConfig &config);
    virtual Maybe<LaunchConfig> getConfig();
    virtual Maybe<LaunchConfig> getPureConfig();
    virtual Maybe<MPIVersionInfo> getMPIVersionInfo();
    virtual Maybe<QString> getCommWorldStr();
    virtual bool internalException(const ExceptionBase &exception, int trace);
    virtual bool emitQueueJobCancelled();
    virtual bool emitShutdownDialogDestroyed();
    virtual bool emitTerminateAndKill();
    // Asked of the far side on every call.
    virtual Maybe<QString> getTarballFileName();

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

private:
    template <typename T>
    Maybe<T> call(const char *slot, const char *typeName);
    // The cache holds a copy made by construction: LaunchConfig's
    // assignment takes the launch-time state only.
    template <typename T>
    Maybe<T> cachedCall(std::unique_ptr<T> &cache, const char *slot, const char *typeName);
    bool callNoResult(const char *slot, QGenericArgument a0 = QGenericArgument(),
                      QGenericArgument a1 = QGenericArgument());

    std::unique_ptr<LaunchConfig> m_config;
    std::unique_ptr<LaunchConfig> m_pureConfig;
    std::unique_ptr<MPIVersionInfo> m_mpiVersionInfo;
    std::unique_ptr<QString> m_commWorld;
};
