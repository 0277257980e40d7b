#include "portal/sessionlaunch.h"

const char *const SessionLaunch::farClassName = "launch::internal::SessionLaunchImpl";

SessionLaunch::SessionLaunch(Portal *portal, QObject *parent) : PortalObject(portal, parent)
{
    createFarObject(farClassName);
}

SessionLaunch::~SessionLaunch()
{
    releaseFarObject();
}

void SessionLaunch::dispatchSignal(const QString &signature, const QVariantList &arguments)
{
    if (signature == QLatin1String("reverseConnectionsAvailable(ReverseConnectRequestList)")) {
        emit reverseConnectionsAvailable(qvariant_cast<ReverseConnectRequestList>(arguments.value(0)));
    }
}

Maybe<BoolQStringQPair> SessionLaunch::checkAttachNodeList(const QString &listFileName)
{
    return callSlot<BoolQStringQPair>("checkAttachNodeList", "BoolQStringQPair", PORTAL_ARG(QString, listFileName));
}

Maybe<ExpressLaunchDetectionResult> SessionLaunch::detectExpressLaunch(const QString &mpiNameFromArgs,
                                                                       const QString &mpirunCommand,
                                                                       bool forceMpiexec,
                                                                       const QString &friendlyToolName,
                                                                       const QString &launcherFilename,
                                                                       const QStringList &mpirunArguments)
{
    return callSlot<ExpressLaunchDetectionResult>(
        "detectExpressLaunch", "ExpressLaunchDetectionResult", PORTAL_ARG(QString, mpiNameFromArgs),
        PORTAL_ARG(QString, mpirunCommand), PORTAL_ARG(bool, forceMpiexec), PORTAL_ARG(QString, friendlyToolName),
        PORTAL_ARG(QString, launcherFilename), PORTAL_ARG(QStringList, mpirunArguments));
}

Maybe<MPIVersionInfo> SessionLaunch::getMPIVersionInfo(const QString &mpiName, const LaunchConfig &launchConfig)
{
    return callSlot<MPIVersionInfo>("getMPIVersionInfo", "MPIVersionInfo", PORTAL_ARG(QString, mpiName),
                                    PORTAL_ARG(LaunchConfig, launchConfig));
}

Maybe<QStringList> SessionLaunch::getMPIVersionList()
{
    return callSlot<QStringList>("getMPIVersionList", "QStringList");
}

Maybe<QStringList> SessionLaunch::getMPIVersionList(bool displayNames)
{
    return callSlot<QStringList>("getMPIVersionList", "QStringList", PORTAL_ARG(bool, displayNames));
}

Maybe<QString> SessionLaunch::getMPIVersionDisplayNameToConfigName(const QString &mpiDisplayName)
{
    return callSlot<QString>("getMPIVersionDisplayNameToConfigName", "QString", PORTAL_ARG(QString, mpiDisplayName));
}

Maybe<QString> SessionLaunch::getMPIVersionConfigNameToDisplayName(const QString &mpiConfigName)
{
    return callSlot<QString>("getMPIVersionConfigNameToDisplayName", "QString", PORTAL_ARG(QString, mpiConfigName));
}

Maybe<QString> SessionLaunch::getFormattedMpiList(QStringList &mpiNames, const QString &prefix)
{
    return callSlot<QString>("getFormattedMpiList", "QString", PORTAL_NAMED_ARG("QStringList&", mpiNames),
                             PORTAL_ARG(QString, prefix));
}

bool SessionLaunch::printMpiList()
{
    return callSlotNoResult("printMpiList", false);
}

bool SessionLaunch::resetQuickRestart()
{
    return callSlotNoResult("resetQuickRestart", false);
}

bool SessionLaunch::setReverseConnectEnabled(bool enabled)
{
    return callSlotNoResult("setReverseConnectEnabled", false, PORTAL_ARG(bool, enabled));
}

Maybe<bool> SessionLaunch::isCrayWorkloadManagerSlurm()
{
    return callSlot<bool>("isCrayWorkloadManagerSlurm", "bool");
}

#include "moc_sessionlaunch.cpp"
