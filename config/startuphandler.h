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

#include "exception.h"
#include "initstartedresponse.h"
#include "initsucceededresponse.h"

class VMaster;
class VSystem2;

class StartupHandler : public QObject
{
    Q_OBJECT

public:
    explicit StartupHandler(VSystem2 *system);
    ~StartupHandler() override;

    // A new DebugMpiRunStartupHandler for the name
    // "DebugMpiRunStartupHandler", null for any other name. The caller owns
    // the handler.
    static StartupHandler *create(VSystem2 *system, const QString &className);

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
    VSystem2 *system; // not owned
};

class DebugMpiRunStartupHandler : public StartupHandler
{
    Q_OBJECT

public:
    // Reads the system model's expected process count.
    explicit DebugMpiRunStartupHandler(VSystem2 *system);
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

    VMaster *master = nullptr; // not owned
    int startedCount = 0;
    int expectedCount = 0;
    bool playPending = false;
    bool played = false;
};
