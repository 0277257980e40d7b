#pragma once

// A remote portal whose far side is the scripted daemon ("daemon-peer
// serve") in a child process, bound to its standard streams: the far side
// serves the portal's requests with a real local portal on the same
// machine, so a host path is an ordinary local path.

#include "common/productversion.h"
#include "portal/messagepipe.h"
#include "protocol/stream/processxmlstream.h"
#include "remote/remoteconnector.h"
#include "remote/remoteportal.h"
#include "testsupport.h"

#include <QProcess>

// A connector whose pipe is bound to the daemon's standard streams.
class DaemonPipeConnector : public RemoteConnector
{
public:
    explicit DaemonPipeConnector(QObject *parent = nullptr) : RemoteConnector(parent) { setUpPipe(); }
    QStringList connectionArguments() const override { return {QStringLiteral("cluster")}; }
    QString hostName(bool) const override { return QStringLiteral("cluster"); }
    bool start(bool) override { return true; }
    void close() override { pipe()->close(); }
};

class ServedDaemonPortal
{
public:
    // Starts the daemon and the portal's session and makes the portal the
    // current one; whether all of it worked. After its hand shake the
    // daemon plays `steps` (daemon-peer's, "serve" by default).
    bool start(const QStringList &steps = {QStringLiteral("serve")})
    {
        auto *connector = new DaemonPipeConnector;
        m_portal = new RemotePortal(connector);
        m_stream.setProcess(&m_process);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(TestSupport::peerProgram(QStringLiteral("daemon-peer")),
                        QStringList{QStringLiteral("hello \"kyr-remoted version=%1\"")
                             .arg(versionWithProtocol(RemoteDaemonProtocol))}
                            + steps);
        if (!m_process.waitForStarted())
            return false;
        connector->pipe()->init(&m_stream);
        if (m_portal->startSynchronously().first != RemotePortal::Started || !m_portal->isConnected())
            return false;
        Portal::setRemotePortal(m_portal, false);
        return Portal::instance() == m_portal;
    }

    // Back to no remote portal; the daemon ends.
    void stop()
    {
        Portal::setRemotePortal(nullptr, false);
        delete m_portal;
        m_portal = nullptr;
        m_stream.close();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    RemotePortal *portal() const { return m_portal; }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    QProcessXmlStream m_stream{QStringLiteral("daemon")};
    RemotePortal *m_portal = nullptr;
};
