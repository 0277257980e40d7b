#pragma once

// The session's model of the debugged job, in the part the start-up
// handlers rely on: the process-wide instance, the number of processes the
// session starts, the hidden master of a debugged MPI starter, the
// start-up signals and the one road on which commands leave for the
// backend. The message road, the process model and the shutdown come with
// the system model, which will move this class out of the configuration
// library into its own.

#include "launchparams.h"

#include <QObject>

class Command;
class InitStartedResponse;
class InitSucceededResponse;
class VMaster;

class VSystem2 : public QObject
{
    Q_OBJECT

public:
    // Becomes the process-wide instance.
    explicit VSystem2(const LaunchParams &params, QObject *parent = nullptr);
    ~VSystem2() override;

    // The session's system model; null outside a session.
    static VSystem2 *instance();

    // The number of processes the session starts.
    int expectedProcessCount() const { return m_params.processCount; }

    // The hidden master of the MPI starter process, once an init-succeeded
    // reply has marked it; null before. Not owned.
    VMaster *starterMaster() const { return m_starterMaster; }
    void setStarterMaster(VMaster *master) { m_starterMaster = master; }

    // Records and sends one command; the caller keeps the command.
    virtual void sendCommand(Command *command);

signals:
    void initStarted(InitStartedResponse *isr);
    void initCompleted(InitSucceededResponse *isr);
    void allDone();

private:
    LaunchParams m_params;
    VMaster *m_starterMaster = nullptr;
};
