#pragma once

// The launch side's system object of one session: it starts the root tree
// server and the job, hands out the backend daemons' arguments,
// environment and start-up parameters, relays every message between the
// front end's system model and the backend with flow control, and takes
// the job down in numbered steps. The front end holds the proxy LSystem2.

#include "common/proctableentry.h"
#include "launch/launchpart.h"
#include "launch/values/launchparams.h"
#include "launch/values/shutdownstep.h"
#include "libs/util/qprocessgroupprocess.h"
#include "portal/portaltags.h"
#include "portal/systeminfo.h"
#include "protocol/objectlooker.h"
#include "protocol/stream/processxmlstream.h"

#include <QList>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class QTimer;

namespace launch {
namespace internal {

class DebuggerStarter;
class InputBridge;
class OutputBridge;
class ShutdownProcessKiller;

class LSystem2Impl : public ObjectLooker, public LaunchPart
{
    Q_OBJECT

public:
    LSystem2Impl();
    ~LSystem2Impl() override;

    // Far-side helpers of the launch parts.
    bool hasSharedDirectory() const;
    bool waitForTopologyFile() const;
    bool needsSpecialFirstInit() const;
    bool finishMpi() const;
    QString startupMethod() const;
    void removeTopologyFile();

    // The tree-server command line (program first) for these ports, as the
    // switches and the configuration ask for it.
    QStringList treeServerCommandLine(const QList<int> &ports) const;
    // The quantum granted to the backend per replenishment.
    static int spontaneousQuantum();
    // The bridges, the tree server process and its stream (for the tests).
    OutputBridge *outputBridgeObject() const { return m_outputBridge.get(); }
    InputBridge *inputBridgeObject() const { return m_inputBridge.get(); }
    QProcessGroupProcess *treeServer() const { return m_treeServerProcess; }
    QProcessXmlStream *treeServerStreamObject() const { return m_treeServerStream; }
    ShutdownProcessKiller *shutdownKillerObject() const;

signals:
    void treeServerRawXmlException(QString message);
    void treeServerFinished(QString message);
    void treeServerForwardStderr(QString str);
    void receiveMessage(QString message);
    // Text the backend's stream dropped between frames.
    void receiveJunk(QString junk);
    void quotaNeedsReplenishing();
    void treeServerLogName(QString logName);

public slots:
    void init(int launchContextId);
    bool isQuickRestartSupported();
    bool isQuickRestartAvailable();
    void initLaunchHandler();
    CACHED bool isStartupLaunchHandler();
    CACHED bool isImmediateLaunch();
    bool isBulkLaunch();
    bool isProcTableNeeded();
    bool startQuickRestart();
    bool needsBackendTarball();
    void checkMpiRunExists();
    void checkForUnsupportedMPIs();
    CACHED QString getUdaPluginLibrary();
    INVALIDATE void detectUdaPluginLibrary(QString target);
    void decideOnTargetArchitecture(QString realTarget);
    SystemInfo::TargetArchitecture getTargetArchitecture();
    QString getDebuggerName();
    void setDebuggerName(QString debuggerName);
    bool initFileNames();
    CACHED bool debugStarterProcess();
    CACHED bool hasExperimentalProctableSupport();
    void launch(LaunchParams launchParams, QStringList extraTargetEnvironment);
    int getSession();
    QString getSessionFileName();
    uint getUserPort();
    QString getUserConnectionDetails();
    void writeTopologyFile(AttachList attachList);
    QString getHostName();
    QStringList getEnvironment(QStringList baseEnv);
    QStringList getKyrDebuggerEnvironment();
    QStringList getKyrDebuggerArguments();
    bool hasTreeServerStream();
    bool startTreeServer(QList<int> ports, QString log, QString extendedLogInfo, QString remoteLogDir);
    ASYNC void writeToLog(QString header, QString message);
    AttachList resolveHostNames(AttachList attachList);
    bool needToResolveHostNames();
    bool letVSystemBroadcastInit();
    QVariantMap getBroadcastInitParameters(bool firstProcess, bool manualLaunch, LaunchParams launchParams,
                                           QStringList extraTargetEnvironment);
    QVariantMap getBroadcastInitialDataParameters();
    void startDebuggerStarter(AttachList attachList, QSet<QString> hostsWithDebuggers);
    bool isDebuggerStarterNull();
    bool hasMpiRunProcess();
    QString getMpiRunProcessCommandName();
    ASYNC void sendMessage(QString message);
    void quiesce();
    void shutdown2(ShutdownStep::Enum step1, ShutdownStep::Enum step2);
    void shutdown(ShutdownStep::Enum step);
    ASYNC void replenishQuota();
    bool wasBackendOutOfMemory();

private slots:
    void internalTreeServerFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void internalTreeServerForwardStderr();
    void rootConnectionClosed();

private:
    // Tree-server start steps.
    void openCommunicationsLog(const QString &log, const QString &extendedLogInfo, const QString &remoteLogDir);
    QString readHandshakeLine();
    bool skipDebugFrames(QString &line);
    QString collectedOutput(const QString &first);
    bool acceptSession(const QString &sessionFilePath, const QString &secondLine, const QList<int> &ports);
    void writeSessionCookieFile();
    // Job launch steps.
    void startProctablePolling();
    void pollProctable();
    void makeBridges(QProcess *starter);
    [[noreturn]] void throwLaunchFailure(QProcess *starter);
    // Shutdown steps.
    void runKiller();
    void addStarterCaseParameters(QVariantMap &map, const LaunchParams &launchParams,
                                  const QStringList &extraTargetEnvironment);
    QString outOfMemoryMarker() const;
    QString sessionCookie() const;

    QString m_udaPluginLibrary;
    SystemInfo::TargetArchitecture m_targetArchitecture = SystemInfo::NoArchitecture;
    QString m_debuggerName;
    bool m_udaDetected = false;
    QString m_logName;
    std::unique_ptr<OutputBridge> m_outputBridge;
    std::unique_ptr<InputBridge> m_inputBridge;
    std::unique_ptr<DebuggerStarter> m_debuggerStarter;
    QPointer<ShutdownProcessKiller> m_shutdownKiller;     // child of this object
    QPointer<QProcessGroupProcess> m_treeServerProcess;   // child of this object
    QPointer<QProcessXmlStream> m_treeServerStream;       // child of this object
    QPointer<QTimer> m_proctableTimer;                    // child of this object
};

} // namespace internal
} // namespace launch
