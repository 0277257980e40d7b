#pragma once

// The event loop of a GUI run and the orderly end of the process.

class KyrConfig;
class QWidget;

// Runs the application's main loop (nested false) or a local loop until the
// application is told to exit (nested true); an Exception that escapes the
// loop is logged as "Trace: ...". Then shuts down in order, deletes the
// current tool's main GUI and the application object, re-raises the
// signal that ended the run, if any, and returns the shutdown group's exit
// code.
int runEventLoop(bool nested);

// Stops background work, clears the main-window and configuration
// pointers, queues a switch to no tool, shuts every participant of the
// process-wide shutdown group down once inside a local loop, and turns the
// remote connection off. Safe to call more than once and with nothing to
// shut down. GUI thread only.
void shutdownApplication();

// The main window while it may parent dialogs (message boxes, the crash
// dialog); null before it is built and once the shutdown has begun.
void setMainWindowPointer(QWidget *window);
QWidget *mainWindowPointer();

// The configuration of this run; null before it is built and once the
// shutdown has begun.
void setConfigurationPointer(KyrConfig *config);
KyrConfig *configurationPointer();
