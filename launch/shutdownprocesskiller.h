#pragma once

// The process killer of a session's shutdown: the generic killer plus the
// link to the user's shutdown dialog (when the terminate button may be
// used, when the dialog shows, and the dialog's request to terminate).

#include "protocol/processes/processkiller.h"

namespace launch {
namespace internal {

class LaunchContextImpl;

class ShutdownProcessKiller : public ProcessKiller
{
    Q_OBJECT

public:
    explicit ShutdownProcessKiller(QObject *parent) : ProcessKiller(parent) {}

    // The four connections between a killer and the launch context.
    static void connectToLaunchContext(ShutdownProcessKiller *killer, LaunchContextImpl *context);

signals:
    void enableTerminate(bool enabled);

public slots:
    void start() override;
    void terminateAndKill(int killTimeout = 2000) override;
};

} // namespace internal
} // namespace launch
