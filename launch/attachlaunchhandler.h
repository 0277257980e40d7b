#pragma once

// The handlers of attach mode, where the job already runs: the attach list
// goes to the debugger starter, or the backend is started through a PMIx
// server ("pspawnd"), through the tools-interface launcher ("corveth-cti"),
// or on the job's launcher process itself.

#include "launch/launchhandler.h"
#include "launch/spawnlaunchhandler.h"

#include <QString>

namespace launch {
namespace internal {

// Hands the attach list to the debugger starter.
class AttachLaunchHandler : public LaunchHandler
{
    Q_OBJECT

public:
    explicit AttachLaunchHandler(LaunchContextImpl *context) : LaunchHandler(context) {}

    bool startExecution(const LaunchParams &params, const QStringList &launcherArgs, const QString &programArgs,
                        const QStringList &extraTargetEnvironment, const QString &program,
                        const QStringList &backendArgs) override;
    bool isStartupLaunchHandler() const override { return false; }
    bool isBulkLaunch() const override { return true; }
    bool isImmediateLaunch() const override { return true; }
    bool isProcTableNeeded() const override { return false; }
    bool letVSystemBroadcastInit() const override { return false; }
    QString destroyAction() const override { return QStringLiteral("detach"); }
};

// The attach handlers that start a process of their own.
class SpawnAttachLaunchHandler : public SpawnLaunchHandler
{
    Q_OBJECT

public:
    explicit SpawnAttachLaunchHandler(LaunchContextImpl *context) : SpawnLaunchHandler(context) {}

    bool isStartupLaunchHandler() const override { return false; }
    bool isBulkLaunch() const override { return true; }
    bool isImmediateLaunch() const override { return true; }
    bool isProcTableNeeded() const override { return false; }
    bool letVSystemBroadcastInit() const override { return false; }
    QString destroyAction() const override { return QStringLiteral("detach"); }
};

// "pspawnd" on the PMIx server's host starts the backend in the job's
// namespace.
class PMIxAttachLaunchHandler : public SpawnAttachLaunchHandler
{
    Q_OBJECT

public:
    explicit PMIxAttachLaunchHandler(LaunchContextImpl *context) : SpawnAttachLaunchHandler(context) {}

    bool startExecution(const LaunchParams &params, const QStringList &launcherArgs, const QString &programArgs,
                        const QStringList &extraTargetEnvironment, const QString &program,
                        const QStringList &backendArgs) override;
};

// The tools-interface launcher ships the backend to the job's nodes, as an
// archive or through a wrapper script.
class CtiAttachLaunchHandler : public SpawnAttachLaunchHandler
{
    Q_OBJECT

public:
    explicit CtiAttachLaunchHandler(LaunchContextImpl *context) : SpawnAttachLaunchHandler(context) {}
    // Removes the temporary archive or wrapper.
    ~CtiAttachLaunchHandler() override;

    bool startExecution(const LaunchParams &params, const QStringList &launcherArgs, const QString &programArgs,
                        const QStringList &extraTargetEnvironment, const QString &program,
                        const QStringList &backendArgs) override;

    QString temporaryFileName() const { return m_temporaryFileName; }
    // The wrapper that runs the shipped backend with its arguments.
    static QByteArray wrapperScript();

private:
    bool addArchiveArguments(QStringList &arguments);
    bool addWrapperArguments(QStringList &arguments);

    QString m_temporaryFileName;
};

// Debugs the job's launcher on its host: the launcher is put first in the
// attach list and a backend is started there.
class DebugMpiRunAttachLaunchHandler : public SpawnAttachLaunchHandler
{
    Q_OBJECT

public:
    explicit DebugMpiRunAttachLaunchHandler(LaunchContextImpl *context) : SpawnAttachLaunchHandler(context) {}

    // Throws a heap-allocated ExceptionBase for an attach list that does not
    // name one launcher (5097, 5098, 5054), before anything is started.
    bool startExecution(const LaunchParams &params, const QStringList &launcherArgs, const QString &programArgs,
                        const QStringList &extraTargetEnvironment, const QString &program,
                        const QStringList &backendArgs) override;

public slots:
    // Forwards the backend's output and reports an unexpected end as 5059.
    void finished(int exitCode, QProcess::ExitStatus exitStatus) override;
};

} // namespace internal
} // namespace launch
