#pragma once

// Starts the backend in debugger mode on every host that runs processes of
// a job (one debugger per host), optionally after a remote-execution test,
// reports every exit or failed start of a debugger, and hands the running
// debuggers to the shutdown killer when the session ends.

#include "common/proctableentry.h"
#include "launch/launchpart.h"

#include <QList>
#include <QObject>
#include <QProcess>
#include <QSet>
#include <QStringList>

#include <memory>

namespace launch {
namespace internal {

class RemoteDebuggerProcess;
class RemoteExecTest;
class ShutdownProcessKiller;

class DebuggerStarter : public QObject, public LaunchPart
{
    Q_OBJECT

public:
    DebuggerStarter(LaunchContextImpl *context, const QStringList &debuggerArguments)
        : LaunchPart(context), m_debuggerArguments(debuggerArguments)
    {
    }

    virtual void start() = 0;
    virtual void preShutdown(ShutdownProcessKiller *killer) = 0;
    virtual void warnIfDebuggersRunning() = 0;

protected:
    QStringList m_debuggerArguments;
};

class TwoWaveDebuggerStarter : public DebuggerStarter
{
    Q_OBJECT

public:
    TwoWaveDebuggerStarter(LaunchContextImpl *context, const AttachList &attachList,
                           const QSet<QString> &hostsWithDebuggers, const QStringList &debuggerArguments);
    ~TwoWaveDebuggerStarter() override;

    void start() override;
    void preShutdown(ShutdownProcessKiller *killer) override;
    void warnIfDebuggersRunning() override;
    virtual bool needsRemoteExecTest();
    virtual void startDebuggers(bool everyEntry);

    // The debuggers started, in start order (for the tests).
    QList<RemoteDebuggerProcess *> debuggerProcesses() const;

private slots:
    void startFirstWave();
    void remoteExecTestFailed();
    void finished(int exitCode, QProcess::ExitStatus exitStatus);
    void error(QProcess::ProcessError processError);

private:
    void runRemoteExecTest();

    AttachList m_attachList;
    QSet<QString> m_hostsWithDebuggers;
    std::unique_ptr<RemoteExecTest> m_remoteExecTest;
    std::vector<std::unique_ptr<RemoteDebuggerProcess>> m_processes;
    bool m_warned = false;
};

} // namespace internal
} // namespace launch
