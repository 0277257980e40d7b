#pragma once

// Standing proxy of the far launch service "launch::internal::SessionLaunchImpl":
// MPI implementation lists and descriptions, express-launch detection and
// reverse-connect requests.

#include <QString>
#include <QStringList>

#include "launch/values/expresslaunchdetectionresult.h"
#include "launch/values/launchconfig.h"
#include "launch/values/reverseconnectrequest.h"
#include "portal/mpiversioninfo.h"
#include "portal/portalcontainers.h"
#include "portal/portalobject.h"

class SessionLaunch : public PortalObject
{
    Q_OBJECT

public:
    static const char *const farClassName;

    explicit SessionLaunch(Portal *portal, QObject *parent = nullptr);
    ~SessionLaunch() override;

    void dispatchSignal(const QString &signature, const QVariantList &arguments) override;

public slots:
    virtual Maybe<BoolQStringQPair> checkAttachNodeList(const QString &listFileName);
    virtual Maybe<ExpressLaunchDetectionResult> detectExpressLaunch(const QString &mpiNameFromArgs,
                                                                    const QString &mpirunCommand, bool forceMpiexec,
                                                                    const QString &friendlyToolName,
                                                                    const QString &launcherFilename,
                                                                    const QStringList &mpirunArguments);
    virtual Maybe<MPIVersionInfo> getMPIVersionInfo(const QString &mpiName, const LaunchConfig &launchConfig);
    virtual Maybe<QStringList> getMPIVersionList();
    virtual Maybe<QStringList> getMPIVersionList(bool displayNames);
    virtual Maybe<QString> getMPIVersionDisplayNameToConfigName(const QString &mpiDisplayName);
    virtual Maybe<QString> getMPIVersionConfigNameToDisplayName(const QString &mpiConfigName);
    // The far slot may change mpiNames (the local portal passes it by address).
    virtual Maybe<QString> getFormattedMpiList(QStringList &mpiNames, const QString &prefix);
    virtual bool printMpiList();
    virtual bool resetQuickRestart();
    virtual bool setReverseConnectEnabled(bool enabled);
    virtual Maybe<bool> isCrayWorkloadManagerSlurm();

signals:
    // Requests of request files that newly appeared since the previous scan.
    void reverseConnectionsAvailable(ReverseConnectRequestList list);
};
