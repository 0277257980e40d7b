#pragma once

// Registers the background task runner ("BackgroundTaskRunnerImpl") with the
// portal's service registry. Safe to call more than once.
void registerTaskServices();
