#pragma once

// A scripted launch side for the system model's tests: the far objects
// "launch::internal::LSystem2Impl" and "launch::internal::LaunchContextImpl"
// as the front end's local portal creates them by name. The system object
// records every command text it is asked to send (after passing it through
// the stream's framing, as the tree server's stream would) and answers from
// recorded reply fixtures (tests/fixtures/debugger-model/*.xml), in which
// "{uid}" and "{nodes}" stand for the uid and the process set of the
// command answered, "{fixtures}" for the fixtures folder (so that source
// paths in replies name files that exist) and, in the answers of rules,
// "{tag0}", "{tag1}" ... for the items of the command's "tags" and
// "{param:NAME}" for the text of its parameter NAME (so that an answer
// echoes the tags or the breakpoint id it was asked with). Replies leave framed and are
// read back by the stream's frame reader, then reach the proxy as the far
// signal receiveMessage, queued as a stream's reads are.
//
// ScriptedSession installs the portal, registers both classes and gives
// the far objects to the test.
//
// A scenario that answers from its own state (block numbers, counts) sets
// `onSent`, which sees every command once it is recorded. With
// `communicationsLog` set, every command text and every reply text is
// copied into it as the stream's log would hold them.

#include "common/proctableentry.h"
#include "launch/values/launchconfig.h"
#include "launch/values/launchparams.h"
#include "launch/values/shutdownstep.h"
#include "portal/mpiversioninfo.h"
#include "portal/systeminfo.h"
#include "protocol/exceptionbase.h"
#include "protocol/objectlooker.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QVariantMap>
#include <QString>
#include <QStringList>

#include <functional>

// One command as the far side received it.
struct SentText
{
    QString text;
    QString name;
    int uid = -1;
    QString nodes;
    QString path;
};

class XmlLog;

class ScriptedLSystem2Impl : public ObjectLooker
{
    Q_OBJECT

public:
    ScriptedLSystem2Impl();
    ~ScriptedLSystem2Impl() override;

    // The last object created (the one the session's proxy talks to).
    static ScriptedLSystem2Impl *last();

    // Answers every later command of that name with the fixture, for the
    // command's own processes.
    void answer(const QString &commandName, const QString &fixture);
    // Answers the next command of that name once per process set given.
    void answerSplit(const QString &commandName, const QString &fixture, const QStringList &nodeSets);
    // Answers the next command of that name with one recorded reply per
    // part, each read from tests/fixtures/<part> ("profiler-replies/x.xml")
    // and sent as it was recorded, for its own process set, except that its
    // uid becomes the command's.
    void answerParts(const QString &commandName, const QStringList &parts);
    // Sends a fixture now (queued), with the placeholders filled.
    void play(const QString &fixture, int uid, const QString &nodes);
    // Sends a fixture now (queued) as the answer to the command text
    // given, for `nodes`, its tags echoed.
    void playAnswer(const QString &fixture, const QString &command, const QString &nodes);
    // Sends a reply text now (queued), framed.
    void playText(const QString &text);
    // Sends bytes as the backend's stream carries them after its first
    // message (queued): through the frame reader, whose dropped junk
    // (receiveJunk) and whole frames (receiveMessage) go out in order.
    void playRaw(const QByteArray &bytes);
    // Emits a far signal without arguments or with one text.
    void emitQuotaNeedsReplenishing() { emit quotaNeedsReplenishing(); }
    void emitRawXmlException(const QString &text) { emit treeServerRawXmlException(text); }
    void emitTreeServerFinished(const QString &text) { emit treeServerFinished(text); }

    static QString fixtureText(const QString &fixture);
    // Answers every object made from now on starts with (for the answers
    // the system model asks for while it is constructed).
    static QHash<QString, QVariant> &presetAnswers();

    // The parameters of a command text, by name: their text, or their items
    // joined with commas.
    static QHash<QString, QString> parametersOf(const QString &command);

    QList<SentText> sent;
    std::function<void(const SentText &)> onSent;
    // Called once the launch side was asked to launch the job, and after
    // each shutdown step it was given (a scenario plays the job's start or
    // ends the launch side's killer there).
    std::function<void()> onLaunch;
    std::function<void(ShutdownStep::Enum)> onShutdown;
    XmlLog *communicationsLog = nullptr;
    QStringList calls;
    QHash<QString, QVariant> answers; // slot name -> answer of the result slots
    QList<QPair<QString, QString>> log; // writeToLog: header, message
    int launchContextId = -2;
    QString debuggerName;
    // What the start-up handed over.
    QString extendedLogInfo;
    QString treeServerLog;
    QString remoteLogDir;
    QStringList environmentAsked;
    LaunchParams launchedParams;
    QStringList launchedEnvironment;
    AttachList starterList;
    QList<AttachList> topologyLists;
    QSet<QString> starterHosts;
    QList<bool> initParameterFlags; // firstProcess, manualLaunch of each ask
    QStringList targets; // what decideOnTargetArchitecture was given, in order

public slots:
    void init(int launchContextId);
    void initLaunchHandler();
    void setDebuggerName(QString debuggerName);
    bool isImmediateLaunch();
    QString getUdaPluginLibrary();
    void detectUdaPluginLibrary(QString target);
    void decideOnTargetArchitecture(QString realTarget);
    QString getHostName();
    uint getUserPort();
    QString getUserConnectionDetails();
    void sendMessage(QString message);
    void writeToLog(QString header, QString message);
    void quiesce();
    void replenishQuota();
    void shutdown(ShutdownStep::Enum step);
    void shutdown2(ShutdownStep::Enum step1, ShutdownStep::Enum step2);
    bool hasTreeServerStream();
    QString getMpiRunProcessCommandName();
    // The start-up's questions; each answers from `answers` (false, 0 or
    // empty when none is set).
    bool isBulkLaunch();
    bool isQuickRestartSupported();
    bool isQuickRestartAvailable();
    bool startQuickRestart();
    // False unless an answer is set.
    bool isProcTableNeeded();
    bool isStartupLaunchHandler();
    bool debugStarterProcess();
    bool hasExperimentalProctableSupport();
    bool startTreeServer(QList<int> ports, QString log, QString extendedLogInfo, QString remoteLogDir);
    bool initFileNames();
    int getSession();
    QString getSessionFileName();
    // The list given, unless an answer is set.
    QStringList getEnvironment(QStringList baseEnv);
    QStringList getKyrDebuggerEnvironment();
    bool letVSystemBroadcastInit();
    bool needsBackendTarball();
    QVariantMap getBroadcastInitialDataParameters();
    QVariantMap getBroadcastInitParameters(bool firstProcess, bool manualLaunch, LaunchParams launchParams,
                                           QStringList extraTargetEnvironment);
    void checkMpiRunExists();
    void checkForUnsupportedMPIs();
    void launch(LaunchParams launchParams, QStringList extraTargetEnvironment);
    bool needToResolveHostNames();
    // Every host name gets the suffix ".resolved".
    AttachList resolveHostNames(AttachList attachList);
    void startDebuggerStarter(AttachList attachList, QSet<QString> hostsWithDebuggers);
    bool isDebuggerStarterNull();
    // Records the list in `topologyLists`.
    void writeTopologyFile(AttachList attachList);
    // True once after `answers["wasBackendOutOfMemory"]` is set.
    bool wasBackendOutOfMemory();

signals:
    void treeServerRawXmlException(QString message);
    void treeServerFinished(QString message);
    void treeServerForwardStderr(QString str);
    void receiveMessage(QString message);
    void receiveJunk(QString junk);
    void quotaNeedsReplenishing();
    void treeServerLogName(QString logName);

private:
    struct Rule
    {
        QString fixture;
        QStringList nodeSets; // empty: the command's own set, every time
        QStringList parts; // recorded replies sent once as they are
    };
    QMap<QString, Rule> m_rules;
};

class ScriptedLaunchContextImpl : public ObjectLooker
{
    Q_OBJECT

public:
    ScriptedLaunchContextImpl();
    ~ScriptedLaunchContextImpl() override;
    static ScriptedLaunchContextImpl *last();
    // The MPI description every context made from now on starts with (the
    // session's proxy asks for it once, while the session is made).
    static MPIVersionInfo &presetMpi();

    void raise(const ExceptionBase &exception) { emit reportException(exception); }
    // The launch side's process killer has finished.
    void finishShutdown() { emit shutdown3(); }
    void emitAttachList(const AttachList &list, bool needBroadcastInit) { emit setAttachList(list, needBroadcastInit); }
    void emitBeginDebuggerStarter(const AttachList &list) { emit beginDebuggerStarter(list); }
    void emitQueueJobSubmitted() { emit queueJobSubmitted(); }
    void emitQueueSetJobId(const QString &id) { emit queueSetJobId(id); }
    // Output the launch side relays: source "mpirun", "queue" or "target",
    // channel "output" or "error", the bytes and their decoded text.
    void emitOutput(const QString &source, const QString &channel, const QByteArray &data, const QString &decoded)
    {
        emit receiveOutput(source, channel, data, decoded);
    }
    // The launch side's requests to the front end's shutdown dialog.
    void emitShutdownDialogShow() { emit shutdownDialogShow(); }
    void emitShutdownDialogEnableTerminate(bool enabled) { emit shutdownDialogEnableTerminate(enabled); }

    MPIVersionInfo mpi;
    LaunchConfig config;
    QString commWorld = QStringLiteral("MPI_COMM_WORLD");
    // The preset answer "getTarballFileName" unless set.
    QString tarballFileName;
    int queueJobCancels = 0;
    int shutdownDialogsDestroyed = 0;
    int terminateRequests = 0;

public slots:
    void init(LaunchConfig config);
    MPIVersionInfo getMPIVersionInfo();
    LaunchConfig getConfig();
    QString getCommWorldStr();
    QString getTarballFileName();
    void emitQueueJobCancelled() { ++queueJobCancels; }
    void emitShutdownDialogDestroyed() { ++shutdownDialogsDestroyed; }
    void emitTerminateAndKill() { ++terminateRequests; }

signals:
    void reportException(ExceptionBase exception);
    void startupMessage(QString msg);
    void attachFailed(QString host);
    void receiveOutput(QString source, QString channel, QByteArray data, QString decodedData);
    void shutdown3();
    void setAttachList(AttachList list, bool needBroadcastInit);
    void beginDebuggerStarter(AttachList list);
    void queueJobSubmitted();
    void queueSetJobId(QString id);
    void shutdownDialogShow();
    void shutdownDialogEnableTerminate(bool enabled);
};

// Installs the front end's local portal (once per test program) and
// registers the scripted launch side under the launch side's class names.
void installScriptedLaunchSide();
