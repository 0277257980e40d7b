#pragma once

// The backend run in debugger mode on one host of a job, and the test that
// the backend can be run on a host at all.

#include "launch/launchpart.h"
#include "remote/sshprocess.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class QTextDecoder;

namespace launch {
namespace internal {

class RemoteProcessListImpl;

class RemoteDebuggerProcess : public SshProcess, public LaunchPart
{
    Q_OBJECT

public:
    // The backend arguments followed by "--kyryourname" and the host.
    RemoteDebuggerProcess(LaunchContextImpl *context, const QString &host, const QStringList &backendArguments);
    ~RemoteDebuggerProcess() override;

    // Starts the backend on the host (read-write), through the architecture
    // finder when the configuration says so.
    void start();
    QString gatheredStderr() const { return m_gatheredStderr; }

private slots:
    void forwardOutput();
    void forwardError();

private:
    void wrapInTools(QString &program, QStringList &arguments) const;

    QStringList m_backendArguments;
    QString m_gatheredStderr;
    std::unique_ptr<QTextDecoder> m_outputDecoder;
    std::unique_ptr<QTextDecoder> m_errorDecoder;
};

// Runs the backend's hello command on a host with a 30-second limit.
class RemoteExecTest : public QObject, public LaunchPart
{
    Q_OBJECT

public:
    RemoteExecTest(LaunchContextImpl *context, const QString &host, bool checkSharedHome);
    ~RemoteExecTest() override;

    // When set, a reported host of another name fails the test.
    void setExpectedHostName(const QString &host) { m_expectedHost = host; }
    void start();

signals:
    void success();
    void failure();
    void wrongHostName();

private slots:
    void listingFinished(bool cleanExit);
    void listingTimedOut();

private:
    std::unique_ptr<RemoteProcessListImpl> m_listing;
    QString m_host;
    QString m_expectedHost;
    bool m_checkSharedHome = false;
    bool m_done = false;
};

} // namespace internal
} // namespace launch
