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
    // All decoded standard error so far.
    QString errorOutput() const { return m_gatheredStderr; }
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

// Tests, before the debuggers are started, that the backend can be run on a
// host over the remote shell, that the host answers under its own name, and
// optionally that the home directory is shared with it. One result signal
// per test: success, failure (also on the time limit of 30 seconds) or
// wrongHostName.
class RemoteExecTest : public QObject, public LaunchPart
{
    Q_OBJECT

public:
    // With checkSharedHome the test writes ~/.morvane/session/test and
    // expects the host to answer under its own name.
    RemoteExecTest(LaunchContextImpl *context, const QString &host, bool checkSharedHome);
    // Removes the test file, and deletes the context when it owns it.
    ~RemoteExecTest() override;

    // When set, a reported host that is not the same host fails the test.
    void setExpectedHostName(const QString &host) { m_expectedHost = host; }
    // Starts the listing; a listing that cannot start fails the test from
    // the event loop.
    void start();

signals:
    void success();
    void failure();
    void wrongHostName(QString reportedHost);

public slots:
    bool hasSharedHomeDirectory() const;
    void takeContextOwnership() { LaunchPart::takeContextOwnership(); }
    void checkResult(bool successfulExit);
    void onNodeInfoAvailable(QString os, QString dbgVer);

private slots:
    void listingTimedOut();

private:
    void writeSharedHomeTestFile();
    void finish(void (RemoteExecTest::*result)());

    std::unique_ptr<RemoteProcessListImpl> m_listing;
    QString m_host;
    QString m_expectedHost;
    QString m_testFilePath;
    bool m_checkSharedHome = false;
    bool m_done = false;
};

} // namespace internal
} // namespace launch
