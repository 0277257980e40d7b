#pragma once

// A connector whose pipe is bound to a scripted daemon's standard streams
// (the test starts the daemon and gives its stream to the pipe).

#include "common/productversion.h"
#include "portal/messagepipe.h"
#include "protocol/stream/processxmlstream.h"
#include "remote/remoteconnector.h"
#include "remote/remoteportal.h"
#include "tests/support/testsupport.h"

#include <QProcess>
#include <QStringList>

class PipeConnector : public RemoteConnector
{
public:
    explicit PipeConnector(QObject *parent = nullptr) : RemoteConnector(parent) { setUpPipe(); }
    QStringList connectionArguments() const override { return {QStringLiteral("cluster")}; }
    QString hostName(bool) const override { return QStringLiteral("cluster"); }
    bool start(bool) override { return true; }
    void close() override { pipe()->close(); }
};

// Starts the scripted daemon in `process`, serving, and a remote portal
// over `stream` bound to it. The portal (not yet started), or null when the
// daemon did not start.
inline RemotePortal *servingDaemonPortal(QProcess &process, QProcessXmlStream &stream)
{
    auto *connector = new PipeConnector;
    auto *portal = new RemotePortal(connector);
    stream.setProcess(&process);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(TestSupport::peerProgram(QStringLiteral("daemon-peer")),
                  {QStringLiteral("hello \"kyr-remoted version=%1\"").arg(versionWithProtocol(RemoteDaemonProtocol)),
                   QStringLiteral("serve")});
    if (!process.waitForStarted()) {
        delete portal;
        return nullptr;
    }
    connector->pipe()->init(&stream);
    return portal;
}
