#pragma once

// The launch side's service for questions asked before and around a
// session start: the MPI implementations and their names, express-launch
// detection, node lists, the printed list of implementations, and the
// watch of the reverse-connect directory. One standing object per portal.

#include "launch/values/expresslaunchdetectionresult.h"
#include "launch/values/launchconfig.h"
#include "launch/values/reverseconnectrequest.h"
#include "portal/mpiversioninfo.h"
#include "portal/portalcontainers.h"
#include "protocol/objectlooker.h"

#include <QStringList>
#include <QTimer>

namespace launch {
namespace internal {

class SessionLaunchImpl : public ObjectLooker
{
    Q_OBJECT

public:
    SessionLaunchImpl();
    ~SessionLaunchImpl() override;

    // The directory scanned for "*.request" files.
    static QString requestDirectory();

signals:
    void reverseConnectionsAvailable(ReverseConnectRequestList info);

public slots:
    BoolQStringQPair checkAttachNodeList(QString listFileName);
    ExpressLaunchDetectionResult detectExpressLaunch(QString mpiNameFromArgs, QString mpirunCommand, bool forceMpiexec,
                                                     QString friendlyToolName, QString launcherFilename,
                                                     QStringList mpirunArguments);
    MPIVersionInfo getMPIVersionInfo(QString mpiName, LaunchConfig launchConfig);
    QStringList getMPIVersionList(bool displayNames = true);
    QString getMPIVersionDisplayNameToConfigName(QString mpiDisplayName);
    QString getMPIVersionConfigNameToDisplayName(QString mpiConfigName);
    QString getFormattedMpiList(QStringList &mpiNames, QString prefix);
    void printMpiList();
    void resetQuickRestart();
    void setReverseConnectEnabled(bool enabled);
    bool isCrayWorkloadManagerSlurm();

private slots:
    void checkForReverseConnectRequestFiles();

private:
    QTimer m_reverseConnectTimer;
    QStringList m_knownRequestFiles;
};

} // namespace internal
} // namespace launch
