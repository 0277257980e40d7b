#pragma once

// The session's processes as far as the rest of the front end asks about
// them before the process model is in place: how many there are and
// whether all of them have finished.

class VProcess
{
public:
    // Every process of the session has finished and none is still awaited;
    // false outside a session.
    static bool allFinished();
    // The number of process models of the session.
    static int processCount();

    // Set by the system model as processes start and end.
    static void setSessionState(int processCount, int finishedCount, int awaitedCount);
};
