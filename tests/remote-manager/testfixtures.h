#pragma once

// Pieces the manager and controller tests share: a transport that runs the
// scripted daemon-peer as the far side, a tool descriptor that records what
// it is asked, and the configuration in a temporary home.

#include "common/productversion.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "portal/messagepipe.h"
#include "protocol/stream/processxmlstream.h"
#include "remote/remoteconnector.h"
#include "remote/values/remotelaunchsettings.h"
#include "sampletool.h"
#include "testsupport.h"

#include <QProcess>

// A connection entry of the remote launch settings: its name, its host and
// an installation directory.
inline RemoteLaunchSettings connectionEntry(const QString &name, const QString &host)
{
    RemoteLaunchSettings e;
    e.connectionName = name;
    e.hostName = host;
    e.installDirectory = QStringLiteral("/opt/suite");
    return e;
}

// A direct transport (receiver id 1, own pipe) whose far side is a
// daemon-peer playing the given steps. Its connection arguments are those
// of an SSH connection to `host`, so that it can stand for a configured
// entry.
class PeerConnector : public RemoteConnector
{
public:
    explicit PeerConnector(const QStringList &steps, const QStringList &connection = QStringList(),
                           QObject *parent = nullptr)
        : RemoteConnector(parent)
        , m_steps(steps)
        , m_connection(connection)
    {
        setUpPipe();
        m_stream.setProcess(&m_process);
    }
    ~PeerConnector() override
    {
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    QStringList connectionArguments() const override { return m_connection; }
    QString hostName(bool) const override { return m_connection.value(1, QStringLiteral("peer-host")); }
    bool start(bool) override
    {
        m_process.start(TestSupport::peerProgram(QStringLiteral("daemon-peer")), m_steps);
        pipe()->init(&m_stream);
        return m_process.waitForStarted(5000);
    }
    void close() override { m_stream.close(); }

    QProcess &process() { return m_process; }

private:
    QStringList m_steps;
    QStringList m_connection;
    QProcess m_process;
    QProcessXmlStream m_stream{QStringLiteral("Test")};
};

// The daemon's handshake step with this front end's version, and further
// handshake entries (KEY=VALUE words).
inline QString helloStep(const QStringList &entries = QStringList())
{
    QString step = QStringLiteral("hello \"kyr-remoted version=%1\"").arg(versionWithProtocol(RemoteDaemonProtocol));
    for (const QString &e : entries)
        step += QStringLiteral(" \"%1\"").arg(e);
    return step;
}

// A tool named `name` that records the arguments it parses and how often it
// is switched to (parsed, parseCalled, parseError, switches of SampleTool).
class RecordingTool : public SampleTool
{
public:
    explicit RecordingTool(const QString &name) : SampleTool(name)
    {
        withProduct(QStringLiteral("Tavik ") + name, name);
    }
};
