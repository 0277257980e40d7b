#pragma once

// The session's model of the debugged job and the one road on which every
// command leaves for the backend and every reply comes back.
//
// A command is recorded under its uid with the processes that still owe an
// answer (when its process set was given and it asks for a reply), written
// as XML and handed to the launch side's system object (LSystem2), which
// puts it on the tree server's message stream. Every message the stream
// reads comes back through LSystem2's receiveMessage signal, is parsed once
// by the response factory, matched to its uid (surplus processes are
// cancelled, answered ones struck off) and handed to the Action that asked
// for it, to the listener of its response namespace, or to the process
// model. After every send, reply and cancel the idle status is recounted
// (updateIdleStatus).
//
// One exists per session; it becomes the process-wide instance as soon as
// it is built. GUI thread only.
//
// It is a participant of the program's shutdown: quiesce the stream, tell
// the backend to quit (or detach), run the launch side's numbered steps,
// write the support information, and report finished once the launch side
// is done, the connection is lost, or the launch side has not answered
// within the shutdown time-out (KYR_SHUTDOWN_TIMEOUT ms, 120000 by
// default), in which case the user is told why.

#include "common/processset.h"
#include "common/proctableentry.h"
#include "common/ratelimiter.h"
#include "config/startuphandler.h"
#include "launch/values/launchconfig.h"
#include "libs/util/qshutdown.h"
#include "launch/values/launchparams.h"
#include "portal/mpiversioninfo.h"
#include "portal/systeminfo.h"
#include "protocol/replies/targetsignal.h"

#include <QHash>
#include <QMap>
#include <QMessageBox>
#include <QObject>
#include <QProcess>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVector>

#include <limits>
#include <memory>

class Action;
class Command;
class Exception;
class InitStartedResponse;
class InitSucceededResponse;
class LaunchContext;
class LSystem2;
class ProgressObject;
class TaskProgress;
class SessionExceptionHandler;
class Response;
class ResponseListener;
class JobSubmittedProgress;
class ShutdownProgress;
class StopResponse;
class ThreadsResponse;
class VMaster;
class VProcess;

class VSystem2 : public QObject, public StartupSystem, public QShutdown
{
    Q_OBJECT

public:
    // Becomes the process-wide instance. Creates the session's launch
    // context and the launch side's system object on the current portal and
    // chooses the debugger ("default": the far system's default debugger).
    explicit VSystem2(const LaunchParams &params, QObject *parent = nullptr);
    VSystem2(const LaunchParams &params, const QString &debuggerName, QObject *parent = nullptr);
    ~VSystem2() override;

    // The session's system model; null outside a session.
    static VSystem2 *instance();

    // The number of processes the session starts: in attach mode the length
    // of the configuration's list of the whole job's processes, else the
    // launch's process count.
    int expectedProcessCount() const override;
    const LaunchParams &launchParams() const { return m_params; }

    // The hidden master of the MPI starter process, once an init-succeeded
    // reply has marked it; null before. Not owned.
    VMaster *starterMaster() const { return m_starterMaster; }
    void setStarterMaster(VMaster *master) { m_starterMaster = master; }
    StartupMaster *startupStarterMaster() const override;

    // The proxies this model owns.
    LSystem2 *launchSystem() const { return m_launchSystem.get(); }
    LaunchContext *launchContext() const { return m_launchContext.get(); }

    // --- Session start-up ---------------------------------------------------

    // Starts the session: the tree server, the initial data, the init
    // broadcast when the launch side leaves it to the model, the backend
    // archive when one is needed, and the launch. Throws an Exception*
    // (5088, 5089) before anything is sent when memory debugging would need
    // a preload that the MPI implementation does not make.
    void startSession(const QString &logFile, bool debugMode, bool remoteLogDirectory);
    // Broadcasts "initial_data"; nothing when the launch side gives no
    // parameters for it.
    void sendInitialData();
    // Appends the lines that describe this front end, the far side and the
    // job to the support information.
    void appendSupportInformation(QStringList &lines) const;
    // Whether standard input is forwarded to the job ("input" is sent only
    // then); fixed before the session starts.
    void setForwardStdin(bool forward) { m_forwardStdin = forward; }
    bool isAttachMode() const;
    // True when the launch side reports a debug-starter process, or in
    // attach mode when the MPI implementation's launcher connects as an
    // extra process.
    bool usesDebuggerStarter() const;
    LaunchConfig launchConfig() const;
    int numberOfNodes() const { return m_params.nodeCount; }
    int expectedConnectionCount() const { return m_expectedConnections; }
    int sessionId() const { return m_sessionId; }
    QString sessionFileName() const { return m_sessionFileName; }
    // The last component of the session file name.
    QString localSessionId() const;
    QStringList launchEnvironment() const { return m_launchEnvironment; }
    QStringList extraTargetEnvironment() const { return m_extraTargetEnvironment; }
    bool isLaunched() const { return m_launched; }
    bool isStartupCancelled() const { return m_startupCancelled; }
    StartupHandler *startupHandler() const { return m_startupHandler.get(); }
    // The backend archive's progress while it is built; null otherwise.
    TaskProgress *tarballProgress() const { return m_tarballProgress.get(); }

    // --- Debugger initialisation and attach lists ---------------------------

    // Builds and broadcasts "init" to the tree server, which hands it to
    // every debugger that connects later. Nothing is sent when the launch
    // context gives no MPI_COMM_WORLD text.
    void broadcastInit(bool firstProcess, bool manualLaunch);
    AttachList attachList() const { return m_attachList; }
    QString safeReturnAddress() const { return m_safeReturnAddress; }
    void setSafeReturnAddress(const QString &address) { m_safeReturnAddress = address; }

    // --- Start-up time-out -----------------------------------------------------

    // expected connections x 20 + 120000 ms.
    int startupTimeoutMs() const { return m_expectedConnections * 20 + 120000; }
    static const int shortStartupTimeoutMs = 30000;
    // KYR_EXPRESS_LAUNCH_MPIRUN_TIMEOUT whole minutes (default 5), in ms.
    static int expressLaunchMpirunTimeoutMs();
    // Logs the restart under the header and (unless KYR_NO_TIMEOUT) starts
    // the startup timer again with the time.
    void restartStartupTimeout(int ms, const QString &header);
    bool isStartupTimerRunning() const;
    int startupTimerInterval() const;
    // The box shown on expiry while it is open; null otherwise.
    QMessageBox *timeoutMessageBox() const { return m_timeoutBox; }
    // A hint when the far environment sets http_proxy; empty otherwise.
    static QString httpProxyWarning();
    // The lines the expiry would show now; empty when nothing is to be
    // shown. Shown lines clear the recorded failed-clients text.
    QStringList timeoutMessageLines();

    // --- The message road -----------------------------------------------

    // Records and sends one command; the caller keeps the command, the
    // system model takes the command's action (and deletes it once it has
    // completed).
    virtual void sendCommand(Command *command);
    void sendCommand(Command &command) { sendCommand(&command); }

    // Withdraws outstanding commands: the processes are struck off the
    // command's entry, a "cancel" goes to those that have not answered yet,
    // and the command's action stops expecting them (it is finished when
    // complete, and deleted unless keepAction is set).
    void cancelCommand(int uid, const ProcessSet &processes, const ProcessSet &alreadyAnswered, bool keepAction);
    void cancelAction(Action *action, bool keepAction);
    void cancelCommandsNamed(const QString &name, const ProcessSet &processes);
    void cancelCommandsNamed(const QStringList &names, const ProcessSet &processes);
    void cancelOutstandingCommands(const ProcessSet &processes);

    // The processes that owe at least one answer.
    ProcessSet pendingProcesses() const;
    int pendingProcessCount() const { return pendingProcesses().size(); }
    // The uids that await answers, in uid order.
    QList<int> pendingUids() const { return m_pendingReplies.keys(); }

    // The hidden masters and the masters whose processes are not created
    // yet are found by their connection path. Not owned.
    void addMaster(VMaster *master);
    VMaster *masterForPath(const QString &path) const;
    int connectedMasterCount() const;
    QSet<QString> hostsWithDebuggers() const { return m_hostsWithDebuggers; }
    // The number of backend connections the session waits for.
    int expectedConnections() const { return m_expectedConnections; }
    // The last failure reason of a closed connection; null once shown.
    QString failedClients() const { return m_failedClients; }
    void clearFailedClients() { m_failedClients = QString(); }
    // The hidden master of the job launcher, when it is debugged (not owned).
    VMaster *launcherMaster() const { return m_launcherMaster; }
    void setLauncherMaster(VMaster *master) { m_launcherMaster = master; }
    bool processesCreated() const { return m_processesCreated; }
    void setProcessesCreated(bool created) { m_processesCreated = created; }

    // --- The launch side's answers (a missing answer gives the default) ----

    QString hostName() const;
    SystemInfo::TargetArchitecture targetArchitecture() const;
    bool hasExperimentalProctableSupport() const;
    bool hasMpiRunProcess() const;
    bool isQuickRestartAvailable() const;
    bool isQuickRestartSupported() const;
    bool isDebugStarterProcess() const;
    bool startQuickRestart();
    // The fallback, without asking, while no target is known.
    bool hasUdaPluginLibrary(bool defaultValue) const;
    void setUdaPluginLibrary(bool present) { m_udaKnown = true; m_udaPluginLibrary = present; }
    void setTarget(const QString &target);
    QString targetName() const { return m_targetName; }
    void setTargetName(const QString &name) { m_targetName = name; }
    void writeToLog(const QString &header, const QString &message);
    // Asks the current portal's session launch service; false when its
    // proxy is unbound.
    static bool resetQuickRestart();

    // The launch context's MPI description; the configured one when the
    // far side has none, or the one set here.
    MPIVersionInfo mpiVersionInfo() const;
    void setMpiVersionInfo(const MPIVersionInfo &info);

    // --- Session state ---------------------------------------------------

    // True once the session has made its process models.
    bool isStartupComplete() const { return m_startupComplete; }
    void setStartupComplete(bool complete) { m_startupComplete = complete; }
    bool isManualLaunch() const { return m_manualLaunch; }
    void setManualLaunch(bool manual) { m_manualLaunch = manual; }
    // The session's target program; empty when unknown.
    QString programName() const { return m_programName; }
    void setProgramName(const QString &name) { m_programName = name; }
    // The far side's user connection details; empty when it gives none.
    QString userConnectionDetails() const;
    void setUserConnectionDetails(const QString &details) { m_userConnectionDetails = details; }
    // Fixed when the session starts.
    bool isMpc() const { return m_mpc; }
    void setMpc(bool mpc) { m_mpc = mpc; }
    bool isQuiescing() const { return m_quiescing; }
    bool isExceptionBeingShown() const { return m_exceptionBeingShown; }
    bool criticalErrorRaised() const { return m_criticalErrorRaised; }
    // The handler the main GUI gives at session start (not owned). Its
    // operations reach the model through ModelHooks::stringExceptionHandler.
    QObject *stringExceptionHandler() const { return m_stringExceptionHandler; }
    void setStringExceptionHandler(QObject *handler);
    // Set while the profiler samples the job.
    void setProfilingActive(bool active) { m_profilingActive = active; }
    // The lines of kinds 1 and 2 of the job's output summary, first lines
    // then last lines, joined with "\n".
    QString programOutputText() const;
    void setProgramOutputLines(const QList<QPair<int, QString>> &first, const QList<QPair<int, QString>> &last);
    // The critical errors queued for the running batch.
    int queuedCriticalExceptionCount() const { return m_criticalQueue.size(); }
    bool isCriticalBatchRunning() const;
    // Queues a critical or session-ending error for the batch; false when
    // the error is neither and must be reported at once.
    bool queueCriticalException(Exception *exception);
    // A debug-starter process is the only master and no process exists yet.
    bool isDebugStarterOnly() const;
    QString lastExceptionText() const { return m_lastExceptionText; }
    // The name of the debugger chosen at construction.
    QString debuggerName() const { return m_debuggerName; }

    // --- Process creation and rank numbering ---------------------------------

    // Creates a process for each visible master of the list, binds the
    // masters with usable ranks to them, numbers the others from the
    // highest rank up and the hidden ones -1, -2, ... and tells the backend
    // the numbering. The result is the ranks of the visible masters.
    ProcessRankSet makeVProcesses(const QList<VMaster *> &masters, bool noProcessSet);
    // Broadcasts "set node ids" for the masters with a rank of 0 or more.
    void setNodeIds(const QList<VMaster *> &masters, bool replace);
    // Hides the masters of the leading and trailing plug-in ranks.
    void hidePluginRanks();
    void setPluginRanks(int leading, int trailing);
    // Renumbers the whole job.
    void assignNewRanks(const QString &text, const QMap<int, int> &map);
    // (host name, pid) -> rank of the attached processes.
    void setAttachRanks(const QHash<QPair<QString, int>, int> &ranks) { m_attachRanks = ranks; }
    // One process for each distinct executable, in the order first seen.
    QList<VProcess *> representativeProcesses() const;

    // --- Session-wide requests ------------------------------------------------

    // The processes the current focus addresses: the current group's
    // processes in group focus, else the current process's rank.
    ProcessSet focusProcesses() const;
    int threadFilter() const { return m_threadFilter; }
    // Sends "threads hidden" with a new mode to every process and asks the
    // current process for its threads again.
    void setThreadFilter(int mode);
    bool leaksLogged() const { return m_leaksLogged; }
    void setLeaksLogged() { m_leaksLogged = true; }
    // Broadcasts the dispositions (signal name -> disposition text); a
    // signal that had one last time and has none now is sent as "default".
    void sendSignalDispositions(const QMap<QString, QString> &dispositions);

    // --- Master initialisation ------------------------------------------------

    // Whether the backend's debugger offers a feature; every feature counts
    // as offered while the backend has named none.
    bool hasDebuggerFeature(const QString &name) const;
    // Takes the backend's feature set; each of "watches", "scheduler
    // locking", "catch fork/exec" and "signal disposition" that it lacks is
    // switched off in the session state (ModelHooks::debuggerFeatureMissing).
    // A present feature switches nothing on.
    void setDebuggerFeatures(const QSet<QString> &features);
    QSet<QString> debuggerFeatures() const { return m_debuggerFeatures; }
    // The largest OpenMP thread count a master reported.
    int openMpThreadCount() const { return m_openMpThreads; }
    // Whether the program's threads carry model thread numbers that the
    // views show with the thread term (from the start's probe of the
    // program).
    bool hasModelThreads() const { return m_modelThreads; }
    void setModelThreads(bool on) { m_modelThreads = on; }
    bool isProgramMissing() const { return m_programMissing; }
    // Processes reported by "init succeeded" replies so far.
    int connectedProcessCount() const { return m_connectedProcesses; }
    // The process count less the processes the debugger plug-ins add.
    int visibleProcessCount() const;
    // 0 unknown, 1 and 2 the two byte orders, 3 mixed; the front end
    // counts as 2.
    int nodeByteOrder() const { return m_nodeByteOrder; }
    bool nodesByteOrderDiffers() const { return m_nodeByteOrder == 1; }
    // The job's nodes all use the byte order opposite to the front end's;
    // false while it is unknown or mixed.
    bool needsByteSwap() const;
    // What was noted about the nodes' byte orders when the masters were
    // initialised; empty when nothing was.
    QString byteOrderWarning() const { return m_byteOrderWarning; }
    // A node of that architecture ("ppc64" ...) joins the job's byte order,
    // as one reported by an "init succeeded" reply does.
    void noteNodeArchitecture(const QString &architecture) { noteNodeByteOrder(architecture); }
    bool isNoMpi() const;
    bool hasMasters() const { return !m_mastersByPath.isEmpty(); }
    // Set when express launch finds the program missing on the far side.
    void setProgramMissing(bool missing) { m_programMissing = missing; }
    // What the user is told about a stop at a fork.
    static QString forkStopExplanation();
    // Exception 5019 (some process has no debug information).
    void warnMissingDebugInfo();
    QString nodeArchitecture() const { return m_nodeHardware; }

    // Asks the master's debugger for its version check; a warning in the
    // answer is shown to the user.
    void checkDebuggerVersion(VMaster *master);
    // A box with the backend's version warning (as plain text), when the
    // answer carries one; not waited for.
    void showVersionWarning(Response *versionResponse);
    // The target's signals as the backend last reported them.
    QVector<Signal> signalList() const { return m_signalList; }

    // The shutdown hook of the program's shutdown group.
    void shutdown(bool autoDelete) override;
    ShutdownProgress *shutdownProgress() const { return m_shutdownProgress.get(); }
    // Details for the support information; empty ones are left out.
    void setComputeNodeDetails(const QString &hardware, const QString &os) { m_nodeHardware = hardware; m_nodeOs = os; }
    void setEntryPointLanguage(const QString &language) { m_entryPointLanguage = language; }
    void setLastExceptionText(const QString &text) { m_lastExceptionText = text; }
    // The session's own log and the tree server's log, which the shutdown
    // copies into it.
    void setLocalLogFile(const QString &path) { m_localLogFile = path; }
    static QString supportInformation(const QString &hardware, const QString &os, const QString &language,
                                      const QString &lastException);

public slots:
    // A queued job's progress: created when the queue takes the job, told
    // the job's id, done and deleted when the debuggers start.
    void showJobSubmittedDialog();
    void setQueueJobId(const QString &id);
    void hideJobSubmittedDialog();
    // Every error of the session enters here. `master` is the process it
    // concerns, if any (a master with a rank adds it to the error's
    // processes, a hidden one adds to its count); `internal` marks errors
    // the front end raised itself, which are also written to the log.
    // Critical and session-ending errors (by the string exception handler's
    // lists) wait for one batch of two seconds; every other error is
    // reported at once. The exception stays the caller's.
    void internalException(Exception *exception, VMaster *master = nullptr, bool internal = true);
    void maybeLaunch();
    void launch();
    void tarballFinished(QVariant result, bool success);
    void cancelStartup();
    void cancelStartupTimeout();
    void setAttachList(AttachList list, bool needBroadcastInit = false);
    void beginDebuggerStarter(AttachList list);
    void setHoldConnections(bool hold);
    void setAcceptConnections(bool accept);
    void registerResponseListener(ResponseListener *responseListener);
    // Nothing more reaches the listener (its destructor calls this).
    void unregisterResponseListener(ResponseListener *responseListener);
    void broadcastMessage(const QString &message);
    void sendMessage(const QString &message);
    // Written and sent; nothing is recorded (mark it broadcast first).
    void broadcastCommand(Command *command);
    // Dispatches one message read from the backend's stream.
    void receiveMessage(const QString &message);
    // Looks at text the backend's stream dropped between frames: a reply in
    // it that lost its frame fails the command it answered.
    void receiveJunk(const QString &junk);

    // Drops every later message; the launch side quiesces the stream.
    void quiesce();
    // Ends the processes of the ranks because of a critical error.
    void criticalError(ProcessRankSet ranks);
    // The job launcher ended; reported as 5016 (5086 for exit code -1)
    // while the report of launcher exits is on.
    void mpirunExited(const QString &message = QString(), int exitCode = 0,
                      QProcess::ExitStatus exitStatus = QProcess::NormalExit);
    void setReportWhenMpirunExits(bool report) { m_reportWhenMpirunExits = report; }
    void setExceptionBeingShown(bool shown) { m_exceptionBeingShown = shown; }
    // Asks each representative process for its Fortran modules.
    void getModules();
    // The first queries after the processes exist.
    void getEntryPoint();
    void getFiles();
    // The configured signal dispositions, to every debugger (debugger
    // sessions only).
    void signalDispositionsChanged();
    void pauseAll();
    // The hidden masters that the session drives itself (disposition 0)
    // follow the visible processes.
    void pauseHiddenMasters();
    void playHiddenMasters();

signals:
    void updateIdleStatus();
    // "output" without processes (the reply lives only during the emission).
    void outputReceived(Response *output);
    // The target's signals, from the first process's "signals" reply.
    void signalListUpdated(const QVector<Signal> &signalList);
    void threadsResponseReceived(ThreadsResponse *threads);
    void tracepointsMessageReceived(QString message);
    void stopResponse(ProcessSet processes, StopResponse *stop);
    void requestFortranModules(VProcess *process);
    // An error for the user; receivers copy what they keep.
    void reportException(Exception *exception);
    // A critical error was reported for these processes (the ranks as
    // given).
    void criticalErrorReported(ProcessRankSet ranks);
    void processCriticalExceptionEncountered();
    // The processes that a critical error ended.
    void finishedDueToCriticalError(ProcessRankSet ranks);
    void startupMessage(QString message);
    void attachFailed(QString host);
    void remappingRanks(QMap<int, int> map);
    void processesReady(int count);
    void entryPointFound(Command *command, Response *response);
    void extraProcessesDone(ProcessRankSet ranks);
    void ranksChanged(QString text);
    void debuggersStarting();
    void processesConnected(int count);
    void processesDisconnected(int count);
    // Processes that are no longer ready.
    void processesUnready(int count);
    // A help page to open for the user.
    void launchAssistant(QString page);
    void initStarted(InitStartedResponse *isr);
    void initCompleted(InitSucceededResponse *isr);
    void allDone();
    // Express launch learned the job's size from the MPI starter.
    void processCountDetermined(int count);
    // The library through which the debugger reads MPI message queues.
    void messageQueueDllName(QString name);
    // Processes that forked and were stopped there, and what to tell the
    // user.
    void processForked(ProcessSet processes, QString message);
    void jobShuttingDown(ShutdownProgress *progress);
    void jobSubmitted(JobSubmittedProgress *progress);
    void startupCancelled();

private slots:
    void timeout();
    void reportCriticalExceptions();
    void saveForLogging(Exception *exception);
    void shutdown0();
    void shutdown1();
    void shutdown2();
    void shutdown3();
    void shutdownTimedOut();
    void internalLaunchException(const ExceptionBase &exception);
    // The answer to the signal list asked at the first process.
    void signalListResponse(Command *command, Response *response);
    // Output the launch side relays (the MPI launcher's, a queued job's,
    // the remote debugger processes'): logged, then handed on as an
    // "output" reply that lives only while outputReceived is emitted.
    void receiveAndForwardOutput(const QString &source, const QString &channel, const QByteArray &data,
                                 const QString &decodedData);
    void forwardStderr(const QString &text);
    void receiveRawXmlException(const QString &message);
    void treeServerFinished(const QString &message);
    void treeServerLogName(const QString &logName);

private:
    struct Dispatch;

    void dispatchMessage(const QString &message);
    static void clearInstance();
    void copyTreeServerLog();
    void construct(const QString &debuggerName);
    void connectLaunchContext();
    void connectLaunchSystem();
    void selectDebugger(const QString &name);
    bool isNodeToNodeTraffic(const QString &message, const Response *response) const;
    bool readReply(Dispatch &dispatch, const QString &message);
    void warnIfDamaged(const Dispatch &dispatch, bool dropped);
    void warnDamagedReply(const QString &name, int uid, const QStringList &problems, bool dropped);
    void warnUnreadableReply(const QString &message, const QString &whyNone);
    bool failCommandOfUnreadReply(const QString &message, QStringList problems);
    void dispatchJunk(const QString &junk);
    void dispatchException(Response *response);
    void strikeOff(Dispatch &dispatch);
    void deliverWithProcesses(Dispatch &dispatch, const QString &message);
    void deliverWithoutProcesses(Dispatch &dispatch);
    void deliverHiddenStop(Response *response);
    void connectionEstablished(Response *response);
    void fileMaster(const QString &path, VMaster *master);
    QList<VMaster *> releaseMasters(const QList<VMaster *> &masters);
    void masterInitStarted(InitStartedResponse *response);
    void masterInit(InitSucceededResponse *response);
    void masterAllDone(InitSucceededResponse *response);
    bool isStarterFirstToReport() const;
    void noteNodeByteOrder(const QString &architecture);
    void decideTarget(InitSucceededResponse *response);
    void describeNodes(InitSucceededResponse *response);
    VMaster *fillMasters(InitSucceededResponse *response);
    bool runStartupLaunchHandler(InitSucceededResponse *response, VMaster *master, bool procTableNeeded);
    void takeLauncherMaster(InitSucceededResponse *response, VMaster *master);
    bool applyExpressLaunch(InitSucceededResponse *response);
    void noteDebugInfoAndThreads(InitSucceededResponse *response);
    bool reportMissingProcTable(InitSucceededResponse *response, bool procTableNeeded);
    void reportInitFailure(int code, const QString &message);
    void handleFork(InitSucceededResponse *response, const ProcessRankSet &ranks);
    void updateAttachListRanks();
    void connectionClosed(Response *response);
    void dropCommandCopy(int uid);
    void checkPreloads() const;
    QString remoteLogDirectory(bool wanted) const;
    QStringList supportList() const;
    QString extendedLogText(const QStringList &support) const;
    bool hasConfiguredTarget() const;
    QStringList environmentToResolve() const;
    void addInitialDataArguments(Command &command) const;
    void startBackendArchive();
    // Reports the archive's abort as the session's own error (5060).
    void reportTarballAborted(const ProgressObject &progress);
    void connectStartupHandler();
    void warnIfCookiesOff();
    void addInitTarget(Command &command, bool manual) const;
    QString attachText(const ProcTableEntry &entry) const;
    bool comesFromLauncher(const Exception *exception, bool starterOnly) const;
    void reportFatal(const std::shared_ptr<Exception> &exception, const QString &line);
    bool reportCriticalByCodes(bool starterOnly);
    void reportPerProcess();
    void endProcessesWithoutReport();

    LaunchParams m_params;
    std::unique_ptr<LaunchContext> m_launchContext;
    std::unique_ptr<LSystem2> m_launchSystem;
    // uid -> (command name, processes still to answer)
    QMap<int, QPair<QString, ProcessSet>> m_pendingReplies;
    // uid -> the command as it was sent; the same keys as m_pendingReplies
    QMap<int, std::shared_ptr<Command>> m_pendingCommands;
    QHash<QString, QPointer<VMaster>> m_mastersByPath;
    QHash<QString, ResponseListener *> m_responseListeners;
    // Damaged replies are each told in the session log, a few at a time.
    RateLimiter m_damagedReplyWarnings{10, 10000};
    VMaster *m_starterMaster = nullptr;
    VMaster *m_launcherMaster = nullptr;
    QSet<QString> m_hostsWithDebuggers;
    QString m_failedClients;
    int m_expectedConnections = 0;
    bool m_debuggersStartingReported = false;
    bool m_processesCreated = false;
    QVector<Signal> m_signalList;
    int m_connectedProcesses = 0;
    QStringList m_explicitDispositionSignals;
    int m_threadFilter = 0;
    bool m_leaksLogged = false;
    bool m_reportWhenMpirunExits = true;
    bool m_criticalErrorRaised = false;
    QList<QPointer<VMaster>> m_initialisedMasters;
    QSet<QString> m_debuggerFeatures;
    bool m_debuggerFeaturesKnown = false;
    QHash<QPair<QString, int>, int> m_attachRanks;
    QList<QPointer<VProcess>> m_representatives;
    QSet<QString> m_executablesSeen;
    int m_leadingPluginRanks = 0;
    int m_trailingPluginRanks = std::numeric_limits<int>::min();
    MPIVersionInfo m_mpiVersionInfo;
    bool m_mpiVersionInfoSet = false;
    QString m_debuggerName;
    QString m_targetName;
    QString m_programName;
    QString m_userConnectionDetails;
    QObject *m_stringExceptionHandler = nullptr;
    bool m_startupComplete = false;
    bool m_manualLaunch = false;
    bool m_udaKnown = false;
    bool m_udaPluginLibrary = false;
    bool m_mpc = false;
    std::unique_ptr<ShutdownProgress> m_shutdownProgress;
    // Owned as a child; null when none.
    QPointer<JobSubmittedProgress> m_jobSubmittedProgress;
    QTimer *m_shutdownTimer = nullptr; // child
    QMetaObject::Connection m_connectionLostWait;
    bool m_shutdown3Done = false;
    QString m_treeServerLogName;
    QString m_localLogFile;
    QString m_nodeHardware;
    QString m_nodeOs;
    QString m_entryPointLanguage;
    QString m_lastExceptionText;
    bool m_quiescing = false;
    bool m_exceptionBeingShown = false;

    // Start-up.
    QStringList m_extraTargetEnvironment;
    QStringList m_launchEnvironment;
    QString m_logFileName;
    int m_sessionId = -1;
    QString m_sessionFileName;
    bool m_debugMode = false;
    bool m_forwardStdin = false;
    std::unique_ptr<TaskProgress> m_tarballProgress;
    // The archive's progress after a failed end whose abort may still come.
    std::unique_ptr<TaskProgress> m_endedTarballProgress;
    std::unique_ptr<StartupHandler> m_startupHandler;
    int m_masterInitCount = 0;
    bool m_launched = false;
    bool m_tarballCancelled = false;
    bool m_startupCancelled = false;
    QTimer *m_startupTimer = nullptr; // child
    QPointer<QMessageBox> m_timeoutBox;
    AttachList m_attachList;
    QString m_safeReturnAddress;
    bool m_treeServerStarted = false;
    int m_nodeByteOrder = 0;
    QString m_byteOrderWarning;
    bool m_allDebugInfo = true;
    bool m_programMissing = false;
    int m_openMpThreads = 0;
    bool m_modelThreads = false;
    bool m_continueOnFork = false; // KYR_CONTINUE_ON_FORK, read at construction

    // Critical errors.
    QList<std::shared_ptr<Exception>> m_criticalQueue;
    QTimer *m_criticalTimer = nullptr; // child
    bool m_profilingActive = false;
    std::shared_ptr<SessionExceptionHandler> m_exceptionTexts;
    QList<QPair<int, QString>> m_firstOutputLines;
    QList<QPair<int, QString>> m_lastOutputLines;
};

// A session exists and its MPI description's family is "openmpi".
bool isOpenMpiSession();
