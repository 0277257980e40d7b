#pragma once

// Per-session start-up handlers. The system model creates one by class
// name when the chosen MPI implementation asks for one (its description's
// start-up handler name), owns it, and feeds it the session's start-up
// events. StartupHandler reacts to nothing; DebugMpiRunStartupHandler
// serves runs in which the MPI starter process itself is debugged as a
// hidden process: the starter is held until every expected process has
// reported that its initialisation started, and is then let run once,
// provided the backend has identified it.
//
// GUI thread only.

#include <QObject>
#include <QString>

#include "protocol/replies/exception.h"
#include "protocol/replies/initstartedresponse.h"
#include "protocol/replies/initsucceededresponse.h"

// What a start-up handler asks of the session. The debugger's system model
// (VSystem2) and its masters (VMaster) implement these two; the handlers sit
// below the system model in the build, and the model creates, owns and
// feeds them.
class StartupMaster
{
public:
    // Lets the held process run (a "play" without an action).
    virtual void playStarter() = 0;
    virtual void setHidden(bool hidden) = 0;
    virtual void setDisposition(int disposition) = 0;

protected:
    ~StartupMaster() = default;
};

class StartupSystem
{
public:
    // The number of processes the session starts.
    virtual int expectedProcessCount() const = 0;
    // The hidden master of the MPI starter process, once a reply has marked
    // it; null before.
    virtual StartupMaster *startupStarterMaster() const = 0;

protected:
    ~StartupSystem() = default;
};

class StartupHandler : public QObject
{
    Q_OBJECT

public:
    explicit StartupHandler(StartupSystem *system);
    ~StartupHandler() override;

    // A new DebugMpiRunStartupHandler for the name
    // "DebugMpiRunStartupHandler", null for any other name. The caller owns
    // the handler.
    static StartupHandler *create(StartupSystem *system, const QString &className);

    // When the system model has determined how many processes start.
    virtual void setExpectedProcessCount(int count);
    // The first and the second shutdown steps of the system model.
    virtual void beginShutdown();
    virtual void beforeProcessKill();
    // For each exception the backend reports; `fromMpirun` when it comes
    // from the starter process. The exception stays the caller's.
    virtual void criticalException(Exception *e, bool fromMpirun);

public slots:
    virtual void initStarted(InitStartedResponse *isr);
    virtual void initCompleted(InitSucceededResponse *isr);
    virtual void allDone();

signals:
    // Connected by the system model to its internal-exception slot.
    void exception(Exception *e);

protected:
    StartupSystem *system; // the session's system model, not owned
};

class DebugMpiRunStartupHandler : public StartupHandler
{
    Q_OBJECT

public:
    // Reads the system model's expected process count.
    explicit DebugMpiRunStartupHandler(StartupSystem *system);
    ~DebugMpiRunStartupHandler() override;

    void setExpectedProcessCount(int count) override;

    bool hasPlayed() const { return played; }
    bool isPlayPending() const { return playPending; }
    int startedProcessCount() const { return startedCount; }
    int expectedProcessCount() const { return expectedCount; }

public slots:
    // An error not from the starter releases a held, identified starter.
    void criticalException(Exception *e, bool fromMpirun) override;
    // Adds the reply's count to the processes started.
    void initStarted(InitStartedResponse *isr) override;
    // The reply with the special-first-init flag identifies the starter.
    void initCompleted(InitSucceededResponse *isr) override;

private:
    void releaseCheck();
    void play();

    StartupMaster *master = nullptr; // not owned
    int startedCount = 0;
    int expectedCount = 0;
    bool playPending = false;
    bool played = false;
};
