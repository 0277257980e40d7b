#pragma once

// Proxy of the far "RepeatCommandImpl" (repeatcommandimpl.h): one command
// line run again and again on the far side's slowing schedule, each run's
// merged output coming back as output().

#include "portal/portalobject.h"

#include <QString>

class RepeatCommand : public PortalObject
{
    Q_OBJECT

public:
    static const char *const farClassName;

    // Creates the far object on `portal` (which must be alive).
    explicit RepeatCommand(Portal *portal, QObject *parent = nullptr);
    // Destroys the far object, which ends its schedule.
    ~RepeatCommand() override;

    void dispatchSignal(const QString &signature, const QVariantList &arguments) override;

public slots:
    // Configures the command and starts the schedule (the first tick at once).
    virtual void init(const QString &cmd, bool autoStart);
    // One run now, unless the previous run still goes.
    virtual void startProcess();

signals:
    // A run is due (autoStart off).
    void requestProcessStart();
    // The output of one run, or the text saying the command could not run.
    void output(QString text);
    void failedToStart();
};
