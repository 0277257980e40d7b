#pragma once

// A transport that never connects: the remote portal over it handles the
// messages a fuzz target hands its connector, and every request it sends
// finds no stream and ends at once.

#include "remote/remoteconnector.h"

class IdleConnector : public RemoteConnector
{
public:
    IdleConnector() { setUpPipe(); }
    QStringList connectionArguments() const override { return {QStringLiteral("idle"), QStringLiteral("idlehost")}; }
    QString hostName(bool) const override { return QStringLiteral("idlehost"); }
    bool start(bool) override { return false; }
    void close() override {}
};
