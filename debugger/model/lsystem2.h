#pragma once

// Proxy of the launch side's system object "launch::internal::LSystem2Impl":
// it starts the tree server, launches the job, carries every backend
// message in both directions and runs the launch side's shutdown steps.
// The session's system model (VSystem2) creates exactly one and is its only
// user.
//
// Every method calls the far slot of the same name through the portal.
// Methods with a result answer an invalid Maybe, and the others false, when
// the portal is gone, the far object was never created or the call failed.
// A far exception reaches the caller as a thrown Exception* (the proxy
// catches nothing). Five answers never change once given and are kept
// after the first successful call; detectUdaPluginLibrary forgets the UDA
// library answer. writeToLog, sendMessage and replenishQuota do not wait for
// the far slot.

#include "common/proctableentry.h"
#include "launch/values/launchparams.h"
#include "launch/values/shutdownstep.h"
#include "portal/portalobject.h"
#include "portal/systeminfo.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class LSystem2 : public PortalObject
{
    Q_OBJECT

public:
    static const char *const farClassName;

    // Creates the far object on `portal` (which must be alive).
    explicit LSystem2(Portal *portal, QObject *parent = nullptr);
    // Destroys the far object while the portal is alive.
    ~LSystem2() override;

    // Emits the signal whose signature matches; others are ignored.
    void dispatchSignal(const QString &signature, const QVariantList &arguments) override;

public slots:
    bool init(int launchContextId);
    Maybe<bool> isQuickRestartSupported();
    Maybe<bool> isQuickRestartAvailable();
    bool initLaunchHandler();
    Maybe<bool> isStartupLaunchHandler();
    Maybe<bool> isImmediateLaunch();
    Maybe<bool> isBulkLaunch();
    Maybe<bool> isProcTableNeeded();
    Maybe<bool> startQuickRestart();
    Maybe<bool> needsBackendTarball();
    bool checkMpiRunExists();
    bool checkForUnsupportedMPIs();
    Maybe<QString> getUdaPluginLibrary();
    bool detectUdaPluginLibrary(const QString &target);
    bool decideOnTargetArchitecture(const QString &realTarget);
    Maybe<SystemInfo::TargetArchitecture> getTargetArchitecture();
    Maybe<QString> getDebuggerName();
    bool setDebuggerName(const QString &debuggerName);
    Maybe<bool> initFileNames();
    Maybe<bool> debugStarterProcess();
    Maybe<bool> hasExperimentalProctableSupport();
    bool launch(const LaunchParams &launchParams, const QStringList &extraTargetEnvironment);
    Maybe<int> getSession();
    Maybe<QString> getSessionFileName();
    Maybe<uint> getUserPort();
    Maybe<QString> getUserConnectionDetails();
    bool writeTopologyFile(const AttachList &attachList);
    Maybe<QString> getHostName();
    Maybe<QStringList> getEnvironment(const QStringList &baseEnv);
    Maybe<QStringList> getKyrDebuggerEnvironment();
    Maybe<QStringList> getKyrDebuggerArguments();
    Maybe<bool> hasTreeServerStream();
    Maybe<bool> startTreeServer(const QList<int> &ports, const QString &log, const QString &extendedLogInfo,
                                const QString &remoteLogDir);
    bool writeToLog(const QString &header, const QString &message);
    Maybe<AttachList> resolveHostNames(const AttachList &attachList);
    Maybe<bool> needToResolveHostNames();
    Maybe<bool> letVSystemBroadcastInit();
    Maybe<QVariantMap> getBroadcastInitParameters(bool firstProcess, bool manualLaunch,
                                                  const LaunchParams &launchParams,
                                                  const QStringList &extraTargetEnvironment);
    Maybe<QVariantMap> getBroadcastInitialDataParameters();
    bool startDebuggerStarter(const AttachList &attachList, const QSet<QString> &hostsWithDebuggers);
    Maybe<bool> isDebuggerStarterNull();
    Maybe<bool> hasMpiRunProcess();
    Maybe<QString> getMpiRunProcessCommandName();
    bool sendMessage(const QString &message);
    bool quiesce();
    bool shutdown2(ShutdownStep::Enum step1, ShutdownStep::Enum step2);
    bool shutdown(ShutdownStep::Enum step);
    bool replenishQuota();
    Maybe<bool> wasBackendOutOfMemory();

signals:
    void treeServerRawXmlException(QString message);
    void treeServerFinished(QString message);
    void treeServerForwardStderr(QString str);
    void receiveMessage(QString message);
    void receiveJunk(QString junk);
    void quotaNeedsReplenishing();
    void treeServerLogName(QString logName);

private:
    template <typename T>
    Maybe<T> cached(Maybe<T> &cache, const char *slot, const char *typeName);

    Maybe<bool> m_isStartupLaunchHandler;
    Maybe<bool> m_isImmediateLaunch;
    Maybe<QString> m_udaPluginLibrary;
    Maybe<bool> m_debugStarterProcess;
    Maybe<bool> m_hasExperimentalProctableSupport;
};
