// A direct transport for a remote portal whose far end is the tests'
// daemon-peer, started with the steps it plays (tests/peers/daemonpeer.cpp).
// Header-only: this library does not link the remote connection library;
// the tests that use it do.
#pragma once

#include "protocol/stream/processxmlstream.h"
#include "remote/remoteconnector.h"
#include "testsupport.h"

#include <QProcess>
#include <QStringList>

class DaemonPeerConnector : public RemoteConnector
{
public:
    explicit DaemonPeerConnector(const QStringList &steps) : m_steps(steps)
    {
        setUpPipe();
        m_stream.setProcess(&m_process);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~DaemonPeerConnector() override
    {
        m_stream.close();
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    QStringList connectionArguments() const override { return {QStringLiteral("peer"), QStringLiteral("peerhost")}; }
    QString hostName(bool) const override { return QStringLiteral("peerhost"); }
    bool start(bool synchronous) override
    {
        m_process.start(TestSupport::peerProgram(QStringLiteral("daemon-peer")), m_steps);
        pipe()->init(&m_stream);
        return synchronous ? m_process.waitForStarted(10000) : false;
    }
    void close() override { m_stream.close(); }

    bool peerRunning() const { return m_process.state() == QProcess::Running; }
    // The peer's exit code once it has ended on its own; -1 if it does not.
    int exitCode()
    {
        if (!TestSupport::waitUntil([this] { return m_process.state() == QProcess::NotRunning; }))
            return -1;
        return m_process.exitCode();
    }

private:
    QStringList m_steps;
    QProcess m_process;
    QProcessXmlStream m_stream{QStringLiteral("Test")};
};
