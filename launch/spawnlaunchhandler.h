#pragma once

// The handlers that start the job by running one launcher process and
// report its end: the MPI implementation's own launcher start, the express
// launch (the launcher with the express-launch arguments) and the debugged
// launcher (the root backend, which runs the launcher under the debugger).

#include "launch/launchhandler.h"

#include <QProcess>
#include <QString>
#include <QStringList>

class QProcessGroupProcess;
class SshProcess;

namespace launch {
namespace internal {

// Owns the launcher process and reports how it ended.
class SpawnLaunchHandler : public LaunchHandler
{
    Q_OBJECT

public:
    explicit SpawnLaunchHandler(LaunchContextImpl *context) : LaunchHandler(context) {}
    ~SpawnLaunchHandler() override;

    // A new SSH process named "mpirun_process" for the host (local when
    // empty), owned by this handler and stored as its launcher process;
    // its end reaches finished().
    SshProcess *createLauncherProcess(const QString &host);

    QProcess *launcherProcess() const override;
    bool isStartupLaunchHandler() const override { return true; }
    bool spawnsProcess() const override { return true; }
    // Whether the shutdown terminates the launcher at once.
    virtual bool terminatesLauncherOnShutdown() const { return true; }
    // Set by kill() and the shutdown; the launcher's end is not reported then.
    bool isStopping() const { return m_stopping; }

public slots:
    void preShutdown(ShutdownProcessKiller *killer) override;
    void postShutdown(ShutdownProcessKiller *killer) override;
    void kill() override;
    // Reports the launcher's end as error 5016: outer code 5802 for a clean
    // exit, 5803 for a crash or a non-zero code.
    virtual void finished(int exitCode, QProcess::ExitStatus exitStatus);

protected:
    SshProcess *launcher() const { return m_process; }
    // Takes the process over as the launcher process (replacing an earlier
    // one) and connects its end to finished().
    void adoptLauncherProcess(SshProcess *process);
    void setStopping() { m_stopping = true; }

private:
    void dropLauncherProcess();

    SshProcess *m_process = nullptr; // child of this handler
    bool m_stopping = false;
};

// The MPI implementation starts its launcher.
class MpiRunLaunchHandler : public SpawnLaunchHandler
{
    Q_OBJECT

public:
    explicit MpiRunLaunchHandler(LaunchContextImpl *context) : SpawnLaunchHandler(context) {}

    bool startExecution(const LaunchParams &params, const QStringList &launcherArgs, const QString &programArgs,
                        const QStringList &extraTargetEnvironment, const QString &program,
                        const QStringList &backendArgs) override;
    bool isBulkLaunch() const override { return true; }
    bool isImmediateLaunch() const override { return true; }
};

// The launcher itself with the express-launch arguments, the job
// environment and the preload settings the implementation adds.
class ExpressMpiRunLaunchHandler : public SpawnLaunchHandler
{
    Q_OBJECT

public:
    explicit ExpressMpiRunLaunchHandler(LaunchContextImpl *context) : SpawnLaunchHandler(context) {}

    bool startExecution(const LaunchParams &params, const QStringList &launcherArgs, const QString &programArgs,
                        const QStringList &extraTargetEnvironment, const QString &program,
                        const QStringList &backendArgs) override;
    bool isBulkLaunch() const override { return true; }
    bool isImmediateLaunch() const override { return true; }

    // The logged command: every word in single quotes, one space apart.
    static QString quotedCommandText(const QString &launcher, const QStringList &arguments);
};

// The root backend ("--kyrroot"), which runs the launcher under the
// debugger; the shutdown leaves it to end by itself.
class DebugMpiRunLaunchHandler : public SpawnLaunchHandler
{
    Q_OBJECT

public:
    explicit DebugMpiRunLaunchHandler(LaunchContextImpl *context) : SpawnLaunchHandler(context) {}

    bool startExecution(const LaunchParams &params, const QStringList &launcherArgs, const QString &programArgs,
                        const QStringList &extraTargetEnvironment, const QString &program,
                        const QStringList &backendArgs) override;
    bool isBulkLaunch() const override { return true; }
    bool isImmediateLaunch() const override { return true; }
    bool terminatesLauncherOnShutdown() const override { return false; }

    // The root backend's program and arguments ("--kyrroot" and the backend
    // arguments), behind the architecture finder when asked, inside the
    // debug wrappers the ROOT_DEBUGGER_* switches ask for.
    static void rootBackendCommand(bool useFindArch, const QStringList &backendArgs, QString &program,
                                   QStringList &arguments);
};

} // namespace internal
} // namespace launch
