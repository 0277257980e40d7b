/*
 * Brings together two conditions that may be met in either order: enough start replies, and a
 * starter master found through an init reply. releaseCheck() tests the first and either plays at
 * once or sets playPending, which initCompleted() redeems when the master arrives. The played flag
 * limits the release to one time, whichever path triggers it.
 */
#include "config/startuphandler.h"


StartupHandler::StartupHandler(StartupSystem *system) : system(system) {}

StartupHandler::~StartupHandler() = default;

StartupHandler *StartupHandler::create(StartupSystem *system, const QString &className)
{
    if (className == QLatin1String("DebugMpiRunStartupHandler"))
        return new DebugMpiRunStartupHandler(system);
    return nullptr;
}

void StartupHandler::setExpectedProcessCount(int) {}

void StartupHandler::beginShutdown() {}

void StartupHandler::beforeProcessKill() {}

void StartupHandler::criticalException(Exception *, bool) {}

void StartupHandler::initStarted(InitStartedResponse *) {}

void StartupHandler::initCompleted(InitSucceededResponse *) {}

void StartupHandler::allDone() {}

DebugMpiRunStartupHandler::DebugMpiRunStartupHandler(StartupSystem *system)
    : StartupHandler(system), expectedCount(system ? system->expectedProcessCount() : 0)
{
}

DebugMpiRunStartupHandler::~DebugMpiRunStartupHandler() = default;

void DebugMpiRunStartupHandler::releaseCheck()
{
    // With 4 expected, replies counting 3 and then 1 pass the test on the second reply. An
    // expected count of 0 blocks the release.
    if (expectedCount > 0 && startedCount >= expectedCount && !played) {
        if (master)
            play();
        else
            playPending = true;
    }
}

void DebugMpiRunStartupHandler::play()
{
    played = true;
    playPending = false;
    master->playStarter();
}

void DebugMpiRunStartupHandler::setExpectedProcessCount(int count)
{
    expectedCount = count;
    // The start replies may already have reached the new count, so test again here.
    releaseCheck();
}

void DebugMpiRunStartupHandler::criticalException(Exception *, bool fromMpirun)
{
    // Bypasses the count, since a failed process may never report its start and the total would
    // stay short.
    if (!fromMpirun && master && !played)
        play();
}

void DebugMpiRunStartupHandler::initStarted(InitStartedResponse *isr)
{
    if (isr)
        startedCount += isr->count();
    releaseCheck();
}

void DebugMpiRunStartupHandler::initCompleted(InitSucceededResponse *isr)
{
    if (master || !isr || !isr->specialFirstInit())
        return;
    // The handler's system model is the session's (VSystem2::instance).
    StartupMaster *starter = system ? system->startupStarterMaster() : nullptr;
    // Without a marked starter there is nothing to hold or release yet; a
    // later reply with the flag may still bring it.
    if (!starter)
        return;
    master = starter;
    master->setHidden(true);
    master->setDisposition(1);
    if (playPending)
        play();
}

#include "moc_startuphandler.cpp"
