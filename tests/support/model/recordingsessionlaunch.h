#pragma once

// The launch side's session-launch service ("launch::internal::
// SessionLaunchImpl") as the front end's local portal creates it by name,
// answering every question as the launch side does and recording the
// requests that leave nothing the front end could see: the reset of the
// quick restart.
//
// install() registers it under the service's name. The portal makes its
// standing proxies, and with them this far object, the first time it is
// used: a test program installs it before that, from its
// CORVETH_TEST_SERVICES.

#include "launch/sessionlaunchimpl.h"

#include <QStringList>

#include <functional>

class RecordingSessionLaunchImpl : public launch::internal::SessionLaunchImpl
{
    Q_OBJECT

public:
    RecordingSessionLaunchImpl();
    ~RecordingSessionLaunchImpl() override;

    static void install();
    // The object the portal's standing proxy talks to, once made.
    static RecordingSessionLaunchImpl *last();

    // The requests received, by slot name, in order.
    QStringList requests;
    // Sees each request once it is recorded, before the service handles it.
    std::function<void(const QString &)> onRequest;

public slots:
    // Recorded, then handled as the launch side handles it.
    void resetQuickRestart();

private:
    void record(const QString &request);
};
