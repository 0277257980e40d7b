#pragma once

// How the job of one session is started and watched on the launch side.
// Exactly one handler exists per session; the factory of the session's MPI
// implementation makes it for the launch context, which owns it.
//
// The base answers every question with the behaviour of a handler that
// starts nothing of its own; the concrete handlers are in
// spawnlaunchhandler.h (launcher processes), queuelaunchhandler.h (queue,
// dry run, manual start) and attachlaunchhandler.h (attach modes).

#include "common/proctableentry.h"
#include "launch/launchpart.h"
#include "launch/values/launchparams.h"

#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QString>
#include <QStringList>

namespace launch {
namespace internal {

class DebuggerStarter;
class MPIVersion;
class ShutdownProcessKiller;

class LaunchHandler : public QObject, public LaunchPart
{
    Q_OBJECT

public:
    explicit LaunchHandler(LaunchContextImpl *context) : LaunchPart(context) {}
    ~LaunchHandler() override;

    // Starts the job; whether it started.
    virtual bool startExecution(const LaunchParams &params, const QStringList &launcherArgs,
                                const QString &programArgs, const QStringList &extraTargetEnvironment,
                                const QString &program, const QStringList &backendArgs) = 0;
    // The launcher's process (an SshProcess), or null.
    virtual QProcess *launcherProcess() const { return nullptr; }
    virtual bool isStartupLaunchHandler() const { return false; }
    // Reserved: no launch service asks it.
    virtual QObject *reservedQuery() const { return nullptr; }
    virtual bool isBulkLaunch() const { return false; }
    virtual bool isImmediateLaunch() const { return false; }
    virtual bool spawnsProcess() const { return false; }
    virtual bool finishesMpi() const { return isStartupLaunchHandler(); }
    virtual bool isManualLaunch() const { return false; }
    virtual bool isQuickRestartSupported() const { return false; }
    virtual bool isQuickRestartAvailable() const { return false; }
    // A queued job from an earlier start is still held.
    virtual bool isQuickRestartRequested() const { return false; }
    // That job is still alive.
    virtual bool canQuickRestart() const { return false; }
    virtual MPIVersion *mpiVersionOverride() const { return nullptr; }
    virtual QString startupOverride() const { return QString(); }
    // Reserved: no launch service asks it.
    virtual QString reservedText() const { return QString(); }
    // A new two-wave debugger starter for this handler's context, owned by
    // the caller.
    virtual DebuggerStarter *createDebuggerStarter(const AttachList &attachList,
                                                   const QSet<QString> &hostsWithDebuggers,
                                                   const QStringList &backendArgs);
    virtual bool isProcTableNeeded() const;
    virtual bool letVSystemBroadcastInit() const { return true; }
    virtual QString destroyAction() const { return QStringLiteral("default"); }
    virtual bool needsBackendTarball() const;
    virtual bool requestQuickRestart() { return false; }
    // Lets the held job go on; whether it did.
    virtual bool releaseHold() { return false; }
    // Removes the session's restart file and its "hold" and "supported"
    // variants.
    virtual void resetRestartFiles();

public slots:
    virtual void preShutdown(ShutdownProcessKiller *killer) {}
    virtual void postShutdown(ShutdownProcessKiller *killer) {}
    virtual void kill() {}
    virtual void jobCancelled() {}

protected:
    // A log header: the text, then " time=" and the time "hh:mm:ss.zzz"
    // in double quotes (the text is given up to and including "time=").
    static QString timedLogHeader(const char *text);
    // Logs the job environment under "launch_environment": every name, but
    // the values of names that look secret read "****".
    void logLaunchEnvironment(const QStringList &environment) const;
    // The NAME=value entries as a process environment.
    static QProcessEnvironment toProcessEnvironment(const QStringList &environment);
};

class LaunchHandlerFactory
{
public:
    virtual ~LaunchHandlerFactory();
    virtual LaunchHandler *create(LaunchContextImpl *context) = 0;
};

// The factory every implementation returns unless it has its own: the
// handler follows from the launch mode and the MPI implementation.
class DefaultLaunchHandlerFactory : public LaunchHandlerFactory
{
public:
    static DefaultLaunchHandlerFactory *instance();
    // A new handler for the context (which takes it over); null without a
    // configuration.
    LaunchHandler *create(LaunchContextImpl *context) override;
};

} // namespace internal
} // namespace launch
