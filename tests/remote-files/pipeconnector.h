#pragma once

// A connector whose pipe is bound to a scripted daemon's standard streams
// (the test starts the daemon and gives its stream to the pipe).

#include "portal/messagepipe.h"
#include "remote/remoteconnector.h"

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
