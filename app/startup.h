#pragma once
#include <QString>

class ArgParser;

// The whole start-up of the program, from the message handler to the event
// loop; returns the process exit code.
int corvethMain(int argc, char **argv);

// A program that embeds the start-up (a test stand-in for the far side)
// may name a function that registers services of its own; the start-up
// calls it once the program's own services are registered and before the
// first portal is made, so that a class it registers replaces the
// program's service of the same name. Null (the default) adds nothing.
using ServicesHook = void (*)();
void setExtraServicesHook(ServicesHook hook);

// The metric options of the command line ("list-metrics", "enable-metrics",
// "disable-metrics"): the listing, or the check of the metric ids. Returns
// -1 to go on, else the exit code.
int runMetricOptionsStep(ArgParser *parser);

// The installation directory for the directory of the executable: its
// parent when the directory is named "libexec", else the directory itself.
QString installationDirectoryFor(const QString &executableDirectory);

// True when the run-time Qt version is below the required one; both are
// "major.minor.patch" texts with missing parts counting 0.
bool isQtVersionTooOld(const QString &required, const QString &runtime);
