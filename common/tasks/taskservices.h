#pragma once

// Registers the background task runner ("BackgroundTaskRunnerImpl") with the
// portal's service registry and installs the way it makes its thread tasks.
// Safe to call more than once.
void registerTaskServices();
