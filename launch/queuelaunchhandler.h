#pragma once

// The job through the site's batch queue (submit, job id, cancel, quick
// restart of a job still held in the queue), the dry run that only shows
// the launch line, and the manual start, for which nothing is started.

#include "launch/spawnlaunchhandler.h"

#include <QString>

#include <memory>

namespace launch {
namespace internal {

class TemplateFiller;

class QueueLaunchHandler : public SpawnLaunchHandler
{
    Q_OBJECT

public:
    explicit QueueLaunchHandler(LaunchContextImpl *context);
    // Cancels the job if it can still be cancelled.
    ~QueueLaunchHandler() override;

    void setContext(LaunchContextImpl *context) override;

    // Fills the queue template, creates the session's hold file and starts
    // the submit command. A template that cannot be filled throws the
    // filler's error.
    bool startExecution(const LaunchParams &params, const QStringList &launcherArgs, const QString &programArgs,
                        const QStringList &extraTargetEnvironment, const QString &program,
                        const QStringList &backendArgs) override;
    bool isBulkLaunch() const override { return true; }
    bool isImmediateLaunch() const override { return isQuickRestartRequested(); }
    bool isQuickRestartSupported() const override { return true; }
    bool isQuickRestartAvailable() const override;
    bool isQuickRestartRequested() const override { return !m_restartFile.isEmpty(); }
    bool canQuickRestart() const override;
    bool requestQuickRestart() override;
    bool releaseHold() override;
    void resetRestartFiles() override;

    // Runs the filled cancel command, once, as soon as the job id is known.
    void cancelJob();

    // Letters, digits and "_", ".", "[", "]", "-": the only job ids that
    // are put into the cancel command.
    static bool isUsableJobId(const QString &id);
    // The script path as one word of the submit command line, for a command
    // run on this machine or through the remote shell.
    static QString scriptArgument(const QString &path, bool remote);

    TemplateFiller *filler() const { return m_filler.get(); }

public slots:
    void preShutdown(ShutdownProcessKiller *killer) override;
    void postShutdown(ShutdownProcessKiller *killer) override;
    void jobCancelled() override;
    // The submit command's end: its output is forwarded, a failure reported,
    // and the job id read from the output.
    void finished(int exitCode, QProcess::ExitStatus exitStatus) override;

private:
    void readJobId(const QString &output, const QString &error);

    std::unique_ptr<TemplateFiller> m_filler;
    QString m_restartFile;
    QString m_holdFile;
    QString m_supportedMarker;
    bool m_cancelled = false;
};

// Fills the queue template and shows the launch line in the debug log
// instead of starting anything; the session then ends as if the job had
// exited.
class DryRunLaunchHandler : public LaunchHandler
{
    Q_OBJECT

public:
    explicit DryRunLaunchHandler(LaunchContextImpl *context) : LaunchHandler(context) {}

    bool startExecution(const LaunchParams &params, const QStringList &launcherArgs, const QString &programArgs,
                        const QStringList &extraTargetEnvironment, const QString &program,
                        const QStringList &backendArgs) override;
    bool isStartupLaunchHandler() const override { return false; }
    bool isBulkLaunch() const override { return true; }
    bool isImmediateLaunch() const override { return true; }
    bool isProcTableNeeded() const override { return false; }
    bool letVSystemBroadcastInit() const override { return false; }

    QString scriptText() const { return m_scriptText; }

public slots:
    // Writes the script to the debug log and ends the session (error 5016
    // with an empty text).
    void finished();

private:
    QString m_scriptText;
};

// The user starts the job by hand.
class ManualLaunchHandler : public LaunchHandler
{
    Q_OBJECT

public:
    explicit ManualLaunchHandler(LaunchContextImpl *context) : LaunchHandler(context) {}

    bool startExecution(const LaunchParams &, const QStringList &, const QString &, const QStringList &,
                        const QString &, const QStringList &) override
    {
        return true;
    }
    bool isImmediateLaunch() const override { return true; }
    bool finishesMpi() const override { return true; }
    bool isManualLaunch() const override { return true; }
};

} // namespace internal
} // namespace launch
